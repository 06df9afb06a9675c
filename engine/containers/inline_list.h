#pragma once
// A short list of plain values that lives inside its owner while it holds at most N of them
// and moves to the heap only beyond that: a list that is almost always short (the routines
// a component runs) costs no allocation to fill and empty, whenever and however often.
//
// Invariants:
// - the values keep the order they were pushed in (erasing keeps the order of the rest);
// - up to N values never allocate; a list that once spilled keeps its heap storage, so
//   filling it again to the same length allocates nothing either;
// - T is trivially copyable (handles, ids): values are copied, never moved from.
#include <algorithm>
#include <array>
#include <cstddef>
#include <type_traits>
#include <vector>

namespace engine {

template <class T, size_t N>
class InlineList {
  static_assert(std::is_trivially_copyable_v<T>);
  static_assert(N > 0);

 public:
  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }
  const T* begin() const { return spilled_ ? spill_.data() : inline_.data(); }
  const T* end() const { return begin() + size_; }
  const T& back() const { return begin()[size_ - 1]; }

  void push_back(const T& value) {
    if (!spilled_ && size_ == N) {
      // The heap takes every value from now on, until the list is empty again.
      spill_.assign(inline_.begin(), inline_.end());
      spilled_ = true;
    }
    if (spilled_) {
      spill_.push_back(value);
    } else {
      inline_[size_] = value;
    }
    ++size_;
  }

  // Removes every value equal to `value`.
  void erase_value(const T& value) {
    T* first = spilled_ ? spill_.data() : inline_.data();
    T* last = std::remove(first, first + size_, value);
    size_ = static_cast<size_t>(last - first);
    if (spilled_) spill_.resize(size_);
    if (spilled_ && size_ == 0) spilled_ = false;  // spill_ keeps its capacity
  }

 private:
  std::array<T, N> inline_{};
  std::vector<T> spill_;
  size_t size_ = 0;
  bool spilled_ = false;
};

}  // namespace engine
