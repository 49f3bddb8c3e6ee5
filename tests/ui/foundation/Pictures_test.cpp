// Pictures that keep image files as loaded: format sniffing, loading and its
// events, animated GIF frames and their schedule, containers and caches,
// and hostile files that must not stall a paint.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "PictureTestSupport.h"
#include "classlib/ComponentStreams.h"
#include "classlib/Resources.h"
#include "classlib/SysUtils.h"
#include "ui/foundation/pictures/GDIPicture.h"
#include "ui/foundation/pictures/PictureContainer.h"
#include "ui/foundation/style/AdvHintInfo.h"

using namespace picture_test;

namespace {
// Fills the buffer with 0x11, then overlays head from byte 0 and at40 from byte 40. Nothing checks
// bounds, so size must cover head, and 40 plus the length of at40 when that list is given.
Bytes Buffer(std::initializer_list<int> head, std::size_t size, std::initializer_list<int> at40 = {}) {
  Bytes b(size, 0x11);
  std::size_t i = 0;
  for (int v : head) b[i++] = std::uint8_t(v);
  i = 40;
  for (int v : at40) b[i++] = std::uint8_t(v);
  return b;
}

// Starts timing when constructed. The steady clock never goes backwards, so a change of the system
// time cannot upset a measured limit.
struct Clock {
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  double Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
};
}  // namespace

