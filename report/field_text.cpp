// Field lines filled on a text held as its stretches between "#"s (the design is in the header).
#include "report/field_text.h"

#include <algorithm>
#include <new>

#include "report/rules/data_lines.h"
#include "toolkit/fields.h"

namespace report {

size_t LongestMarkerName(std::string_view data) {
  size_t longest = 0;
  std::string marker;
  std::string_view value;
  for (DataLineReader lines(data); lines.HasMore();) {
    for (FieldLineMarkers markers(lines.Next()); markers.Next(marker, value);) {
      longest = std::max(longest, marker.size() - 2);
    }
  }
  return longest;
}

FieldText::FieldText(std::string_view text, size_t longest) : length_(text.size()), longest_(longest) {
  first_ = NewStretch();
  uint32_t last = first_;
  size_t at = 0;
  for (size_t hash = text.find('#'); hash != std::string_view::npos; hash = text.find('#', at)) {
    last = Put(last, text.substr(at, hash - at));
    at = std::min(text.find_first_not_of('#', hash), text.size());
    stretches_[last].hashes += static_cast<uint32_t>(at - hash);
  }
  Put(last, text.substr(at));
  for (uint32_t s = first_; s != kNone; s = stretches_[s].next) Index(s);
}

bool FieldText::Takes(std::string_view line) {
  const std::string_view key = FieldLineMarkers(line).Key();
  return !key.empty() && key.find('#') == std::string_view::npos;
}

void FieldText::Fill(std::string_view line, std::vector<MarkerFill>* fills) {
  if (!Takes(line)) return;
  FieldLineMarkers markers(line);
  std::string marker;
  std::string_view value;
  while (markers.Next(marker, value)) {
    // Noted as given up until the replacement is made, as the flat filling notes it.
    if (fills != nullptr) fills->push_back({marker, 0, false});
    int32_t count = 0;
    if (!Replace(std::string_view(marker).substr(1, marker.size() - 2), value, count)) return;
    if (fills != nullptr) fills->back() = {marker, count, true};
  }
}

bool FieldText::Replace(std::string_view name, std::string_view value, int32_t& count) {
  count = 0;
  const auto found = bucket_of_.find(name);
  if (found == bucket_of_.end()) return true;
  const uint32_t bucket = found->second;
  // The matches, chosen before anything changes: of each chain of stretches of this name that
  // share a "#", the first and then every other one.
  matches_.clear();
  for (uint32_t s = buckets_[bucket]; s != kNone; s = stretches_[s].bucket_next) {
    const Stretch& before = stretches_[stretches_[s].prev];
    if (before.bucket == bucket && before.hashes == 1) continue;  // inside a chain: its start takes it
    bool take = true;
    for (uint32_t c = s;; take = !take) {
      if (take) matches_.push_back(c);
      const uint32_t next = stretches_[c].next;
      if (stretches_[c].hashes != 1 || next == kNone || stretches_[next].bucket != bucket) break;
      c = next;
    }
  }
  const uint64_t marker_size = name.size() + 2;
  const uint64_t length = length_ - matches_.size() * marker_size + matches_.size() * value.size();
  if (length > toolkit::kMaxTextLength) return false;
  for (const uint32_t s : matches_) Splice(s, value);
  length_ = length;
  count = static_cast<int32_t>(matches_.size());
  return true;
}

// The marker that stretch at stands for (its bytes, with the "#" before and after it) gives way to
// value: the stretch before it takes value's first stretch, and the one after it joins the last
// when no "#" is left between them.
void FieldText::Splice(uint32_t at, std::string_view value) {
  const uint32_t before = stretches_[at].prev;
  const uint32_t after = stretches_[at].next;
  const uint32_t hashes_after = stretches_[at].hashes - 1;
  Unindex(at);
  Unindex(before);
  stretches_[before].next = after;
  if (after != kNone) stretches_[after].prev = before;
  stretches_[before].hashes -= 1;
  free_.push_back(at);

  uint32_t last = before;
  size_t from = 0;
  for (size_t hash = value.find('#'); hash != std::string_view::npos; hash = value.find('#', from)) {
    last = Put(last, value.substr(from, hash - from));
    stretches_[last].hashes += 1;
    from = hash + 1;
  }
  last = Put(last, value.substr(from));
  stretches_[last].hashes += hashes_after;

  if (stretches_[last].hashes == 0 && after != kNone) {
    Unindex(after);
    Stretch& joined = stretches_[last];
    const Stretch& gone = stretches_[after];
    if (gone.first_piece != kNone) {
      if (joined.first_piece == kNone) {
        joined.first_piece = gone.first_piece;
      } else {
        pieces_[joined.last_piece].next = gone.first_piece;
      }
      joined.last_piece = gone.last_piece;
    }
    joined.length += gone.length;
    joined.hashes = gone.hashes;
    joined.next = gone.next;
    if (gone.next != kNone) stretches_[gone.next].prev = last;
    free_.push_back(after);
  }
  for (uint32_t s = before;; s = stretches_[s].next) {
    Index(s);
    if (s == last) break;
  }
}

// Puts bytes into the text after stretch after: on its end when no "#" follows it yet, else as a
// new stretch after it. Returns the stretch that ends with them.
uint32_t FieldText::Put(uint32_t after, std::string_view bytes) {
  if (bytes.empty()) return after;
  uint32_t into = after;
  if (stretches_[after].hashes != 0) {
    into = NewStretch();
    Stretch& made = stretches_[into];
    made.prev = after;
    made.next = stretches_[after].next;
    if (made.next != kNone) stretches_[made.next].prev = into;
    stretches_[after].next = into;
  }
  AddPiece(into, bytes.data(), bytes.size());
  return into;
}

uint32_t FieldText::NewStretch() {
  if (!free_.empty()) {
    const uint32_t reused = free_.back();
    free_.pop_back();
    stretches_[reused] = Stretch();
    return reused;
  }
  stretches_.emplace_back();
  return static_cast<uint32_t>(stretches_.size() - 1);
}

void FieldText::AddPiece(uint32_t stretch, const char* data, size_t size) {
  pieces_.push_back({data, static_cast<uint32_t>(size), kNone});
  const auto piece = static_cast<uint32_t>(pieces_.size() - 1);
  Stretch& s = stretches_[stretch];
  if (s.first_piece == kNone) {
    s.first_piece = piece;
  } else {
    pieces_[s.last_piece].next = piece;
  }
  s.last_piece = piece;
  s.length += static_cast<uint32_t>(size);
}

// A stretch is indexed when it can be a marker's name: a "#" on both sides, and as long as one.
void FieldText::Index(uint32_t stretch) {
  Stretch& s = stretches_[stretch];
  s.bucket = kNone;
  if (s.prev == kNone || s.hashes == 0 || s.length == 0 || s.length > longest_) return;
  name_.clear();
  for (uint32_t p = s.first_piece; p != kNone; p = pieces_[p].next) name_.append(pieces_[p].data, pieces_[p].size);
  auto found = bucket_of_.find(std::string_view(name_));
  if (found == bucket_of_.end()) {
    buckets_.push_back(kNone);
    found = bucket_of_.emplace(name_, static_cast<uint32_t>(buckets_.size() - 1)).first;
    name_bytes_ += name_.size();
  }
  Stretch& t = stretches_[stretch];
  t.bucket = found->second;
  t.bucket_prev = kNone;
  t.bucket_next = buckets_[t.bucket];
  if (t.bucket_next != kNone) stretches_[t.bucket_next].bucket_prev = stretch;
  buckets_[t.bucket] = stretch;
}

void FieldText::Unindex(uint32_t stretch) {
  Stretch& s = stretches_[stretch];
  if (s.bucket == kNone) return;
  if (s.bucket_prev == kNone) {
    buckets_[s.bucket] = s.bucket_next;
  } else {
    stretches_[s.bucket_prev].bucket_next = s.bucket_next;
  }
  if (s.bucket_next != kNone) stretches_[s.bucket_next].bucket_prev = s.bucket_prev;
  s.bucket = kNone;
}

std::string FieldText::Text() const {
  std::string text;
  text.reserve(static_cast<size_t>(length_));
  for (uint32_t s = first_; s != kNone; s = stretches_[s].next) {
    for (uint32_t p = stretches_[s].first_piece; p != kNone; p = pieces_[p].next) {
      text.append(pieces_[p].data, pieces_[p].size);
    }
    text.append(stretches_[s].hashes, '#');
  }
  return text;
}

size_t FieldText::LeastFootprint(std::string_view text) {
  size_t stretches = 1;
  for (size_t hash = text.find('#'); hash != std::string_view::npos;) {
    ++stretches;
    const size_t after = text.find_first_not_of('#', hash);
    if (after == std::string_view::npos) break;
    hash = text.find('#', after);
  }
  return stretches * (sizeof(Stretch) + sizeof(Piece));
}

size_t FieldText::Footprint() const {
  // A name in the map costs its node and bytes besides; the table's slots are a pointer each.
  constexpr size_t kMapNode = 64;
  return pieces_.capacity() * sizeof(Piece) + stretches_.capacity() * sizeof(Stretch) +
         (free_.capacity() + buckets_.capacity() + matches_.capacity()) * sizeof(uint32_t) +
         bucket_of_.size() * kMapNode + bucket_of_.bucket_count() * sizeof(void*) + name_bytes_;
}

}  // namespace report
