// The text held as its stretches between "#"s: its index, field lines, the splices (design in the header).
#include "report/field_text.h"

#include <algorithm>
#include <new>

#include "report/rules/data_lines.h"
#include "report/rules/markers.h"
#include "toolkit/fields.h"

namespace report {

size_t LongestMarkerName(std::string_view data) {
  size_t longest = 0;
  std::string marker;
  std::string_view value;
  for (DataLineReader lines(data); lines.HasMore();) {
    const std::string_view line = lines.Next();
    for (FieldLineMarkers markers(line); markers.Next(marker, value);) {
      longest = std::max(longest, marker.size() - 2);
    }
    const LineKind kind = KindOf(line);
    if (kind == LineKind::kTable || kind == LineKind::kPicture) {
      const std::string_view name = toolkit::TrimSpacesView(toolkit::FieldView(line, ":", 2));
      marker = kind == LineKind::kTable ? TableStartMarker(name) : PictureMarker(name);
      longest = std::max(longest, marker.size() - 2);  // "nameTABLE" is as long as "TABLEname"
    }
  }
  return longest;
}

namespace {

// The stretches of text: one more than its runs of "#"s, but for a run at its very end.
size_t StretchCount(std::string_view text) {
  size_t stretches = 1;
  for (size_t hash = text.find('#'); hash != std::string_view::npos;) {
    ++stretches;
    const size_t after = text.find_first_not_of('#', hash);
    if (after == std::string_view::npos) break;
    hash = text.find('#', after);
  }
  return stretches;
}

}  // namespace

FieldText::FieldText(std::string_view text, size_t longest)
    : template_(text.data()), length_(text.size()), longest_(longest) {
  // Room for exactly the template's stretches, numbered in the order of the text: what a line
  // gives up, the next one reuses. Their bytes stay where the template has them.
  stretches_.reserve(StretchCount(text));
  for (size_t at = 0;;) {
    const size_t hash = std::min(text.find('#', at), text.size());
    Stretch& s = stretches_.emplace_back();
    s.length = static_cast<uint32_t>(hash - at);
    if (s.length != 0) s.first_piece = kInTemplate | static_cast<uint32_t>(at);
    if (hash == text.size()) break;
    at = std::min(text.find_first_not_of('#', hash), text.size());
    s.hashes = static_cast<uint32_t>(at - hash);
    if (at == text.size()) break;  // a run of "#"s at the very end has no stretch after it
  }
  order_.Build(stretches_.size(), [this](uint32_t s) { return stretches_[s].length + stretches_[s].hashes; });
  for (uint32_t s = 0; s < stretches_.size(); ++s) Index(s);
  // The names grew by doubling; most of them are the template's, and a text of many short
  // stretches has tens of thousands.
  names_.ShrinkToFit();
  buckets_.shrink_to_fit();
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
    if (!Replace(NameOf(marker), value, count)) return;
    if (fills != nullptr) fills->back() = {marker, count, true};
  }
}

