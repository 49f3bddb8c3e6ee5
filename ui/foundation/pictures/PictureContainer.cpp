/*
 * Keeps pictures as their encoded file bytes and decodes them afresh whenever they are measured or
 * drawn. Loading fills FDatastream and then runs RefreshImageInfo, which takes the size from the
 * decoder but the frame position from the GIF bytes themselves. An animation tick enters through
 * Animate of a cache or a collection, reaches each HTML picture's Step, and comes back true when
 * some frame changed. The cache finds a picture by its exact ID, the container by item name in any
 * case. Pictures handed out stay owned by the cache or the item.
 */
#include "ui/foundation/pictures/PictureContainer.h"

#include <cstring>

#include "classlib/ComponentStreams.h"
#include "classlib/Resources.h"
#include "classlib/SysUtils.h"

namespace {
// Reads two bytes, low byte first, as GIF stores its numbers: 2C 01 gives 300. There is no bounds
// check, so the caller must know that p + 1 lies inside the data.
Integer ReadWord(const Byte* b, Integer p) { return Integer(b[p]) | (Integer(b[p + 1]) << 8); }
}  // namespace

// ---- THTMLPicture ------------------------------------------------------------

THTMLPicture::THTMLPicture() = default;
THTMLPicture::~THTMLPicture() = default;

bool THTMLPicture::IsGIF() const {
  if (FDatastream.Size() < 5) return false;
  // Four characters are compared so that both GIF87a and GIF89a match.
  return std::memcmp(FDatastream.Memory(), "GIF8", 4) == 0;
}

// Finds frames by scanning for a byte pattern, not by walking the GIF blocks. An image without a
// graphic control extension directly before it is therefore not counted.
std::vector<Integer> THTMLPicture::FrameOffsets() const {
  std::vector<Integer> result;
  const Byte* b = static_cast<const Byte*>(FDatastream.Memory());
  Integer n = Integer(FDatastream.Size());
  // From p on: 21 F9 04, a flags byte, the delay in two bytes, the transparent index, a
  // terminator, then 2C, which opens the image descriptor. The bound keeps every byte up to p + 8
  // readable, which also covers the delay that GetFrameTime reads.
  for (Integer p = 0; p + 9 < n; ++p)
    if (b[p] == 0x21 && b[p + 1] == 0xF9 && b[p + 2] == 0x04 && b[p + 8] == 0x2C) result.push_back(p);
  return result;
}

// The scan runs once and its result is kept in FFrameCount, where -1 means not counted yet. A GIF
// without a matching frame gives 0, not -1.
Integer THTMLPicture::FrameCount() {
  if (FFrameCount != -1) return FFrameCount;
  if (!IsGIF()) return -1;
  FFrameCount = Integer(FrameOffsets().size());
  return FFrameCount;
}

// Frames are numbered from 1, so frame 1 uses offsets[0]. Delay bytes 0A 00 give 10, that is 100
// ms.
Integer THTMLPicture::GetFrameTime(Integer i) const {
  if (!IsGIF()) return -1;
  auto offsets = FrameOffsets();
  if (i < 1 || i > Integer(offsets.size())) return -1;
  return ReadWord(static_cast<const Byte*>(FDatastream.Memory()), offsets[std::size_t(i - 1)] + 4);
}

// The old size and position are zeroed first, so a decode that fails leaves 0 by 0 instead of
// stale values. WithGdipImage may raise; callers here catch that themselves.
void THTMLPicture::RefreshImageInfo() {
  if (FDatastream.Size() == 0) return;
  FWidth = 0;
  FHeight = 0;
  FFrameXPos = 0;
  FFrameYPos = 0;
  if (IsGIF() && FrameCount() > 0) {
    auto offsets = FrameOffsets();
    if (FFrame >= 1 && FFrame <= Integer(offsets.size())) {
      Integer p = offsets[std::size_t(FFrame - 1)];
      // The descriptor's left and top lie at p + 9 .. p + 12; a truncated
      // file may end before them.
      if (p + 12 < Integer(FDatastream.Size())) {
        const Byte* b = static_cast<const Byte*>(FDatastream.Memory());
        FFrameXPos = Word(ReadWord(b, p + 9));
        FFrameYPos = Word(ReadWord(b, p + 11));
      }
    }
  }
  WithGdipImage(FDatastream, [&](TGPImage& image) {
    FWidth = Integer(image.GetWidth());
    FHeight = Integer(image.GetHeight());
  });
}

