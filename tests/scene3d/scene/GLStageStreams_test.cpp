// Saving a scene as a component stream and loading it back: the preview's
// kind of scene (a dummy cube with a cube, a camera aimed at the cube
// carrying a light) with materials and colours, in binary and text form and
// through files; damaged streams are refused.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <ostream>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "classlib/ComponentStreams.h"
#include "scene3d/scene/GLCamera.h"
#include "scene3d/scene/GLLightSource.h"
#include "scene3d/scene/GLMaterial.h"
#include "scene3d/scene/GLObjects.h"
#include "scene3d/scene/GLStage.h"
#include "scene3d/scene/GLStageBuffer.h"
#include "scene3d/scene/GLStageObjects.h"

// Vectors compare component by component here.
static bool operator==(const TVector4f& a, const TVector4f& b) {
  // Exact comparison is meant: the streams carry the singles unrounded, so a loaded value must
  // equal the one saved.
  return a.X == b.X && a.Y == b.Y && a.Z == b.Z && a.W == b.W;
}
static std::ostream& operator<<(std::ostream& o, const TVector4f& v) {
  return o << v.X << "," << v.Y << "," << v.Z << "," << v.W;
}

namespace {

TGLMaterial* Mat(TGLBaseSceneObject* o) {
  // The object passed must be a TGLStageObject, since the first cast is unchecked; the material's
  // class is checked.
  auto* m = dynamic_cast<TGLMaterial*>(static_cast<TGLStageObject*>(o)->Material());
  EXPECT_NE(m, nullptr);
  return m;
}

struct SceneFixture {
  SceneFixture() { RegisterGLMaterialClasses(); }  // another test may have put its own material class in place
  // Owner of the scene and of its objects, and so the place where references in a stream are
  // looked up by name.
  TComponent* form = CreateObject<TComponent>(nullptr);
  // Declared after the owner because members are initialised in this order and the scene needs it.
  TGLStage* scene = CreateObject<TGLStage>(form);
  ~SceneFixture() { FreeObject(form); }

  template <class T>
  T* Make(const String& name, TGLBaseSceneObject* parent) {
    T* o = CreateObject<T>(form);
    // The name is what a stream stores for a reference and what FindSceneObject searches for, so
    // each object of the scene gets one.
    o->SetName(name);
    // Owner and parent are separate: the form frees the object, while the parent gives its place
    // in the tree that is saved.
    parent->AddChild(o);
    return o;
  }

