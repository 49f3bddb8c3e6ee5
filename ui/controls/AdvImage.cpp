// The picture graphic of panel backgrounds.
#include "ui/controls/AdvImage.h"

#include <cstring>
#include <vector>

#include "classlib/ExtCtrls.h"
#include "classlib/Resources.h"
#include "classlib/SysUtils.h"
#include "ui/foundation/pictures/GDIPicture.h"

namespace {

// Placeable and enhanced metafiles: kept and written back, but there is no
// metafile player here, so they draw nothing.
bool IsMetafile(const TMemoryStream& s) {
  const auto* p = static_cast<const unsigned char*>(s.Memory());
  const Int64 n = s.Size();
  // The length test stands before each byte test, so an empty or short stream is not read past its
  // end.
  if (n >= 4 && p[0] == 0xD7 && p[1] == 0xCD && p[2] == 0xC6 && p[3] == 0x9A) return true;
  // The " EMF" mark sits at offset 40 and is four bytes long, so at least 44 bytes must be there
  // before it is compared.
  return n >= 44 && p[0] == 1 && p[1] == 0 && p[2] == 0 && p[3] == 0 && std::memcmp(p + 40, " EMF", 4) == 0;
}

}  // namespace

TAdvImage::TAdvImage() : FDatastream(std::make_unique<TMemoryStream>()) {}

TAdvImage::~TAdvImage() = default;

// Resets only the decoded state. The stored bytes stay, which is why Assign clears FDatastream
// itself.
void TAdvImage::MakeEmpty() {
  FIsEmpty = true;
  gpPicture.reset();
  FMetafile = false;
}

void TAdvImage::TakeBytes(TStream* Stream) {
  FDatastream->Clear();
  FDatastream->LoadFromStream(Stream);
}

void TAdvImage::Decode() {
  // The old picture goes first, so a failed decode leaves no picture rather than one that does not
  // match the stored bytes.
  gpPicture.reset();
  FMetafile = false;
  if (FDatastream->Size() == 0) throw Exception(u"Could not load image. Invalid format");
  if (IsMetafile(*FDatastream)) {
    FMetafile = true;
    return;
  }
  // Decoded into a local that replaces gpPicture only once a graphic has really come out of it.
  auto picture = std::make_unique<TPicture>();
  // The decoder reads from a copy and does not work on the stored stream, whose bytes WriteData
  // later hands back.
  TMemoryStream copy;
  copy.LoadFromStream(FDatastream.get());
  copy.SetPosition(0);
  try {
    picture->LoadFromStream(&copy);
  } catch (const Exception&) {
    throw Exception(u"Could not load image. Invalid format");
  }
  if (!picture->Graphic()) throw Exception(u"Could not load image");
  gpPicture = std::move(picture);
}

void TAdvImage::LoadFromStream(TStream* Stream) {
  if (!Stream) return;
  // A decoding error leaves through here, so Changed is then not called.
  ReadData(Stream);
  Changed();
}

void TAdvImage::ReadData(TStream* Stream) {
  if (!Stream) return;
  TakeBytes(Stream);
  FIsEmpty = false;
  Decode();
}

void TAdvImage::LoadFromFile(const String& FileName) {
  try {
    std::vector<char> bytes;
    if (!ReadPictureFile(FileName, bytes)) throw Exception(u"Could not load image");
    FDatastream->Clear();
    // A file of no bytes leaves the stream empty. Decode then raises, and the handler below turns
    // that into an empty image.
    if (!bytes.empty()) FDatastream->WriteBuffer(bytes.data(), Integer(bytes.size()));
    FIsEmpty = false;
    Decode();
    Changed();
  } catch (const Exception&) {
    MakeEmpty();
  }
}

void TAdvImage::LoadFromResourceName(HINSTANCE Instance, const String& ResName) {
  TResourceStream stream(Instance, ResName, RT_RCDATA);
  LoadFromStream(&stream);
}

void TAdvImage::LoadFromResourceID(HINSTANCE Instance, Integer ResID) {
  TResourceStream stream(Instance, ResID, RT_RCDATA);
  LoadFromStream(&stream);
}

void TAdvImage::SaveToStream(TStream* Stream) { WriteData(Stream); }

void TAdvImage::WriteData(TStream* Stream) {
  if (!Stream || FDatastream->Size() == 0) return;
  Stream->WriteBuffer(FDatastream->Memory(), Integer(FDatastream->Size()));
}

Integer TAdvImage::Width() const {
  return gpPicture ? gpPicture->Width() : 0;
}

Integer TAdvImage::Height() const {
  return gpPicture ? gpPicture->Height() : 0;
}

void TAdvImage::Draw(TCanvas* ACanvas, const TRect& Rect) {
  // FIsEmpty alone is not enough: a metafile, or bytes that failed to decode, leave it false with
  // no picture to draw.
  if (FIsEmpty || !gpPicture || !gpPicture->Graphic()) return;
  if (Rect.Right <= Rect.Left || Rect.Bottom <= Rect.Top) return;
  ACanvas->StretchDraw(Rect, gpPicture->Graphic());
}

void TAdvImage::Assign(const TPersistent* Source) {
  MakeEmpty();
  if (!Source) {
    FDatastream->Clear();
    Changed();
    return;
  }
  const TGraphic* graphic = nullptr;
  if (const auto* image = dynamic_cast<const TAdvImage*>(Source)) {
    // An empty image gives an empty image: a background marked "not empty"
    // without a picture would be tiled in steps of 0.
    FDatastream->Clear();
    if (!image->FIsEmpty && image->FDatastream->Size() > 0) {
      FDatastream->LoadFromStream(const_cast<TMemoryStream*>(image->FDatastream.get()));
      FIsEmpty = false;
      Decode();
    }
    Changed();
    return;
  }
  if (const auto* control = dynamic_cast<const TImage*>(Source))
    graphic = control->Picture()->Graphic();
  else if (const auto* picture = dynamic_cast<const TPicture*>(Source))
    graphic = picture->Graphic();
  else if (const auto* other = dynamic_cast<const TGraphic*>(Source))
    graphic = other;
  else {
    // A source of another kind is left to the base class, which decides whether it can be
    // assigned.
    TGraphic::Assign(Source);
    return;
  }
  FDatastream->Clear();
  // A missing or empty graphic skips this block and ends as an empty image with no stored bytes.
  if (graphic && !graphic->Empty()) {
    TMemoryStream saved;
    const_cast<TGraphic*>(graphic)->SaveToStream(&saved);
    // Saving leaves the position behind the last byte, so it is set back before the bytes are
    // taken.
    saved.SetPosition(0);
    FDatastream->LoadFromStream(&saved);
    FIsEmpty = false;
    Decode();
  }
  Changed();
}
