/*
 * Keeps a picture as its original encoded bytes in FDatastream and decodes them anew through GDI+
 * whenever it is drawn or measured. The loaders and Assign fill that stream and set FIsEmpty,
 * which the drawing methods check first. WithGdipImage is the one path from bytes to a decoded
 * image: it lends the image to a callback and then frees it. Width and height are by-products of
 * decoding, so they are refreshed by GetImageSizes and by Draw.
 */
#include "ui/foundation/pictures/GDIPicture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "classlib/ComponentStreams.h"
#include "classlib/Resources.h"
#include "classlib/SysUtils.h"
#include "platform/ComStream.h"

namespace {
// Does no bounds check: the caller must make sure that at plus the signature length stays inside
// the buffer.
bool Starts(const Byte* b, std::initializer_list<int> sig, int at = 0) {
  int i = at;
  for (int v : sig)
    if (b[i++] != Byte(v)) return false;
  return true;
}

// Draws a bitmap file with its bottom-left pixel's colour left out.
void DrawTransparentBmp(const TMemoryStream& Data, TCanvas* Canvas, const TRect& Rect) {
  // Loading moves the stream position and Data is const, so the bitmap reads from a private copy.
  TMemoryStream copy;
  copy.WriteBuffer(Data.Memory(), Integer(Data.Size()));
  copy.SetPosition(0);
  TBitmap bmp;
  bmp.LoadFromStream(&copy);
  bmp.SetTransparentMode(tmAuto);
  bmp.SetTransparent(true);
  Canvas->StretchDraw(Rect, &bmp);
}
}  // namespace

TPictureFormat SniffPictureFormat(const void* Bytes, Integer Count) {
  const Byte* b = static_cast<const Byte*>(Bytes);
  // 44 is the furthest byte any test below needs: the metafile mark at offset 40 is 4 bytes long.
  // Shorter data is never inspected.
  if (!b || Count < 44) return pfNone;
  if (Starts(b, {0x49, 0x49})) return Starts(b, {0x2A, 0x00}, 2) ? pfTiff : pfNone;
  if (Starts(b, {0x42, 0x4D})) return pfBMP;
  if (Starts(b, {0x4D, 0x4D})) return Starts(b, {0x00, 0x2A}, 2) ? pfTiff : pfNone;
  if (Starts(b, {0xFF, 0xD8})) return pfJPG;
  if (Starts(b, {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A})) return pfPNG;
  if (Starts(b, {0xD7, 0xCD, 0xC6, 0x9A})) return pfMetaFile;
  if (Starts(b, {0x01, 0x00, 0x00, 0x00}) && Starts(b, {0x20, 0x45, 0x4D, 0x46}, 40)) return pfMetaFile;
  if (Starts(b, {'G', 'I', 'F'})) return pfGIF;
  // This weak test looks only at bytes 2 and 3, so it has to stay last. A BMP of 65537 bytes, for
  // example, starts 42 4D 01 00 01 00 and would match here too, had the BMP test not returned
  // already.
  if (Starts(b, {0x01, 0x00}, 2)) return pfICO;
  return pfNone;
}

// Use runs before the return, and the image dies right after it, so the callback must not keep a
// reference. False means Use was not called; true says only that the bytes reached the stream, not
// that they decoded.
bool WithGdipImage(const TMemoryStream& Data, const std::function<void(TGPImage& Image)>& Use) {
  std::size_t size = std::size_t(Data.Size());
  if (size == 0) return false;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!block) throw Exception(u"Could not allocate memory for image");
  IStream* stream = nullptr;
  // TRUE hands the block to the stream, whose last Release frees it. Only when no stream was made
  // must the block be freed by hand.
  if (CreateStreamOnHGlobal(block, TRUE, &stream) != S_OK || !stream) {
    GlobalFree(block);
    return false;
  }
  ULONG written = 0;
  stream->Write(Data.Memory(), ULONG(size), &written);
  bool ok = written == size;
  if (ok) {
    // Writing left the position at the end; the image has to read from the start.
    stream->Seek(0, STREAM_SEEK_SET, nullptr);
    // The image is scoped to this block so that it is destroyed before the stream it reads from is
    // released.
    TGPImage image(stream);
    Use(image);
  }
  stream->Release();
  return ok;
}

