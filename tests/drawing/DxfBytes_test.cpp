#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <random>
#include <string>

#include "drawing/DxfBytes.h"

namespace {

// Both kinds of the reader's 16-byte questions, whichever of them this
// build reads with: the plain kind is the only one on many processors, and
// a carry or borrow leaking from one byte into its neighbour would show only
// for some pairs of bytes.
template <class TBytes>
class DxfBytesTest : public ::testing::Test {};

#ifdef DXF_WIDE_BYTES
using BytesKinds = ::testing::Types<TPlainBytes16, TWideBytes16>;
#else
using BytesKinds = ::testing::Types<TPlainBytes16>;
#endif
TYPED_TEST_SUITE(DxfBytesTest, BytesKinds);

std::string Shown(const unsigned char* bytes) {
  std::string s;
  for (int n = 0; n < 16; ++n) s += std::to_string(bytes[n]) + " ";
  return s;
}

// Every answer for the 16 bytes at `bytes`, compared with the byte-by-byte
// meaning of the question.
template <class TBytes>
void ExpectAnswersOf(const unsigned char* bytes) {
  const TBytes block = TBytes::Load(reinterpret_cast<const char*>(bytes));
  const auto expected = [&](auto holds) {
    unsigned mask = 0;
    for (unsigned n = 0; n < 16; ++n)
      if (holds(bytes[n])) mask |= 1u << n;
    return mask;
  };
  const auto digit = [](unsigned char b) { return b >= '0' && b <= '9'; };
  using Bytes = std::initializer_list<unsigned char>;
  for (unsigned char c : Bytes{0, 9, '\n', '\r', ' ', '/', '0', 127}) {
    ASSERT_EQ(block.AtMost(c), expected([c](unsigned char b) { return b <= c; })) << "at most " << int(c);
  }
  for (unsigned char c : Bytes{0, '\n', '\r', ' ', '-', '.', '0', '9', 127, 128, 160, 255}) {
    ASSERT_EQ(block.Equal(static_cast<char>(c)), expected([c](unsigned char b) { return b == c; }))
        << "equal " << int(c);
  }
  ASSERT_EQ(block.Digits(), expected(digit));
  for (size_t length = 0; length <= 16; ++length) {
    // Written into the middle of a larger room: nothing beside the 16
    // bytes is touched.
    unsigned char room[40], want[40];
    std::fill(std::begin(room), std::end(room), 0xA5);
    std::fill(std::begin(want), std::end(want), 0xA5);
    for (size_t n = 0; n < 16; ++n)
      want[11 + n] = n < length && digit(bytes[n]) ? static_cast<unsigned char>(bytes[n] - '0') : 0;
    block.StoreDigitValues(room + 11, length);
    ASSERT_TRUE(std::equal(std::begin(room), std::end(room), std::begin(want)))
        << "length " << length << ": " << Shown(room + 8) << "instead of " << Shown(want + 8);
  }
}

// Each byte value in each place among neighbours of one kind: a byte just
// below or above a border ('/' and '0', '9' and ':', 127 and 128) beside
// each other value.
TYPED_TEST(DxfBytesTest, EachByteIsAnsweredAsItselfWhateverItsNeighbours) {
  const unsigned char neighbours[] = {0, '\n', '\r', ' ', '-', '.', '/', '0', '5', '9', ':', 127, 128, 255};
  for (unsigned char around : neighbours) {
    for (int value = 0; value < 256; ++value) {
      for (int place = 0; place < 16; ++place) {
        // From an odd address: the bytes of a line start anywhere.
        unsigned char text[17];
        std::fill(std::begin(text), std::end(text), around);
        text[1 + place] = static_cast<unsigned char>(value);
        SCOPED_TRACE(Shown(text + 1));
        ExpectAnswersOf<TypeParam>(text + 1);
        if (this->HasFatalFailure()) return;
      }
    }
  }
}

// Mixed texts: digits, signs, points, blanks, line ends and bytes beyond
// ASCII in every order, as damaged files bring them.
TYPED_TEST(DxfBytesTest, MixedBytesAreAnsweredAsEachByteAlone) {
  const unsigned char alphabet[] = {0, 1, '\t', '\n', '\r', 14, ' ', '+', '-', '.', '/', '0', '1', '4',
                                    '8', '9', ':', 'E', 'e', 127, 128, 0xA0, 0xB0, 0xB9, 0xFF};
  std::mt19937 random(20261214);
  for (int i = 0; i < 20000; ++i) {
    unsigned char text[16];
    for (unsigned char& b : text) b = alphabet[random() % sizeof alphabet];
    SCOPED_TRACE(Shown(text));
    ExpectAnswersOf<TypeParam>(text);
    if (this->HasFatalFailure()) return;
  }
}

}  // namespace
