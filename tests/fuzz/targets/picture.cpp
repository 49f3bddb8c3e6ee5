// Pictures: a file is read by the format its data shows, or refused with an
// exception; a picture read has a size that fits its data's limits.
#include "FuzzSupport.h"
#include "classlib/Graphics.h"
#include "classlib/Streams.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TMemoryStream stream;
  stream.Write(data, static_cast<Integer>(size));
  stream.Seek(0, soFromBeginning);
  TPicture picture;
  try {
    picture.LoadFromStream(&stream);
  } catch (const Exception&) {
    return 0;
  }
  fuzz::Check(picture.Width() >= 0 && picture.Height() >= 0, "a picture of negative size");
  return 0;
}
