// The 3-D code's tagged binary archive: an object list reads any stream or
// raises; what it read archives again and reads back to the same bytes.
#include "fuzz/FuzzTargets.h"
#include "scene3d/foundation/GLPersistentClasses.h"

void fuzz::CheckArchive(const std::uint8_t* data, std::size_t size) {
  // CleanFree frees the items and the list itself.
  auto* list = new TPersistentObjectList;
  try {
    list->LoadFromString(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const Exception&) {
    list->CleanFree();
    return;
  }
  const std::string first = list->SaveToString();
  auto* back = new TPersistentObjectList;
  back->LoadFromString(first);
  fuzz::Check(back->SaveToString() == first, "an archive read back saves to other bytes");
  list->CleanFree();
  back->CleanFree();
}