// The number is stored unchecked; one outside the frames just gives position 0, 0. OnFrameChange
// fires whenever there are bytes, even if decoding failed or the number is the same as before.
void THTMLPicture::SetFrame(Integer Value) {
  FFrame = Value;
  if (FDatastream.Size() > 0) {
    try {
      RefreshImageInfo();
    } catch (const Exception&) {
    }
    if (OnFrameChange) OnFrameChange(this);
  }
}

Integer THTMLPicture::FrameNext() {
  Integer count = FrameCount();
  // A frame number beyond the count wraps too, so an animation never stalls.
  if (count < 1) return 1;
  Integer next = FFrame + 1;
  return next > count || next < 1 ? 1 : next;
}

Integer THTMLPicture::FramePrev() {
  Integer count = FrameCount();
  if (count < 1) return 1;
  // Only computes the number and leaves FFrame alone. With 3 frames, 1 gives 3, and a stray 9 also
  // gives 3.
  Integer prev = FFrame - 1;
  return prev < 1 || prev > count ? count : prev;
}

// Reads the cached FFrameCount directly, so a picture moves only after RefreshImageInfo has
// counted at least two frames. FFrame is set without SetFrame, hence OnFrameChange does not fire
// here.
bool THTMLPicture::Step() {
  if (FFrameCount < 2 || FIsEmpty) return false;
  if (FNextCount == -1) FNextCount = GetFrameTime(FFrame);
  bool advanced = false;
  // One tick is 10 hundredths of a second. With a first delay of 20 and the counter starting at
  // -1, the calls compare -10, 0, 10 and 20, so the fourth one advances.
  if (FTimerCount * 10 >= FNextCount) {
    FFrame = FrameNext();
    try {
      RefreshImageInfo();
    } catch (const Exception&) {
    }
    // The next deadline is added to the last one, because FTimerCount keeps running and is not
    // reset per frame. The clamp stops a -1 from GetFrameTime moving the deadline back.
    FNextCount += std::max<Integer>(0, GetFrameTime(FFrame));
    advanced = true;
  }
  ++FTimerCount;
  return advanced;
}

void THTMLPicture::Assign(const TPersistent* Source) {
  FIsEmpty = true;
  FFrameCount = -1;
  FNextCount = -1;
  FTimerCount = -1;
  SetFrame(1);
  if (!Source) {
    FDatastream.Clear();
    return;
  }
  // Another HTML picture is copied field by field so that its frame, ID and stretch flag come
  // along; the other sources below supply only their saved bytes.
  if (auto* pic = dynamic_cast<const THTMLPicture*>(Source)) {
    if (pic == this) return;
    FStretched = pic->FStretched;
    FFrame = pic->FFrame;
    FID = pic->FID;
    FDatastream.Clear();
    if (pic->FDatastream.Size() > 0)
      FDatastream.WriteBuffer(pic->FDatastream.Memory(), Integer(pic->FDatastream.Size()));
    FIsEmpty = false;
    try {
      RefreshImageInfo();
    } catch (const Exception&) {
    }
    Changed();
    return;
  }
  if (auto* holder = dynamic_cast<const TPicture*>(Source)) {
    if (!holder->Graphic()) return;  // nothing to copy: the picture stays empty
    TMemoryStream tmp;
    holder->Graphic()->SaveToStream(&tmp);
    LoadFromStream(&tmp);
    return;
  }
  if (auto* graphic = dynamic_cast<const TGraphic*>(Source)) {
    TMemoryStream tmp;
    const_cast<TGraphic*>(graphic)->SaveToStream(&tmp);
    LoadFromStream(&tmp);
  }
}

void THTMLPicture::Draw(TCanvas* ACanvas, const TRect& Rect) {
  if (FIsEmpty || FDatastream.Size() == 0 || !ACanvas) return;
  try {
    WithGdipImage(FDatastream, [&](TGPImage& image) {
      // The image is decoded here just to learn its format. A BMP is then drawn through TBitmap,
      // which can leave out a transparent colour.
      if (image.GetFormat() == ifBMP) {
        TMemoryStream copy;
        copy.WriteBuffer(FDatastream.Memory(), Integer(FDatastream.Size()));
        // Writing left the position at the end, and the bitmap loads from the current position.
        copy.SetPosition(0);
        TBitmap bmp;
        bmp.LoadFromStream(&copy);
        bmp.SetTransparentMode(tmAuto);
        bmp.SetTransparent(true);
        ACanvas->StretchDraw(Rect, &bmp);
        return;
      }
      TGPGraphics graphics(ACanvas->Handle());
      graphics.DrawImageRect(&image, Rect.Left, Rect.Top, Rect.Right - Rect.Left, Rect.Bottom - Rect.Top);
    });
  } catch (...) {
    // Nothing leaves a paint.
  }
}

