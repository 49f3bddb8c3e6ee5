// Material libraries: names, users, texture paths, the texture transform,
// and the library file read from small hand-made byte fixtures per version,
// with a table of hostile ones.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "classlib/FileSys.h"
#include "classlib/TextFiles.h"
#include "scene3d/scene/GLMaterialLibrary.h"
#include "support/TestEnvironment.h"

namespace {

// The library has no owner, so TearDown has to free it.
struct LibraryFixture : ::testing::Test {
  void SetUp() override { lib = CreateObject<TGLMaterialLibrary>(nullptr); }
  void TearDown() override { FreeObject(lib); }
  TGLMaterialLibrary* lib = nullptr;
};

// ---- Byte fixtures --------------------------------------------------------------

struct Bytes {
  // Builds library files byte by byte in the tagged form the reader expects: a type byte, then the
  // value. Singles and Raw add untagged data. The methods return the object itself, so a file
  // reads as one chain in stream order.
  std::string b;
  // Small values take tag 2 and a single byte, others tag 4 and four bytes, lowest first. Int(99)
  // gives 2, 0x63; Int(1000) gives 4, 0xE8, 0x03, 0, 0.
  Bytes& Int(int v) {
    if (v >= -128 && v <= 127) {
      b += char(2);
      b += char(v);
    } else {
      b += char(4);
      for (int k = 0; k < 4; ++k) b += char((unsigned(v) >> (8 * k)) & 255);
    }
    return *this;
  }
  // The tag is the value: 9 for true, 8 for false, with nothing after it.
  Bytes& Bool(bool v) {
    b += char(v ? 9 : 8);
    return *this;
  }
  // The length counts 16-bit units, not bytes, and each unit follows low byte first. "Ab" becomes
  // 18, 2, 0, 0, 0, 'A', 0, 'b', 0: nine bytes and no terminator.
  Bytes& Str(const std::u16string& s) {
    b += char(18);
    const unsigned n = unsigned(s.size());
    for (int k = 0; k < 4; ++k) b += char((n >> (8 * k)) & 255);
    for (char16_t c : s) {
      b += char(c & 255);
      b += char(c >> 8);
    }
    return *this;
  }
  // Copies the first ten bytes of a long double, so it needs a platform where that type is the
  // 80-bit extended format stored low byte first.
  Bytes& Float(long double v) {
    b += char(5);
    char buf[16] = {};
    std::memcpy(buf, &v, 10);
    b.append(buf, 10);
    return *this;
  }
  // Four bytes per value in the machine's own order, with no tag or count; the reader must know
  // how many to expect.
  Bytes& Singles(std::initializer_list<float> v) {
    for (float f : v) {
      char buf[4];
      std::memcpy(buf, &f, 4);
      b.append(buf, 4);
    }
    return *this;
  }
  Bytes& Raw(std::initializer_list<int> v) {
    for (int x : v) b += char(x);
    return *this;
  }
  // The front or back face: ambient RGB, diffuse RGBA, emission RGB, specular RGB.
  Bytes& Face(float r) { return Singles({r, 0, 0, 0, r, 0, 1, 0, 0, 0, 0, 0, 0}); }
};

// Reading starts at the stream's current position, so it has to be rewound after the write.
void Load(TGLMaterialLibrary* lib, const std::string& data) {
  TMemoryStream ms;
  if (!data.empty()) ms.WriteBuffer(data.data(), Integer(data.size()));
  ms.SetPosition(0);
  lib->LoadFromStream(&ms);
}

// The result is a byte container, not text: it is sized from the stream and may hold zero bytes.
std::string Save(TGLMaterialLibrary* lib) {
  TMemoryStream ms;
  lib->SaveToStream(&ms);
  std::string s(size_t(ms.Size()), '\0');
  ms.SetPosition(0);
  ms.ReadBuffer(s.data(), Integer(s.size()));
  return s;
}

// ---- Names and users ----------------------------------------------------------------

TEST_F(LibraryFixture, NamesAreMadeUniqueExceptWhileLoading) {
  TGLLibMaterial* a = lib->Materials()->Add();
  TGLLibMaterial* b = lib->Materials()->Add();
  TGLLibMaterial* c = lib->Materials()->Add();
  EXPECT_EQ(a->Name(), u"LibMaterial");
  EXPECT_EQ(b->Name(), u"LibMaterial1");
  EXPECT_EQ(c->Name(), u"LibMaterial2");
  // The plain name and the suffixes 1 and 2 are all taken, and c's own present name counts among
  // them, so the next free suffix is 3.
  c->SetName(u"LibMaterial");
  EXPECT_EQ(c->Name(), u"LibMaterial3");
  EXPECT_EQ(lib->LibMaterialByName(u"LibMaterial3"), c);
  EXPECT_EQ(lib->LibMaterialByName(u"libmaterial3"), nullptr);  // case-sensitive
  // Between BeginLoading and Loaded a name is taken as given, which lets b share the name of a.
  lib->BeginLoading();
  b->SetName(u"LibMaterial");
  EXPECT_EQ(b->Name(), u"LibMaterial");
  lib->Loaded();
  EXPECT_EQ(GLLibMaterialNameHash(u"ab"), 300);
  EXPECT_EQ(lib->Materials()->MakeUniqueName(u"Fresh"), u"Fresh");
  TStringList names;
  lib->SetNamesToTStrings(&names);
  // Two of the three materials now have the same name, yet all three are listed, each with its
  // material as the attached object.
  ASSERT_EQ(names.Count(), 3);
  EXPECT_EQ(names.Objects(2), c);
}

// Naming a library material registers the user with it, and that user count decides what
// DeleteUnusedMaterials may remove. Registering the same user twice trips an assertion, since one
// link must count once.
TEST_F(LibraryFixture, MaterialsLinkAndUnlinkTheirLibraryMaterial) {
  TGLLibMaterial* a = lib->Materials()->Add();
  a->SetName(u"A");
  TGLMaterial* user = CreateObject<TGLMaterial>(nullptr);
  user->SetMaterialLibrary(lib);
  user->SetLibMaterialName(u"A");
  EXPECT_EQ(a->UserCount(), 1);
  EXPECT_THROW(a->RegisterUser(user), EAssertionFailed);
  lib->Materials()->Add()->SetName(u"B");
  lib->Materials()->DeleteUnusedMaterials();
  ASSERT_EQ(lib->Materials()->Count(), 1);  // B had no user
  // Deleting a material still in use must clear the link on the user's side too, otherwise user
  // would keep a pointer to a freed object.
  lib->Materials()->Delete(0);
  EXPECT_EQ(user->GetLibMaterial(), nullptr);
  EXPECT_TRUE(user->LibMaterialName().empty());
  FreeObject(user);
}

// Lookups answer a miss in different ways: TextureByName throws for an unknown name,
// GetNameOfTexture gives an empty name for null, and ApplyMaterial returns false. With nothing
// applied, UnApplyMaterial returns false as well.
TEST_F(LibraryFixture, LookupsAndTheirErrors) {
  EXPECT_EQ(lib->TextureByName(u""), nullptr);
  try {
    lib->TextureByName(u"none");
    FAIL();
  } catch (const ETexture& e) {
    EXPECT_EQ(e.Message(), u"Error: Material \"none\" not found in current Material Library!");
  }
  TGLLibMaterial* a = lib->Materials()->Add();
  TGLTexture* t = lib->TextureByName(a->Name());
  EXPECT_EQ(lib->GetNameOfTexture(t), a->Name());
  EXPECT_EQ(lib->GetNameOfTexture(nullptr), u"");
  EXPECT_EQ(lib->GetNameOfLibMaterial(a), a->Name());
  EXPECT_EQ(lib->Materials()->GetMaterialIndex(a->Material()), 0);
  TRenderContextInfo rci;
  EXPECT_FALSE(lib->ApplyMaterial(u"none", rci));
  EXPECT_FALSE(lib->UnApplyMaterial(rci));
}

TEST_F(LibraryFixture, TextureTransform) {
  TGLLibMaterial* a = lib->Materials()->Add();
  EXPECT_TRUE(a->TextureMatrixIsIdentity());
  TGLCoordinates3 off;
  off.SetDirectVector({0.5f, 0.25f, 0, 0});
  a->SetTextureOffset(&off);
  EXPECT_FALSE(a->TextureMatrixIsIdentity());
  // The translation sits in the W row, because points are row vectors multiplied from the left.
  EXPECT_EQ(a->TextureMatrix().W.X, 0.5f);
  a->SetTextureRotate(90);
  // Scale-and-translation, then the turn about Z: (1, 0) goes to (0, 1)-ish.
  TVector4f p = Vec4fTransform({1, 0, 0, 1}, a->TextureMatrix());
  // The offset moves (1, 0) to (1.5, 0.25), and a turn about Z keeps that length. Comparing
  // lengths leaves the direction of the turn open.
  EXPECT_NEAR(std::hypot(p.X, p.Y), std::hypot(1.5, 0.25), 1e-5);
  // A matrix set directly takes precedence over the offset and rotation given before.
  a->SetTextureMatrix(IdentityHmgMatrix);
  EXPECT_TRUE(a->TextureMatrixIsIdentity());
}

TEST_F(LibraryFixture, TexturePathsAndFileResolution) {
  const String dir = FromUtf8(kestrane_test::MakeTempDir());
  ForceDirectories(dir + u"/textures");
  ForceDirectories(dir + u"/maps");
  for (const String& f : {dir + u"/maps/a.bmp", dir + u"/textures/b.bmp", dir + u"/maps/b.bmp"}) {
    // Saving an empty list is a short way to create the file; the lookup needs its presence, not
    // its content.
    TStringList l;
    l.SaveToFile(f);
  }
  // Three entries go in and two come out: blanks around a path are trimmed, the blank entry is
  // dropped, and a closing slash is added so that a file name can be appended directly.
  lib->SetTexturePaths(u" " + dir + u"/textures ; ;" + dir + u"/maps");
  ASSERT_NE(lib->TexturePathList(), nullptr);
  ASSERT_EQ(lib->TexturePathList()->Count(), 2);
  EXPECT_EQ(lib->TexturePathList()->Strings(0), dir + u"/textures/");
  EXPECT_EQ(lib->TexturePathList()->Strings(1), dir + u"/maps/");
  // Paths are tried in list order: b.bmp exists in both folders and is taken from textures, a.bmp
  // is found in maps. A name found nowhere comes back unchanged, as does one with a drive colon or
  // a leading slash of either kind, even though maps holds an a.bmp.
  const struct {
    String given, expected;
  } cases[] = {{u"a.bmp", dir + u"/maps/a.bmp"},
               {u"b.bmp", dir + u"/textures/b.bmp"},
               {u"c.bmp", u"c.bmp"},
               {u"x:a.bmp", u"x:a.bmp"},
               {u"\\a.bmp", u"\\a.bmp"},
               {u"/a.bmp", u"/a.bmp"}};
  for (auto& c : cases) {
    // ResolveTextureFile rewrites its argument in place, so it works on a copy of the constant
    // table entry.
    String name = c.given;
    lib->ResolveTextureFile(name);
    EXPECT_EQ(name, c.expected) << ToUtf8(c.given);
  }
  lib->SetTexturePaths(u"");
  EXPECT_EQ(lib->TexturePathList(), nullptr);
}

// The links form a ring of two, then a material naming itself. Following them without a stop would
// not end, so returning at all is what is tested.
TEST_F(LibraryFixture, CyclesOfSecondTextureNamesEndWhenHandlesGo) {
  TGLLibMaterial* a = lib->Materials()->Add();
  TGLLibMaterial* b = lib->Materials()->Add();
  a->SetTexture2Name(b->Name());
  b->SetTexture2Name(a->Name());
  lib->DestroyHandles();  // returns
  b->SetTexture2Name(b->Name());
  lib->DestroyHandles();
}

// ---- The file ---------------------------------------------------------------------------

TEST_F(LibraryFixture, OneUntexturedMaterialWritesTheDocumentedBytes) {
  TGLLibMaterial* a = lib->Materials()->Add();
  a->SetName(u"Ab");
  const std::string s = Save(lib);
  Bytes head;
  // Version, material count, name and the flag for no picture: 2 + 2 + 9 + 1 = 14 bytes before the
  // front face.
  head.Int(4).Int(1).Str(u"Ab").Bool(false);
  // Makes sure the raw face is there before bytes are copied out of it.
  ASSERT_GT(s.size(), head.b.size() + 52);
  EXPECT_EQ(s.substr(0, head.b.size()), head.b);
  // The front face's 52 raw bytes: ambient 0.2 0.2 0.2, diffuse 0.8 0.8 0.8 1, ...
  float ambient[3];
  // memcpy because the floats start at byte 14, which need not suit the alignment of a float.
  std::memcpy(ambient, s.data() + head.b.size(), 12);
  EXPECT_FLOAT_EQ(ambient[0], a->Material()->FrontProperties()->Ambient()->Red());
}

// Sets values in every section of a material record, then loads the saved bytes into a second
// library, so nothing can survive by staying in memory. The second material exists to give the
// texture link a target.
TEST_F(LibraryFixture, EverythingWrittenReadsBack) {
  TGLLibMaterial* a = lib->Materials()->Add();
  a->SetName(u"First");
  TGLMaterial* m = a->Material();
  m->FrontProperties()->Diffuse()->SetColor(0.1f, 0.2f, 0.3f, 0.4f);
  m->FrontProperties()->SetShininess(77);
  m->BackProperties()->Emission()->SetColor(0.5f, 0.6f, 0.7f);
  m->SetPolygonMode(pmLines);
  m->SetBlendingMode(bmCustom);
  m->BlendingParams()->SetAlphaFuncRef(0.25f);
  m->BlendingParams()->SetBlendFuncSFactor(bfOne);
  m->SetFaceCulling(fcNoCull);
  m->SetMaterialOptions({moNoLighting});
  TGLCoordinates3 off;
  off.SetDirectVector({1, 2, 3, 0});
  a->SetTextureOffset(&off);
  a->SetTextureRotate(30);
  TGLLibMaterial* b = lib->Materials()->Add();
  b->SetName(u"Second");
  a->SetTexture2Name(u"Second");
  const std::string s = Save(lib);

  TGLMaterialLibrary* other = CreateObject<TGLMaterialLibrary>(nullptr);
  Load(other, s);
  ASSERT_EQ(other->Materials()->Count(), 2);
  TGLLibMaterial* r = other->LibMaterialByName(u"First");
  ASSERT_NE(r, nullptr);
  TGLMaterial* rm = r->Material();
  EXPECT_TRUE(Vec4fEquals(rm->FrontProperties()->Diffuse()->Color(), TVector4f{0.1f, 0.2f, 0.3f, 0.4f}));
  EXPECT_EQ(rm->FrontProperties()->Shininess(), 77);
  EXPECT_FLOAT_EQ(rm->BackProperties()->Emission()->Green(), 0.6f);
  EXPECT_EQ(rm->PolygonMode(), pmLines);
  EXPECT_EQ(rm->BlendingMode(), bmCustom);
  EXPECT_EQ(rm->BlendingParams()->AlphaFuncRef(), 0.25f);
  EXPECT_EQ(rm->BlendingParams()->BlendFuncSFactor(), bfOne);
  EXPECT_EQ(rm->FaceCulling(), fcNoCull);
  EXPECT_EQ(rm->MaterialOptions(), TMaterialOptions{moNoLighting});
  EXPECT_TRUE(Vec4fEquals(r->TextureOffset()->AsVector(), TVector4f{1, 2, 3, 0}));
  EXPECT_EQ(r->TextureRotate(), 30);
  EXPECT_EQ(r->Texture2Name(), u"Second");
  EXPECT_FALSE(r->TextureMatrixIsIdentity());
  // Adding keeps what is there and reuses a material of the same name.
  TMemoryStream ms;
  ms.WriteBuffer(s.data(), Integer(s.size()));
  ms.SetPosition(0);
  // Third is not in the file. First and Second are matched by name when the file is added, so the
  // count stays at 3 instead of growing to 5.
  other->Materials()->Add()->SetName(u"Third");
  other->AddMaterialsFromStream(&ms);
  EXPECT_EQ(other->Materials()->Count(), 3);
  FreeObject(other);
}

// A picture travels inside the file as a string with one character per byte. Any text conversion
// on the way would damage some byte values, so the test uses all of them.
TEST_F(LibraryFixture, PicturesKeepEveryByte) {
  // A bitmap whose pixel bytes run through all 256 values.
  TBitmap* bmp = CreateObject<TBitmap>();
  bmp->SetPixelFormat(pf24bit);
  bmp->SetSize(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const int v = y * 16 + x;
      // Red rises, green falls and blue steps by 7, which is odd and so also reaches all 256
      // values. For v = 100 the pixel is red 100, green 155 and blue 700 & 255 = 188.
      bmp->Canvas()->SetPixels(x, y, TColor(v | ((255 - v) << 8) | (((v * 7) & 255) << 16)));
    }
  TGLLibMaterial* a = lib->AddTextureMaterial(u"Pic", bmp);
  EXPECT_EQ(a->Material()->Texture()->MinFilter(), miLinearMipmapLinear);
  EXPECT_EQ(a->Material()->Texture()->TextureMode(), tmModulate);
  EXPECT_FALSE(a->Material()->Texture()->Disabled());
  a->Material()->Texture()->SetTextureWrap(twNone);
  const std::string s = Save(lib);
  TGLMaterialLibrary* other = CreateObject<TGLMaterialLibrary>(nullptr);
  Load(other, s);
  TGLLibMaterial* r = other->LibMaterialByName(u"Pic");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->Material()->Texture()->TextureWrap(), twNone);
  auto* img = dynamic_cast<TGLPersistentImage*>(r->Material()->Texture()->Image());
  ASSERT_NE(img, nullptr);
  TBitmap* back = img->Picture()->Bitmap();
  ASSERT_NE(back, nullptr);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(back->Canvas()->Pixels(x, y), bmp->Canvas()->Pixels(x, y)) << x << "," << y;
  // The source bitmap belongs to the test and is needed until the last comparison.
  FreeObject(other);
  FreeObject(bmp);
}

