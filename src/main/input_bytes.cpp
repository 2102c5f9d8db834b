/*
 * Owns one growing buffer that is filled either by append() or by writing into the unused room and
 * committing the count. Both rely on size_ never exceeding capacity_, and a null data_ goes with
 * zero for both.
 */
#include "main/input_bytes.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/platform.h"

namespace korvastel {

namespace {
constexpr std::uint64_t MIN_GROWN_CAPACITY = std::uint64_t{64} * 1024;
}

InputBytes InputBytes::copy_of(std::span<const std::byte> bytes) {
  InputBytes input;
  input.append(bytes);
  return input;
}

// The source is left empty, so its destructor has nothing to release.
InputBytes::InputBytes(InputBytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

InputBytes& InputBytes::operator=(InputBytes&& other) noexcept {
  // Without this test, a self-move would release the very buffer it is about to take.
  if (this != &other) {
    release();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

InputBytes::~InputBytes() {
  release();
}

void InputBytes::release() noexcept {
  if (data_ != nullptr) {
    platform::release_input_memory(data_, capacity_);
  }
  data_ = nullptr;
  size_ = capacity_ = 0;
}

void InputBytes::reserve(std::uint64_t capacity) {
  if (capacity <= capacity_) {
    return;
  }
  std::byte* grown = data_ == nullptr ? platform::allocate_input_memory(capacity)
                                      : platform::resize_input_memory(data_, capacity_, capacity);
  if (grown == nullptr) {
    platform::fail_out_of_memory(capacity);
  }
  data_ = grown;
  capacity_ = capacity;
}

void InputBytes::append(std::span<const std::byte> bytes) {
  if (bytes.empty()) {
    return;
  }
  // Comparing against the free room avoids a sum that could wrap.
  if (capacity_ - size_ < bytes.size()) {
    const std::uint64_t needed = size_ + bytes.size();
    // With 65536 bytes held in a full buffer, appending 1 gives max(65537, 131072, 65536), so
    // 131072 is reserved.
    reserve(std::max({needed, capacity_ * 2, MIN_GROWN_CAPACITY}));
  }
  std::memcpy(data_ + size_, bytes.data(), bytes.size());
  size_ += bytes.size();
}

}  // namespace korvastel
