/*
 * Holds membership as one 64-bit mask into which Bit maps each ordinal, so a set is copied and
 * compared like a plain integer.
 */
#pragma once
// TSet<E>: a small bit set over an enumeration whose ordinals are 0..63.
#include <cstdint>
#include <initializer_list>

template <class E>
class TSet {
public:
  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> items) {
    for (E e : items) bits_ |= Bit(e);
  }
  constexpr bool Contains(E e) const { return (bits_ & Bit(e)) != 0; }
  constexpr TSet& Include(E e) { bits_ |= Bit(e); return *this; }
  constexpr TSet& Exclude(E e) { bits_ &= ~Bit(e); return *this; }
  constexpr bool Empty() const { return bits_ == 0; }
  constexpr std::uint64_t Bits() const { return bits_; }
  static constexpr TSet FromBits(std::uint64_t b) { TSet s; s.bits_ = b; return s; }
  constexpr TSet operator+(TSet o) const { return FromBits(bits_ | o.bits_); }
  constexpr TSet operator-(TSet o) const { return FromBits(bits_ & ~o.bits_); }
  constexpr TSet operator*(TSet o) const { return FromBits(bits_ & o.bits_); }
  constexpr bool operator==(const TSet& o) const = default;
  // Subset test: 0b0011 <= 0b1011 leaves no bit over, so true; the reverse leaves 0b1000, so
  // false.
  constexpr bool operator<=(TSet o) const { return (bits_ & ~o.bits_) == 0; }

private:
  // The one is widened before the shift; a plain int would overflow from ordinal 31 on.
  static constexpr std::uint64_t Bit(E e) { return std::uint64_t(1) << static_cast<unsigned>(e); }
  std::uint64_t bits_ = 0;
};