// Each row gives the leading bytes of one format and the expected answer. The first two rows fix
// the shortest accepted length: 43 bytes give pfNone, 44 the real format. The enhanced metafile
// row needs that much, since its second mark fills bytes 40 to 43.
TEST(PictureFormat, SniffingTable) {
  const struct {
    const char* what;
    Bytes bytes;
    TPictureFormat want;
  } cases[] = {
      {"43 bytes are too few", Buffer({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, 43), pfNone},
      {"png at 44 bytes", Buffer({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}, 44), pfPNG},
      {"intel tiff", Buffer({'I', 'I', 0x2A, 0}, 60), pfTiff},
      {"II without the tiff mark stops there", Buffer({'I', 'I', 1, 0}, 60), pfNone},
      {"bitmap", Buffer({'B', 'M'}, 60), pfBMP},
      {"motorola tiff", Buffer({'M', 'M', 0, 0x2A}, 60), pfTiff},
      {"MM without the mark", Buffer({'M', 'M', 0x2A, 0}, 60), pfNone},
      {"jpeg", Buffer({0xFF, 0xD8}, 60), pfJPG},
      {"placeable metafile", Buffer({0xD7, 0xCD, 0xC6, 0x9A}, 60), pfMetaFile},
      {"enhanced metafile", Buffer({1, 0, 0, 0}, 60, {0x20, 0x45, 0x4D, 0x46}), pfMetaFile},
      {"gif", Buffer({'G', 'I', 'F'}, 60), pfGIF},
      {"icon", Buffer({0, 0, 1, 0}, 60), pfICO},
      {"cursor", Buffer({0, 0, 2, 0}, 60), pfNone},
  };
  for (const auto& c : cases) EXPECT_EQ(SniffPictureFormat(c.bytes.data(), Integer(c.bytes.size())), c.want) << c.what;
  // A null pointer must give pfNone even when the length claims 100 bytes, so the pointer has to
  // be checked before anything is read.
  EXPECT_EQ(SniffPictureFormat(nullptr, 100), pfNone);
}

TEST(GDIPPicture, StreamsKeepTheBytesAndMeasure) {
  Bytes file = BmpFile(5, 3, clRed);
  TMemoryStream in;
  Load(in, file);
  in.SetPosition(20);  // the position does not matter
  TGDIPPicture p;
  int changes = 0, clears = 0;
  p.OnChange = [&](TObject*) { ++changes; };
  p.OnClear = [&](TObject*) { ++clears; };
  p.LoadFromStream(&in);
  EXPECT_FALSE(p.Empty());
  EXPECT_EQ(p.Width(), 5);
  EXPECT_EQ(p.Height(), 3);
  EXPECT_EQ(p.PictureFormat(), pfBMP);
  // Loading into a new picture raises one change and no clear. Compare the URL load further down,
  // which does raise a clear.
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(clears, 0);
  TMemoryStream out;
  p.SaveToStream(&out);
  ASSERT_EQ(out.Size(), Int64(file.size()));
  EXPECT_EQ(std::memcmp(out.Memory(), file.data(), file.size()), 0);
  // Null streams are ignored in both directions: the save does nothing visible and the load raises
  // no second change event.
  p.SaveToStream(nullptr);
  p.LoadFromStream(nullptr);
  EXPECT_EQ(changes, 1);
}

TEST(GDIPPicture, AssignNothingClearsAndKeepsTheSize) {
  TGDIPPicture p;
  TMemoryStream in;
  Load(in, BmpFile(6, 2, clBlue));
  p.LoadFromStream(&in);
  std::string events;
  // The handlers are attached after the load, so the string records only what Assign(nullptr)
  // raises. The order counts: change comes before clear.
  p.OnChange = [&](TObject*) { events += "change "; };
  p.OnClear = [&](TObject*) { events += "clear "; };
  p.Assign(nullptr);
  EXPECT_TRUE(p.Empty());
  EXPECT_EQ(events, "change clear ");
  // Width and Height still report the old 6 x 2 after the clear, so callers must use Empty, not
  // the size, to learn whether there is a picture.
  EXPECT_EQ(p.Width(), 6);
  EXPECT_EQ(p.Height(), 2);
}

TEST(GDIPPicture, AssignCopiesBytesAndIgnoresStrangers) {
  TGDIPPicture a, b;
  TMemoryStream in;
  Load(in, BmpFile(4, 4, clRed));
  a.LoadFromStream(&in);
  b.Assign(&a);
  EXPECT_FALSE(b.Empty());
  EXPECT_EQ(b.Width(), 4);
  // Reloading the source with a 7 x 7 file shows whether b holds its own bytes: it must still
  // measure 4.
  Load(in, BmpFile(7, 7, clRed));
  a.LoadFromStream(&in);
  EXPECT_EQ(b.Width(), 4);  // a copy, not a share

  TBitmap bmp;
  bmp.SetSize(3, 9);
  b.Assign(&bmp);
  EXPECT_EQ(b.Width(), 3);
  EXPECT_EQ(b.Height(), 9);

  TStringList strangers;
  // An object that is neither a picture nor a bitmap leaves b empty; the 3 x 9 image assigned just
  // before is not kept.
  b.Assign(&strangers);
  EXPECT_TRUE(b.Empty());
}

TEST(GDIPPicture, DrawsBitmapsWithOrWithoutTransparency) {
  TGDIPPicture p;
  TMemoryStream in;
  Load(in, BmpFile(4, 4, clRed));
  p.LoadFromStream(&in);
  // Each call paints a fresh lime target, so nothing from an earlier draw can show through. It
  // returns a pixel inside the red area and the one at (0, 3), where BmpFile put the white corner
  // of a 4 x 4 image.
  auto draw = [&](bool transparent) {
    TBitmap target;
    target.SetSize(10, 10);
    target.Canvas()->Brush()->SetColor(clLime);
    target.Canvas()->FillRect(Rect(0, 0, 10, 10));
    p.TransparentBitmap = transparent;
    p.Draw(target.Canvas(), Rect(0, 0, 4, 4));
    return std::pair<TColor, TColor>(target.Canvas()->Pixels(1, 1), target.Canvas()->Pixels(0, 3));
  };
  auto [inside, corner] = draw(true);
  EXPECT_EQ(inside, clRed);
  EXPECT_EQ(corner, clLime);  // the bottom-left colour is left out
  auto [inside2, corner2] = draw(false);
  EXPECT_EQ(inside2, clRed);
  EXPECT_EQ(corner2, clWhite);
  // Stretched into a larger rectangle the key colour stays out too.
  TBitmap target;
  target.SetSize(10, 10);
  target.Canvas()->Brush()->SetColor(clLime);
  target.Canvas()->FillRect(Rect(0, 0, 10, 10));
  p.TransparentBitmap = true;
  // Doubling the size turns source pixel (0, 3) into the block x 0 to 1, y 6 to 7. The checks at
  // (0, 7) and (1, 6) are opposite corners of that block, while (3, 3) falls in source pixel (1,
  // 1), which is red.
  p.Draw(target.Canvas(), Rect(0, 0, 8, 8));
  EXPECT_EQ(target.Canvas()->Pixels(3, 3), clRed);
  EXPECT_EQ(target.Canvas()->Pixels(0, 7), clLime);
  EXPECT_EQ(target.Canvas()->Pixels(1, 6), clLime);
}

TEST(GDIPPicture, UrlsResourcesAndFiles) {
  TGDIPPicture p;
  p.LoadFromURL(u"res://KSAONEXT");
  EXPECT_FALSE(p.Empty());
  EXPECT_EQ(p.Width(), 9);
  TGDIPPicture q;
  // A web address is not fetched by this class and leaves the picture empty without raising. The
  // same holds for a resource address with no name after the scheme.
  q.LoadFromURL(u"http://example.invalid/a.png");
  EXPECT_TRUE(q.Empty());
  q.LoadFromURL(u"RES://");
  EXPECT_TRUE(q.Empty());
  q.LoadFromResourceName(HInstance, u"NOT_THERE");
  EXPECT_TRUE(q.Empty());
  // A missing resource is reported in two ways: by name the picture just stays empty, by number
  // the load raises EResNotFound.
  EXPECT_THROW(q.LoadFromResourceID(HInstance, 42), EResNotFound);

  // A file path keeps its case.
  std::string dir = ::testing::TempDir() + "PicCase";
  ::mkdir(dir.c_str(), 0700);
  std::string path = dir + "/MixedCase.bmp";
  Bytes file = BmpFile(3, 2, clRed);
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(file.data(), 1, file.size(), f);
  // Closing flushes the buffered bytes to disk; without it the load below could find a short or
  // empty file.
  std::fclose(f);
  int clears = 0;
  q.OnClear = [&](TObject*) { ++clears; };
  // The scheme is matched without regard to case, but the path after it must pass through
  // unchanged, or MixedCase.bmp would not be found on a case-sensitive file system.
  q.LoadFromURL(u"FILE://" + FromUtf8(path));
  EXPECT_FALSE(q.Empty());
  EXPECT_EQ(q.Width(), 3);
  EXPECT_EQ(clears, 1);
  EXPECT_EQ(q.GetFileName(), FromUtf8(path));
  // A missing file raises nothing, yet it empties the picture that was loaded a moment ago.
  q.LoadFromFile(FromUtf8(dir + "/missing.bmp"));
  EXPECT_TRUE(q.Empty());
}

TEST(GDIPPicture, DevicesPipesAndDirectoriesAreNotRead) {
  std::string fifo = ::testing::TempDir() + "picture.fifo";
  ::unlink(fifo.c_str());
  // mkfifo fails if the name already exists, which is why any leftover from an earlier run is
  // unlinked first.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Each path would trouble a plain read: /dev/zero never ends, opening a pipe with no writer
  // blocks, /tmp is a directory and the last is empty. Both picture classes must return empty,
  // within two seconds together for each path.
  const char* paths[] = {"/dev/zero", fifo.c_str(), "/tmp", ""};
  for (const char* path : paths) {
    Clock clock;
    TGDIPPicture p;
    p.LoadFromFile(FromUtf8(path));
    EXPECT_TRUE(p.Empty()) << path;
    THTMLPicture h;
    h.LoadFromURL(u"FILE://" + FromUtf8(path));
    EXPECT_TRUE(h.Empty()) << path;
    EXPECT_LT(clock.Seconds(), 2.0) << path;
  }
  ::unlink(fifo.c_str());
}

TEST(GDIPPicture, UndecodableBytesMeasureNothingAndDrawNothing) {
  TGDIPPicture p;
  TMemoryStream in;
  Load(in, Bytes(100, 0x42));
  p.LoadFromStream(&in);
  // Empty tells whether bytes are held, not whether they can be decoded. These 100 bytes count as
  // a picture, and GetImageSizes returns true although the width is 0.
  EXPECT_FALSE(p.Empty());
  EXPECT_TRUE(p.GetImageSizes());
  EXPECT_EQ(p.Width(), 0);
  TBitmap target;
  target.SetSize(4, 4);
  p.Draw(target.Canvas(), Rect(0, 0, 4, 4));
  EXPECT_EQ(target.Canvas()->Pixels(1, 1), clWhite);
}

TEST(HTMLPicture, GifFramesDelaysAndPositions) {
  THTMLPicture p;
  TMemoryStream in;
  Load(in, Gif({{10, 0, 0}, {20, 3, 2}, {10, 1, 1}}));
  p.LoadFromStream(&in);
  EXPECT_TRUE(p.IsGIF());
  EXPECT_EQ(p.FrameCount(), 3);
  // Frame numbers start at 1, so with three frames both 0 and 4 are out of range and give -1. The
  // time comes back in the file's own unit, hundredths of a second.
  EXPECT_EQ(p.FrameTime(2), 20);
  EXPECT_EQ(p.FrameTime(4), -1);
  EXPECT_EQ(p.FrameTime(0), -1);
  EXPECT_EQ(p.Width(), 4);
  EXPECT_EQ(p.Height(), 4);
  int frameChanges = 0;
  p.OnFrameChange = [&](TObject*) { ++frameChanges; };
  p.SetFrame(2);
  EXPECT_EQ(p.FrameXPos(), 3);
  EXPECT_EQ(p.FrameYPos(), 2);
  EXPECT_EQ(frameChanges, 1);
  p.SetFrame(3);
  // Stepping wraps at both ends: after frame 3 comes 1, and before frame 1 comes 3.
  EXPECT_EQ(p.FrameNext(), 1);
  p.SetFrame(1);
  EXPECT_EQ(p.FramePrev(), 3);
  // A frame number beyond the count wraps instead of stalling.
  p.SetFrame(9);
  EXPECT_EQ(p.FrameNext(), 1);
  EXPECT_EQ(p.FramePrev(), 3);

  // A GIF with no frames counts 0 and never steps, whereas a file that is not a GIF counts -1.
  // Code that tests the count must tell these two apart.
  Load(in, Gif({}));
  THTMLPicture still;
  still.LoadFromStream(&in);
  EXPECT_EQ(still.FrameCount(), 0);
  EXPECT_FALSE(still.Step());

  THTMLPicture bmp;
  Load(in, BmpFile(2, 2, clRed));
  bmp.LoadFromStream(&in);
  EXPECT_FALSE(bmp.IsGIF());
  EXPECT_EQ(bmp.FrameCount(), -1);
}

TEST(HTMLPicture, AnimationScheduleFollowsTheDelays) {
  THTMLPicture p;
  TMemoryStream in;
  Load(in, Gif({{10, 0, 0}, {20, 0, 0}, {10, 0, 0}}));
  p.LoadFromStream(&in);
  std::string ticks;
  for (int tick = 1; tick <= 8; ++tick)
    if (p.Step()) ticks += std::to_string(tick) + ":" + std::to_string(p.Frame()) + " ";
  // Nothing changes before tick 3. From then on a delay of 10 lasts one tick: frame 2 (delay 20)
  // shows from tick 3 to 5, frame 3 from 5 to 6 and frame 1 from 6 to 7. Tick 8 adds nothing
  // because frame 2 is again halfway through its two ticks.
  EXPECT_EQ(ticks, "3:2 5:3 6:1 7:2 ");

  THTMLPictureCache cache;
  THTMLPicture* a = cache.AddPicture();
  // Frames with a delay of 0 must still advance, and do so on the second tick.
  Load(in, Gif({{0, 0, 0}, {0, 0, 0}}));
  a->LoadFromStream(&in);
  EXPECT_FALSE(cache.Animate());  // the first tick only starts the count
  EXPECT_TRUE(cache.Animate());
}

TEST(HTMLPicture, TruncatedGifReadsOnlyWhatExists) {
  Bytes gif = Gif({{10, 0, 0}, {10, 7, 7}});
  // Cut inside the second image descriptor, before its left and top.
  std::size_t second = 0;
  // Searches backwards for the last graphic control extension. Testing before decrementing lets
  // the unsigned index reach 0 without wrapping round.
  for (std::size_t p = gif.size(); p-- > 0;)
    if (gif[p] == 0x21 && p + 1 < gif.size() && gif[p + 1] == 0xF9) {
      second = p;
      break;
    }
  // The 11 bytes kept are the 8-byte control extension, the 0x2C mark and the two bytes of left;
  // top and the rest are gone. The frame still counts, but both of its positions must read 0
  // because the descriptor is incomplete.
  gif.resize(second + 11);
  THTMLPicture p;
  TMemoryStream in;
  Load(in, gif);
  p.LoadFromStream(&in);
  EXPECT_EQ(p.FrameCount(), 2);
  p.SetFrame(2);
  EXPECT_EQ(p.FrameXPos(), 0);
  EXPECT_EQ(p.FrameYPos(), 0);
  TBitmap target;
  target.SetSize(8, 8);
  p.Draw(target.Canvas(), Rect(0, 0, 8, 8));  // draws what it can, raises nothing
}

TEST(HTMLPicture, UrlsAndAssign) {
  THTMLPicture p;
  // With asynchronous loading off, a web address loads nothing but is still recorded as the ID.
  // With the default setting below, the picture turns busy and its ID stays empty.
  p.SetAsynch(false);
  p.LoadFromURL(u"https://example.invalid/x.gif");
  EXPECT_TRUE(p.Empty());
  EXPECT_EQ(p.ID(), u"https://example.invalid/x.gif");
  THTMLPicture q;
  q.LoadFromURL(u"https://example.invalid/y.gif");  // asynchronous: busy, nothing loaded
  EXPECT_TRUE(q.Busy());
  EXPECT_TRUE(q.Empty());
  EXPECT_EQ(q.ID(), u"");
  THTMLPicture r;
  r.LoadFromURL(u"Res://ksaoprev");
  // Scheme and resource name are found without regard to case, but the ID keeps the caller's
  // spelling.
  EXPECT_EQ(r.ID(), u"Res://ksaoprev");
  EXPECT_EQ(r.Width(), 9);
  THTMLPicture c;
  c.SetStretch(true);
  r.SetStretch(true);
  c.Assign(&r);
  EXPECT_EQ(c.ID(), r.ID());
  EXPECT_TRUE(c.Stretch());
  EXPECT_EQ(c.Width(), 9);
  c.Assign(nullptr);
  EXPECT_TRUE(c.Empty());
}

TEST(PictureContainer, FindsByNameWithoutCaseAndCacheByExactID) {
  TPictureContainer* pc = CreateObject<TPictureContainer>(nullptr);
  TPictureItem* first = pc->Items()->Add();
  first->SetName(u"Logo");
  TPictureItem* second = pc->Items()->Add();
  second->SetName(u"LOGO");
  // Both names match when case is ignored; the item added first wins.
  EXPECT_EQ(pc->FindPicture(u"logo"), first->Picture());
  EXPECT_EQ(pc->FindPicture(u"other"), nullptr);
  EXPECT_EQ(pc->Version(), u"2.0.0.0");
  // Setting the version has no effect, and the stored value stays as it was.
  pc->SetVersion(u"9");
  EXPECT_EQ(pc->Version(), u"2.0.0.0");
  TMemoryStream in;
  Load(in, BmpFile(2, 3, clRed));
  // Picture returns the general graphic type. The cast relies on the items of a container holding
  // THTMLPicture objects.
  static_cast<THTMLPicture*>(first->Picture())->LoadFromStream(&in);
  second->Assign(first);
  EXPECT_EQ(second->Name(), u"Logo");
  EXPECT_EQ(second->Picture()->Height(), 3);
  TStringList notAnItem;
  EXPECT_THROW(second->Assign(&notAnItem), EConvertError);
  FreeObject(pc);

  THTMLPictureCache cache;
  // Cache IDs are compared exactly, unlike container names, since the path of a web address may
  // depend on case.
  cache.AddPicture()->SetID(u"http://a/B.png");
  EXPECT_NE(cache.FindPicture(u"http://a/B.png"), nullptr);
  EXPECT_EQ(cache.FindPicture(u"http://a/b.png"), nullptr);
  cache.ClearPictures();
  EXPECT_EQ(cache.Count(), 0);
}

TEST(PictureContainer, SetItemsCopiesTheCallersCollection) {
  TPictureContainer* pc = CreateObject<TPictureContainer>(nullptr);
  pc->Items()->Add()->SetName(u"Old");
  TPictureCollection* own = pc->Items();
  auto* theirs = new TPictureCollection(nullptr);
  TPictureItem* item = theirs->Add();
  item->SetName(u"Logo");
  TMemoryStream in;
  Load(in, BmpFile(2, 3, clRed));
  static_cast<THTMLPicture*>(item->Picture())->LoadFromStream(&in);
  pc->SetItems(theirs);
  // The container keeps its own collection object and replaces only the contents, so pointers
  // obtained from Items stay valid.
  EXPECT_EQ(pc->Items(), own);
  // Deleting the source before the lookups proves that the items and their image data were really
  // copied.
  delete theirs;  // the caller frees its own collection
  ASSERT_EQ(pc->Items()->Count(), 1);
  EXPECT_EQ(pc->FindPicture(u"old"), nullptr);
  TGraphic* logo = pc->FindPicture(u"LOGO");
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->Height(), 3);
  // A null collection is ignored; it does not empty the container.
  pc->SetItems(nullptr);
  EXPECT_EQ(pc->Items()->Count(), 1);
  FreeObject(pc);
}