bool ReadPictureFile(const String& FileName, std::vector<char>& Bytes) {
  std::string path = ToUtf8(FileName);
  if (path.empty()) return false;
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > MaxPictureFileSize) return false;
  // Non-blocking, and checked again on the open file: the name may have been
  // replaced by a pipe in between.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= MaxPictureFileSize;
  if (ok) {
    Bytes.assign(std::size_t(st.st_size), 0);
    std::size_t got = 0;
    // One read may return less than asked for, so it repeats until the buffer is full, the file
    // ends or a read fails. Bytes is then cut to what arrived: if 1000 bytes were expected and 600
    // came, it holds 600.
    while (got < Bytes.size()) {
      ssize_t n = ::read(fd, Bytes.data() + got, Bytes.size() - got);
      if (n <= 0) break;
      got += std::size_t(n);
    }
    Bytes.resize(got);
  }
  ::close(fd);
  return ok;
}

// ---- TGDIPPicture ------------------------------------------------------------

TGDIPPicture::TGDIPPicture() = default;
TGDIPPicture::~TGDIPPicture() = default;

TPictureFormat TGDIPPicture::PictureFormat() const {
  return SniffPictureFormat(FDatastream.Memory(), Integer(FDatastream.Size()));
}

// Clears before copying, so Source must not be FDatastream itself. The rewind makes the result
// independent of where the caller left Source.
void TGDIPPicture::CopyBytes(TStream* Source) {
  FDatastream.Clear();
  Source->SetPosition(0);
  FDatastream.CopyFrom(Source, 0);
}

void TGDIPPicture::Assign(const TPersistent* Source) {
  FIsEmpty = true;
  if (!Source) {
    FDatastream.Clear();
    Changed();
    if (OnClear) OnClear(this);
    return;
  }
  if (auto* pic = dynamic_cast<const TGDIPPicture*>(Source)) {
    // Assigning a picture to itself must skip the clear, which would destroy the bytes about to be
    // copied. FIsEmpty is then worked out again from the stream.
    if (pic != this) {
      FDatastream.Clear();
      if (pic->FDatastream.Size() > 0)
        FDatastream.WriteBuffer(pic->FDatastream.Memory(), Integer(pic->FDatastream.Size()));
    }
    FIsEmpty = FDatastream.Size() == 0;
    Changed();
  } else if (auto* holder = dynamic_cast<const TPicture*>(Source)) {
    // A holder without a graphic has nothing to give: the picture is cleared.
    TMemoryStream tmp;
    if (holder->Graphic()) holder->Graphic()->SaveToStream(&tmp);
    CopyBytes(&tmp);
    FIsEmpty = FDatastream.Size() == 0;
    Changed();
  } else if (auto* graphic = dynamic_cast<const TGraphic*>(Source)) {
    TMemoryStream tmp;
    const_cast<TGraphic*>(graphic)->SaveToStream(&tmp);
    CopyBytes(&tmp);
    FIsEmpty = false;
    Changed();
  } else {
    return;
  }
  try {
    // Bytes that cannot be decoded are still kept; the exception is swallowed here.
    GetImageSizes();
  } catch (const Exception&) {
  }
}

void TGDIPPicture::Draw(TCanvas* ACanvas, const TRect& Rect) {
  if (FIsEmpty || FDatastream.Size() == 0 || !ACanvas) return;
  try {
    WithGdipImage(FDatastream, [&](TGPImage& image) {
      // A transparent BMP is painted by the class library instead of GDI+, and returns before the
      // sizes are updated.
      if (image.GetFormat() == ifBMP && TransparentBitmap) {
        DrawTransparentBmp(FDatastream, ACanvas, Rect);
        return;
      }
      FWidth = Integer(image.GetWidth());
      FHeight = Integer(image.GetHeight());
      TGPGraphics graphics(ACanvas->Handle());
      // GDI+ takes a width and height, not the right and bottom edges: Left 10 and Right 110 pass
      // 100.
      graphics.DrawImageRect(&image, Rect.Left, Rect.Top, Rect.Right - Rect.Left, Rect.Bottom - Rect.Top);
    });
  } catch (...) {
    // Nothing leaves a paint: an undrawable picture draws nothing.
  }
}

