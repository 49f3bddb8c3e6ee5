// The 3-D code's tagged binary archive: an object list reads any stream or
// raises; what it read archives again and reads back to the same bytes.
#include "fuzz/FuzzTargets.h"
#include "scene3d/foundation/GLPersistentClasses.h"

namespace {

// Frees a list the reader filled, with every list nested in it. A list frees
// its items only when cleaned, and CleanFree cleans one level: the lists read
// inside it are the caller's to empty first. Other entries are either read
// objects (freed by Clean) or references, which resolve to nothing here.
void FreeReadList(TPersistentObjectList* list) {
  for (Integer i = 0; i < list->Count(); ++i) {
    TObject* item = list->Items(i);
    if (item && item->ClassLink() == TPersistentObjectList::StaticClassLink()) {
      list->SetItems(i, nullptr);
      FreeReadList(static_cast<TPersistentObjectList*>(item));
    }
  }
  list->CleanFree();
}

}  // namespace

void fuzz::CheckArchive(const std::uint8_t* data, std::size_t size) {
  auto* list = new TPersistentObjectList;
  try {
    list->LoadFromString(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const Exception&) {
    // A read that fails loads nothing half-way: what it made is freed.
    const bool empty = list->Count() == 0;
    list->CleanFree();
    fuzz::Check(empty, "a failed archive read left items in the list");
    return;
  }
  const std::string first = list->SaveToString();
  auto* back = new TPersistentObjectList;
  back->LoadFromString(first);
  fuzz::Check(back->SaveToString() == first, "an archive read back saves to other bytes");
  FreeReadList(list);
  FreeReadList(back);
}
