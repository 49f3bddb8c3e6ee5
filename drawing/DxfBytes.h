// Sixteen bytes of a DXF text looked at together: the few questions the
// reader asks of every byte of a line, answered for sixteen bytes at once
// as a mask with bit n for byte n.
//
// Where the processor has 16-byte integer operations (every x86-64 one) they
// answer in a few instructions; on any other processor, or with
// DXF_PLAIN_BYTES defined, the same answers come from two 64-bit words.
// Both kinds are always the same answers: the tests compare them byte by
// byte. Each reads 16 bytes from where it is loaded, so the caller keeps that
// many readable; a store of digit values writes 16 bytes and takes a length
// of at most 16.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if (defined(__SSE2__) || defined(_M_X64)) && !defined(DXF_PLAIN_BYTES)
#define DXF_WIDE_BYTES 1
#include <emmintrin.h>
#endif

// The plain kind: eight bytes a word, each byte's answer in its top bit and
// no carry or borrow ever crossing from one byte into the next.
class TPlainBytes16 {
public:
  static TPlainBytes16 Load(const char* p) { return TPlainBytes16(Word(p), Word(p + 8)); }

  // The bytes at or below `c` (below 128), taken unsigned: at or below CR
  // are the line ends and the rare control byte, never a byte beyond ASCII.
  unsigned AtMost(unsigned char c) const { return Mask(Below(FLow, c + 1u), Below(FHigh, c + 1u)); }
  unsigned Equal(char c) const {
    const std::uint64_t all = Ones * static_cast<unsigned char>(c);
    return Mask(Below(FLow ^ all, 1), Below(FHigh ^ all, 1));
  }
  unsigned Digits() const { return Mask(DigitTops(FLow), DigitTops(FHigh)); }

  // The values of the decimal digits among the first `length` bytes to
  // `to`'s 16 bytes; every other byte there is zero.
  void StoreDigitValues(unsigned char* to, std::size_t length) const {
    Put(to, DigitValues(FLow, length));
    Put(to + 8, DigitValues(FHigh, length > 8 ? length - 8 : 0));
  }

private:
  static constexpr std::uint64_t Ones = 0x0101010101010101u;
  static constexpr std::uint64_t Tops = Ones * 0x80;
  static constexpr bool Little = std::endian::native == std::endian::little;

  TPlainBytes16(std::uint64_t low, std::uint64_t high) : FLow(low), FHigh(high) {}

  // Byte n of memory is byte n of the word, counted from its low end.
  static std::uint64_t Word(const char* p) {
    std::uint64_t w = 0;
    if constexpr (Little) {
      std::memcpy(&w, p, sizeof w);
    } else {
      for (int n = 0; n < 8; ++n) w |= std::uint64_t(static_cast<unsigned char>(p[n])) << (8 * n);
    }
    return w;
  }
  static void Put(unsigned char* to, std::uint64_t w) {
    if constexpr (Little) {
      std::memcpy(to, &w, sizeof w);
    } else {
      for (int n = 0; n < 8; ++n) to[n] = static_cast<unsigned char>(w >> (8 * n));
    }
  }

  // The top bit of each byte below `n` (1 to 128): a byte's low seven bits
  // plus 128 - n reach its top bit exactly when they are n or more, and
  // never carry beyond it; a byte with its own top bit set is 128 or more.
  static std::uint64_t Below(std::uint64_t w, unsigned n) {
    const std::uint64_t reach = (w & ~Tops) + Ones * (128 - n);
    return ~(reach | w) & Tops;
  }
  // '0' to '9' with their bits 4 and 5 turned off are 0 to 9, and no other
  // byte becomes one of those.
  static std::uint64_t Values(std::uint64_t w) { return w ^ (Ones * '0'); }
  static std::uint64_t DigitTops(std::uint64_t w) { return Below(Values(w), 10); }
  static std::uint64_t DigitValues(std::uint64_t w, std::size_t length) {
    const std::uint64_t inside = length >= 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * length)) - 1;
    const std::uint64_t whole = (DigitTops(w) >> 7) * 0xFF;  // 0xFF in each digit's byte
    return Values(w) & whole & inside;
  }
  // The top bits of the eight bytes gathered into eight bits, byte n's at
  // bit n: the product moves each to its place above bit 55, where no two
  // of its partial products meet.
  static unsigned Gather(std::uint64_t tops) { return static_cast<unsigned>((tops * 0x0002040810204081u) >> 56); }
  static unsigned Mask(std::uint64_t low, std::uint64_t high) { return Gather(low) | Gather(high) << 8; }

  std::uint64_t FLow, FHigh;
};

#ifdef DXF_WIDE_BYTES
// The same answers from the processor's 16-byte operations.
class TWideBytes16 {
public:
  static TWideBytes16 Load(const char* p) {
    return TWideBytes16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
  }

  unsigned AtMost(unsigned char c) const {
    return Mask(_mm_cmpeq_epi8(_mm_min_epu8(FBytes, _mm_set1_epi8(static_cast<char>(c))), FBytes));
  }
  unsigned Equal(char c) const { return Mask(_mm_cmpeq_epi8(FBytes, _mm_set1_epi8(c))); }
  unsigned Digits() const { return Mask(DigitBytes(DigitValues())); }

  void StoreDigitValues(unsigned char* to, std::size_t length) const {
    const __m128i values = DigitValues();
    const __m128i inside = _mm_cmplt_epi8(_mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                                          _mm_set1_epi8(static_cast<char>(length)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_and_si128(values, _mm_and_si128(DigitBytes(values), inside)));
  }

private:
  explicit TWideBytes16(__m128i bytes) : FBytes(bytes) {}

  static unsigned Mask(__m128i x) { return static_cast<unsigned>(_mm_movemask_epi8(x)); }
  // Each byte less '0': a digit's value, any other byte 10 or more.
  __m128i DigitValues() const { return _mm_sub_epi8(FBytes, _mm_set1_epi8('0')); }
  static __m128i DigitBytes(__m128i values) {
    return _mm_cmpeq_epi8(_mm_min_epu8(values, _mm_set1_epi8(9)), values);
  }

  __m128i FBytes;
};

using TDxfBytes16 = TWideBytes16;
#else
using TDxfBytes16 = TPlainBytes16;
#endif