// Builds records by hand for versions 0, 1 and 4. LoadFromStream replaces the contents, so the
// count is back at 1 after each load.
TEST_F(LibraryFixture, OlderVersionsHoldLess) {
  // Version 0: name, picture flag, front face only.
  Bytes v0;
  v0.Int(0).Int(1).Str(u"Old").Bool(false).Face(0.5f);
  Load(lib, v0.b);
  ASSERT_EQ(lib->Materials()->Count(), 1);
  TGLLibMaterial* m = lib->LibMaterialByName(u"Old");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->Material()->FrontProperties()->Ambient()->Red(), 0.5f);
  EXPECT_EQ(m->Material()->FrontProperties()->Diffuse()->Alpha(), 1.0f);
  // Version 1 adds shininess, modes, back face, options and the transform.
  Bytes v1;
  v1.Int(1).Int(1).Str(u"One").Bool(false).Face(0.1f);
  // In order: front shininess 40, polygon mode 1, back face, its shininess 3 and mode 1, then
  // blending mode 2, which reads back as bmAdditive.
  v1.Raw({40}).Int(1).Face(0.2f).Raw({3}).Int(1).Int(2);
  // One option byte with the value 1, which is moIgnoreFog, then the texture offset and the scale.
  // A version 1 record ends without a rotation, so that reads as 0.
  v1.Int(1).Raw({1}).Singles({0.5f, 0, 0, 2, 2, 2}).Str(u"");
  Load(lib, v1.b);
  ASSERT_EQ(lib->Materials()->Count(), 1);
  TGLMaterial* one = lib->Materials()->Items(0)->Material();
  EXPECT_EQ(one->FrontProperties()->Shininess(), 40);
  EXPECT_EQ(one->PolygonMode(), pmLines);
  EXPECT_EQ(one->BackProperties()->Shininess(), 3);
  EXPECT_EQ(one->BlendingMode(), bmAdditive);
  EXPECT_EQ(one->MaterialOptions(), TMaterialOptions{moIgnoreFog});
  EXPECT_EQ(lib->Materials()->Items(0)->TextureScale()->X(), 2);
  EXPECT_EQ(lib->Materials()->Items(0)->TextureRotate(), 0);
  // Version 2 adds texture units (here none), version 3 the blending and
  // culling values, version 4 the rotation.
  Bytes v4;
  // The same start as version 1, here with blending mode 6 for bmCustom. The picture flag is
  // false, so no picture data stands between the name and the front face.
  v4.Int(4).Int(1).Str(u"Four").Bool(false).Face(0).Raw({0}).Int(0).Face(0).Raw({0}).Int(0).Int(6);
  // The custom blending values: alpha test on, reference 0.5, then 3 for cfLEqual and the blend
  // factors 1 and 6, read back as bfOne and bfSrcAlpha. The final 1 is the culling mode fcCull.
  v4.Bool(true).Float(0.5L).Int(3).Int(1).Int(6).Bool(true).Bool(false).Int(1);
  // Option value 2 is moNoLighting. The second texture names the material itself, which loading
  // accepts. Rotation 45 follows, and the closing 0 says that there are no texture units.
  v4.Int(1).Raw({2}).Singles({0, 0, 0, 1, 1, 1}).Str(u"Four").Float(45).Int(0);
  Load(lib, v4.b);
  TGLLibMaterial* four = lib->Materials()->Items(0);
  EXPECT_EQ(four->Material()->BlendingMode(), bmCustom);
  EXPECT_EQ(four->Material()->BlendingParams()->AlphaFunctType(), cfLEqual);
  EXPECT_EQ(four->Material()->BlendingParams()->BlendFuncDFactor(), bfOne);
  EXPECT_EQ(four->Material()->BlendingParams()->BlendFuncSFactor(), bfSrcAlpha);
  EXPECT_TRUE(four->Material()->BlendingParams()->UseAlphaFunc());
  EXPECT_EQ(four->Material()->FaceCulling(), fcCull);
  EXPECT_EQ(four->Material()->MaterialOptions(), TMaterialOptions{moNoLighting});
  EXPECT_EQ(four->TextureRotate(), 45);
  EXPECT_EQ(four->Texture2Name(), u"Four");
}

