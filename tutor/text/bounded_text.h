// BoundedText<N>: a text of at most N code page 437 bytes that cuts on
// assignment, the one string type of the tutor. Text is the 255-byte form.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tutor {

template <std::size_t N = 255>
class BoundedText {
  static_assert(N >= 1 && N <= 255);

 public:
  static constexpr std::size_t kMax = N;

  BoundedText() = default;
  BoundedText(std::string_view bytes) { Assign(bytes); }                    // NOLINT: cuts to N
  BoundedText(const char* bytes) : BoundedText(std::string_view(bytes)) {}  // NOLINT
  template <std::size_t M>
  BoundedText(const BoundedText<M>& other) {  // NOLINT: cuts to N
    Assign(other.View());
  }

  void Assign(std::string_view bytes) {
    length_ = static_cast<std::uint8_t>(std::min(bytes.size(), N));
    std::copy_n(bytes.data(), length_, data_.data());
  }

  std::size_t Length() const { return length_; }
  bool Empty() const { return length_ == 0; }
  // 0-based access; an index past the end reads 0.
  std::uint8_t operator[](std::size_t i) const {
    return i < length_ ? static_cast<std::uint8_t>(data_[i]) : 0;
  }
  // 1-based access, as the design counts positions; out of range reads 0.
  std::uint8_t At(std::size_t position) const { return position >= 1 ? (*this)[position - 1] : 0; }
  void Set(std::size_t i, std::uint8_t byte) {
    if (i < length_) data_[i] = static_cast<char>(byte);
  }

  std::string_view View() const { return std::string_view(data_.data(), length_); }
  std::string Str() const { return std::string(View()); }
  operator std::string_view() const { return View(); }  // NOLINT

  // Appending cuts at N.
  BoundedText& operator+=(std::string_view more) {
    const std::size_t n = std::min(more.size(), N - length_);
    std::copy_n(more.data(), n, data_.data() + length_);
    length_ = static_cast<std::uint8_t>(length_ + n);
    return *this;
  }
  BoundedText& operator+=(char c) { return *this += std::string_view(&c, 1); }
  BoundedText& operator+=(std::uint8_t c) { return *this += static_cast<char>(c); }
  template <std::size_t M>
  BoundedText& operator+=(const BoundedText<M>& more) {
    return *this += more.View();
  }
  friend BoundedText operator+(BoundedText a, std::string_view b) { return a += b; }
  template <std::size_t M>
  friend BoundedText operator+(BoundedText a, const BoundedText<M>& b) {
    return a += b.View();
  }
  friend BoundedText operator+(std::string_view a, const BoundedText& b) {
    BoundedText r(a);
    return r += b.View();
  }

  void Truncate(std::size_t length) {
    length_ = static_cast<std::uint8_t>(std::min<std::size_t>(length, length_));
  }

  template <std::size_t M>
  bool operator==(const BoundedText<M>& other) const {
    return View() == other.View();
  }
  bool operator==(std::string_view other) const { return View() == other; }

 private:
  std::array<char, N> data_{};
  std::uint8_t length_ = 0;
};

using Text = BoundedText<255>;

}  // namespace tutor