// A stored picture container brings its named pictures back, each with its
// data, size and settings; an empty picture stores no data.
TEST(PictureContainer, AStoredContainerComesBackWithItsPictures) {
  TPictureContainer* pc = CreateObject<TPictureContainer>(nullptr);
  pc->SetName(u"Pictures");
  TPictureItem* logo = pc->Items()->Add();
  logo->SetName(u"Logo");
  logo->SetTag(7);
  TMemoryStream in;
  Load(in, BmpFile(2, 3, clRed));
  auto* picture = static_cast<THTMLPicture*>(logo->Picture());
  picture->LoadFromStream(&in);
  picture->SetStretch(true);
  pc->Items()->Add()->SetName(u"Empty");
  TMemoryStream m;
  WriteComponent(&m, pc);
  // The original is freed before reading, so everything checked below must have come from the
  // stream.
  FreeObject(pc);

  // Writing left the position at the end, so the stream has to be rewound before the component is
  // read back.
  m.SetPosition(0);
  TPictureContainer* back = CreateObject<TPictureContainer>(nullptr);
  ReadComponent(&m, back);
  ASSERT_EQ(back->Items()->Count(), 2);
  TPictureItem* item = back->Items()->GetItem(0);
  EXPECT_EQ(item->Name(), u"Logo");
  EXPECT_EQ(item->Tag(), 7);
  auto* read = static_cast<THTMLPicture*>(item->Picture());
  ASSERT_FALSE(read->Empty());
  EXPECT_EQ(read->Width(), 2);
  EXPECT_EQ(read->Height(), 3);
  EXPECT_TRUE(read->Stretch());
  EXPECT_EQ(back->FindPicture(u"logo"), read);
  EXPECT_TRUE(back->Items()->GetItem(1)->Picture()->Empty());
  FreeObject(back);
}

