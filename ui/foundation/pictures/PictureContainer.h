#pragma once
// What the mini-HTML renderer draws the pictures of its markup with: a
// picture that knows the frames of an animated GIF, the per-control cache of
// pictures loaded by address, and a component of named pictures.
#include <functional>

#include "classlib/Components.h"
#include "classlib/Graphics.h"
#include "classlib/Lists.h"
#include "classlib/Streams.h"
#include "ui/foundation/pictures/GDIPicture.h"

class THTMLPicture : public TGraphic {
  KESTRANE_CLASS(THTMLPicture, TGraphic)
public:
  THTMLPicture();
  ~THTMLPicture() override;

  void Assign(const TPersistent* Source) override;
  // Never raises: a picture that cannot be drawn draws nothing.
  void Draw(TCanvas* ACanvas, const TRect& Rect) override;
  void LoadFromFile(const String& FileName);
  void LoadFromStream(TStream* Stream) override;
  void SaveToStream(TStream* Stream) override;
  void LoadFromResourceName(HINSTANCE Instance, const String& ResName);
  void LoadFromResourceID(HINSTANCE Instance, Integer ResID);
  void LoadFromURL(const String& url);
  void LoadFromClipboardFormat() {}
  void SaveToClipboardFormat() {}
  void ReadData(TStream* Stream);
  void WriteData(TStream* Stream) { SaveToStream(Stream); }

  Integer Width() const override { return FWidth; }
  Integer Height() const override { return FHeight; }
  void SetWidth(Integer) override {}
  void SetHeight(Integer) override {}
  Integer MaxWidth() const { return GetMaxWidth(); }
  Integer MaxHeight() const { return GetMaxHeight(); }
  Integer GetMaxWidth() const { return FWidth; }
  Integer GetMaxHeight() const { return FHeight; }
  bool Empty() const override { return FIsEmpty; }

  bool Stretch() const { return FStretched; }
  void SetStretch(bool Value) { FStretched = Value; }
  const String& ID() const { return FID; }
  void SetID(const String& Value) { FID = Value; }
  bool Asynch() const { return FAsynch; }
  void SetAsynch(bool Value) { FAsynch = Value; }
  bool Busy() const { return FThreadBusy; }
  const String& URL() const { return FURL; }

  bool IsGIF() const;
  Integer Frame() const { return FFrame; }
  void SetFrame(Integer Value);
  // -1 when the picture is no GIF.
  Integer FrameCount();
  // The delay of frame i in hundredths of a second; -1 when there is none.
  Integer GetFrameTime(Integer i) const;
  Integer FrameTime(Integer i) const { return GetFrameTime(i); }
  Word FrameXPos() const { return FFrameXPos; }
  Word FrameYPos() const { return FFrameYPos; }
  Integer FrameNext();
  Integer FramePrev();
  // One animation tick (every 100 ms): true when the frame advanced.
  bool Step();

  TNotifyEvent OnFrameChange;
  // Declared for network loads, which never transfer anything here.
  std::function<void(TObject* Sender, Cardinal dwSize, Cardinal dwTotSize)> OnDownLoadProgress;
  std::function<void(TObject* Sender, bool& Cancel)> OnDownLoadCancel;
  TNotifyEvent OnDownLoadComplete;
  std::function<void(TObject* Sender, const String& err)> OnDownLoadError;

private:
  void RefreshImageInfo();
  // The offsets of the frames (graphic control extension followed by an
  // image descriptor), in order.
  std::vector<Integer> FrameOffsets() const;
  TMemoryStream FDatastream;
  bool FIsEmpty = true;
  bool FStretched = false;
  String FURL;
  String FID;
  Integer FWidth = 0;
  Integer FHeight = 0;
  bool FAsynch = true;
  bool FThreadBusy = false;
  Integer FFrame = 1;
  Integer FFrameCount = -1;
  Word FFrameXPos = 0;
  Word FFrameYPos = 0;
  Integer FNextCount = -1;
  Integer FTimerCount = -1;
};

// The pictures one control loaded for its markup, owned by the cache.
class THTMLPictureCache : public TList {
  KESTRANE_CLASS(THTMLPictureCache, TList)
public:
  ~THTMLPictureCache() override;
  THTMLPicture* AddPicture();
  // The first picture whose ID equals ID exactly; nullptr when none.
  THTMLPicture* FindPicture(const String& ID) const;
  THTMLPicture* GetPicture(Integer Index) const { return static_cast<THTMLPicture*>(Items(Index)); }
  void SetPicture(Integer Index, THTMLPicture* Value) { SetItems(Index, Value); }
  void ClearPictures();
  bool Animate();
};

class TPictureItem : public TCollectionItem {
  KESTRANE_CLASS(TPictureItem, TCollectionItem)
public:
  explicit TPictureItem(TCollection* Collection);
  ~TPictureItem() override;
  void AfterConstruction() override;
  void Assign(const TPersistent* Source) override;
  TGraphic* Picture() const { return FPicture; }
  void SetPicture(const TGraphic* Value);
  Integer Tag() const { return FTag; }
  void SetTag(Integer Value) { FTag = Value; }
  const String& Name() const { return FName; }
  void SetName(const String& Value) { FName = Value; }

protected:
  virtual TGraphic* CreatePicture();

private:
  TGraphic* FPicture = nullptr;
  Integer FTag = 0;
  String FName;
};

class TPictureCollection : public TOwnedCollection {
  KESTRANE_CLASS(TPictureCollection, TOwnedCollection)
public:
  explicit TPictureCollection(TComponent* AOwner);
  TPictureItem* Add() { return static_cast<TPictureItem*>(TCollection::Add()); }
  TPictureItem* Insert(Integer Index) { return static_cast<TPictureItem*>(TCollection::Insert(Index)); }
  TPictureItem* GetItem(Integer Index) const { return static_cast<TPictureItem*>(TCollection::Items(Index)); }
  void SetItem(Integer Index, const TPictureItem* Value) { SetItems(Index, Value); }
  bool Animate();
};

class TPictureContainer : public TComponent {
  KESTRANE_CLASS(TPictureContainer, TComponent)
public:
  explicit TPictureContainer(TComponent* AOwner);
  ~TPictureContainer() override;
  void AfterConstruction() override;
  // The first picture whose name matches s without regard to case.
  virtual TGraphic* FindPicture(const String& s);
  TPictureCollection* Items() const { return FItems; }
  // Replaces the items by copies of Value's; Value stays the caller's.
  void SetItems(TPictureCollection* Value);
  String Version() const { return u"2.0.0.0"; }
  void SetVersion(const String&) {}

protected:
  virtual TPictureCollection* CreateItems();

private:
  TPictureCollection* FItems = nullptr;
};
