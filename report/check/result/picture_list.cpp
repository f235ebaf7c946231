// The flat list of the pictures' checks: places by index, texts and problems as views.
#include "report/check/result/picture_list.h"

#include <algorithm>

namespace report::check {

void PictureList::AddPlace(const PicturePlace& place) {
  // Taken before the place is pushed, so it is the place's own index. It only grows, which keeps
  // whole_ends_ and problem_places_ sorted for the binary searches in PlacesOf.
  const auto index = static_cast<uint32_t>(places_.size());
  Kept kept{PackedPlace(place.marker)};
  const std::optional<uint32_t> back = DistanceAlong(place.from, place.marker);
  const std::optional<uint32_t> ahead = DistanceAlong(place.marker, place.to);
  // Both distances must exist: if one end does not fit, both ends are kept whole and back and
  // ahead stay 0. Example: a marker at offset 50 with ends at 45 and 53 on its line keeps 5 and 3.
  if (back && ahead) {
    kept.back = *back;
    kept.ahead = *ahead;
  } else {
    whole_ends_.push_back({index, PackedPlace(place.from), PackedPlace(place.to)});
  }
  // Places one after another mostly remove the same markup ("{\f0 " and "}"): it is kept once.
  if (removed_texts_.empty() || RemovedBefore(removed_texts_.back()) != place.removed_before ||
      RemovedAfter(removed_texts_.back()) != place.removed_after) {
    // The start is read before the bytes are appended. Example: "{\f0 " and "}" first give {0, 5,
    // 1}, and the next different pair starts at 6. Only the last pair is compared, so pairs A, B,
    // A are kept as three.
    removed_texts_.push_back({static_cast<uint32_t>(removed_.size()),
                              static_cast<uint32_t>(place.removed_before.size()),
                              static_cast<uint32_t>(place.removed_after.size())});
    removed_.append(place.removed_before).append(place.removed_after);
  }
  kept.removed = static_cast<uint32_t>(removed_texts_.size() - 1);
  places_.push_back(kept);
  // The index is repeated for each problem, so problem_places_ and problems_ stay in step: two
  // problems of place 4 add 4 twice.
  for (const Remark& problem : place.problems) {
    problem_places_.push_back(index);
    problems_.push_back(problem);
  }
}

void PictureList::Add(std::string_view name, const std::vector<Remark>& remarks) {
  // A picture's places were added before it, after those of the picture before.
  pictures_.push_back({closed_places_, static_cast<uint32_t>(remarks_.size())});
  // Moves the start for the next picture. Example: after two places, "logo" starts at 0 and this
  // becomes 2; "photo", added with no place between, starts at 2 and has none.
  closed_places_ = static_cast<uint32_t>(places_.size());
  names_.Add(name);
  remarks_.insert(remarks_.end(), remarks.begin(), remarks.end());
}

PictureCheck PictureList::operator[](size_t i) const {
  const KeptPicture& picture = pictures_[i];
  // The last picture has no next one to end it, so its ranges run to the ends of the lists. This
  // counts on every added place having been closed by an Add.
  const bool last = i + 1 == pictures_.size();
  const size_t places_end = last ? places_.size() : pictures_[i + 1].first_place;
  const size_t remarks_end = last ? remarks_.size() : pictures_[i + 1].first_remark;
  return {names_[i],
          std::span<const Remark>(remarks_).subspan(picture.first_remark, remarks_end - picture.first_remark),
          picture.first_place, static_cast<uint32_t>(places_end - picture.first_place)};
}

std::string_view PictureList::RemovedBefore(const Removed& removed) const {
  return std::string_view(removed_).substr(removed.at, removed.before);
}

std::string_view PictureList::RemovedAfter(const Removed& removed) const {
  // Summed as size_t, so that the start is not cut to 32 bits.
  return std::string_view(removed_).substr(size_t{removed.at} + removed.before, removed.after);
}

// May move the lists' storage, so views handed out earlier must not be used after it.
void PictureList::ShrinkToFit() {
  pictures_.shrink_to_fit();
  names_.ShrinkToFit();
  remarks_.shrink_to_fit();
  places_.shrink_to_fit();
  whole_ends_.shrink_to_fit();
  removed_texts_.shrink_to_fit();
  removed_.shrink_to_fit();
  problem_places_.shrink_to_fit();
  problems_.shrink_to_fit();
}

std::vector<PicturePlace> PictureList::PlacesOf(const PictureCheck& picture) const {
  std::vector<PicturePlace> places;
  places.reserve(picture.places);
  for (uint32_t i = picture.first_place; i < picture.first_place + picture.places; ++i) {
    const Kept& kept = places_[i];
    const Place marker = kept.marker.Unpacked();
    // Widened to a signed type before the minus: negating the uint32_t 5 would give 4294967291,
    // not -5.
    Place from = Along(marker, -static_cast<int64_t>(kept.back));
    Place to = Along(marker, kept.ahead);
    const auto whole = std::lower_bound(whole_ends_.begin(), whole_ends_.end(), i,
                                        [](const WholeEnds& ends, uint32_t place) { return ends.place < place; });
    // lower_bound gives the first entry at or after i, so the index must be compared. For a place
    // kept whole, the ends worked out above are just the marker itself and are replaced here.
    if (whole != whole_ends_.end() && whole->place == i) {
      from = whole->from.Unpacked();
      to = whole->to.Unpacked();
    }
    // The positions in problem_places_ are also those in problems_. A place with no problem gives
    // an empty range, and so an empty span.
    const auto problems = std::equal_range(problem_places_.begin(), problem_places_.end(), i);
    const auto first_problem = static_cast<size_t>(problems.first - problem_places_.begin());
    const auto problem_count = static_cast<size_t>(problems.second - problems.first);
    const Removed& removed = removed_texts_[kept.removed];
    places.push_back({marker, from, to, RemovedBefore(removed), RemovedAfter(removed),
                      std::span<const Remark>(problems_).subspan(first_problem, problem_count)});
  }
  return places;
}

}  // namespace report::check