TEST(AdvHintInfo, EmptinessTable) {
  TMemoryStream in;
  Load(in, BmpFile(2, 2, clRed));
  // Only the title and the notes decide whether a hint is empty. A picture, the help flag or a
  // wide title on its own still counts as empty. The picture row captures the stream by reference
  // and reads it when the loop calls fill.
  const struct {
    const char* what;
    std::function<void(TAdvHintInfo&)> fill;
    bool empty;
  } cases[] = {
      {"new", [](TAdvHintInfo&) {}, true},
      {"title", [](TAdvHintInfo& h) { h.SetTitle(u"T"); }, false},
      {"a notes line", [](TAdvHintInfo& h) { h.Notes()->Add(u"n"); }, false},
      {"picture alone", [&](TAdvHintInfo& h) { h.Picture()->LoadFromStream(&in); }, true},
      {"help alone", [](TAdvHintInfo& h) { h.SetShowHelp(true); }, true},
      {"wide title alone", [](TAdvHintInfo& h) { h.SetWideTitle(u"W"); }, true},
  };
  for (const auto& c : cases) {
    TAdvHintInfo h;
    c.fill(h);
    EXPECT_EQ(h.IsEmpty(), c.empty) << c.what;
  }
}

TEST(AdvHintInfo, AssignCopiesContentAndIgnoresOthers) {
  TAdvHintInfo a, b;
  a.SetTitle(u"New File");
  a.Notes()->Add(u"Makes an empty drawing");
  a.SetShowHelp(true);
  a.SetWideNotes(u"wide");
  TMemoryStream in;
  Load(in, BmpFile(3, 3, clRed));
  a.Picture()->LoadFromStream(&in);
  b.Assign(&a);
  EXPECT_EQ(b.Title(), u"New File");
  EXPECT_EQ(b.Notes()->Count(), 1);
  EXPECT_TRUE(b.ShowHelp());
  EXPECT_EQ(b.WideNotes(), u"wide");
  EXPECT_EQ(b.Picture()->Width(), 3);
  Load(in, BmpFile(8, 8, clRed));
  a.Picture()->LoadFromStream(&in);
  EXPECT_EQ(b.Picture()->Width(), 3);
  TStringList other;
  // An unrelated object leaves the hint as it was, in contrast to TGDIPPicture, where such an
  // Assign empties the target.
  b.Assign(&other);
  EXPECT_EQ(b.Title(), u"New File");
  // The stored form writes the published properties by name.
  SetPropValue(&b, u"Title", u"Open");
  EXPECT_EQ(b.Title(), u"Open");
  // Access by name gives a boolean as the text True, while an object property gives the very
  // object the hint owns, not a copy.
  EXPECT_EQ(GetPropValue(&b, u"ShowHelp"), u"True");
  EXPECT_EQ(GetObjectProp(&b, u"Picture"), b.Picture());
}
