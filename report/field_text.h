// Field, table and picture lines on a text held as the stretches between its "#"s, short ones indexed.
//
// A marker "#NAME#" whose name holds no "#" stands exactly where two "#"s follow one another with
// NAME between them. So the text is held as its stretches, the bytes between one "#" and the next
// (a run of "#"s is one count on the stretch before it, so a text of "#"s is one entry), and every
// stretch no longer than any marker name of the data is indexed by its bytes. Replacing a marker
// removes its two "#"s and puts the value's stretches in, joining the stretches on either side
// where no "#" is left between them: only the stretches around each replaced marker change, and
// only they are indexed again. So a field line costs its own markers, not the text's length, and
// the text is written once, at the end, from the pieces of the template and the values. A
// template's stretch points at its bytes in the template until a line changes it, and only then
// gets pieces of its own; the stretches and pieces a replacement gives up are reused by the next
// ones, and the names are numbered in one compact table (NameIndex). So a template of many short
// stretches costs 36 bytes a stretch (and its name's place), and lines that take markers out and
// put as many in, or tables whose rows take their regions' place, leave the index about the size
// the template made it.
//
// Why this gives the same bytes as replacing in the flat text (FillFieldInPlace), step by step:
// - The occurrences of "#NAME#" in the text are exactly the indexed stretches NAME that have a "#"
//   on both sides (the first stretch has none before it, the last may have none after).
// - The flat search finds them leftmost first without overlap: two such stretches share a "#" only
//   when one directly follows the other with one "#" between; of a chain of those it takes the 1st,
//   3rd, 5th, ... . The index takes the same ones: the start of each chain, then every other one.
// - The flat search never looks into text it has just put in, and goes on after each marker; the
//   stretches a replacement makes are indexed only after its matches were chosen, so they wait for
//   the next replacement, as there. Each replacement changes only its own neighbourhood and the
//   chosen matches never share a "#", so making them one after another in any order gives the
//   text the flat pass gives.
// - A value may hold "#": its stretches go in like the template's, and the markers they make with
//   the text around them are found by the next replacement, as in the flat text.
// - The 2^31-1 byte bound is checked from the count of matches and the lengths before anything
//   changes: a replacement that would pass it is given up with the rest of its line, as there.
// What the index cannot decide, a key holding "#" (its marker spans stretches) or an empty one, is
// left to the caller: Takes() says so, and the caller fills that line on the flat text.
//
// Table lines are expanded on the same stretches. The stretches are kept in a tree that knows
// where each begins (StretchOrder), so the first "#TABLEname#" at or after a position is the
// earliest of its name's indexed stretches there, found without walking the text. The layout
// search (FindTableLayout) reads the text through windows that gather only the bytes it looks
// at: back from the start marker to its "{\rtlch", on from the end marker to its "}", and the
// region between. The filled rows replace the region's bytes as a value replaces a marker: as
// stretches, indexed, so the markers they bring in are found by later lines; each later pass
// searches from the end of the rows before it, as ExpandTable does. So a table line costs its
// markers, its layout and its rows, not the text's length. A picture line likewise: its markers
// are its name's indexed stretches, its places (FindPicturePlaces) are read around each, and the
// picture's group with the file's hex text is held once, one piece that every place points to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "report/embed_picture.h"
#include "report/expand_table.h"
#include "report/fill_field.h"
#include "report/name_index.h"
#include "report/stretch_order.h"

namespace report {

// The longest name (the bytes between the "#"s) of any marker that a line of the data text looks
// for: read as a field line, the key for "#KEY#", the key and its last item's number for
// "#KEYn#"; a table line's "TABLEname" and "nameTABLE", a picture line's "PICTUREname". An upper
// bound is all the index needs, so every line is read as a field line too.
// Example: LongestMarkerName("A:x\r\nBB:1,2,3\r\nC:") == 3 (the name "BB3");
// LongestMarkerName("TABLE:Items:1") == 10 ("TABLEItems").
size_t LongestMarkerName(std::string_view data);

class FieldText {
 public:
  // Holds text, indexed for marker names of at most longest bytes. text, and the bytes of every
  // line filled later, must stay unchanged while this object lives: the result is made of pieces
  // of them. Lets std::bad_alloc through.
  // Example: FieldText t("a #A# b", 1); t.Fill("A:x"); t.Text() == "a x b".
  FieldText(std::string_view text, size_t longest);

