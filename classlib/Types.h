#pragma once
// The basic types every layer above speaks.
#include <cstdint>
#include <string>

using Extended = long double;   // 80-bit on x86-64
using Single = float;
using Double = double;
using Integer = std::int32_t;
using Cardinal = std::uint32_t;
using Byte = std::uint8_t;
using Word = std::uint16_t;
using SmallInt = std::int16_t;
using ShortInt = std::int8_t;
using Int64 = std::int64_t;
using UInt64 = std::uint64_t;
using LongWord = std::uint32_t;
using LongInt = std::int32_t;
using WideChar = char16_t;
using Char = char16_t;

// Texts are 16-bit characters, positions count from 1 in the routines of SysUtils.
using String = std::u16string;

// Colours: 0x00BBGGRR, negative values name system colours.
using TColor = std::int32_t;

// u"..." literals are the natural way to write a String; this helper turns
// plain ASCII literals into one where a narrow literal is at hand.
inline String S(const char* ascii) {
  String r;
  while (*ascii) r.push_back(static_cast<unsigned char>(*ascii++));
  return r;
}