// Every one of these is refused with an error, and the library keeps the
// material it had.
TEST_F(LibraryFixture, HostileFilesChangeNothing) {
  // A complete version 1 record whose declared option count and actual option bytes can be chosen
  // separately, so that the two can disagree.
  auto v1 = [](int options, std::initializer_list<int> optionBytes) {
    Bytes b;
    b.Int(1).Int(1).Str(u"H").Bool(false).Face(0).Raw({0}).Int(0).Face(0).Raw({0}).Int(0).Int(0);
    b.Int(options).Raw(optionBytes).Singles({0, 0, 0, 1, 1, 1}).Str(u"");
    return b.b;
  };
  Bytes future, negative, badEnum, badBlend, unitAbove255, notABitmap, picTruncated;
  future.Int(5).Int(0);
  negative.Int(4).Int(-1);
  badEnum.Int(1).Int(1).Str(u"H").Bool(false).Face(0).Raw({0}).Int(9);
  badBlend.Int(1).Int(1).Str(u"H").Bool(false).Face(0).Raw({0}).Int(0).Face(0).Raw({0}).Int(0).Int(99);
  // The picture string holds one byte per character, and U+0100 does not fit into a byte.
  unitAbove255.Int(0).Int(1).Str(u"H").Bool(true).Str(u"BM\u0100");
  notABitmap.Int(0).Int(1).Str(u"H").Bool(true).Str(u"hello");
  const struct {
    const char* what;
    // With a count of 1000 just two option bytes and the short rest of the record follow, so the
    // reader may not trust the count. The cut at 40 bytes falls inside the front face, which
    // starts at byte 12 and ends at byte 64.
    std::string data;
  } cases[] = {
      {"empty", ""},
      {"version 5", future.b},
      {"negative count", negative.b},
      {"polygon mode 9", badEnum.b},
      {"blending mode 99", badBlend.b},
      {"a character above 255 in a picture", unitAbove255.b},
      {"picture that is not a bitmap", notABitmap.b},
      {"option count far beyond the data", v1(1000, {1, 2})},
      {"negative option count", v1(-1, {})},
      {"truncated inside the option bytes", v1(3, {1}).substr(0, v1(3, {1}).size() - 30)},
      {"cut in the middle", v1(1, {1}).substr(0, 40)},
  };
  // A successful load replaces this material. Finding it after every failure shows that the old
  // contents are not given up before the new file has been read to its end.
  TGLLibMaterial* keep = lib->Materials()->Add();
  keep->SetName(u"Keep");
  for (const auto& c : cases) {
    EXPECT_ANY_THROW(Load(lib, c.data)) << c.what;
    ASSERT_EQ(lib->Materials()->Count(), 1) << c.what;
    EXPECT_EQ(lib->Materials()->Items(0)->Name(), u"Keep") << c.what;
  }
  try {
    Load(lib, future.b);
  } catch (const EFilerException& e) {
    EXPECT_EQ(e.Message(), u"TGLMaterialLibrary : unknown archive version 5");
  }
  // Several option bytes: the first is the set, the rest are passed over.
  Load(lib, v1(3, {2, 255, 255}));
  ASSERT_EQ(lib->Materials()->Count(), 1);
  EXPECT_EQ(lib->Materials()->Items(0)->Material()->MaterialOptions(), TMaterialOptions{moNoLighting});
}

