// The resource table. The pictures are embedded as PNG files at build time
// (resources/Embed.cmake); each is decoded once, on first use, into the
// forms the callers ask for.
#include "platform/Resources.h"

#include <QBuffer>
#include <QImage>

#include <memory>
#include <mutex>
#include <vector>

#include "platform/internal/GdiQt.h"

namespace platform::resources {
struct EmbeddedResource {
  const char16_t* name;
  const std::uint8_t* data;
  std::size_t size;
};
// The table ends at the first entry whose name is null; Count and Lookup both rely on that entry,
// so no length is stored beside the table.
extern const EmbeddedResource kEmbeddedResources[];
}  // namespace platform::resources

// The value is a marker, not a real module address: the functions below compare it and do not read
// through it.
HINSTANCE const HInstance = reinterpret_cast<HINSTANCE>(std::uintptr_t(0x400000));

// A handle carries a table index and a form instead of a byte address, so LoadResource and
// SizeofResource can derive matching offsets from the same entry.
struct HRSRC__ {
  std::size_t index;
  bool packed;  // RT_BITMAP: without the bitmap file header
};

namespace {

using platform::resources::kEmbeddedResources;

// A bitmap file starts with a 14-byte file header; what follows it is already the packed form, so
// one buffer serves both resource types.
constexpr std::size_t kFileHeader = 14;

// One cached picture in all its forms. Both handles live inside the entry, so FindResource returns
// their addresses without allocating and the caller has nothing to free.
struct Decoded {
  QImage image;
  std::vector<std::uint8_t> bmpFile;  // a whole bitmap file
  HRSRC__ asData{0, false};
  HRSRC__ asBitmap{0, true};
};

std::size_t Count() {
  std::size_t n = 0;
  while (kEmbeddedResources[n].name) ++n;
  return n;
}

// Sized once to the table and not resized, with one empty slot per picture until DecodedAt fills
// it.
std::vector<std::unique_ptr<Decoded>>& Cache() {
  static std::vector<std::unique_ptr<Decoded>> cache(Count());
  return cache;
}

std::mutex& CacheLock() {
  static std::mutex m;
  return m;
}

// The lock is held through the decoding, so two threads asking for the same picture decode it
// once. Filled slots are not replaced, which keeps the returned pointer usable after the lock is
// released.
Decoded* DecodedAt(std::size_t index) {
  std::lock_guard<std::mutex> lock(CacheLock());
  auto& slot = Cache()[index];
  if (!slot) {
    auto d = std::make_unique<Decoded>();
    const auto& e = kEmbeddedResources[index];
    // Bytes that are no valid PNG give a null image and an empty bmpFile; that result is cached
    // too, and the callers test for it.
    d->image = QImage::fromData(e.data, int(e.size), "PNG").convertToFormat(QImage::Format_RGB32);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    d->image.save(&buffer, "BMP");
    d->bmpFile.assign(bytes.begin(), bytes.end());
    d->asData.index = d->asBitmap.index = index;
    slot = std::move(d);
  }
  return slot.get();
}

char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }

bool SameName(const char16_t* a, const char16_t* b) {
  for (; *a && *b; ++a, ++b)
    if (Upper(*a) != Upper(*b)) return false;
  // The loop stops at the first terminator, so names match only if both end together: "AB" against
  // "ABC" compares the terminator with 'C' and fails.
  return *a == *b;
}

// The index of the named resource, or -1. Numbers name nothing in the
// program's table; the system bitmaps are known by their numbers.
long Lookup(LPCWSTR name, bool system) {
  if (!name) return -1;
  const char16_t* wanted = nullptr;
  if (IS_INTRESOURCE(name)) {
    if (!system) return -1;
    if (int(reinterpret_cast<std::uintptr_t>(name)) != OBM_CHECKBOXES) return -1;
    wanted = u"OBM_CHECKBOXES";
  } else {
    if (system) return -1;
    wanted = name;
    // The system bitmaps are not resources of the program.
    if (SameName(wanted, u"OBM_CHECKBOXES")) return -1;
  }
  for (std::size_t i = 0; kEmbeddedResources[i].name; ++i)
    if (SameName(kEmbeddedResources[i].name, wanted)) return long(i);
  return -1;
}

bool IsProgram(HMODULE module) { return module == nullptr || module == HInstance; }

}  // namespace

// A null instance selects the system bitmaps here, whereas FindResource takes a null module as the
// program.
HBITMAP LoadBitmap(HINSTANCE instance, LPCWSTR name) {
  bool system = instance == nullptr;
  if (!system && instance != HInstance) return nullptr;
  long index = Lookup(name, system);
  if (index < 0) return nullptr;
  Decoded* d = DecodedAt(std::size_t(index));
  if (d->image.isNull()) return nullptr;
  return gdiqt::CreateBitmapFromImage(d->image);
}

HBITMAP LoadBitmap(HINSTANCE instance, const std::u16string& name) { return LoadBitmap(instance, name.c_str()); }

HRSRC FindResource(HMODULE module, LPCWSTR name, LPCWSTR type) {
  if (!IsProgram(module) || !IS_INTRESOURCE(type)) return nullptr;
  bool packed = type == RT_BITMAP;
  if (!packed && type != RT_RCDATA) return nullptr;
  long index = Lookup(name, false);
  if (index < 0) return nullptr;
  Decoded* d = DecodedAt(std::size_t(index));
  // Requiring more than 14 bytes here keeps the offset in LoadResource and the subtraction in
  // SizeofResource within the buffer.
  if (d->bmpFile.size() <= kFileHeader) return nullptr;
  return packed ? &d->asBitmap : &d->asData;
}

HRSRC FindResource(HMODULE module, const std::u16string& name, LPCWSTR type) {
  return FindResource(module, name.c_str(), type);
}

HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
  if (!IsProgram(module) || !resource) return nullptr;
  Decoded* d = DecodedAt(resource->index);
  const std::uint8_t* bytes = d->bmpFile.data() + (resource->packed ? kFileHeader : 0);
  // The global handle is itself the address inside the cached buffer, which is why LockResource
  // needs only a cast.
  return reinterpret_cast<HGLOBAL>(const_cast<std::uint8_t*>(bytes));
}

DWORD SizeofResource(HMODULE module, HRSRC resource) {
  if (!IsProgram(module) || !resource) return 0;
  Decoded* d = DecodedAt(resource->index);
  return DWORD(d->bmpFile.size() - (resource->packed ? kFileHeader : 0));
}

void* LockResource(HGLOBAL data) { return reinterpret_cast<void*>(data); }

BOOL FreeResource(HGLOBAL) { return FALSE; }

namespace platform {
std::size_t ResourceCount() { return Count(); }
std::u16string ResourceName(std::size_t index) {
  return index < Count() ? std::u16string(kEmbeddedResources[index].name) : std::u16string();
}
}  // namespace platform