  // Whether Fill can fill line: not when its key holds "#", nor when it is empty ("##" is a marker
  // without a stretch between its "#"s; the walk never fills such a line).
  static bool Takes(std::string_view line);

  // Fills line as FillFieldInPlace fills the text this holds, fills included; a line that Takes
  // refuses fills nothing here. A replacement that would pass 2^31-1 bytes ends the line, noted
  // in fills as given up. On std::bad_alloc this object is left in no defined state: drop it.
  void Fill(std::string_view line, std::vector<MarkerFill>* fills = nullptr);

  // Expands the table name with rows as ExpandTable expands the text this holds, telling seen
  // the same; the filled rows are kept here. False, having changed nothing,
  // when the line is for the flat text: a name holding "#" or longer than the index covers, or
  // rows at least as long as the whole text (they cost its size anyway). A pass whose rows would
  // pass 2^31-1 bytes is given up, the passes before it kept. On std::bad_alloc this object is
  // left in no defined state: drop it.
  // Example: FieldText t("{\rtlch\f0 #TABLEa#} \ltrrow{\rtlch\f0 #V# #aTABLE#}", 6);
  // t.Table("a", {"V:1", "V:2"}) gives two rows, "#V#" filled with 1 and with 2.
  bool Table(std::string_view name, std::span<const std::string_view> rows, TableSeen* seen = nullptr);

  // Embeds the picture file at path in place of name's markers as EmbedPicture embeds it in the
  // text this holds, telling seen the same; the group with the file's hex text is held once, for every place,
  // and a file named again by the next picture line that goes in is not read again.
  // False, having changed nothing, when the line is for the flat text: a name holding "#" or
  // longer than the index covers, or a picture whose hex text at all its places is at least as
  // long as the whole text. On std::bad_alloc this object is left in no defined state: drop it.
  bool Picture(std::string_view name, std::string_view path, PictureSeen* seen = nullptr);

  // The bytes of the text, written once from its pieces. Lets std::bad_alloc through.
  std::string Text() const;
  // Gives back the memory of what only the lines need (the stretches' tree, the names, the room
  // of stretches gone): after it, only Text and Length may be asked, so that writing the text
  // needs less memory. Lets std::bad_alloc through; this object is then left in no defined state.
  void DropIndex();

  size_t Length() const { return static_cast<size_t>(length_); }
  // About how many bytes the index holds besides the texts it points into.
  size_t Footprint() const;
  // The least Footprint an index of text can have, known from one pass over it without building
  // it: a stretch and its node for each run of "#"s. Example: LeastFootprint("#M##M#") counts the
  // three stretches "", "M" and "M" (the run "##" is one).
  static size_t LeastFootprint(std::string_view text);

 private:
  static constexpr uint32_t kNone = UINT32_MAX;
  // A piece of the template or of a value. A stretch's pieces are chained through next, and back
  // through prev, the first one's prev being the last piece: a stretch keeps only its first.
  struct Piece {
    const char* data;
    uint32_t size;
    uint32_t next;
    uint32_t prev;
  };
  // The bytes between one "#" and the next, and the run of "#"s that follows them (0 only for the
  // last stretch). A stretch of the template that no line has changed has no pieces: first_piece
  // is kInTemplate with its offset in the template. The stretches' order is StretchOrder's, and
  // the indexed stretches of one name are chained through bucket_prev and bucket_next, the first
  // one's bucket_prev kFirstOf with its name's number. So a stretch costs 20 bytes and its node
  // 16: a template of many short stretches costs 36 bytes a stretch until lines change it.
  struct Stretch {
    uint32_t first_piece = kNone;
    uint32_t length = 0;
    uint32_t hashes = 0;
    uint32_t bucket_prev = kNone;  // kNone when the stretch is not indexed
    uint32_t bucket_next = kNone;
  };
  // A flag above every template offset and every name's number (a text has less than 2^31 bytes).
  static constexpr uint32_t kInTemplate = uint32_t{1} << 31;
  static constexpr uint32_t kFirstOf = uint32_t{1} << 31;
  class Rest;
  class Whole;
  static constexpr uint64_t kNoPosition = UINT64_MAX;
  // The bytes a search of the text gathers first; each window after is twice the one before, so
  // a search costs about the bytes up to what it finds.
  static constexpr uint64_t kFirstWindow = 256;

