/*
 * Tests texture images and the textures that own them, from file loading to the GL calls of an
 * upload. The image tests write small files to a temporary directory, load them back and check
 * that a refused file leaves the image as it was. The texture tests cover settings, notices to the
 * owner and memory estimates without a driver. The last group puts recording functions into the
 * fake GL table, so that each Apply or Handle can be judged by the uploads and parameters it sent.
 * Those logs are statics shared by the tests, so the fixture and some steps clear them before
 * counting.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>

#include "classlib/FileSys.h"
#include "platform/MessageBox.h"
#include "scene3d/foundation/GLState.h"
#include "scene3d/foundation/XOpenGL.h"
#include "scene3d/scene/GLTexture.h"
#include "support/TestEnvironment.h"
#include "tests/scene3d/foundation/FakeGL.h"

namespace {

// Binary mode keeps line ends and zero bytes as they are on disk. A file that cannot be opened
// reads as an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// An existing file is replaced, and the stream closes on return, so a loader called next sees all
// the bytes. The string carries its length, which lets test files contain zeros.
void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// An owner that records the texture-map notices it receives.
class TTexMapOwner : public TGLUpdateAbleObject, public IGLTextureNotifyAble {
  KESTRANE_CLASS(TTexMapOwner, TGLUpdateAbleObject)
public:
  TTexMapOwner() : TGLUpdateAbleObject(nullptr) {}
  void NotifyChange(TObject* Sender) override { ++changes; }
  void NotifyTexMapChange(TObject* Sender) override { ++texMaps; }
  // The two notices are counted apart, so a test can tell a texture-map change from a plain one.
  int changes = 0, texMaps = 0;
};

TEST(TextureImageTest, RegistriesByNameAndExtension) {
  // Registering here keeps the lookups from depending on which tests ran before.
  RegisterGLTextureClasses();
  ASSERT_NE(FindTextureImageClass(u"TGLBlankImage"), nullptr);
  // Image classes are found by exact name, case included, whereas the picture extensions below
  // match in any case and with or without the dot.
  EXPECT_EQ(FindTextureImageClass(u"tglblankimage"), nullptr);
  EXPECT_EQ(FindTextureImageClass(u"TGLPictureImage"), nullptr);
  const auto& classes = TextureImageClasses();
  // Guards the index 3 below.
  ASSERT_GE(classes.size(), 4u);
  EXPECT_EQ(classes[0].className, u"TGLBlankImage");
  EXPECT_EQ(classes[3].className, u"TGLCubeMapImage");

  EXPECT_EQ(PictureClassOfExtension(u".BMP").className, u"TBitmap");
  EXPECT_EQ(PictureClassOfExtension(u"bmp").className, u"TBitmap");
  EXPECT_EQ(PictureClassOfExtension(u"png").className, u"TPngImage");
  EXPECT_FALSE(PictureClassOfExtension(u"xyz"));
  EXPECT_FALSE(PictureClassOfExtension(u""));
}

TEST(TextureImageTest, BlankImageSizesAndTargets) {
  TGLBlankImage img(nullptr);
  EXPECT_EQ(img.Width(), 256);
  EXPECT_EQ(img.Height(), 256);
  EXPECT_EQ(img.Depth(), 0);
  EXPECT_EQ(img.NativeTextureTarget(), ttTexture2D);
  // Width has a floor of 1, but depth has a floor of 0, because depth 0 marks an image that is not
  // a volume.
  img.SetWidth(0);
  EXPECT_EQ(img.Width(), 1);
  img.SetDepth(-3);
  EXPECT_EQ(img.Depth(), 0);

  // The target follows from the sizes and two flags. Height 1 without depth is 1-D and a depth
  // above 0 makes a volume, unless the array flag turns the depth into layers: 8 x 1 with the flag
  // is a 1-D array, 8 x 2 a 2-D array. The cube flag selects the cube forms.
  struct Case {
    Integer h, d;
    bool cube, array;
    TGLTextureTarget target;
  } cases[] = {{1, 0, false, false, ttTexture1D},      {8, 0, true, false, ttTextureCube},
               {8, 4, false, false, ttTexture3D},      {8, 1, false, true, ttTexture1DArray},
               {8, 2, true, true, ttTextureCubeArray}, {8, 2, false, true, ttTexture2DArray}};
  for (const Case& c : cases) {
    TGLBlankImage b(nullptr);
    b.SetHeight(c.h);
    b.SetDepth(c.d);
    b.SetCubeMap(c.cube);
    b.SetTextureArray(c.array);
    EXPECT_EQ(b.NativeTextureTarget(), c.target) << c.h << " " << c.d;
  }

  // The buffer is blank, with the chosen colour format.
  TGLBlankImage small(nullptr);
  small.SetWidth(64);
  small.SetHeight(64);
  TGLImage* buf = small.GetBitmap32();
  EXPECT_TRUE(buf->Blank());
  // 64 * 64 texels of 4 bytes are 16384. The size is reported although no pixels are held, which
  // lets an upload pass a null pointer.
  EXPECT_EQ(buf->DataSize(), 16384u);
  EXPECT_EQ(buf->Data(), nullptr);
}

TEST(TextureImageTest, BlankImageFiles) {
  const std::string dir = kestrane_test::MakeTempDir();
  const std::string path = dir + "/blank.txt";
  TGLBlankImage img(nullptr);
  img.SetWidth(64);
  img.SetHeight(64);
  img.SaveToFile(FromUtf8(path));
  // Lines are separated by CR LF and the last one has no line end.
  EXPECT_EQ(ReadFile(path), "[BlankImage]\r\nWidth=64\r\nHeight=64\r\nDepth=0");

  TGLBlankImage back(nullptr);
  back.LoadFromFile(FromUtf8(path));
  EXPECT_EQ(back.Width(), 64);
  EXPECT_EQ(back.Height(), 64);
  EXPECT_EQ(back.Depth(), 0);

  // Keys match in any case and plain LF is accepted. A missing Depth line gives 1, unlike the 0 of
  // a new blank image.
  WriteFile(dir + "/nodepth.txt", "[BlankImage]\nwidth=8\nHEIGHT=4\n");
  back.LoadFromFile(FromUtf8(dir + "/nodepth.txt"));
  EXPECT_EQ(back.Width(), 8);
  EXPECT_EQ(back.Height(), 4);
  EXPECT_EQ(back.Depth(), 1);

  // A picture file has no Width line: a conversion error, size kept.
  WriteFile(dir + "/picture.bmp", std::string("BM\x36\0\0\0", 6) + std::string(48, '\0'));
  EXPECT_THROW(back.LoadFromFile(FromUtf8(dir + "/picture.bmp")), EConvertError);
  EXPECT_EQ(back.Width(), 8);
  EXPECT_THROW(back.LoadFromFile(FromUtf8(dir + "/missing.txt")), EAssertionFailed);

  // Hostile files: every one is refused as a whole with a clear error and
  // leaves the image at 8 x 4 x 1.
  struct Hostile {
    const char* text;
    bool conversion;  // a number that is no number, else a size out of range
  } hostile[] = {
      {"Width=0\nHeight=4\nDepth=0\n", false},
      {"Width=-5\nHeight=4\n", false},
      {"Width=8\nHeight=0\n", false},
      {"Width=8\nHeight=4\nDepth=-2\n", false},
      {"Width=40000\nHeight=4\n", false},
      {"Width=8\nHeight=2147483647\n", false},
      {"Width=8\nHeight=4\nDepth=100000\n", false},
      {"Width=32768\nHeight=32768\nDepth=0\n", false},  // 4 GiB of RGBA texels
      {"Width=8\nHeight=4\nDepth=abc\n", true},
      {"Width=99999999999\nHeight=4\n", true},
      {"Height=4\n", true},
      // Sizes are decimal digits; another spelling of a sound size is damage.
      {"Width=0x10\nHeight=4\n", true},
      {"Width=8\nHeight=$4\n", true},
      {"Width=8\nHeight=4x\n", true},
  };
  // The same image takes every file in turn, so a value that slipped through from one row would
  // also fail the rows after it.
  for (const Hostile& h : hostile) {
    WriteFile(dir + "/hostile.txt", h.text);
    if (h.conversion)
      EXPECT_THROW(back.LoadFromFile(FromUtf8(dir + "/hostile.txt")), EConvertError) << h.text;
    else
      EXPECT_THROW(back.LoadFromFile(FromUtf8(dir + "/hostile.txt")), ETexture) << h.text;
    EXPECT_EQ(back.Width(), 8) << h.text;
    EXPECT_EQ(back.Height(), 4) << h.text;
    EXPECT_EQ(back.Depth(), 1) << h.text;
  }
  // EXPECT_THROW cannot look at the message, hence the try block; ADD_FAILURE catches the case
  // where nothing is thrown. The message must quote the offending entry.
  try {
    WriteFile(dir + "/hostile.txt", "Width=8\nHeight=-3\n");
    back.LoadFromFile(FromUtf8(dir + "/hostile.txt"));
    ADD_FAILURE();
  } catch (const ETexture& e) {
    EXPECT_NE(e.Message().find(u"Height=-3"), String::npos) << ToUtf8(e.Message());
  }
  // The largest sizes that are allowed load.
  WriteFile(dir + "/large.txt", "Width=32768\nHeight=4\nDepth=0\n");
  // A side of 32768 passes here with height 4, about half a megabyte of texels, while 32768 x
  // 32768 was refused above. So the side and the total size are limited separately.
  back.LoadFromFile(FromUtf8(dir + "/large.txt"));
  EXPECT_EQ(back.Width(), 32768);
  EXPECT_EQ(back.Depth(), 0);

  // The handler may redirect the name.
  TGLBlankImage redirected(nullptr);
  // The name comes by reference and the handler overwrites it before the file is opened; the width
  // of 64 shows that blank.txt was read.
  redirected.OnTextureNeeded = [&](TObject*, String& name) { name = FromUtf8(path); };
  redirected.LoadFromFile(u"elsewhere.txt");
  EXPECT_EQ(redirected.Width(), 64);
}

TEST(TextureImageTest, PictureImages) {
  const std::string dir = kestrane_test::MakeTempDir();
  TGLPersistentImage persistent(nullptr);
  try {
    // An EndUpdate without its BeginUpdate must raise.
    persistent.EndUpdate();
    ADD_FAILURE();
  } catch (const EAssertionFailed& e) {
    // 46 is the length of the expected text, so anything the message adds after it is ignored.
    EXPECT_EQ(e.Message().substr(0, 46), u"TGLPersistentImage: Unbalanced Begin/EndUpdate");
  }
  // A persistent image raises at once for a missing file. A picture file image, tested further
  // down, shows the error image instead.
  EXPECT_THROW(persistent.LoadFromFile(FromUtf8(dir + "/none.bmp")), ETexture);
  // Without a picture the buffer is the error image.
  EXPECT_EQ(persistent.GetBitmap32()->Width(), 64);

  std::unique_ptr<TBitmap> bmp(CreateObject<TBitmap>());
  bmp->SetPixelFormat(pf32bit);
  bmp->SetSize(8, 4);
  bmp->SaveToFile(FromUtf8(dir + "/eight.bmp"));
  TGLPersistentImage loaded(nullptr);
  loaded.LoadFromFile(FromUtf8(dir + "/eight.bmp"));
  EXPECT_EQ(loaded.Width(), 8);
  EXPECT_EQ(loaded.GetBitmap32()->Height(), 4);
  EXPECT_EQ(loaded.ResourceName(), FromUtf8(dir + "/eight.bmp"));

  TGLPicFileImage file(nullptr);
  // A small file is read as text holding the picture's name, here 17 bytes. The 602-byte file
  // below is taken as the picture itself, so its own path becomes the name. Its contents are no
  // valid bitmap, which does not matter as only the name is checked.
  WriteFile(dir + "/name.txt", "pictures/wood.bmp");
  file.LoadFromFile(FromUtf8(dir + "/name.txt"));
  EXPECT_EQ(file.PictureFileName(), u"pictures/wood.bmp");
  WriteFile(dir + "/big.bmp", "BM" + std::string(600, '\0'));
  file.LoadFromFile(FromUtf8(dir + "/big.bmp"));
  EXPECT_EQ(file.PictureFileName(), FromUtf8(dir + "/big.bmp"));
  file.SetPictureFileName(FromUtf8(dir + "/eight.bmp"));
  // The picture is fetched first, and the width is then that of the loaded file.
  EXPECT_EQ(file.GetBitmap32()->Width(), 8);
  EXPECT_EQ(file.Width(), 8);

  // The caller owns the returned graphic. A missing file gives null instead of an exception, as
  // the last line checks.
  std::unique_ptr<TGraphic> g(OpenGraphicFile(FromUtf8(dir + "/eight.bmp")));
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->Width(), 8);
  EXPECT_EQ(OpenGraphicFile(FromUtf8(dir + "/absent.bmp")), nullptr);
}

TEST(TextureImageTest, PictureFileImagesWarnOnceAndFollowTheirName) {
  const std::string dir = kestrane_test::MakeTempDir();
  std::vector<std::string> boxes;
  // The handler captures the local list by reference, so the previous one must be put back before
  // the test returns; a later message would otherwise write to a dead object.
  auto previous = platform::SetMessageBoxHandler(
      [&](const std::string& text, const std::string& caption, platform::MessageBoxKind) {
        // The first 21 characters are the fixed text "Could not open file: ". The path after them
        // changes with the temporary directory and is left out.
        boxes.push_back(caption + "|" + text.substr(0, 21));
        return platform::mbaOk;
      });
  TGLPicFileImage file(nullptr);
  file.SetPictureFileName(FromUtf8(dir + "/missing.bmp"));
  EXPECT_EQ(file.GetBitmap32()->Width(), 64);  // the error image
  // Invalidate makes the next GetBitmap32 build the buffer again, so the missing file is met
  // twice, yet only one box may appear.
  file.Invalidate();
  file.GetBitmap32();
  EXPECT_EQ(boxes, std::vector<std::string>{"Error!|Could not open file: "});

  // Two widths let the checks below tell which file is showing.
  for (int w : {8, 16}) {
    std::unique_ptr<TBitmap> bmp(CreateObject<TBitmap>());
    bmp->SetPixelFormat(pf32bit);
    bmp->SetSize(w, 4);
    bmp->SaveToFile(FromUtf8(dir + "/w" + std::to_string(w) + ".bmp"));
  }
  file.SetPictureFileName(FromUtf8(dir + "/w8.bmp"));
  EXPECT_EQ(file.GetBitmap32()->Width(), 8);
  // The buffer for w8.bmp already exists at this point; setting a new name must discard it, or the
  // width would stay 8.
  file.SetPictureFileName(FromUtf8(dir + "/w16.bmp"));
  EXPECT_EQ(file.GetBitmap32()->Width(), 16);
  EXPECT_EQ(boxes.size(), 1u);
  platform::SetMessageBoxHandler(previous);
}

TEST(TextureImageTest, CubeMapFileRoundTrip) {
  const std::string dir = kestrane_test::MakeTempDir();
  TGLCubeMapImage cube(nullptr);
  for (int f = 0; f < 6; ++f) {
    std::unique_ptr<TBitmap> bmp(CreateObject<TBitmap>());
    bmp->SetPixelFormat(pf32bit);
    bmp->SetSize(4, 4);
    // Byte 2 of a 32-bit bitmap pixel is red, since bitmaps store blue first. Each face gets its
    // own value, 10 * f, so face 5 carries 50. In the image buffer red comes first, which is why
    // the check below reads byte 0.
    static_cast<Byte*>(bmp->ScanLine(0))[2] = Byte(10 * f);
    cube.Picture(f)->SetGraphic(bmp.get());
  }
  cube.SaveToFile(FromUtf8(dir + "/cube.dat"));
  const std::string bytes = ReadFile(dir + "/cube.dat");
  ASSERT_GT(bytes.size(), 4u);
  // Two version bytes come first, then the first face's bitmap with its "BM" mark. The literal is
  // split because B is a hex digit and would be taken into the \x01 escape; the length 4 is needed
  // because of the leading zero.
  EXPECT_EQ(bytes.substr(0, 4), std::string("\0\x01" "BM", 4));

  TGLCubeMapImage back(nullptr);
  back.LoadFromFile(FromUtf8(dir + "/cube.dat"));
  TGLImage* img = back.GetBitmap32();
  EXPECT_TRUE(img->CubeMap());
  EXPECT_EQ(img->Width(), 4);
  // Faces keep their order; the top row of a face is its first row.
  EXPECT_EQ(img->GetLevelFaceAddress(0, 5)[0], 50);

  // These are the version bytes in the wrong order.
  WriteFile(dir + "/bad.dat", std::string("\x01\0", 2));
  EXPECT_THROW(back.LoadFromFile(FromUtf8(dir + "/bad.dat")), EAssertionFailed);

  // Damaged files (cut from a cube of 8 x 8 faces) are refused whole: the
  // cube keeps the 4 x 4 faces it had.
  TGLCubeMapImage larger(nullptr);
  // Faces of 8 x 8 differ from the 4 x 4 ones already loaded, so even one face taken from a
  // damaged file shows up as a width of 8.
  for (int f = 0; f < 6; ++f) {
    std::unique_ptr<TBitmap> bmp(CreateObject<TBitmap>());
    bmp->SetPixelFormat(pf32bit);
    bmp->SetSize(8, 8);
    larger.Picture(f)->SetGraphic(bmp.get());
  }
  larger.SaveToFile(FromUtf8(dir + "/larger.dat"));
  const std::string other = ReadFile(dir + "/larger.dat");
  // The six bitmaps have equal size and format and so take equal space after the 2 version bytes.
  // This lets the cuts below fall exactly between faces.
  const size_t faceBytes = (other.size() - 2) / 6;
  const std::string hostile[] = {
      std::string(),                                                     // empty
      other.substr(0, 2),                                                // the version alone
      other.substr(0, 2 + 3 * faceBytes),                                // three faces
      other.substr(0, other.size() - 10),                                // the last face cut short
      other.substr(0, 2 + faceBytes) + std::string(faceBytes * 5, 'x'),  // not bitmaps
  };
  for (const std::string& file : hostile) {
    WriteFile(dir + "/hostile.dat", file);
    EXPECT_ANY_THROW(back.LoadFromFile(FromUtf8(dir + "/hostile.dat"))) << file.size();
    for (int f = 0; f < 6; ++f) {
      ASSERT_NE(back.Picture(f)->Graphic(), nullptr) << file.size();
      EXPECT_EQ(back.Picture(f)->Width(), 4) << file.size();
    }
    // The size alone would not prove the old pixels survived, so the red marker of face 5 is read
    // again after each refusal.
    EXPECT_EQ(back.GetBitmap32()->GetLevelFaceAddress(0, 5)[0], 50) << file.size();
  }
  EXPECT_ANY_THROW(back.LoadFromFile(FromUtf8(dir + "/absent.dat")));
}

// Every face must have the first face's size and pixel format: a larger face
// would not fit its slot of the cube buffer, a smaller one leave it half filled.
TEST(TextureImageTest, CubeMapFacesThatDoNotMatchAreRefused) {
  struct Face {
    Integer w, h;
    TPixelFormat pf;
  };
  // Builds a cube of 4 x 4 faces with one exception. An index of -1 matches no face, which gives
  // six equal ones. Setting a face checks nothing against the others; the mismatch is found when
  // the buffer is asked for.
  auto cubeOf = [](Face odd, int oddFace) {
    auto cube = std::make_unique<TGLCubeMapImage>(nullptr);
    for (int f = 0; f < 6; ++f) {
      const Face face = f == oddFace ? odd : Face{4, 4, pf32bit};
      std::unique_ptr<TBitmap> bmp(CreateObject<TBitmap>());
      bmp->SetPixelFormat(face.pf);
      bmp->SetSize(face.w, face.h);
      cube->Picture(f)->SetGraphic(bmp.get());
    }
    return cube;
  };
  // The rows cover a larger face, a smaller one, one that differs in height only, and one with
  // another width and pixel format.
  const struct {
    Face face;
    int index;
  } cases[] = {{{64, 64, pf32bit}, 5}, {{2, 2, pf32bit}, 1}, {{4, 8, pf32bit}, 3}, {{8, 4, pf24bit}, 2}};
  for (const auto& c : cases) {
    auto cube = cubeOf(c.face, c.index);
    try {
      cube->GetBitmap32();
      ADD_FAILURE() << c.index;
    } catch (const ETexture& e) {
      // "Cube map face 5 " is 16 characters, the face index being a single digit. The message must
      // name the face that differs, not the first one.
      EXPECT_EQ(e.Message().substr(0, 16), u"Cube map face " + IntToStr(c.index) + u" ") << ToUtf8(e.Message());
    }
  }
  // Six equal faces make a cube.
  auto good = cubeOf({4, 4, pf32bit}, -1);
  EXPECT_TRUE(good->GetBitmap32()->CubeMap());
}

TEST(TextureTest, DefaultsFormatsAndNotifications) {
  TGLTexture tex(nullptr);
  EXPECT_TRUE(tex.Disabled());
  EXPECT_EQ(tex.TextureFormat(), tfDefault);
  EXPECT_EQ(tex.TextureFormatEx(), tfRGBA8);
  EXPECT_EQ(tex.MinFilter(), miLinearMipmapLinear);
  EXPECT_EQ(tex.MagFilter(), maLinear);
  EXPECT_EQ(tex.ImageClassName(), u"TGLPersistentImage");

  // The basic format is derived from the extended one. tfRGBA therefore reads back as tfDefault,
  // tfNormalMap as tfRGB, and a format without a basic counterpart, such as tfR8, as tfExtended.
  tex.SetTextureFormat(tfRGBA);
  EXPECT_EQ(tex.TextureFormat(), tfDefault);
  tex.SetTextureFormat(tfNormalMap);
  EXPECT_EQ(tex.TextureFormat(), tfRGB);
  tex.SetTextureFormatEx(tfR8);
  EXPECT_EQ(tex.TextureFormat(), tfExtended);
  EXPECT_TRUE(tex.TextureFormatExStored());

  EXPECT_THROW(tex.SetImageClassName(u"TGLNoSuchImage"), EAssertionFailed);
  tex.SetImageClassName(u"TGLBlankImage");
  EXPECT_EQ(tex.ImageClassName(), u"TGLBlankImage");

  TTexMapOwner owner;
  // Declared after its owner, so it is destroyed first and never outlives the object it notifies.
  TGLTexture owned(&owner);
  owned.SetDisabled(false);
  EXPECT_EQ(owner.texMaps, 1);
  EXPECT_EQ(owner.changes, 0);
  owned.SetMappingMode(tmmObjectLinear);
  owned.SetMappingMode(tmmUser);
  owned.SetMappingMode(tmmObjectLinear);
  // Enabling gave one notice and the three mapping switches gave three more. The switch from
  // object linear to sphere below has tmmUser on neither side and arrives as a plain change.
  EXPECT_EQ(owner.texMaps, 4);
  owned.SetMappingMode(tmmSphere);
  EXPECT_EQ(owner.texMaps, 4);
  EXPECT_EQ(owner.changes, 1);

  TGLTexture copy(nullptr);
  copy.SetTextureMode(tmModulate);
  tex.Assign(&copy);
  EXPECT_EQ(tex.TextureMode(), tmModulate);
  // Assign takes over the image class too: the blank image set above gives way to the default
  // class of the source.
  EXPECT_EQ(tex.ImageClassName(), u"TGLPersistentImage");
  TGLColor notTexture(nullptr);
  EXPECT_THROW(tex.Assign(&notTexture), EConvertError);
}

TEST(TextureTest, MemoryEstimates) {
  TGLTexture mesh(nullptr);
  mesh.SetImageClassName(u"TGLBlankImage");
  auto* blank = static_cast<TGLBlankImage*>(mesh.Image());
  blank->SetWidth(64);
  blank->SetHeight(64);
  mesh.SetMinFilter(miNearest);
  // 64 * 64 * 4 bytes. The nearest filter uses no mipmaps, so only one level is counted.
  EXPECT_EQ(mesh.TextureImageRequiredMemory(), 16384);

  TGLTexture big(nullptr);
  big.SetImageClassName(u"TGLBlankImage");
  // The default filter uses mipmaps, so the whole chain from 256 x 256 to 1 x 1 counts: 87381
  // texels of 4 bytes, of which the first level is 262144 bytes.
  EXPECT_EQ(big.TextureImageRequiredMemory(), 349524);

  TGLTexture dxt(nullptr);
  dxt.SetImageClassName(u"TGLBlankImage");
  static_cast<TGLBlankImage*>(dxt.Image())->SetWidth(10);
  static_cast<TGLBlankImage*>(dxt.Image())->SetHeight(10);
  dxt.SetTextureFormatEx(tfCOMPRESSED_RGB_S3TC_DXT1);
  dxt.SetMinFilter(miLinear);
  // Blocks are 4 x 4, so a side of 10 rounds up to 3 blocks, and 3 * 3 blocks of 8 bytes make 72.
  EXPECT_EQ(dxt.TextureImageRequiredMemory(), 72);
}

// ---- With a recording driver --------------------------------------------------------------

std::vector<std::string>& Uploads() {
  // Kept in a static because GL entry points are plain functions and cannot carry a pointer to the
  // fixture.
  static std::vector<std::string> u;
  return u;
}
void GLAPIENTRY TexImage2D(GLenum t, GLint l, GLint f, GLsizei w, GLsizei h, GLint, GLenum cf, GLenum,
                           const void* px) {
  // An entry reads target, internal format and size in decimal, with ":nil" when no pixels came.
  // "3553:32856:64x64:nil" is GL_TEXTURE_2D with GL_RGBA8, 64 x 64, storage only. The mipmap level
  // is not recorded.
  Uploads().push_back(std::to_string(t) + ":" + std::to_string(f) + ":" + std::to_string(w) + "x" +
                      std::to_string(h) + (px ? "" : ":nil"));
}
void GLAPIENTRY TexParameteri(GLenum t, GLenum p, GLint v) { fakegl::Rec("TexParameteri", t, p, v); }
// Only the target and parameter name are logged here, so a wrong colour or vector would go
// unnoticed.
void GLAPIENTRY TexParameterfv(GLenum t, GLenum p, const GLfloat*) { fakegl::Rec("TexParameterfv", t, p); }
void GLAPIENTRY TexEnvi(GLenum t, GLenum p, GLint v) { fakegl::Rec("TexEnvi", t, p, v); }
void GLAPIENTRY TexEnvfv(GLenum t, GLenum p, const GLfloat*) { fakegl::Rec("TexEnvfv", t, p); }
void GLAPIENTRY PixelStoref(GLenum p, GLfloat v) { fakegl::Rec("PixelStoref", p, v); }
void GLAPIENTRY PushMatrix() { fakegl::Rec("PushMatrix"); }
void GLAPIENTRY PopMatrix() { fakegl::Rec("PopMatrix"); }

class TextureGLTest : public fakegl::FakeGLTest {
protected:
  void SetUp() override {
    // The base fixture comes first, since the lines below write into its function table and read
    // its context.
    FakeGLTest::SetUp();
    gl().TexImage2D = TexImage2D;
    gl().TexParameteri = TexParameteri;
    gl().TexParameterfv = TexParameterfv;
    gl().TexEnvi = TexEnvi;
    gl().TexEnvfv = TexEnvfv;
    gl().PixelStoref = PixelStoref;
    gl().PushMatrix = PushMatrix;
    gl().PopMatrix = PopMatrix;
    gl().ARB_texture_non_power_of_two = true;
    // The fake's answer to integer queries. FurtherTextureUnits lowers it to 4 to act as a small
    // number of texture units.
    fakegl::IntegerAnswer() = 4096;
    Uploads().clear();
    rci.GLStates = ctx->GLStates();
    rci.PipelineTransformation = ctx->PipelineTransformation();
  }
  // Compares the whole recorded text, so every argument must agree.
  bool Called(const std::string& call) {
    return std::find(fakegl::Calls().begin(), fakegl::Calls().end(), call) != fakegl::Calls().end();
  }
  TRenderContextInfo rci;
};

TEST_F(TextureGLTest, PreviewMeshTextureUploadsOnceWithoutPixels) {
  auto tex = std::make_unique<TGLTexture>(nullptr);
  tex->SetImageClassName(u"TGLBlankImage");
  auto* blank = static_cast<TGLBlankImage*>(tex->Image());
  blank->SetWidth(64);
  blank->SetHeight(64);
  tex->SetMagFilter(maNearest);
  tex->SetMinFilter(miNearest);
  tex->SetCompression(tcNone);
  tex->SetTextureMode(tmModulate);
  tex->SetDisabled(false);

  tex->Apply(rci);
  EXPECT_EQ(Uploads(), (std::vector<std::string>{"3553:32856:64x64:nil"}));
  // 0x2801 is GL_TEXTURE_MIN_FILTER and 9728 is GL_NEAREST.
  EXPECT_TRUE(Called("TexParameteri(0xDE1,0x2801,9728)"));  // nearest minification
  EXPECT_TRUE(Called("TexEnvi(0x2300,0x2200,8448)"));       // modulate
  EXPECT_TRUE(ctx->GLStates()->ActiveTextureEnabled(ttTexture2D));
  EXPECT_EQ(tex->TexWidth(), 64);
  EXPECT_EQ(tex->TextureImageRequiredMemory(), 16384);

  // A second frame uploads nothing; a parameter change only reapplies.
  Uploads().clear();
  // Both logs are emptied, so the checks that follow see only what the second Apply sends.
  fakegl::Calls().clear();
  tex->Apply(rci);
  EXPECT_TRUE(Uploads().empty());
  EXPECT_FALSE(Called("TexParameteri(0xDE1,0x2801,9728)"));
  // Wrapping is a parameter and not part of the pixels: the next Apply must send it again without
  // another upload.
  tex->SetTextureWrap(twNone);
  tex->Apply(rci);
  EXPECT_TRUE(Uploads().empty());
  EXPECT_TRUE(Called("TexParameteri(0xDE1,0x2802,10496)"));  // GL_CLAMP without edge clamping
  tex->UnApply(rci);
  EXPECT_FALSE(ctx->GLStates()->ActiveTextureEnabled(ttTexture2D));
  tex.reset();
}

TEST_F(TextureGLTest, CompressionChoice) {
  TGLTexture tex(nullptr);
  tex.SetTextureFormat(tfRGB);
  tex.SetCompression(tcStandard);
  // The compression setting is kept, but without the extension the plain sized format is used. The
  // same texture answers with the compressed format once the flag is set.
  EXPECT_EQ(tex.OpenGLTextureFormat(), Cardinal(GL_RGB8));
  gl().ARB_texture_compression = true;
  EXPECT_EQ(tex.OpenGLTextureFormat(), Cardinal(GL_COMPRESSED_RGB));
  tex.SetTextureFormat(tfRGBAFloat16);
  // A float format stays uncompressed although tcStandard is still set.
  EXPECT_EQ(tex.OpenGLTextureFormat(), Cardinal(GL_RGBA16F_ARB));
}

// Failures show the error picture on a 2-D texture and say why; the image,
// its class and the filters, wrapping and mapping stay as the user set them.
TEST_F(TextureGLTest, UnsupportedTargetShowsTheErrorImageAndKeepsTheSettings) {
  auto tex = std::make_unique<TGLTexture>(nullptr);
  tex->SetImageClassName(u"TGLBlankImage");
  auto* blank = static_cast<TGLBlankImage*>(tex->Image());
  blank->SetWidth(8);
  blank->SetHeight(8);
  // A depth of 4 makes this a 3-D texture, which the fake context does not support.
  blank->SetDepth(4);
  tex->SetMinFilter(miLinear);
  tex->SetTextureWrap(twNone);
  tex->SetDisabled(false);
  // Handle does the upload, and with it the switch to the error picture.
  tex->Handle();
  EXPECT_EQ(tex->ImageClassName(), u"TGLBlankImage");
  EXPECT_EQ(tex->Image(), blank);
  EXPECT_EQ(blank->Depth(), 4);
  EXPECT_EQ(tex->MinFilter(), miLinear);
  EXPECT_EQ(tex->TextureWrap(), twNone);
  // The handle's target is now 2-D although the image still describes a volume: the fallback
  // changes the GL side and leaves the image alone.
  EXPECT_EQ(tex->TextureHandle()->Target(), ttTexture2D);
  EXPECT_NE(tex->UploadError().find(u"not supported"), String::npos);
  EXPECT_EQ(Uploads(), (std::vector<std::string>{"3553:32849:64x64"}));  // GL_RGB8
  EXPECT_TRUE(Called("TexParameteri(0xDE1,0x2801,9729)"));  // the user's linear filter
  EXPECT_TRUE(Called("TexParameteri(0xDE1,0x2802,10496)"));  // and its clamping

  // Later frames keep the error picture without trying again.
  Uploads().clear();
  // The failure is remembered. Without that, each frame would repeat the failed attempt and send
  // the error picture again.
  tex->Handle();
  EXPECT_TRUE(Uploads().empty());
  EXPECT_EQ(tex->TextureHandle()->Target(), ttTexture2D);

  // A supported image is uploaded as soon as it is set.
  blank->SetDepth(0);
  // Changing the depth marks the image as changed, which ends the error state; at depth 0 the
  // target is 2-D and the upload succeeds.
  tex->Handle();
  EXPECT_EQ(Uploads(), (std::vector<std::string>{"3553:32856:8x8:nil"}));
  EXPECT_TRUE(tex->UploadError().empty());
  tex.reset();
}

TEST_F(TextureGLTest, AnErrorAfterTheUploadShowsTheErrorImageAndKeepsTheSettings) {
  auto tex = std::make_unique<TGLTexture>(nullptr);
  std::unique_ptr<TBitmap> bmp(CreateObject<TBitmap>());
  bmp->SetPixelFormat(pf32bit);
  bmp->SetSize(8, 8);
  tex->Image()->Assign(bmp.get());
  tex->SetMinFilter(miLinear);
  tex->SetMagFilter(maLinear);
  tex->SetMappingMode(tmmSphere);
  tex->SetDisabled(false);
  // Queued so that the driver reports it when errors are read after the image is sent.
  // GL_OUT_OF_MEMORY is 1285, the number looked for in the message below.
  fakegl::PendingErrors().push_back(GL_OUT_OF_MEMORY);
  tex->Handle();
  EXPECT_EQ(tex->ImageClassName(), u"TGLPersistentImage");
  EXPECT_EQ(tex->MinFilter(), miLinear);
  EXPECT_EQ(tex->MagFilter(), maLinear);
  EXPECT_EQ(tex->MappingMode(), tmmSphere);
  EXPECT_NE(tex->UploadError().find(u"1285"), String::npos) << ToUtf8(tex->UploadError());
  // The image, then the error picture in its place, at once.
  EXPECT_EQ(Uploads(), (std::vector<std::string>{"3553:32856:8x8", "3553:32849:64x64"}));
  // The error picture replaced only what GL holds; the texture's own image keeps its 8 texels of
  // width.
  EXPECT_EQ(tex->Image()->Width(), 8);

  // The next change of the image uploads it again.
  Uploads().clear();
  // Assigning even the same bitmap counts as a change. The queued error has been used up, so this
  // upload goes through.
  tex->Image()->Assign(bmp.get());
  tex->Handle();
  EXPECT_EQ(Uploads(), (std::vector<std::string>{"3553:32856:8x8"}));
  EXPECT_TRUE(tex->UploadError().empty());
  tex.reset();
}

TEST_F(TextureGLTest, PixelsThatCannotBeMadeShowTheErrorImage) {
  auto tex = std::make_unique<TGLTexture>(nullptr);
  tex->SetImageClassName(u"TGLCubeMapImage");
  auto* cube = static_cast<TGLCubeMapImage*>(tex->Image());
  for (int f = 0; f < 6; ++f) {
    std::unique_ptr<TBitmap> bmp(CreateObject<TBitmap>());
    bmp->SetPixelFormat(pf32bit);
    // Face 4 is 8 x 4 among faces of 4 x 4, so building the cube buffer raises ETexture.
    bmp->SetSize(f == 4 ? 8 : 4, 4);
    cube->Picture(f)->SetGraphic(bmp.get());
  }
  // With cube maps supported, the failure can come only from the faces and not from the target.
  gl().ARB_texture_cube_map = true;
  tex->SetMinFilter(miNearest);
  tex->SetDisabled(false);
  EXPECT_NO_THROW(tex->Handle());
  EXPECT_EQ(tex->ImageClassName(), u"TGLCubeMapImage");
  EXPECT_EQ(tex->TextureHandle()->Target(), ttTexture2D);
  // Nothing of the cube was sent: the pixels are made before the first upload, so the error
  // picture is the only entry.
  EXPECT_EQ(Uploads(), (std::vector<std::string>{"3553:32849:64x64"}));
  EXPECT_NE(tex->UploadError().find(u"Cube map face 4"), String::npos);
  tex.reset();

  // A blank image too large for one image buffer.
  Uploads().clear();
  TGLTexture huge(nullptr);
  huge.SetImageClassName(u"TGLBlankImage");
  // 65536 * 65536 texels of 4 bytes would need 16 GiB. The setters accept such sizes, unlike the
  // file loader, so the failure appears only in Handle, which must report it without throwing.
  static_cast<TGLBlankImage*>(huge.Image())->SetWidth(65536);
  static_cast<TGLBlankImage*>(huge.Image())->SetHeight(65536);
  huge.SetMinFilter(miNearest);
  huge.SetDisabled(false);
  EXPECT_NO_THROW(huge.Handle());
  EXPECT_EQ(Uploads(), (std::vector<std::string>{"3553:32849:64x64"}));
  EXPECT_FALSE(huge.UploadError().empty());
  EXPECT_EQ(huge.Image()->Width(), 65536);
}

TEST_F(TextureGLTest, FurtherTextureUnits) {
  TTexMapOwner owner;
  TGLTextureEx list(&owner);
  TGLTextureExItem* a = list.Add();
  TGLTextureExItem* b = list.Add();
  // A new item takes its ID as its texture unit until one is set; a negative unit becomes 0, as
  // shown below.
  EXPECT_EQ(a->TextureIndex(), a->ID());
  EXPECT_EQ(b->DisplayName(), Format(u"Tex [%d]", {b->ID()}));
  a->SetTextureIndex(-2);
  EXPECT_EQ(a->TextureIndex(), 0);

  TGLCoordinates3 offset(nullptr);
  offset.Initialize({0.5f, 0, 0, 0});
  a->SetTextureOffset(&offset);
  EXPECT_FALSE(a->TextureMatrixIsIdentity());
  // The offset sits in the W row, the translation part of the matrix.
  EXPECT_FLOAT_EQ(a->TextureMatrix().W.X, 0.5f);
  offset.Initialize({0, 0, 0, 0});
  a->SetTextureOffset(&offset);
  EXPECT_TRUE(a->TextureMatrixIsIdentity());

  a->SetTextureIndex(1);
  b->SetTextureIndex(2);
  a->Texture()->SetDisabled(false);
  b->Texture()->SetDisabled(false);
  // The argument is a texture unit, not a position in the list.
  EXPECT_TRUE(list.IsTextureEnabled(2));
  EXPECT_FALSE(list.IsTextureEnabled(3));
  TGLTextureExItem* c = list.Add();
  c->SetTextureIndex(5);
  c->Texture()->SetDisabled(false);
  // Four units are numbered 0 to 3, so the item on unit 5 cannot be applied.
  fakegl::IntegerAnswer() = 4;
  CurrentMultitextureCoordinator()->MapTexCoordToMain();  // as the render walk leaves it
  list.Apply(rci);
  // Each unit has one bit in the mapping: units 1 and 2 give 2 + 4 = 6, and unit 5 would give 32.
  // Masking leaves the other units out of the check.
  EXPECT_EQ(CurrentMultitextureCoordinator()->GetBitWiseMapping() & 6u, 6u);
  EXPECT_EQ(CurrentMultitextureCoordinator()->GetBitWiseMapping() & 32u, 0u);
  list.UnApply(rci);
}

}  // namespace
