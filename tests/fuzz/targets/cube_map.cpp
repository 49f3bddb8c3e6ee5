// Cube-map image files (a version, then six pictures): a file is read or
// refused with an exception that leaves the six faces as they were; a cube
// read saves and reads back to faces of the same sizes.
#include "classlib/Graphics.h"
#include "fuzz/FuzzTargets.h"
#include "scene3d/scene/GLTexture.h"

namespace {

std::string FaceSizes(TGLCubeMapImage& cube) {
  std::string s;
  for (Integer f = 0; f < 6; ++f)
    s += std::to_string(cube.Picture(f)->Width()) + "x" + std::to_string(cube.Picture(f)->Height()) + " ";
  return s;
}

}  // namespace

void fuzz::CheckCubeMap(const std::uint8_t* data, std::size_t size) {
  const String file = fuzz::Put("in.cube", data, size);
  TGLCubeMapImage cube(nullptr);
  for (Integer f = 0; f < 6; ++f) cube.Picture(f)->Bitmap()->SetSize(f + 1, 2);
  const std::string before = FaceSizes(cube);
  try {
    cube.LoadFromFile(file);
  } catch (const Exception&) {
    fuzz::Check(FaceSizes(cube) == before, "a refused file changed the faces");
    return;
  }
  const std::string read = FaceSizes(cube);
  const String copy = fuzz::Path("copy.cube");
  cube.SaveToFile(copy);
  TGLCubeMapImage back(nullptr);
  back.LoadFromFile(copy);
  fuzz::Check(FaceSizes(back) == read, "a saved cube reads back faces of other sizes");
}
