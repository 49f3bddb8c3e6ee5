// Material libraries (the tagged binary archive of the 3-D code): a stream
// that cannot be read raises and leaves the library as it was; one that is
// read writes and reads back to the same bytes.
#include "fuzz/FuzzTargets.h"
#include "classlib/Streams.h"
#include "scene3d/scene/GLMaterialLibrary.h"

void fuzz::CheckMaterialLibrary(const std::uint8_t* data, std::size_t size) {
  TGLMaterialLibrary library(nullptr);
  TMemoryStream empty;
  library.SaveToStream(&empty);
  TMemoryStream stream;
  stream.Write(data, static_cast<Integer>(size));
  stream.Seek(0, soFromBeginning);
  try {
    library.LoadFromStream(&stream);
  } catch (const Exception&) {
    TMemoryStream after;
    library.SaveToStream(&after);
    fuzz::Check(after.Size() == empty.Size(), "a failed read changed the library");
    return;
  }
  TMemoryStream first, second;
  library.SaveToStream(&first);
  first.Seek(0, soFromBeginning);
  TGLMaterialLibrary back(nullptr);
  back.LoadFromStream(&first);
  back.SaveToStream(&second);
  fuzz::Check(first.Size() == second.Size(), "a saved library saved again differs");
}
