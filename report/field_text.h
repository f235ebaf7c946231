// Field lines filled on a text held as the stretches between its "#"s, short ones indexed by their bytes.
//
// A marker "#NAME#" whose name holds no "#" stands exactly where two "#"s follow one another with
// NAME between them. So the text is held as its stretches, the bytes between one "#" and the next
// (a run of "#"s is one count on the stretch before it, so a text of "#"s is one entry), and every
// stretch no longer than any marker name of the data is indexed by its bytes. Replacing a marker
// removes its two "#"s and puts the value's stretches in, joining the stretches on either side
// where no "#" is left between them: only the stretches around each replaced marker change, and
// only they are indexed again. So a field line costs its own markers, not the text's length, and
// the text is written once, at the end, from the pieces of the template and the values.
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
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "report/fill_field.h"

namespace report {

// The longest name (the bytes between the "#"s) of any marker that a line of the data text, read
// as a field line, fills: the key for "#KEY#", the key and its last item's number for "#KEYn#".
// An upper bound is all the index needs, so every line is read as a field line.
// Example: LongestMarkerName("A:x\r\nBB:1,2,3\r\nC:") == 3 (the name "BB3").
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

  // The bytes of the text, written once from its pieces. Lets std::bad_alloc through.
  std::string Text() const;

  size_t Length() const { return static_cast<size_t>(length_); }
  // About how many bytes the index holds besides the texts it points into.
  size_t Footprint() const;
  // The least Footprint an index of text can have, known from one pass over it without building
  // it: a stretch and a piece for each run of "#"s. Example: LeastFootprint("#M##M#") counts the
  // three stretches "", "M" and "M" (the run "##" is one).
  static size_t LeastFootprint(std::string_view text);

 private:
  static constexpr uint32_t kNone = UINT32_MAX;
  // A piece of the template or of a value; a stretch's pieces are chained through next.
  struct Piece {
    const char* data;
    uint32_t size;
    uint32_t next;
  };
  // The bytes between one "#" and the next, and the run of "#"s that follows them (0 only for the
  // last stretch). Stretches are chained through prev and next in the order of the text, and the
  // indexed ones of one name through bucket_prev and bucket_next.
  struct Stretch {
    uint32_t prev = kNone;
    uint32_t next = kNone;
    uint32_t first_piece = kNone;
    uint32_t last_piece = kNone;
    uint32_t length = 0;
    uint32_t hashes = 0;
    uint32_t bucket = kNone;
    uint32_t bucket_prev = kNone;
    uint32_t bucket_next = kNone;
  };
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };

  // Replaces "#name#" with value; false, having changed nothing, when the text would pass the bound.
  bool Replace(std::string_view name, std::string_view value, int32_t& count);
  void Splice(uint32_t at, std::string_view value);
  uint32_t Put(uint32_t after, std::string_view bytes);
  uint32_t NewStretch();
  void AddPiece(uint32_t stretch, const char* data, size_t size);
  void Index(uint32_t stretch);
  void Unindex(uint32_t stretch);

  std::vector<Piece> pieces_;
  std::vector<Stretch> stretches_;
  std::vector<uint32_t> free_;     // stretches given up, for reuse
  std::vector<uint32_t> buckets_;  // the first indexed stretch of each name, or kNone
  std::unordered_map<std::string, uint32_t, NameHash, std::equal_to<>> bucket_of_;
  size_t name_bytes_ = 0;  // the bytes of the names in bucket_of_
  std::vector<uint32_t> matches_;
  std::string name_;  // a stretch's bytes, gathered to look them up
  uint32_t first_ = kNone;
  uint64_t length_ = 0;
  size_t longest_;
};

}  // namespace report
