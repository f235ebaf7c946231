// A dialog layer without windows, for the handler's native tests: it keeps the texts set, answers
// the texts read, and plays the focus and typing notices a real dialog sends.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "offset/dialog_layer.h"

namespace offset::fake {

struct Control {
  int32_t id = 0;
  ControlKind kind = ControlKind::kEditBox;
  std::string text;  // ANSI, as the handler reads it
  bool modified = false;
  // Selected stretch [start, end) of the text; typing replaces it.
  size_t selection_start = 0;
  size_t selection_end = 0;
  bool colors_set = false;
  int32_t text_color = 0;
  int32_t background_color = 0;
};

struct Dialog {
  uint32_t style = 0;
  int32_t x = 0, y = 0, width = 0, height = 0;
  bool colors_set = false;
  int32_t text_color = 0;
  int32_t background_color = 0;
  std::deque<Control> controls;  // in creation order, which is the tab order; a deque keeps handles valid
  std::vector<AcceleratorEntry> accelerators;
  DialogHandler handler = nullptr;
  intptr_t* result_slot = nullptr;
  int32_t focus = 0;  // id of the focused box, 0 for none
  bool ending = false;
  bool ended = false;

  // The control with this id; an unknown id gives a blank one, as the platform's calls on a
  // missing control do nothing.
  Control& Box(int32_t id);
};

// What the user does while RunModalDialog runs; the run returns when this does. A run left without
// ending the dialog stands for its window destroyed from outside.
void SetUser(std::function<void(Dialog&)> user);
// Makes the next CreateDialogWindow fail, as it does for an owner that is not a window.
void FailNextCreate();
// Makes the next AttachAccelerators fail, as CreateAcceleratorTableW can: it attaches nothing
// and returns 0.
void FailNextAccelerators();
// Forgets every dialog and the user; called before each test.
void Reset();

// The platform's notices, sent to the running dialog's handler as a real dialog sends them.
// Moving the focus: the box left hears that it lost it before the new one hears that it got it.
void Focus(Dialog& dialog, int32_t id);
// Keys typed into the focused box: the selection is replaced, the box marked modified.
void Type(Dialog& dialog, std::string_view text);
// Tab: the focus moves to the next box in tab order, after the last back to the first.
void Tab(Dialog& dialog);
void Command(Dialog& dialog, uint16_t id);
void Deactivate(Dialog& dialog);
void SystemClose(Dialog& dialog);

}  // namespace offset::fake
