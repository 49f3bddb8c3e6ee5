/*
 * Exercises coordinate objects that hold a four-component vector together with a style, where the
 * style decides which setters are accepted, what W becomes and how many components the text shows.
 * A change travels outwards: an owning scene component gets calls that TSceneThing logs by name,
 * while a free-standing object reports through OnNotifyChange. The last test sends values through
 * raw streams and the tagged filer, and each stream is rewound before it is read back.
 */
#include <gtest/gtest.h>

#include <vector>

#include "scene3d/foundation/GLCoordinates.h"

namespace {

// Logs both callbacks in one list, so a test can compare their order as well as their number.
class TSceneThing : public TGLCoordinatesUpdateAbleComponent {
public:
  using TGLCoordinatesUpdateAbleComponent::TGLCoordinatesUpdateAbleComponent;
  std::vector<std::string> calls;
  void CoordinateChanged(TGLCustomCoordinates* Sender) override { calls.push_back("coordinate"); }
  void NotifyChange(TObject* Sender) override { calls.push_back("notify"); }
};

// Takes ints because a value such as 0xF0 in a brace list of signed char would be a narrowing
// conversion.
std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int x : b) s.push_back(static_cast<char>(x));
  return s;
}

}  // namespace

TEST(GLCoordinates, StyleCheckedSetters) {
  auto* p = TGLCustomCoordinates::CreateInitialized<TGLCoordinates>(nullptr, {0, 0, 0, 1}, CsPoint);
  p->SetPoint(1, 2, 3);
  EXPECT_TRUE(Vec4fEquals(p->AsVector(), {1, 2, 3, 1}));
  try {
    p->SetVector(4, 5, 6);
    FAIL() << "no assertion";
  } catch (const EAssertionFailed& e) {
    EXPECT_NE(e.Message().find(u"consider using the SetPoint procedure"), String::npos);
  }
  // The style is checked before anything is stored, so the refused SetVector leaves the old point
  // whole.
  EXPECT_TRUE(Vec4fEquals(p->AsVector(), {1, 2, 3, 1}));
  p->SetStyle(CsVector);
  EXPECT_THROW(p->SetPoint(1, 1, 1), EAssertionFailed);
  p->SetStyle(CsUnknown);
  EXPECT_THROW(p->SetAsVector({1, 2, 3, 4}), EAssertionFailed);
  EXPECT_THROW(p->AsString(), EAssertionFailed);

  struct Case { TGLCoordinatesStyle style; TVector4f expected; };
  // The W of 4 passed in never survives: a 2D point clears Z and W, a point forces W to 1 and a
  // vector forces it to 0.
  for (Case c : {Case{CsPoint2D, {1, 2, 0, 0}}, Case{CsPoint, {1, 2, 3, 1}}, Case{CsVector, {1, 2, 3, 0}}}) {
    p->SetStyle(c.style);
    p->SetAsVector({1, 2, 3, 4});
    EXPECT_TRUE(Vec4fEquals(p->AsVector(), c.expected)) << int(c.style);
  }
  FreeObject(p);
}

TEST(GLCoordinates, OperationsAndText) {
  TGLCoordinates4 c(nullptr);
  c.SetStyle(CsPoint);
  c.SetDirectVector({3, 0, 4, 1});
  // The length comes from X, Y and Z alone: sqrt(9 + 16) = 5 gives 3/5 and 4/5, and W drops to 0.
  c.Normalize();
  EXPECT_TRUE(Vec4fEquals(c.AsVector(), {0.6f, 0, 0.8f, 0}));
  c.SetDirectVector({1, 2, 3, 1});
  c.Invert();
  EXPECT_TRUE(Vec4fEquals(c.AsVector(), {-1, -2, -3, -1}));
  c.SetDirectVector({1, 2, 3, 1});
  // Worked through for X: (1 + 1) * 2 = 4, then 4 + 0.5 * 2 = 5. Translate and Scale leave W at 1,
  // but AddScaledVector includes it, giving 1 + 1 = 2.
  c.Translate(TVector3f{1, 1, 1});
  c.Scale(2);
  EXPECT_TRUE(Vec4fEquals(c.AsVector(), {4, 6, 8, 1}));
  c.AddScaledVector(0.5f, TVector4f{2, 2, 2, 2});
  EXPECT_TRUE(Vec4fEquals(c.AsVector(), {5, 7, 9, 2}));
  // Zero for a point still means W = 1.
  c.SetToZero();
  EXPECT_TRUE(Vec4fEquals(c.AsVector(), {0, 0, 0, 1}));
  c.SetDirectVector({1.5f, -2, 0, 1});
  EXPECT_EQ(c.AsString(), u"(1.5; -2; 0)");
  c.SetStyle(CsPoint2D);
  EXPECT_EQ(c.AsString(), u"(1.5; -2)");
  c.SetStyle(CsVector);
  EXPECT_EQ(c.AsString(), u"(1.5; -2; 0; 1)");
  EXPECT_EQ(c.MaxXYZ(), 1.5f);
  c.SetDirectVector({1, 0, 0, 0});
  c.Rotate(ZVector, 1.5707964f);  // the axis rotation's sense
  EXPECT_NEAR(c.Y(), -1, 1e-6f);

  // Assign copies the values only, keeps the style and sends no notice.
  TGLCoordinates3 other(nullptr);
  other.SetStyle(CsPoint2D);
  int events = 0;
  other.OnNotifyChange = [&](TObject*) { ++events; };
  other.Assign(&c);
  EXPECT_EQ(other.Style(), CsPoint2D);
  EXPECT_TRUE(Vec4fEquals(other.AsVector(), c.AsVector()));
  EXPECT_EQ(events, 0);
  other.SetX(other.X());  // the same value still notifies
  EXPECT_EQ(events, 1);
}