  void BuildPreviewScene() {
    scene->SetVisibilityCulling(vcObjectBased);
    auto* dummy = Make<TGLDummyCube>(u"GLDummyCube1", scene->Objects());
    dummy->SetCubeSize(10);
    dummy->Position()->SetPoint(1, 2, 3);
    auto* cube = Make<TGLCube>(u"GLCube1", dummy);
    // Index 0 is the width and 2 the depth. The height is left alone, and the loaded cube is
    // expected to have 1 there.
    cube->SetCubeDimension(0, 40);
    cube->SetCubeDimension(2, 0.5f);
    cube->Scale()->SetVector(10, 10, 10);
    cube->SetVisible(false);
    // Changes the direction and records an angle as well, so a load that applied the angle again
    // would turn the cube twice.
    cube->Turn(30);
    Mat(cube)->FrontProperties()->Diffuse()->SetColor(0.6f, 0.8f, 0.196078f, 1);
    Mat(cube)->SetBlendingMode(bmCustom);
    Mat(cube)->BlendingParams()->SetUseBlendFunc(false);
    Mat(cube)->Texture()->SetDisabled(false);
    Mat(cube)->Texture()->SetTextureMode(tmModulate);
    auto* cam = Make<TGLCamera>(u"GLCamera1", scene->Objects());
    cam->Position()->SetPoint(50, 30, 20);
    cam->SetFocalLength(100);
    cam->SetDepthOfView(100000);
    // A reference across the tree, from the camera to a cube under another parent; the stream
    // keeps it by name.
    cam->SetTargetObject(cube);
    auto* light = Make<TGLLightSource>(u"GLLightSource1", cam);
    light->Diffuse()->SetColor(0.25f, 0.5f, 0.75f, 1);
    light->SetSpotCutOff(180);
    light->SetConstAttenuation(1);
  }
};

std::string Save(TGLStage* scene) {
  TMemoryStream m;
  scene->SaveToStream(&m);
  // The length is given because binary data may contain zero bytes, at which a plain C string
  // would end.
  return std::string(static_cast<const char*>(m.Memory()), size_t(m.Size()));
}

void Load(TGLStage* scene, const std::string& data) {
  TMemoryStream m;
  // An empty string writes nothing and gives the loader an empty stream.
  if (!data.empty()) m.WriteBuffer(data.data(), Integer(data.size()));
  // Writing leaves the position at the end, so without this the loader would find nothing to read.
  m.SetPosition(0);
  scene->LoadFromStream(&m);
}

std::string ToText(const std::string& binary) {
  TMemoryStream in, out;
  in.WriteBuffer(binary.data(), Integer(binary.size()));
  in.SetPosition(0);
  ObjectBinaryToText(&in, &out);
  return std::string(static_cast<const char*>(out.Memory()), size_t(out.Size()));
}

// The names and classes of the tree, depth first.
std::string Outline(TGLBaseSceneObject* o, int depth = 0) {
  std::string r;
  for (Integer i = 0; i < o->Count(); ++i) {
    TGLBaseSceneObject* c = o->Children(i);
    // One space for each level, so a child and a sibling of the same name give different text.
    r += std::string(size_t(depth), ' ') + ToUtf8(c->Name()) + ":" + ToUtf8(c->ClassName()) + "\n";
    r += Outline(c, depth + 1);
  }
  return r;
}

void ExpectPreviewScene(SceneFixture& f) {
  EXPECT_EQ(Outline(f.scene->Objects()),
            "GLDummyCube1:TGLDummyCube\n GLCube1:TGLCube\nGLCamera1:TGLCamera\n GLLightSource1:TGLLightSource\n");
  EXPECT_EQ(f.scene->VisibilityCulling(), vcObjectBased);
  auto* dummy = dynamic_cast<TGLDummyCube*>(f.scene->FindSceneObject(u"GLDummyCube1"));
  auto* cube = dynamic_cast<TGLCube*>(f.scene->FindSceneObject(u"GLCube1"));
  auto* cam = dynamic_cast<TGLCamera*>(f.scene->FindSceneObject(u"GLCamera1"));
  auto* light = dynamic_cast<TGLLightSource*>(f.scene->FindSceneObject(u"GLLightSource1"));
  ASSERT_TRUE(dummy && cube && cam && light);
  // Loaded objects belong to the owner of the scene they were loaded into, not to the scene.
  EXPECT_EQ(dummy->Owner(), f.form);
  EXPECT_EQ(dummy->CubeSize(), 10);
  EXPECT_EQ(dummy->Position()->AsVector(), (TVector4f{1, 2, 3, 1}));
  EXPECT_EQ(cube->CubeWidth(), 40);
  EXPECT_EQ(cube->CubeHeight(), 1);
  EXPECT_EQ(cube->CubeDepth(), 0.5f);
  // A scale is a vector with W = 0, while the positions checked here are points with W = 1.
  EXPECT_EQ(cube->Scale()->AsVector(), (TVector4f{10, 10, 10, 0}));
  EXPECT_FALSE(cube->Visible());
  EXPECT_EQ(Mat(cube)->FrontProperties()->Diffuse()->Color(), (TVector4f{0.6f, 0.8f, 0.196078f, 1}));
  EXPECT_EQ(Mat(cube)->BlendingMode(), bmCustom);
  EXPECT_FALSE(Mat(cube)->BlendingParams()->UseBlendFunc());
  EXPECT_FALSE(Mat(cube)->Texture()->Disabled());
  EXPECT_EQ(Mat(cube)->Texture()->TextureMode(), tmModulate);
  EXPECT_EQ(cam->Position()->AsVector(), (TVector4f{50, 30, 20, 1}));
  EXPECT_EQ(cam->FocalLength(), 100);
  // Compared as a pointer: the name has been resolved to the cube of this tree.
  EXPECT_EQ(cam->TargetObject(), cube);
  EXPECT_EQ(light->Diffuse()->Color(), (TVector4f{0.25f, 0.5f, 0.75f, 1}));
  EXPECT_EQ(light->SpotCutOff(), 180);
  // The light took a slot of the new scene.
  EXPECT_EQ(f.scene->LightSlot(0), light);
}

TEST(SceneStreams, SceneSavedAndLoadedBackIsEqual) {
  SceneFixture a;
  a.BuildPreviewScene();
  auto* oldCube = a.scene->FindSceneObject(u"GLCube1");
  // Taken from the turned cube, so the comparison after the load covers the rotation as well.
  const TVector4f direction = oldCube->Direction()->AsVector();
  const TVector4f up = oldCube->Up()->AsVector();
  std::string binary = Save(a.scene);

  SceneFixture b;
  Load(b.scene, binary);
  ExpectPreviewScene(b);
  auto* cube = b.scene->FindSceneObject(u"GLCube1");
  EXPECT_EQ(cube->Direction()->AsVector(), direction);
  EXPECT_EQ(cube->Up()->AsVector(), up);
  // The recorded angle comes back without turning the object again.
  EXPECT_EQ(cube->TurnAngle(), oldCube->TurnAngle());
  EXPECT_NE(cube->TurnAngle(), 0);
  // Saved again, the loaded scene gives the same stream.
  EXPECT_EQ(Save(b.scene), binary);

  // The 16-byte colour and coordinate forms are those of window definitions.
  std::string text = ToText(binary);
  // The camera's X, Y and Z of 50, 30 and 20 and a W of 1, each as a single of 4 bytes.
  EXPECT_NE(text.find("Position.Coordinates = {000048420000F0410000A0410000803F}"), std::string::npos) << text;
  EXPECT_NE(text.find("Scale.Coordinates = {00002041000020410000204100000000}"), std::string::npos) << text;
  // Only the start is compared, enough to fix the layout without spelling out all four components.
  EXPECT_NE(text.find("FrontProperties.Diffuse.Color = {9A99193FCDCC4C3FAC"), std::string::npos) << text;
  EXPECT_NE(text.find("TargetObject = GLCube1"), std::string::npos) << text;
  EXPECT_NE(text.find("TurnAngle = '"), std::string::npos) << text;
}

TEST(SceneStreams, TextAndBinaryFilesLoadTheSameScene) {
  SceneFixture a;
  a.BuildPreviewScene();
  // The process number keeps test runs going on at the same time out of each other's files.
  auto dir = std::filesystem::temp_directory_path() / ("kestrane-scene-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const String bin = FromUtf8((dir / "scene.bin").string());
  const String txt = FromUtf8((dir / "scene.txt").string());
  a.scene->SaveToFile(bin);
  a.scene->SaveToTextFile(txt);
  {
    std::ifstream in((dir / "scene.txt").string(), std::ios::binary);
    std::string t((std::istreambuf_iterator<char>(in)), {});
    // Searching backwards from position 0 can match only at the start, so this tests a prefix. The
    // unnamed scene is written with its class alone.
    EXPECT_EQ(t.rfind("object TGLStage\r\n", 0), 0u) << t;
  }
  SceneFixture b, c;
  b.scene->LoadFromFile(bin);
  ExpectPreviewScene(b);
  c.scene->LoadFromTextFile(txt);
  ExpectPreviewScene(c);

  // A stream behind a resource header loads too.
  {
    std::ifstream in((dir / "scene.bin").string(), std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), {});
    // The pieces holding zero bytes are given with their lengths, or they would be cut at the
    // first zero.
    std::string res = std::string("\xFF\x0A\x00", 3) + "TGLSTAGE" + std::string("\0\x30\x10", 3);
    std::uint32_t n = std::uint32_t(data.size());
    // The size of the data, lowest byte first.
    res += std::string{char(n), char(n >> 8), char(n >> 16), char(n >> 24)};
    // The temporary stream is closed at the end of this statement, so the file is complete when it
    // is loaded below.
    std::ofstream((dir / "scene.res").string(), std::ios::binary) << res << data;
  }
  SceneFixture d;
  d.scene->LoadFromFile(FromUtf8((dir / "scene.res").string()));
  ExpectPreviewScene(d);
  std::filesystem::remove_all(dir);
}

TEST(SceneStreams, LoadingReplacesTheTreeAndBuffersKeepTheirCameraByName) {
  SceneFixture a;
  a.BuildPreviewScene();
  std::string binary = Save(a.scene);

  SceneFixture b;
  auto* oldCam = CreateObject<TGLCamera>(b.form);
  // The same name as the camera in the stream; the load has to free this one and link the buffer
  // to its successor.
  oldCam->SetName(u"GLCamera1");
  b.scene->Objects()->AddChild(oldCam);
  // Has no name and no counterpart in the stream, so it shows that the old tree goes as a whole.
  auto* stray = CreateObject<TGLCube>(b.form);
  b.scene->Objects()->AddChild(stray);
  std::unique_ptr<TGLStageBuffer, void (*)(TGLStageBuffer*)> buffer(CreateObject<TGLStageBuffer>(nullptr),
                                                                    [](TGLStageBuffer* p) { FreeObject(p); });
  buffer->SetCamera(oldCam);
  b.scene->AddBuffer(buffer.get());
  int changes = 0;
  // Set after the buffer was linked, so that only changes caused by the load are counted.
  buffer->OnChange = [&changes](TObject*) { ++changes; };
  Load(b.scene, binary);
  ExpectPreviewScene(b);
  EXPECT_EQ(buffer->Camera(), b.scene->FindSceneObject(u"GLCamera1"));
  EXPECT_GE(changes, 1);  // the viewer repaints with the new tree
  EXPECT_EQ(b.form->ComponentCount(), 5);  // the scene and the four objects
}

// Each damaged stream is refused and leaves the old scene as it was: a
// reference to a missing object, or to one of the old tree that the load
// would free, is found before the old tree is touched.
TEST(SceneStreams, DamagedStreamsAreRefused) {
  SceneFixture src;
  src.BuildPreviewScene();
  const std::string good = Save(src.scene);
  const std::string text = ToText(good);
  // The damage is done in the text form and turned back to binary, so the stream stays well formed
  // and only its meaning is wrong.
  auto fromText = [](const std::string& t) {
    TMemoryStream in, out;
    in.WriteBuffer(t.data(), Integer(t.size()));
    in.SetPosition(0);
    ObjectTextToBinary(&in, &out);
    return std::string(static_cast<const char*>(out.Memory()), size_t(out.Size()));
  };
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = text;
    // Only the first occurrence is replaced.
    size_t at = t.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    t.replace(at, from.size(), to);
    return fromText(t);
  };
  struct Case {
    const char* what;
    std::string data;
  };
  // The misspelt names are intended. The short colour loses 8 hexadecimal digits, which leaves 12
  // bytes of the 16.
  std::vector<Case> cases = {
      {"truncated", good.substr(0, good.size() / 2)},
      {"not a scene", fromText("object TGLCube\r\nend\r\n")},
      {"unknown class", replaced("TGLCube", "TGLNoSuchCube")},
      {"unknown property", replaced("FocalLength", "FocalLenght")},
      {"short colour", replaced("FrontProperties.Diffuse.Color = {9A99193F", "FrontProperties.Diffuse.Color = {")},
      {"bad enumeration", replaced("vcObjectBased", "vcSometimes")},
      {"camera target missing", replaced("TargetObject = GLCube1", "TargetObject = GLCube9")},
      {"camera target in the old tree", replaced("TargetObject = GLCube1", "TargetObject = Keep")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneFixture f;
    auto* keep = CreateObject<TGLDummyCube>(f.form);
    // The last case refers to this name, so the reference would resolve if the loader looked at
    // the tree it is about to replace.
    keep->SetName(u"Keep");
    f.scene->Objects()->AddChild(keep);
    EXPECT_ANY_THROW(Load(f.scene, c.data));
    EXPECT_EQ(Outline(f.scene->Objects()), "Keep:TGLDummyCube\n");
    // The scene and the kept cube: objects already made from the refused stream have been freed.
    EXPECT_EQ(f.form->ComponentCount(), 2);
    // An update begun by the load has to be ended on failure too, or the scene would stay in the
    // updating state.
    EXPECT_FALSE(f.scene->IsUpdating());
  }
}

// A reference to a component of the owner that the load keeps resolves.
TEST(SceneStreams, AReferenceToAComponentOutsideTheTreeResolves) {
  SceneFixture src;
  src.BuildPreviewScene();
  const std::string text = ToText(Save(src.scene));
  std::string t = text;
  const std::string from = "TargetObject = GLCube1";
  t.replace(t.find(from), from.size(), "TargetObject = Outside");
  TMemoryStream in, bin;
  in.WriteBuffer(t.data(), Integer(t.size()));
  in.SetPosition(0);
  ObjectTextToBinary(&in, &bin);
  SceneFixture f;
  // It shares the owner but not the tree, so replacing the tree leaves it alive and the camera may
  // point at it.
  auto* outside = CreateObject<TGLDummyCube>(f.form);  // not in the scene's tree
  outside->SetName(u"Outside");
  Load(f.scene, std::string(static_cast<const char*>(bin.Memory()), size_t(bin.Size())));
  auto* cam = dynamic_cast<TGLCamera*>(f.scene->FindSceneObject(u"GLCamera1"));
  ASSERT_TRUE(cam);
  EXPECT_EQ(cam->TargetObject(), outside);
}

// Random damage never crashes a load: each stream either loads or is refused,
// and a refused one leaves no stray component.
TEST(SceneStreams, MutatedStreamsLoadOrAreRefused) {
  SceneFixture src;
  src.BuildPreviewScene();
  const std::string good = Save(src.scene);
  // A fixed seed gives the same 400 streams in each run, so a failing round can be repeated.
  std::mt19937 rng(23);
  for (int round = 0; round < 400; ++round) {
    std::string data = good;
    // One to four edits, each overwriting a byte, removing up to eight or inserting one; the last
    // two also shift all that follows.
    const int edits = 1 + int(rng() % 4);
    for (int e = 0; e < edits; ++e) {
      size_t at = rng() % data.size();
      switch (rng() % 3) {
        case 0: data[at] = char(rng()); break;
        case 1: data.erase(at, 1 + rng() % 8); break;
        default: data.insert(at, 1, char(rng())); break;
      }
      // The next edit takes a remainder by the size, which must not be 0.
      if (data.empty()) data = "K";
    }
    SceneFixture f;
    try {
      Load(f.scene, data);
    } catch (const Exception&) {
      // Only the library's own exceptions count as a refusal; others fail the test. The owner may
      // then hold the scene and the objects directly under its root, nothing else.
      EXPECT_EQ(f.form->ComponentCount(), 1 + f.scene->Objects()->Count()) << round;
    }
  }
}

}  // namespace