  // A marker's name, the bytes between its "#"s: the stretch that the index finds it by.
  static std::string_view NameOf(std::string_view marker) { return marker.substr(1, marker.size() - 2); }
  // Replaces "#name#" with value; false, having changed nothing, when the text would pass the bound.
  bool Replace(std::string_view name, std::string_view value, int32_t& count);
  void Splice(uint32_t at, std::string_view value);
  void ReplaceRange(uint64_t begin, uint64_t end, std::span<const std::string_view> value);
  uint32_t Put(uint32_t after, std::string_view bytes);
  uint32_t Follow(uint32_t after);
  // Whether the stretch's bytes are still the template's, without pieces of its own.
  static bool InTemplate(const Stretch& s) { return s.first_piece != kNone && (s.first_piece & kInTemplate) != 0; }
  const char* TemplateBytes(const Stretch& s) const { return template_ + (s.first_piece & ~kInTemplate); }
  // Gives a stretch of the template's bytes a piece of them, so that it can change.
  void OwnPieces(uint32_t stretch);
  // Calls take(data, size) with each run of the stretch's bytes in order.
  template <typename Take>
  void EachPiece(const Stretch& s, Take take) const;
  // Whether the stretch is indexed under name.
  bool IndexedAs(uint32_t stretch, std::string_view name) const;
  void Join(uint32_t into, uint32_t gone);
  uint32_t NewStretch();
  void FreeStretch(uint32_t stretch);
  uint32_t NewPiece(const Piece& piece);
  void FreePieces(uint32_t first, uint32_t last);
  void AddPiece(uint32_t stretch, const char* data, size_t size);
  // Chains the pieces from first to last (the last one's next kNone) on to the stretch's end.
  void Append(uint32_t stretch, uint32_t first, uint32_t last);
  uint32_t LastPiece(const Stretch& s) const { return pieces_[s.first_piece].prev; }
  std::pair<uint32_t, uint32_t> PieceAt(uint32_t stretch, uint32_t offset) const;
  void Index(uint32_t stretch);
  void Unindex(uint32_t stretch);
  void Weigh(uint32_t stretch) { order_.SetBytes(stretch, stretches_[stretch].length + stretches_[stretch].hashes); }
  uint32_t Next(uint32_t stretch) const { return order_.After(stretch); }
  // The position of the first "#" of the first "#name#" at or after from; kNoPosition when none.
  uint64_t FirstMarker(std::string_view name, uint64_t from) const;
  // size bytes of room that stay where they are while this object lives; GiveBack(size) right
  // after returns them. Keep(bytes) is a copy of bytes in such room.
  char* Room(size_t size);
  void GiveBack(size_t size);
  std::string_view Keep(std::string_view bytes);
  // The bytes from begin up to end.
  std::string Bytes(uint64_t begin, uint64_t end) const;
  // The first byte c from begin up to end, the last one; kNoPosition when there is none. Each
  // gathers the text in windows that double, so it costs about the bytes up to what it finds.
  uint64_t FindByte(char c, uint64_t begin, uint64_t end) const;
  uint64_t FindLastByte(char c, uint64_t begin, uint64_t end) const;

  // Pieces given up are chained through next, stretches through bucket_next, for reuse: a table's
  // rows take the room its region gave up. The pieces grow with the lines, in blocks that stay
  // where they are: a vector would hold the old and the new room at once as it grows.
  std::deque<Piece> pieces_;
  uint32_t free_piece_ = kNone;
  std::vector<Stretch> stretches_;
  uint32_t free_stretch_ = kNone;
  NameIndex names_;                // the names of the indexed stretches, numbered
  std::vector<uint32_t> buckets_;  // the first indexed stretch of each name, or kNone
  StretchOrder order_;
  bool dropped_ = false;  // DropIndex has left only the text's stretches, in their order
  // The bytes of the filled rows of tables and of the pictures' hex texts, in blocks that never
  // move: the pieces point into them.
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* block_free_ = nullptr;
  size_t block_room_ = 0;
  std::string rows_;  // a table's rows as they are filled, before they are kept
  // The file the last picture went in from, and its group with its hex text in a block: a file
  // named on line after line (a logo in every place) is read once.
  struct LastPicture {
    std::string path;
    std::string_view group;  // empty when no picture went in
    std::string head;        // its first bytes, as PictureSeen keeps them
  };
  LastPicture last_picture_;
  std::vector<uint32_t> matches_;
  std::string name_;  // a stretch's bytes, gathered to look them up
  const char* template_;
  uint32_t first_ = 0;  // the text's first stretch, which never goes
  uint64_t length_ = 0;
  size_t longest_;
};

}  // namespace report