bool FieldText::Replace(std::string_view name, std::string_view value, int32_t& count) {
  count = 0;
  const uint32_t bucket = names_.Find(name);
  if (bucket == NameIndex::kNone) return true;
  // The matches, chosen before anything changes: of each chain of stretches of this name that
  // share a "#", the first and then every other one.
  matches_.clear();
  for (uint32_t s = buckets_[bucket]; s != kNone; s = stretches_[s].bucket_next) {
    const uint32_t before = order_.Before(s);  // there is one: the first stretch is never indexed
    if (stretches_[before].hashes == 1 && IndexedAs(before, name)) continue;  // inside a chain: its start takes it
    bool take = true;
    for (uint32_t c = s;; take = !take) {
      if (take) matches_.push_back(c);
      const uint32_t next = Next(c);
      if (stretches_[c].hashes != 1 || next == kNone || !IndexedAs(next, name)) break;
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

// The marker that stretch at stands for, its bytes with the "#" before and after it, gives way to value.
void FieldText::Splice(uint32_t at, std::string_view value) {
  const uint64_t begin = order_.Begin(at);
  ReplaceRange(begin - 1, begin + stretches_[at].length + 1, {&value, 1});
}

// The bytes from begin up to end give way to value, its parts one after another: the stretches
// they cover go, the one they begin in keeps what stands before begin and takes value's first
// stretch, and the one they end in hands what stands after end on to value's last stretch
// (joining it when no "#" is left between).
void FieldText::ReplaceRange(uint64_t begin, uint64_t end, std::span<const std::string_view> value) {
  const auto [first, begin_offset] = order_.At(begin);
  const auto [end_in, last_offset] = order_.At(end - 1);
  const uint32_t end_offset = last_offset + 1;
  // The piece begin falls in, found before the tail is cut off where both are in one stretch.
  std::pair<uint32_t, uint32_t> begin_piece{kNone, 0};
  if (begin_offset < stretches_[first].length) {
    OwnPieces(first);
    begin_piece = PieceAt(first, begin_offset);
  }

  // What stays after end: the rest of that stretch's bytes (its pieces from end_offset on) and
  // its "#"s, or only the rest of its "#"s. Pieces the text no longer holds are freed for reuse.
  uint32_t tail_first = kNone;
  uint32_t tail_last = kNone;
  uint32_t tail_length = 0;
  uint32_t tail_hashes = 0;
  {
    // The stretch end falls in goes, but where begin falls in it too: then it keeps its pieces.
    const bool ending_goes = end_in != first;
    const Stretch& ending = stretches_[end_in];
    if (end_offset < ending.length) {
      OwnPieces(end_in);
      const auto [piece, offset] = PieceAt(end_in, end_offset);
      tail_first = piece;
      tail_last = LastPiece(ending);
      if (offset > 0 && ending_goes) {
        // The piece's bytes before end go: it keeps only the tail's.
        pieces_[piece].data += offset;
        pieces_[piece].size -= offset;
      } else if (offset > 0) {
        // The stretch keeps the piece's bytes before begin too: the tail gets a piece of its own.
        const Piece cut = pieces_[piece];
        tail_first = NewPiece({cut.data + offset, cut.size - offset, cut.next, kNone});
        if (cut.next != kNone) pieces_[cut.next].prev = tail_first;
        if (tail_last == piece) tail_last = tail_first;
      }
      if (ending_goes && tail_first != ending.first_piece) FreePieces(ending.first_piece, pieces_[tail_first].prev);
      tail_length = ending.length - end_offset;
      tail_hashes = ending.hashes;
    } else {
      if (ending_goes && ending.first_piece != kNone && !InTemplate(ending)) {
        FreePieces(ending.first_piece, LastPiece(ending));
      }
      tail_hashes = ending.length + ending.hashes - end_offset;
    }
  }

  // What stays before begin: that stretch's bytes before begin_offset, or all of them and the
  // "#"s before begin.
  Unindex(first);
  uint32_t kept_hashes = 0;
  {
    Stretch& starting = stretches_[first];
    if (begin_offset >= starting.length) {
      kept_hashes = begin_offset - starting.length;
    } else {
      const auto [piece, offset] = begin_piece;
      // Where first holds the tail too, its pieces stay until this object goes.
      const uint32_t gone = offset > 0 ? pieces_[piece].next : piece;
      if (end_in != first && gone != kNone) FreePieces(gone, LastPiece(starting));
      uint32_t kept_last = piece;
      if (offset > 0) {
        pieces_[piece].size = offset;
      } else {
        kept_last = piece == starting.first_piece ? kNone : pieces_[piece].prev;
      }
      if (kept_last == kNone) {
        starting.first_piece = kNone;
      } else {
        pieces_[kept_last].next = kNone;
        pieces_[starting.first_piece].prev = kept_last;
      }
      starting.length = begin_offset;
    }
  }
  if (end_in != first) {
    for (uint32_t s = Next(first);;) {
      const uint32_t next = Next(s);
      Unindex(s);
      order_.Remove(s);
      const Stretch& gone = stretches_[s];
      if (s != end_in && gone.first_piece != kNone && !InTemplate(gone)) FreePieces(gone.first_piece, LastPiece(gone));
      FreeStretch(s);
      if (s == end_in) break;
      s = next;
    }
  }
  stretches_[first].hashes = kept_hashes;

  uint32_t last = first;
  uint64_t value_size = 0;
  for (const std::string_view part : value) {
    size_t from = 0;
    for (size_t hash = part.find('#'); hash != std::string_view::npos; hash = part.find('#', from)) {
      last = Put(last, part.substr(from, hash - from));
      stretches_[last].hashes += 1;
      from = hash + 1;
    }
    last = Put(last, part.substr(from));
    value_size += part.size();
  }
  if (tail_first != kNone) {
    if (stretches_[last].hashes != 0) last = Follow(last);
    Append(last, tail_first, tail_last);
    stretches_[last].length += tail_length;
  }
  stretches_[last].hashes += tail_hashes;
  const uint32_t next = Next(last);
  if (stretches_[last].hashes == 0 && next != kNone) Join(last, next);
  length_ = length_ - (end - begin) + value_size;

  for (uint32_t s = first;; s = Next(s)) {
    Weigh(s);
    Index(s);
    if (s == last) break;
  }
}

// Stretch gone, which follows into with no "#" between them, becomes the end of into.
void FieldText::Join(uint32_t into, uint32_t gone_stretch) {
  Unindex(gone_stretch);
  OwnPieces(gone_stretch);
  const Stretch& gone = stretches_[gone_stretch];
  if (gone.first_piece != kNone) Append(into, gone.first_piece, LastPiece(gone));
  Stretch& joined = stretches_[into];
  joined.length += gone.length;
  joined.hashes = gone.hashes;
  order_.Remove(gone_stretch);
  FreeStretch(gone_stretch);
}

// Puts bytes into the text after stretch after: on its end when no "#" follows it yet, else as a
// new stretch after it. Returns the stretch that ends with them.
uint32_t FieldText::Put(uint32_t after, std::string_view bytes) {
  if (bytes.empty()) return after;
  const uint32_t into = stretches_[after].hashes != 0 ? Follow(after) : after;
  AddPiece(into, bytes.data(), bytes.size());
  return into;
}

// A new, empty stretch after stretch after.
uint32_t FieldText::Follow(uint32_t after) {
  const uint32_t made = NewStretch();
  order_.InsertAfter(after, made, 0);
  return made;
}

uint32_t FieldText::NewStretch() {
  if (free_stretch_ != kNone) {
    const uint32_t reused = free_stretch_;
    free_stretch_ = stretches_[reused].bucket_next;
    stretches_[reused] = Stretch();
    return reused;
  }
  stretches_.emplace_back();
  return static_cast<uint32_t>(stretches_.size() - 1);
}

void FieldText::FreeStretch(uint32_t stretch) {
  stretches_[stretch].bucket_next = free_stretch_;
  free_stretch_ = stretch;
}

uint32_t FieldText::NewPiece(const Piece& piece) {
  if (free_piece_ != kNone) {
    const uint32_t reused = free_piece_;
    free_piece_ = pieces_[reused].next;
    pieces_[reused] = piece;
    return reused;
  }
  pieces_.push_back(piece);
  return static_cast<uint32_t>(pieces_.size() - 1);
}

// The pieces chained from first on up to last, which no stretch holds any more.
void FieldText::FreePieces(uint32_t first, uint32_t last) {
  pieces_[last].next = free_piece_;
  free_piece_ = first;
}

void FieldText::AddPiece(uint32_t stretch, const char* data, size_t size) {
  const uint32_t piece = NewPiece({data, static_cast<uint32_t>(size), kNone, kNone});
  Append(stretch, piece, piece);
  stretches_[stretch].length += static_cast<uint32_t>(size);
}

void FieldText::Append(uint32_t stretch, uint32_t first, uint32_t last) {
  OwnPieces(stretch);
  Stretch& s = stretches_[stretch];
  if (s.first_piece == kNone) {
    s.first_piece = first;
  } else {
    const uint32_t had_last = LastPiece(s);
    pieces_[had_last].next = first;
    pieces_[first].prev = had_last;
  }
  pieces_[s.first_piece].prev = last;
}

void FieldText::OwnPieces(uint32_t stretch) {
  if (!InTemplate(stretches_[stretch])) return;
  const uint32_t piece = NewPiece({TemplateBytes(stretches_[stretch]), stretches_[stretch].length, kNone, kNone});
  stretches_[stretch].first_piece = piece;
  pieces_[piece].prev = piece;
}

template <typename Take>
void FieldText::EachPiece(const Stretch& s, Take take) const {
  if (InTemplate(s)) {
    take(TemplateBytes(s), s.length);
    return;
  }
  for (uint32_t p = s.first_piece; p != kNone; p = pieces_[p].next) take(pieces_[p].data, pieces_[p].size);
}

bool FieldText::IndexedAs(uint32_t stretch, std::string_view name) const {
  const Stretch& s = stretches_[stretch];
  if (s.bucket_prev == kNone || s.length != name.size()) return false;
  bool same = true;
  size_t at = 0;
  EachPiece(s, [&](const char* data, size_t size) {
    same = same && name.substr(at, size) == std::string_view(data, size);
    at += size;
  });
  return same;
}

// The piece that holds the byte at offset (less than the stretch's length) and the byte's offset
// in it, counted from the nearer end: a long stretch's bytes near its end are found at once.
std::pair<uint32_t, uint32_t> FieldText::PieceAt(uint32_t stretch, uint32_t offset) const {
  const Stretch& s = stretches_[stretch];
  if (offset < s.length / 2) {
    uint32_t p = s.first_piece;
    while (offset >= pieces_[p].size) {
      offset -= pieces_[p].size;
      p = pieces_[p].next;
    }
    return {p, offset};
  }
  uint32_t from_end = s.length - offset;
  uint32_t p = LastPiece(s);
  while (from_end > pieces_[p].size) {
    from_end -= pieces_[p].size;
    p = pieces_[p].prev;
  }
  return {p, pieces_[p].size - from_end};
}

uint64_t FieldText::FirstMarker(std::string_view name, uint64_t from) const {
  uint64_t first = kNoPosition;
  const uint32_t bucket = names_.Find(name);
  if (bucket == NameIndex::kNone) return first;
  for (uint32_t s = buckets_[bucket]; s != kNone; s = stretches_[s].bucket_next) {
    const uint64_t at = order_.Begin(s) - 1;  // the "#" before the stretch
    if (at >= from && at < first) first = at;
  }
  return first;
}

std::string FieldText::Bytes(uint64_t begin, uint64_t end) const {
  std::string bytes;
  const auto size = static_cast<size_t>(end - begin);
  bytes.reserve(size);
  if (size == 0) return bytes;
  auto [s, offset] = order_.At(begin);
  while (bytes.size() < size) {
    const Stretch& stretch = stretches_[s];
    uint32_t skip = offset;
    if (offset < stretch.length && InTemplate(stretch)) {
      bytes.append(TemplateBytes(stretch) + offset, std::min<size_t>(stretch.length - offset, size - bytes.size()));
      skip = 0;
    } else if (offset < stretch.length) {
      auto [p, in_piece] = PieceAt(s, offset);
      for (; p != kNone && bytes.size() < size; p = pieces_[p].next, in_piece = 0) {
        bytes.append(pieces_[p].data + in_piece, std::min<size_t>(pieces_[p].size - in_piece, size - bytes.size()));
      }
      skip = 0;
    } else {
      skip -= stretch.length;
    }
    bytes.append(std::min<size_t>(stretch.hashes - skip, size - bytes.size()), '#');
    s = Next(s);
    offset = 0;
  }
  return bytes;
}

// Blocks of this size hold the rows of many small tables or many small pictures; more gets a
// block of its own.
constexpr size_t kBlockSize = size_t{64} << 10;

char* FieldText::Room(size_t size) {
  if (size > block_room_) {
    const size_t block = std::max(kBlockSize, size);
    blocks_.push_back(std::unique_ptr<char[]>(new char[block]));
    block_free_ = blocks_.back().get();
    block_room_ = block;
  }
  char* room = block_free_;
  block_free_ += size;
  block_room_ -= size;
  return room;
}

void FieldText::GiveBack(size_t size) {
  block_free_ -= size;
  block_room_ += size;
  if (size > kBlockSize && block_free_ == blocks_.back().get()) {
    blocks_.pop_back();  // a block of its own: gone at once
    block_free_ = nullptr;
    block_room_ = 0;
  }
}

std::string_view FieldText::Keep(std::string_view bytes) {
  char* room = Room(bytes.size());
  std::copy(bytes.begin(), bytes.end(), room);
  return {room, bytes.size()};
}

uint64_t FieldText::FindByte(char c, uint64_t begin, uint64_t end) const {
  for (uint64_t window = kFirstWindow; begin < end; window *= 2) {
    const uint64_t window_end = begin + std::min(window, end - begin);
    const size_t found = Bytes(begin, window_end).find(c);
    if (found != std::string::npos) return begin + found;
    begin = window_end;
  }
  return kNoPosition;
}

uint64_t FieldText::FindLastByte(char c, uint64_t begin, uint64_t end) const {
  for (uint64_t window = kFirstWindow; begin < end; window *= 2) {
    const uint64_t window_begin = end - std::min(window, end - begin);
    const size_t found = Bytes(window_begin, end).rfind(c);
    if (found != std::string::npos) return window_begin + found;
    end = window_begin;
  }
  return kNoPosition;
}

// A stretch is indexed when it can be a marker's name: a "#" on both sides, and as long as one.
void FieldText::Index(uint32_t stretch) {
  const Stretch& s = stretches_[stretch];
  if (stretch == first_ || s.hashes == 0 || s.length == 0 || s.length > longest_) return;
  name_.clear();
  EachPiece(s, [this](const char* data, size_t size) { name_.append(data, size); });
  const uint32_t bucket = names_.Add(name_);
  if (bucket >= buckets_.size()) buckets_.resize(bucket + 1, kNone);
  Stretch& t = stretches_[stretch];
  t.bucket_prev = kFirstOf | bucket;
  t.bucket_next = buckets_[bucket];
  if (t.bucket_next != kNone) stretches_[t.bucket_next].bucket_prev = stretch;
  buckets_[bucket] = stretch;
}

void FieldText::Unindex(uint32_t stretch) {
  Stretch& s = stretches_[stretch];
  if (s.bucket_prev == kNone) return;
  if ((s.bucket_prev & kFirstOf) != 0) {
    buckets_[s.bucket_prev & ~kFirstOf] = s.bucket_next;
  } else {
    stretches_[s.bucket_prev].bucket_next = s.bucket_next;
  }
  if (s.bucket_next != kNone) stretches_[s.bucket_next].bucket_prev = s.bucket_prev;
  s.bucket_prev = kNone;
  s.bucket_next = kNone;
}

void FieldText::DropIndex() {
  // The stretches' order goes into their bucket_next, which no name needs any more, so that the
  // tree and the names can go first; then the stretches the text still holds are kept in that
  // order, in room of their own (after a run of tables or pictures, a few of the template's).
  uint32_t kept_count = 0;
  for (uint32_t s = first_; s != kNone; ++kept_count) {
    const uint32_t next = Next(s);
    stretches_[s].bucket_next = next;
    s = next;
  }
  order_ = StretchOrder();
  // Swapped out rather than assigned: a string assigned an empty one keeps its room.
  NameIndex none;
  std::swap(names_, none);
  buckets_ = std::vector<uint32_t>();
  matches_ = std::vector<uint32_t>();
  std::vector<Stretch> kept;
  kept.reserve(kept_count);
  for (uint32_t s = first_; s != kNone; s = stretches_[s].bucket_next) kept.push_back(stretches_[s]);
  stretches_ = std::move(kept);
  dropped_ = true;
}

std::string FieldText::Text() const {
  std::string text;
  text.reserve(static_cast<size_t>(length_));
  const auto append = [this, &text](const Stretch& s) {
    EachPiece(s, [&text](const char* data, size_t size) { text.append(data, size); });
    text.append(s.hashes, '#');
  };
  if (dropped_) {
    for (const Stretch& s : stretches_) append(s);
  } else {
    for (uint32_t s = first_; s != kNone; s = Next(s)) append(stretches_[s]);
  }
  return text;
}

size_t FieldText::LeastFootprint(std::string_view text) {
  return StretchCount(text) * (sizeof(Stretch) + StretchOrder::kNodeSize);
}

size_t FieldText::Footprint() const {
  return pieces_.size() * sizeof(Piece) + stretches_.capacity() * sizeof(Stretch) + order_.Footprint() +
         (buckets_.capacity() + matches_.capacity()) * sizeof(uint32_t) + names_.Footprint();
}

}  // namespace report
