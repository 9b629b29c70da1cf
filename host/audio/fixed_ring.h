// A first-in first-out list of fixed capacity that never allocates: for the
// audio callback, where an allocation could stall the sound.
#pragma once

#include <array>
#include <cstddef>

namespace audio {

template <typename T, std::size_t Capacity>
class FixedRing {
 public:
  bool empty() const { return count_ == 0; }
  std::size_t size() const { return count_; }
  const T& front() const { return items_[head_]; }
  const T& back() const { return items_[(head_ + count_ - 1) % Capacity]; }
  void pop_front() {
    head_ = (head_ + 1) % Capacity;
    --count_;
  }
  // Appends `item`. When the ring is full the oldest entry makes room for it,
  // and the result is false.
  bool push_back(const T& item) {
    const bool room = count_ < Capacity;
    if (!room) pop_front();
    items_[(head_ + count_++) % Capacity] = item;
    return room;
  }

 private:
  std::array<T, Capacity> items_{};
  std::size_t head_ = 0;
  std::size_t count_ = 0;
};

}  // namespace audio
