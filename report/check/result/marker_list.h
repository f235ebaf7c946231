// The markers of a text, kept compact: each marker text once, and runs of copies by their first place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "report/check/result/place.h"
#include "report/rules/markers.h"
#include "toolkit/packed_texts.h"
#include "toolkit/text_index.h"

namespace report::check {

// A marker as it stands in a text.
struct FoundMarker {
  std::string text;  // "#NAME#", "#TABLEItems#", ...
  MarkerKind kind = MarkerKind::kField;
  std::string name;  // the field's key, or the table's or picture's name
  int64_t item = 0;  // a numbered field's item, 0 otherwise
  Place at;
};

// Every marker of a text, left to right, as a run per stretch of copies of one marker text, so
// that a template of millions of markers costs a few bytes per marker, or per run of copies,
// and none per copy. Each marker text is kept once, in order of first appearance; what it
// stands for is read from it as the markers are walked. Example: adding "#M#" at 1:7 three
// times, then "#N#" at 2:4, holds four markers: "#M#" at 1:7, 1:10 and 1:13, then "#N#" at 2:4.
class MarkerList {
 public:
  MarkerList() = default;
  // The markers of a list, one run each.
  explicit MarkerList(const std::vector<FoundMarker>& markers);

  // Adds markers to the list, after every marker added before: copies of text one after
  // another from at (on one line, as a marker holds no line end). A text is known again by
  // its bytes. When the adding ends, the list gives back the room its growth took.
  class Adding {
   public:
    explicit Adding(MarkerList& list) : list_(list) {}
    ~Adding();
    Adding(const Adding&) = delete;
    Adding& operator=(const Adding&) = delete;
    void Add(std::string_view text, const Place& at, int64_t copies = 1);

   private:
    MarkerList& list_;
    toolkit::TextIndex index_;  // list_.texts_ by their bytes
  };

  int64_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  // Each marker text once, in order of first appearance.
  std::vector<std::string> texts() const;
  // The names of the markers of the given kinds, each once, in order of first appearance.
  // Example: for "#TABLEA# #PICTUREp# #ATABLE# #TABLEB#" and both table kinds, "A" and "B".
  std::vector<std::string> Names(std::initializer_list<MarkerKind> kinds) const;
  // The markers whose first "#" stands at an offset from first to last, left to right.
  std::vector<FoundMarker> Between(int64_t first, int64_t last) const;

  // Walks the markers one by one, left to right: each is made as it is reached.
  class Iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = FoundMarker;
    using difference_type = std::ptrdiff_t;
    using pointer = const FoundMarker*;
    using reference = const FoundMarker&;

    Iterator() = default;
    Iterator(const MarkerList* list, size_t run) : list_(list), run_(run) { Load(); }
    const FoundMarker& operator*() const { return current_; }
    const FoundMarker* operator->() const { return &current_; }
    Iterator& operator++();
    bool operator==(const Iterator& other) const { return run_ == other.run_ && copy_ == other.copy_; }

   private:
    void Load();
    const MarkerList* list_ = nullptr;
    size_t run_ = 0;
    int64_t copy_ = 0;
    FoundMarker current_;
  };
  Iterator begin() const { return Iterator(this, 0); }
  Iterator end() const { return Iterator(this, runs_.size()); }

 private:
  struct Run {
    Place at;            // the first copy's
    int32_t text = 0;    // index into texts_
    int32_t copies = 0;  // one after another
  };
  // Places of the copy'th copy of a run.
  Place CopyAt(const Run& run, int64_t copy) const;
  // The marker text i with what it stands for, at no place yet.
  FoundMarker Meaning(int32_t i) const;

  toolkit::PackedTexts texts_;  // each marker text once, by number
  std::vector<Run> runs_;
  int64_t count_ = 0;
};

}  // namespace report::check