void THTMLPicture::LoadFromFile(const String& FileName) {
  try {
    std::vector<char> bytes;
    // The file is read before FDatastream is touched. On failure FIsEmpty alone keeps Draw and
    // Step from using the earlier bytes.
    if (!ReadPictureFile(FileName, bytes)) {
      FIsEmpty = true;
      return;
    }
    FDatastream.Clear();
    if (!bytes.empty()) FDatastream.WriteBuffer(bytes.data(), Integer(bytes.size()));
    FIsEmpty = false;
    FFrameCount = -1;
    RefreshImageInfo();
    Changed();
  } catch (...) {
    FIsEmpty = true;
  }
}

void THTMLPicture::LoadFromStream(TStream* Stream) {
  if (!Stream) return;
  FDatastream.Clear();
  // By the VCL convention a count of 0 copies the whole source from its start. Assign relies on
  // this, as it passes its temporary stream without rewinding it.
  FDatastream.CopyFrom(Stream, 0);
  FIsEmpty = false;
  FFrameCount = -1;
  try {
    RefreshImageInfo();
  } catch (const Exception&) {
  }
  Changed();
}

void THTMLPicture::SaveToStream(TStream* Stream) {
  if (!Stream || FDatastream.Size() == 0) return;
  Stream->WriteBuffer(FDatastream.Memory(), Integer(FDatastream.Size()));
}

// Works like LoadFromStream but does not call Changed.
void THTMLPicture::ReadData(TStream* Stream) {
  if (!Stream) return;
  FDatastream.Clear();
  FDatastream.CopyFrom(Stream, 0);
  FIsEmpty = false;
  FFrameCount = -1;
  try {
    RefreshImageInfo();
  } catch (const Exception&) {
  }
}

void THTMLPicture::LoadFromResourceName(HINSTANCE Instance, const String& ResName) {
  if (!ResourceExists(Instance, ResName, RT_RCDATA)) return;
  TResourceStream stream(Instance, ResName, RT_RCDATA);
  LoadFromStream(&stream);
}

void THTMLPicture::LoadFromResourceID(HINSTANCE Instance, Integer ResID) {
  // Nothing is checked beforehand, so an error from opening the resource reaches the caller.
  TResourceStream stream(Instance, ResID, RT_RCDATA);
  LoadFromStream(&stream);
}

void THTMLPicture::LoadFromURL(const String& url) {
  String upper = UpperCase(url);
  if (upper.rfind(u"RES://", 0) == 0) {
    FID = url;
    String name = url.substr(6);
    if (!name.empty()) LoadFromResourceName(HInstance, name);
  } else if (upper.rfind(u"FILE://", 0) == 0) {
    FID = url;
    String path = url.substr(7);  // the path keeps its case
    if (!path.empty()) LoadFromFile(path);
  } else if (!FAsynch) {
    // Without FAsynch the address is only recorded; no bytes are loaded.
    FURL = url;
    FID = url;
  } else if (!FThreadBusy) {
    // The download worker transfers nothing: the picture stays empty and
    // busy, and no download event fires.
    FURL = url;
    FThreadBusy = true;
  }
}

// ---- THTMLPictureCache ------------------------------------------------------

THTMLPictureCache::~THTMLPictureCache() { ClearPictures(); }

THTMLPicture* THTMLPictureCache::AddPicture() {
  auto* pic = CreateObject<THTMLPicture>();
  Add(pic);
  return pic;
}

THTMLPicture* THTMLPictureCache::FindPicture(const String& ID) const {
  for (Integer i = 0; i < Count(); ++i)
    if (GetPicture(i)->ID() == ID) return GetPicture(i);
  return nullptr;
}

// Frees the pictures before emptying the list, so pointers obtained from AddPicture or FindPicture
// are invalid afterwards.
void THTMLPictureCache::ClearPictures() {
  for (Integer i = 0; i < Count(); ++i) FreeObject(GetPicture(i));
  Clear();
}

