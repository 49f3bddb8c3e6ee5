// Texture images read from a file: read, or refused with an exception.
#include "fuzz/FuzzTargets.h"
#include "scene3d/scene/GLTexture.h"

void fuzz::CheckTexture(const std::uint8_t* data, std::size_t size) {
  const String file = fuzz::Put("in.bmp", data, size);
  TGLPersistentImage image(nullptr);
  try {
    image.LoadFromFile(file);
  } catch (const Exception&) {
    return;
  }
  fuzz::Check(image.Width() >= 0 && image.Height() >= 0, "an image of negative size");
}
