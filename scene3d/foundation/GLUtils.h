#pragma once
// Small helpers of the 3-D code: powers of two, half floats, whole-file reads
// and writes through the file hooks, the square-root table of image alphas
// and the screen's device capabilities.
#include <string>

#include "classlib/Types.h"

// The smallest power of two >= n (1 for n <= 1). Above 2^30 there is none
// in range: ERangeError.
Integer RoundUpToPowerOfTwo(Integer n);

// IEEE binary16 <-> binary32. Single to half rounds to nearest with halves
// away from zero; underflow gives +0 and overflow infinity.
Single HalfFloatToSingle(Word h);
Word SingleToHalfFloat(Single x);

// Writes the bytes through the file hooks (atomically when none is set).
void SaveAnsiStringToFile(const String& fileName, const std::string& data);
// The whole file; empty when it does not exist.
std::string LoadAnsiStringFromFile(const String& fileName);
// The file's size in bytes; 0 when it does not exist.
Int64 SizeOfFile(const String& fileName);

// 256 bytes: S[i] = trunc(255 * sqrt(i / 255)).
const Byte* GetSqrt255Array();

// The screen's capabilities, read together from one device context.
struct TGLScreenDeviceCaps {
  Integer LogPixelsX;
  Integer LogPixelsY;
  Integer BitsPerPixel;
  Integer NumColors;
};
TGLScreenDeviceCaps ReadScreenDeviceCaps();
Integer ScreenLogPixelsX();
Integer ScreenBitsPerPixel();
