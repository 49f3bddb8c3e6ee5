// Blank image files: a file is read or refused with an exception that leaves
// the image as it was; sizes read lie within the limits, and the image saves
// and reads back to the same sizes.
#include <algorithm>

#include "fuzz/FuzzTargets.h"
#include "scene3d/scene/GLTexture.h"

void fuzz::CheckBlankImage(const std::uint8_t* data, std::size_t size) {
  const String file = fuzz::Put("in.blank", data, size);
  // The first byte asks for a cube, whose six faces count against the limit.
  const bool cube = size > 0 && (data[0] & 1);
  TGLBlankImage image(nullptr);
  image.SetCubeMap(cube);
  image.SetWidth(3);
  image.SetHeight(5);
  image.SetDepth(2);
  try {
    image.LoadFromFile(file);
  } catch (const Exception&) {
    fuzz::Check(image.Width() == 3 && image.Height() == 5 && image.Depth() == 2, "a refused file changed the image");
    return;
  }
  fuzz::Check(image.Width() >= 1 && image.Height() >= 1 && image.Depth() >= 0, "an image of no size");
  // RGBA texels of every face and layer must fit one image buffer.
  fuzz::Check(Int64(image.Width()) * image.Height() * std::max(image.Depth(), 1) * (cube ? 6 : 1) * 4 <= 0x7FFFFFFF,
              "an image beyond one buffer");
  const String copy = fuzz::Path("copy.blank");
  image.SaveToFile(copy);
  TGLBlankImage back(nullptr);
  back.SetCubeMap(cube);
  back.LoadFromFile(copy);
  fuzz::Check(back.Width() == image.Width() && back.Height() == image.Height() && back.Depth() == image.Depth(),
              "a saved blank image reads back other sizes");
}
