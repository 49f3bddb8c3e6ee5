// Pictures: a file is read by the format its data shows, or refused with an
// exception; a picture read has a size that fits its data's limits.
#include "fuzz/FuzzTargets.h"
#include "classlib/Graphics.h"
#include "classlib/Streams.h"

void fuzz::CheckPicture(const std::uint8_t* data, std::size_t size) {
  TMemoryStream stream;
  stream.Write(data, static_cast<Integer>(size));
  stream.Seek(0, soFromBeginning);
  TPicture picture;
  try {
    picture.LoadFromStream(&stream);
  } catch (const Exception&) {
    return;
  }
  fuzz::Check(picture.Width() >= 0 && picture.Height() >= 0, "a picture of negative size");
}