// There is no early exit, since each picture counts its own ticks and would fall behind if
// skipped.
bool THTMLPictureCache::Animate() {
  bool any = false;
  for (Integer i = 0; i < Count(); ++i)
    if (GetPicture(i)->Step()) any = true;
  return any;
}

// ---- TPictureItem ------------------------------------------------------------

TPictureItem::TPictureItem(TCollection* Collection) : TCollectionItem(Collection) {}

// The picture is made here and not in the constructor, where a derived class's CreatePicture would
// not yet be called.
void TPictureItem::AfterConstruction() {
  if (!FPicture) FPicture = CreatePicture();
  TCollectionItem::AfterConstruction();
}

TPictureItem::~TPictureItem() { FreeObject(FPicture); }

TGraphic* TPictureItem::CreatePicture() { return CreateObject<THTMLPicture>(); }

void TPictureItem::SetPicture(const TGraphic* Value) {
  // Copies the content into the item's own picture; Value stays with the caller.
  if (FPicture) FPicture->Assign(Value);
}

void TPictureItem::Assign(const TPersistent* Source) {
  if (!Source) return;  // nothing to copy
  auto* item = dynamic_cast<const TPictureItem*>(Source);
  if (!item) throw EConvertError(u"Invalid class typecast");
  FName = item->FName;
  FTag = item->FTag;
  if (FPicture) FPicture->Assign(item->FPicture);
}

// ---- TPictureCollection -----------------------------------------------------

TPictureCollection::TPictureCollection(TComponent* AOwner)
    : TOwnedCollection(AOwner, ItemClassOf<TPictureItem>()) {}

// CreatePicture may be overridden to give another kind of graphic, so items whose picture is no
// THTMLPicture are passed over.
bool TPictureCollection::Animate() {
  bool any = false;
  for (Integer i = 0; i < Count(); ++i)
    if (auto* pic = dynamic_cast<THTMLPicture*>(GetItem(i)->Picture()); pic && pic->Step()) any = true;
  return any;
}

// ---- TPictureContainer ------------------------------------------------------

TPictureContainer::TPictureContainer(TComponent* AOwner) : TComponent(AOwner) {}

void TPictureContainer::AfterConstruction() {
  if (!FItems) FItems = CreateItems();
  TComponent::AfterConstruction();
}

TPictureContainer::~TPictureContainer() { FreeObject(FItems); }

TPictureCollection* TPictureContainer::CreateItems() { return CreateObject<TPictureCollection>(this); }

void TPictureContainer::SetItems(TPictureCollection* Value) {
  // The caller keeps its collection (and frees it): copy its items in.
  if (Value == FItems || !Value || !FItems) return;
  FItems->Assign(Value);
}

// An empty s matches the first item without a name.
TGraphic* TPictureContainer::FindPicture(const String& s) {
  if (!FItems) return nullptr;
  String wanted = UpperCase(s);
  for (Integer i = 0; i < FItems->Count(); ++i)
    if (UpperCase(FItems->GetItem(i)->Name()) == wanted) return FItems->GetItem(i)->Picture();
  return nullptr;
}

namespace {
// The initializer runs at start-up for its side effect, the registration. Data is written only
// when the picture is not empty.
const bool kHTMLPictureData = [] {
  RegisterClass<THTMLPicture>();
  RegisterDefineProperties<THTMLPicture>(+[](THTMLPicture& P, TFiler& F) {
    F.DefineBinaryProperty(
        u"Data", [&P](TStream* S) { P.ReadData(S); }, [&P](TStream* S) { P.WriteData(S); }, !P.Empty());
  });
  return true;
}();
// Frame may be read before Data: SetFrame then just stores the number, and ReadData refreshes with
// it.
const auto pictureProps = TPublished<THTMLPicture>()
                              .Bool(u"Stretch", &THTMLPicture::Stretch, &THTMLPicture::SetStretch)
                              .Int(u"Frame", &THTMLPicture::Frame, &THTMLPicture::SetFrame);
const auto itemProps = TPublished<TPictureItem>()
                           .Object(u"Picture", &TPictureItem::Picture)
                           .Int(u"Tag", &TPictureItem::Tag, &TPictureItem::SetTag)
                           .Str(u"Name", &TPictureItem::Name, &TPictureItem::SetName);
// The Version setter discards its value, so a stored text has no effect on loading.
const auto containerProps = TPublished<TPictureContainer>()
                                .Object(u"Items", &TPictureContainer::Items)
                                .Str(u"Version", &TPictureContainer::Version, &TPictureContainer::SetVersion);
}  // namespace
