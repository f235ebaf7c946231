// Fuzz support: the fuzzer's bytes read as fields apart at 0x1E, the ASCII record separator.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "tests/faults/allocation.h"

namespace fuzz {

// Seeds stay readable: "-7<RS>template text<RS>pattern". A byte that our texts never
// treat specially keeps the fields apart, so fixture files serve as seeds as they are.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : rest_(reinterpret_cast<const char*>(data), size) {}

  // The next field; empty once the input is used up.
  std::string Text() {
    const size_t cut = rest_.find('\x1e');
    std::string field(rest_.substr(0, cut));
    rest_ = cut == std::string_view::npos ? std::string_view() : rest_.substr(cut + 1);
    return field;
  }

  // The next field read as a decimal number, held to the 32-bit range; 0 when it is none.
  int32_t Number() {
    const std::string field = Text();
    int64_t value = 0;
    const char* first = field.data();
    const char* last = first + field.size();
    if (first != last && *first == '+') ++first;
    const auto [end, error] = std::from_chars(first, last, value);
    if (error == std::errc::result_out_of_range) return first != last && *first == '-' ? INT32_MIN : INT32_MAX;
    (void)end;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
  }

  // The next count bytes as they stand, when that many are left; otherwise nothing is taken.
  bool Bytes(void* out, size_t count) {
    if (rest_.size() < count) return false;
    std::memcpy(out, rest_.data(), count);
    rest_.remove_prefix(count);
    return true;
  }

  bool Empty() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

// Held for the length of one input. A few input bytes can make a text grow manyfold per
// table pass, or a table take its 1,000 passes over a text of megabytes: a request beyond
// 8 MiB, or beyond 8 MiB asked for in all, meets exhausted memory, which every operation
// must survive anyway. The fuzzer's own allocations outside it are not bounded.
class AllocationBound {
 public:
  AllocationBound() { Renew(); }
  ~AllocationBound() { Lift(); }
  // The whole total again, for a second piece of work on the same input.
  static void Renew() {
    fault::LimitAllocationSize(size_t{8} << 20);
    fault::LimitAllocationTotal(uint64_t{8} << 20);
  }
  // True when the bound refused a request since it was last renewed.
  static bool Reached() { return fault::Refused(); }
  // No bound until the next Renew: for a target's own checks on what the code under test made.
  static void Lift() {
    fault::LimitAllocationSize(0);
    fault::LimitAllocationTotal(0);
  }
  AllocationBound(const AllocationBound&) = delete;
  AllocationBound& operator=(const AllocationBound&) = delete;
};

// Stops the fuzzer with a message when a property does not hold.
[[noreturn]] void Fail(std::string_view what);

inline void Check(bool condition, std::string_view what) {
  if (!condition) Fail(what);
}

// One fuzz input: body(input) under the allocation bound. A text beyond the bound makes the
// toolkit hand exhausted memory on, by design, and that ends the input quietly.
template <typename Body>
int RunOne(const uint8_t* data, size_t size, Body body) {
  const AllocationBound bound;
  try {
    Input input(data, size);
    body(input);
  } catch (const std::bad_alloc&) {
  }
  return 0;
}

}  // namespace fuzz
