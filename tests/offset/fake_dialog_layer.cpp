// The fake dialog layer: dialogs are plain records, and a window handle is a record's address.
#include "fake_dialog_layer.h"

#include <memory>
#include <utility>

namespace offset {

namespace {

// Stands in for the window system in memory. Creation puts a record in a shared list and hands out
// its address as the handle; the other platform calls cast that handle back and read or change the
// record. RunModalDialog sends the init message, then runs the stored user callback, whose
// simulated focus, key and command actions reach the handler through Notify. EndDialogWindow
// replays the closing notices before marking the record ended. The list, the callback and the
// one-shot failure flags are file-wide state, so Reset has to run between tests.
std::vector<std::unique_ptr<fake::Dialog>> dialogs;
std::function<void(fake::Dialog&)> user;
bool fail_next_create = false;
bool fail_next_accelerators = false;

fake::Dialog* AsDialog(Window window) { return static_cast<fake::Dialog*>(window); }

// The id fills the low 16 bits and the code the next 16: id 1001 (0x3E9) with code 2 gives
// 0x203E9. Narrowing the id first keeps a negative one from spilling into the code.
uintptr_t CommandWparam(int32_t id, uint16_t code) {
  return static_cast<uintptr_t>(static_cast<uint16_t>(id)) | (uintptr_t{code} << 16);
}

void Notify(fake::Dialog& dialog, uint32_t message, uintptr_t wparam) {
  // Only `ended` silences the handler; while the dialog is merely `ending`, notices still get
  // through.
  if (dialog.handler && !dialog.ended) dialog.handler(&dialog, message, wparam, 0);
}

}  // namespace

fake::Control& fake::Dialog::Box(int32_t id) {
  for (Control& control : controls) {
    if (control.id == id) return control;
  }
  static Control none;
  // All misses share this one object, so it is blanked on each miss; otherwise text written to an
  // unknown id would show up in a later lookup.
  none = Control{};
  return none;
}

namespace fake {

void SetUser(std::function<void(Dialog&)> run) { user = std::move(run); }
void FailNextCreate() { fail_next_create = true; }
void FailNextAccelerators() { fail_next_accelerators = true; }
void Reset() {
  dialogs.clear();
  user = nullptr;
  fail_next_create = false;
  fail_next_accelerators = false;
}

void Focus(Dialog& dialog, int32_t id) {
  const int32_t left = dialog.focus;
  // The focus changes before either notice goes out, so a handler asking FocusedControlId during
  // the loss notice already gets the new id.
  dialog.focus = id;
  if (left != 0) Notify(dialog, ui::kCommand, CommandWparam(left, ui::kEditKillFocus));
  if (id != 0) Notify(dialog, ui::kCommand, CommandWparam(id, ui::kEditSetFocus));
}

void Type(Dialog& dialog, std::string_view text) {
  Control& box = dialog.Box(dialog.focus);
  // Both ends are clamped to the text's length, since replace throws when the start lies past the
  // end.
  const size_t start = std::min(box.selection_start, box.text.size());
  const size_t end = std::min(box.selection_end, box.text.size());
  box.text.replace(start, end - start, text);
  // The selection collapses behind the typed text, so a second Type appends: "5" then "0" gives
  // "50".
  box.selection_start = box.selection_end = start + text.size();
  box.modified = true;
}

void Tab(Dialog& dialog) {
  std::vector<int32_t> boxes;
  for (const Control& control : dialog.controls) {
    if (control.kind == ControlKind::kEditBox) boxes.push_back(control.id);
  }
  if (boxes.empty()) return;
  // With no box focused, nothing matches below and Tab goes to the first box.
  size_t next = 0;
  for (size_t i = 0; i < boxes.size(); ++i) {
    if (boxes[i] == dialog.focus) next = (i + 1) % boxes.size();
  }
  Focus(dialog, boxes[next]);
}

void Command(Dialog& dialog, uint16_t id) { Notify(dialog, ui::kCommand, CommandWparam(id, 0)); }

void Deactivate(Dialog& dialog) { Notify(dialog, ui::kNcActivate, 0); }

// As the real layer: the handler hears the command first, then the layer ends the dialog.
void SystemClose(Dialog& dialog) {
  Notify(dialog, ui::kSysCommand, ui::kScClose);
  // If the handler already ended the dialog, this returns at once and the first result stands.
  EndDialogWindow(&dialog, 0);
}

}  // namespace fake

Window CreateDialogWindow(Window /*owner*/, std::u16string_view /*caption*/, int32_t x, int32_t y, int32_t width,
                          int32_t height, uint32_t style, uint32_t /*extended_style*/) {
  if (std::exchange(fail_next_create, false)) return nullptr;
  auto dialog = std::make_unique<fake::Dialog>();
  dialog->style = style;
  dialog->x = x;
  dialog->y = y;
  dialog->width = width;
  dialog->height = height;
  dialogs.push_back(std::move(dialog));
  // The record lives on the heap, so its address survives growth of the list; it dangles after
  // Reset.
  return dialogs.back().get();
}

Window AddDialogControl(Window dialog, int32_t id, ControlKind kind, std::u16string_view text, int32_t /*x*/,
                        int32_t /*y*/, int32_t /*width*/, int32_t /*height*/) {
  if (!dialog) return nullptr;
  fake::Control control;
  control.id = id;
  control.kind = kind;
  for (char16_t c : text) control.text += c < 0x80 ? static_cast<char>(c) : '?';
  AsDialog(dialog)->controls.push_back(control);
  // A control is addressed by its dialog and id; the handle only needs to be non-null.
  return &AsDialog(dialog)->controls.back();
}

// A handle may name a dialog or a control, so it is matched by address against both.
void SetWindowColors(Window window, int32_t text_color, int32_t background_color) {
  if (!window) return;
  for (const auto& dialog : dialogs) {
    if (dialog.get() == window) {
      dialog->colors_set = true;
      dialog->text_color = text_color;
      dialog->background_color = background_color;
    }
    for (fake::Control& control : dialog->controls) {
      if (&control == window) {
        control.colors_set = true;
        control.text_color = text_color;
        control.background_color = background_color;
      }
    }
  }
}

intptr_t AttachAccelerators(Window dialog, const AcceleratorEntry* entries, int32_t count) {
  // A null dialog returns before the exchange, leaving a requested failure pending for the next
  // real dialog.
  if (!dialog || std::exchange(fail_next_accelerators, false)) return 0;
  AsDialog(dialog)->accelerators.assign(entries, entries + count);
  return 1;
}

void RunModalDialog(Window dialog, DialogHandler handler, intptr_t* result_slot) {
  // Sent even for a null dialog, so the handler's initialisation runs when creation failed. The
  // record has no handler yet, so focus changes made during this call send no notices.
  handler(dialog, ui::kInitDialog, reinterpret_cast<uintptr_t>(dialog), 0);
  fake::Dialog* running = AsDialog(dialog);
  if (!running) return;
  running->handler = handler;
  running->result_slot = result_slot;
  if (user) user(*running);
  // Covers a user who never ended the dialog: the result slot is then left unwritten.
  running->ended = true;
}

// Destroying the dialog makes the platform report the focused box's loss of focus and the
// dialog's deactivation; the handler hears both while the dialog is ending.
void EndDialogWindow(Window dialog, intptr_t result) {
  fake::Dialog* ending = AsDialog(dialog);
  if (!ending || ending->ending || ending->ended) return;
  // Set before the notices, because a handler that answers them by ending the dialog again would
  // otherwise recurse and overwrite the result.
  ending->ending = true;
  if (ending->result_slot) *ending->result_slot = result;
  fake::Focus(*ending, 0);
  fake::Deactivate(*ending);
  ending->ended = true;
}

bool IsDialogEnding(Window dialog) { return dialog && AsDialog(dialog)->ending; }

std::u16string AnsiToUtf16(std::string_view text) { return std::u16string(text.begin(), text.end()); }

void SetControlText(Window dialog, int32_t id, std::u16string_view text) {
  if (!dialog) return;
  fake::Control& box = AsDialog(dialog)->Box(id);
  box.text.assign(text.begin(), text.end());
  // As an edit control: setting the text clears the modified flag and the selection.
  box.modified = false;
  box.selection_start = box.selection_end = 0;
}

std::string ControlAnsiText(Window dialog, int32_t id) { return dialog ? AsDialog(dialog)->Box(id).text : ""; }

bool IsControlModified(Window dialog, int32_t id) { return dialog && AsDialog(dialog)->Box(id).modified; }

void SelectAllControlText(Window dialog, int32_t id) {
  if (!dialog) return;
  fake::Control& box = AsDialog(dialog)->Box(id);
  box.selection_start = 0;
  box.selection_end = box.text.size();
}

int32_t FocusedControlId(Window dialog) { return dialog ? AsDialog(dialog)->focus : 0; }

}  // namespace offset
