#pragma once
// A graphic that keeps the bytes of a picture file exactly as loaded (so it
// is written back unchanged) and draws the decoded picture stretched into a
// rectangle. Panels use it for their background.
#include <memory>

#include "classlib/Graphics.h"
#include "classlib/Streams.h"
#include "platform/Resources.h"

class TAdvImage : public TGraphic {
  KESTRANE_CLASS(TAdvImage, TGraphic)
public:
  TAdvImage();
  ~TAdvImage() override;

  // Empty source in, empty image out; otherwise the source's bytes (an
  // advanced image's stored ones, any other graphic saved in its own format)
  // are taken and decoded.
  void Assign(const TPersistent* Source) override;
  void Draw(TCanvas* ACanvas, const TRect& Rect) override;
  bool Empty() const override { return FIsEmpty; }
  // The decoded picture's size in pixels; 0 without one.
  Integer Width() const override;
  Integer Height() const override;
  void SetWidth(Integer) override {}
  void SetHeight(Integer) override {}

  // Takes the stream's content and decodes it; decoding errors reach the
  // caller ("Could not load image. Invalid format"). A nil stream does
  // nothing.
  void LoadFromStream(TStream* Stream) override;
  // Any failure (missing file, not a regular file, too large, undecodable)
  // only leaves the image empty.
  void LoadFromFile(const String& FileName);
  void SaveToStream(TStream* Stream) override;
  // The raw-data resource of that name or number through LoadFromStream;
  // raises EResNotFound when the module has none.
  void LoadFromResourceName(HINSTANCE Instance, const String& ResName);
  void LoadFromResourceID(HINSTANCE Instance, Integer ResID);
  // The binary data of a stored window definition: as LoadFromStream without
  // the change notification, and the stored bytes unchanged.
  void ReadData(TStream* Stream);
  void WriteData(TStream* Stream);

  // The stored bytes, for callers that keep them elsewhere.
  const TMemoryStream& Data() const { return *FDatastream; }

private:
  void Decode();
  void TakeBytes(TStream* Stream);
  void MakeEmpty();
  std::unique_ptr<TMemoryStream> FDatastream;
  bool FIsEmpty = true;
  std::unique_ptr<TPicture> gpPicture;  // the decoded picture, or none
  bool FMetafile = false;               // recognised but not drawable here
};