void TGDIPPicture::DrawImage(TGPGraphics* Graphics, Integer X, Integer Y) {
  if (FIsEmpty || !Graphics) return;
  try {
    // No size check is needed here, as WithGdipImage returns false for an empty stream without
    // calling back.
    WithGdipImage(FDatastream, [&](TGPImage& image) { Graphics->DrawImage(&image, X, Y); });
  } catch (...) {
  }
}

void TGDIPPicture::DrawImageRect(TGPGraphics* Graphics, Integer X, Integer Y, Integer W, Integer H) {
  if (FIsEmpty || !Graphics) return;
  try {
    WithGdipImage(FDatastream, [&](TGPImage& image) { Graphics->DrawImageRect(&image, X, Y, W, H); });
  } catch (...) {
  }
}

// On false, FWidth and FHeight keep their former values. Decoding exceptions pass through to the
// caller.
bool TGDIPPicture::GetImageSizes() {
  if (FIsEmpty || FDatastream.Size() == 0) return false;
  return WithGdipImage(FDatastream, [&](TGPImage& image) {
    FWidth = Integer(image.GetWidth());
    FHeight = Integer(image.GetHeight());
  });
}

void TGDIPPicture::LoadFromFile(const String& FileName) {
  try {
    std::vector<char> bytes;
    if (!ReadPictureFile(FileName, bytes)) {
      // The drawing methods go by this flag, so they paint nothing after a failed load.
      FIsEmpty = true;
      return;
    }
    FDatastream.Clear();
    if (!bytes.empty()) FDatastream.WriteBuffer(bytes.data(), Integer(bytes.size()));
    FIsEmpty = false;
    FFileName = FileName;
    if (OnClear) OnClear(this);
    GetImageSizes();
    Changed();
  } catch (...) {
    FIsEmpty = true;
  }
}

void TGDIPPicture::LoadFromStream(TStream* Stream) {
  if (!Stream) return;
  CopyBytes(Stream);
  FIsEmpty = false;
  try {
    GetImageSizes();
  } catch (const Exception&) {
  }
  Changed();
}

void TGDIPPicture::SaveToStream(TStream* Stream) {
  if (!Stream || FDatastream.Size() == 0) return;
  Stream->WriteBuffer(FDatastream.Memory(), Integer(FDatastream.Size()));
}

void TGDIPPicture::LoadFromResourceName(HINSTANCE Instance, const String& ResName) {
  // A missing resource leaves the current picture untouched.
  if (!ResourceExists(Instance, ResName, RT_RCDATA)) return;
  TResourceStream stream(Instance, ResName, RT_RCDATA);
  LoadFromStream(&stream);
}

void TGDIPPicture::LoadFromResourceID(HINSTANCE Instance, Integer ResID) {
  TResourceStream stream(Instance, ResID, RT_RCDATA);
  LoadFromStream(&stream);
}

void TGDIPPicture::LoadFromURL(const String& URL) {
  String upper = UpperCase(URL);
  if (upper.rfind(u"RES://", 0) == 0) {
    String name = URL.substr(6);
    if (!name.empty()) LoadFromResourceName(HInstance, name);
  } else if (upper.rfind(u"FILE://", 0) == 0) {
    String path = URL.substr(7);  // the path keeps its case
    if (!path.empty()) LoadFromFile(path);
  }
}

// Unlike LoadFromStream, this neither measures the picture nor calls Changed.
void TGDIPPicture::ReadData(TStream* Stream) {
  if (!Stream) return;
  FDatastream.Clear();
  FDatastream.CopyFrom(Stream, 0);
  FIsEmpty = false;
}

void TGDIPPicture::WriteData(TStream* Stream) { SaveToStream(Stream); }

// A stored window keeps the picture's bytes as they stand in its Data.
namespace {
// The constant exists for its initialiser, which registers the class and its Data property during
// static initialisation. Data is tied to ReadData and WriteData, with !P.Empty() passed as its
// condition.
const bool kGDIPPictureData = [] {
  RegisterClass<TGDIPPicture>();
  RegisterDefineProperties<TGDIPPicture>(+[](TGDIPPicture& P, TFiler& F) {
    F.DefineBinaryProperty(
        u"Data", [&P](TStream* S) { P.ReadData(S); }, [&P](TStream* S) { P.WriteData(S); }, !P.Empty());
  });
  return true;
}();
}  // namespace