TEST(GLCoordinates, ReportsToTheSceneObject) {
  TComponent* form = CreateObject<TComponent>(nullptr);
  auto* thing = CreateObject<TSceneThing>(form);
  TGLCoordinates pos(thing);
  pos.SetStyle(CsPoint);
  pos.SetPoint(1, 2, 3);
  EXPECT_EQ(thing->calls, (std::vector<std::string>{"coordinate", "notify"}));
  thing->calls.clear();
  // Inside an update block the coordinate call still goes out at once; only the general notice is
  // held back.
  pos.BeginUpdate();
  pos.SetX(5);
  EXPECT_EQ(thing->calls, std::vector<std::string>{"coordinate"});
  pos.EndUpdate();
  FreeObject(form);
}

TEST(GLCoordinates, BinaryForms) {
  TGLCoordinates camera(nullptr);
  camera.Initialize({50, 30, 20, 1});
  TStringStream out;
  camera.WriteData(&out);
  // Four floats, low byte first, without tags: 50 is 0x42480000 and so starts 0, 0, 0x48, 0x42.
  EXPECT_EQ(out.Bytes(), Bytes({0, 0, 0x48, 0x42, 0, 0, 0xF0, 0x41, 0, 0, 0xA0, 0x41, 0, 0, 0x80, 0x3F}));
  TGLCoordinates scale(nullptr);
  scale.Initialize({10, 10, 10, 0});
  TStringStream out2;
  scale.WriteData(&out2);
  EXPECT_EQ(out2.Bytes(), Bytes({0, 0, 0x20, 0x41, 0, 0, 0x20, 0x41, 0, 0, 0x20, 0x41, 0, 0, 0, 0}));
  TGLCoordinates back(nullptr);
  int events = 0;
  back.OnNotifyChange = [&](TObject*) { ++events; };
  out.SetPosition(0);
  back.ReadData(&out);
  EXPECT_TRUE(Vec4fEquals(back.AsVector(), camera.AsVector()));
  EXPECT_EQ(events, 0);

  // The embedded filer form.
  TStringStream f;
  TBinaryWriter w(&f);
  camera.WriteToFiler(&w);
  // The integer 0 (2, 0) and a true Boolean (9) come before the 16 raw bytes, hence 3 + 16 = 19.
  EXPECT_EQ(f.Bytes().substr(0, 3), Bytes({2, 0, 9}));
  EXPECT_EQ(f.Bytes().size(), 19u);
  f.SetPosition(0);
  TBinaryReader r(&f);
  TGLCoordinates fromFiler(nullptr);
  fromFiler.ReadFromFiler(&r);
  EXPECT_TRUE(Vec4fEquals(fromFiler.AsVector(), camera.AsVector()));
  // The header is whole here, but only two of the sixteen value bytes follow it.
  TStringStream cut(Bytes({2, 0, 9, 1, 2}));
  TBinaryReader rc(&cut);
  EXPECT_THROW(fromFiler.ReadFromFiler(&rc), EReadError);

  EXPECT_NE(GetClass(u"TGLCoordinates3"), nullptr);
  EXPECT_NE(GetClass(u"TGLCoordinates4"), nullptr);
}