// The same reading and writing through real files. Adding the file a second time finds Disk by
// name, so no duplicate appears.
TEST_F(LibraryFixture, FilesOnDisk) {
  const String dir = FromUtf8(kestrane_test::MakeTempDir());
  const String file = dir + u"/lib.glml";
  lib->Materials()->Add()->SetName(u"Disk");
  lib->SaveToFile(file);
  TGLMaterialLibrary* other = CreateObject<TGLMaterialLibrary>(nullptr);
  other->LoadFromFile(file);
  EXPECT_NE(other->LibMaterialByName(u"Disk"), nullptr);
  other->AddMaterialsFromFile(file);
  EXPECT_EQ(other->Materials()->Count(), 1);
  EXPECT_ANY_THROW(other->LoadFromFile(dir + u"/missing.glml"));
  FreeObject(other);
}

}  // namespace

// ---- Drawing with a library material ---------------------------------------------

#include "scene3d/foundation/GLEGLContext.h"
#include "scene3d/scene/GLCamera.h"
#include "scene3d/scene/GLMemoryViewer.h"
#include "scene3d/scene/GLPlane.h"
#include "scene3d/scene/GLStage.h"

#include "scene3d/scene/GLScreenConversions.h"

namespace {

// Reads the centre of a viewer 32 pixels wide and high; another size would need other coordinates.
TColor GetPixelColorOf(TGLMemoryViewer* mv) { return GetPixelColor(mv->Buffer(), 16, 16); }

// Colours are compared as TColor, with red in the lowest byte: 0x0000FF is red and the background
// 0xFF0000 is blue, so a plane that fails to draw cannot pass for a red one.
TEST(LibraryDrawing, AnObjectDrawsWithTheLibraryMaterialItLinksTo) {
  if (!GLEGLDisplay()) GTEST_SKIP() << "no EGL display on this machine";
  TComponent* owner = CreateObject<TComponent>(nullptr);
  TGLStage* scene = CreateObject<TGLStage>(owner);
  TGLCamera* cam = CreateObject<TGLCamera>(owner);
  scene->Objects()->AddChild(cam);
  cam->Position()->SetPoint(0, 0, 30);  // beyond the near plane
  TGLPlane* plane = CreateObject<TGLPlane>(owner);
  scene->Objects()->AddChild(plane);
  TGLMaterialLibrary* lib = CreateObject<TGLMaterialLibrary>(owner);
  TGLLibMaterial* red = lib->Materials()->Add();
  red->SetName(u"Red");
  red->Material()->FrontProperties()->Diffuse()->SetColor(1, 0, 0);
  // Without lighting the diffuse colour reaches the pixel unchanged, which allows exact
  // comparison.
  red->Material()->SetMaterialOptions({moNoLighting});
  auto* mat = dynamic_cast<TGLMaterial*>(plane->Material());
  ASSERT_NE(mat, nullptr);
  mat->SetMaterialLibrary(lib);
  mat->SetLibMaterialName(u"Red");
  EXPECT_EQ(red->UserCount(), 1);
  TGLMemoryViewer* mv = CreateObject<TGLMemoryViewer>(owner);
  mv->SetWidth(32);
  mv->SetHeight(32);
  mv->Buffer()->SetBackgroundColor(0xFF0000);
  mv->SetCamera(cam);
  mv->Render();
  EXPECT_EQ(GetPixelColorOf(mv), TColor(0x0000FF));
  // A change of the library material reaches the object through its user.
  red->Material()->FrontProperties()->Diffuse()->SetColor(0, 1, 0);
  mv->Render();
  EXPECT_EQ(GetPixelColorOf(mv), TColor(0x00FF00));
  // The second texture is looked up at the first drawing: a missing name is
  // dropped, a present one is taken and followed.
  red->SetTexture2Name(u"Missing");
  mv->Render();
  EXPECT_TRUE(red->Texture2Name().empty());
  TBitmap* white = CreateObject<TBitmap>();
  white->SetSize(4, 4);
  TGLLibMaterial* second = lib->AddTextureMaterial(u"Second", white);
  // The bitmap is freed before the material is first drawn, so the material has to keep the
  // picture by itself.
  FreeObject(white);
  red->SetTexture2Name(u"Second");
  mv->Render();
  // The render has turned the name into a link. The link counts as a use of second, although no
  // object in the scene refers to it.
  EXPECT_EQ(red->SecondTextureMaterial(), second);
  EXPECT_TRUE(second->IsUsed());
  EXPECT_EQ(GetPixelColorOf(mv), TColor(0x00FF00));  // white modulates nothing away
  FreeObject(owner);
}

}  // namespace
