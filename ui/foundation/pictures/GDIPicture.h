#pragma once
// The picture of the Office-style controls: the encoded bytes of an image
// file kept exactly as loaded and decoded afresh by the drawing layer on each
// draw and measure.
#include <functional>
#include <vector>

#include "classlib/Graphics.h"
#include "classlib/Streams.h"
#include "ui/foundation/gdiplus/AdvGDIP.h"

enum TPictureFormat : Byte { pfBMP, pfGIF, pfJPG, pfPNG, pfICO, pfTiff, pfMetaFile, pfNone };

// The format by the first bytes of an image file.
TPictureFormat SniffPictureFormat(const void* Bytes, Integer Count);

// Hands the bytes to the drawing layer: copies them into a global block under
// a stream and makes an image of it for Use. False when the bytes are empty
// or the stream cannot be made or written. Raises Exception "Could not
// allocate memory for image" when the block cannot be had.
bool WithGdipImage(const TMemoryStream& Data, const std::function<void(TGPImage& Image)>& Use);

// Reads a picture file whole into Bytes. Only regular files up to
// MaxPictureFileSize are read, so that a device or a pipe named in markup
// cannot stall a paint; false for anything else.
constexpr Int64 MaxPictureFileSize = 64 * 1024 * 1024;
bool ReadPictureFile(const String& FileName, std::vector<char>& Bytes);

class TGDIPPicture : public TGraphic {
  KESTRANE_CLASS(TGDIPPicture, TGraphic)
public:
  TGDIPPicture();
  ~TGDIPPicture() override;

  void Assign(const TPersistent* Source) override;
  // Never raises: a picture that cannot be drawn draws nothing.
  void Draw(TCanvas* ACanvas, const TRect& Rect) override;
  void DrawImage(TGPGraphics* Graphics, Integer X, Integer Y);
  void DrawImageRect(TGPGraphics* Graphics, Integer X, Integer Y, Integer W, Integer H);
  bool GetImageSizes();
  void LoadFromFile(const String& FileName);
  void LoadFromStream(TStream* Stream) override;
  void SaveToStream(TStream* Stream) override;
  // A missing resource does nothing.
  void LoadFromResourceName(HINSTANCE Instance, const String& ResName);
  // A missing resource raises EResNotFound.
  void LoadFromResourceID(HINSTANCE Instance, Integer ResID);
  void LoadFromURL(const String& URL);
  void LoadFromClipboardFormat() {}
  void SaveToClipboardFormat() {}

  // The stored property Data: the bytes as they stand.
  void ReadData(TStream* Stream);
  void WriteData(TStream* Stream);

  Integer Width() const override { return FWidth; }
  Integer Height() const override { return FHeight; }
  void SetWidth(Integer) override {}
  void SetHeight(Integer) override {}
  bool Empty() const override { return FIsEmpty; }
  const String& GetFileName() const { return FFileName; }
  TPictureFormat PictureFormat() const;
  const TMemoryStream& Datastream() const { return FDatastream; }

  bool TransparentBitmap = true;
  TNotifyEvent OnClear;

private:
  void CopyBytes(TStream* Source);
  String FFileName;
  TMemoryStream FDatastream;
  bool FIsEmpty = true;
  Integer FWidth = 0;
  Integer FHeight = 0;
};
