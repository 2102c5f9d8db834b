#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace korvastel {

// The whole input, exactly the bytes read, in one owned contiguous buffer. Running out of memory
// here ends the process at once with the byte count that could not be had.
class InputBytes {
public:
  InputBytes() = default;
  static InputBytes copy_of(std::span<const std::byte> bytes);

  InputBytes(InputBytes&& other) noexcept;
  InputBytes& operator=(InputBytes&& other) noexcept;
  InputBytes(const InputBytes&) = delete;
  InputBytes& operator=(const InputBytes&) = delete;
  ~InputBytes();

  std::span<const std::byte> bytes() const { return {data_, size_}; }
  std::uint64_t size() const { return size_; }

  // Reserves exactly `capacity` bytes in one allocation; a no-op when that much is already there.
  void reserve(std::uint64_t capacity);
  // Room after the bytes held, to be filled by a read and then committed.
  std::span<std::byte> unused_capacity() { return {data_ + size_, capacity_ - size_}; }
  void commit(std::uint64_t count) { size_ += count; }
  // Appends, growing geometrically when full.
  void append(std::span<const std::byte> bytes);

private:
  void release() noexcept;

  std::byte* data_ = nullptr;
  std::uint64_t size_ = 0;
  std::uint64_t capacity_ = 0;
};

}  // namespace korvastel
