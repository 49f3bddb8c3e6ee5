// Component streams: a small tree of components with published properties,
// an owned part with a binary data property, a custom value property, a
// reference and children, written and read back in both forms; damaged
// streams are refused with nothing made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "classlib/ComponentStreams.h"
#include "classlib/Graphics.h"

namespace {

// The name list given to Enum in kSetUp follows this order, so a value inserted here needs its
// name at the same position there.
enum TShape : Byte { shNone, shRound, shSquare };

// An owned part whose four bytes travel as a binary data property "Code".
class TStreamPart : public TPersistent {
  KESTRANE_CLASS(TStreamPart, TPersistent)
public:
  Integer Weight() const { return FWeight; }
  void SetWeight(Integer v) { FWeight = v; }
  // Not a published property like Weight: it reaches a stream only through the callbacks
  // registered in kSetUp, and zero means there is nothing to store.
  std::uint32_t Code = 0;

private:
  Integer FWeight = 1;
};

class TStreamNode : public TComponent {
  KESTRANE_CLASS(TStreamNode, TComponent)
public:
  explicit TStreamNode(TComponent* AOwner) : TComponent(AOwner) {}
  ~TStreamNode() override {
    // Both directions of the link are cut: the parent drops this node from its list, and the
    // children lose their pointer to it. That lets the nodes go in whatever order their owner
    // frees them; with one half missing, a later destructor would call Forget on a parent already
    // gone. The children are not freed here, since ownership is separate.
    if (FParentNode) FParentNode->Forget(this);
    for (TStreamNode* c : FChildren) c->FParentNode = nullptr;
  }

  const String& Caption() const { return FCaption; }
  void SetCaption(const String& v) { FCaption = v; }
  Integer Count() const { return FCount; }
  void SetCount(Integer v) {
    // The check comes before the assignment, so a refused value leaves FCount as it was. The
    // "setter refuses" case depends on this throw.
    if (v < 0) throw EConvertError(u"negative count");
    FCount = v;
  }
  Double Ratio() const { return FRatio; }
  void SetRatio(Double v) { FRatio = v; }
  TShape Shape() const { return FShape; }
  void SetShape(TShape v) { FShape = v; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool v) { FEnabled = v; }
  // The part is embedded in the node, so the pointer is valid as long as the node is and must not
  // be deleted by the caller. The cast gives the property code a part it can write into through a
  // const getter.
  TStreamPart* Part() const { return const_cast<TStreamPart*>(&FPart); }
  // Takes over the weight only; Code stays as it is. The source is dereferenced, so it must not be
  // null.
  void SetPart(TStreamPart* v) { FPart.SetWeight(v->Weight()); }
  TPicture* Picture() const { return const_cast<TPicture*>(&FPicture); }
  void SetPicture(TPicture* v) { FPicture.Assign(v); }
  TStreamNode* Buddy() const { return FBuddy; }
  void SetBuddy(TStreamNode* v) { FBuddy = v; }
  std::vector<String> Tags;
  // Counts the calls of Loaded, which lets ExpectTree check that one reading announces itself to a
  // node exactly once.
  Integer LoadedCount = 0;

  // The tree of children, kept apart from ownership as a scene keeps it.
  const std::vector<TStreamNode*>& ChildNodes() const { return FChildren; }
  TStreamNode* ParentNode() const { return FParentNode; }
  // Sets both sides of the link. It does not detach the node from a former parent, so callers pass
  // one that has none yet.
  void AddChild(TStreamNode* c) {
    c->FParentNode = this;
    FChildren.push_back(c);
  }
  // Hands out the children in the order they were added, whatever root is asked for. In BuildTree
  // the nodes belong to the fixture's owner and not to the root, so the root's own component list
  // says nothing about the tree.
  void GetChildren(const TGetChildProc& Proc, TComponent*) override {
    for (TStreamNode* c : FChildren) Proc(c);
  }
  bool HasParent() const override { return FParentNode != nullptr; }
  TComponent* GetParentComponent() const override { return FParentNode; }
  // A null value, or a component that is no TStreamNode, is ignored and leaves the node without a
  // parent.
  void SetParentComponent(TComponent* Value) override {
    if (auto* p = dynamic_cast<TStreamNode*>(Value)) p->AddChild(this);
  }
  void Loaded() override {
    TComponent::Loaded();
    ++LoadedCount;
  }

private:
  // Keeps the order of the remaining children, and does nothing when the node is not in the list.
  void Forget(TStreamNode* c) { FChildren.erase(std::remove(FChildren.begin(), FChildren.end(), c), FChildren.end()); }
  // The initial values from here on are also what a new node is compared with: a property still
  // equal to its start value is left out of the stream, so changing one changes which bytes are
  // written.
  String FCaption;
  Integer FCount = 0;
  Double FRatio = 0.5;
  TShape FShape = shNone;
  bool FEnabled = true;
  TStreamPart FPart;
  TPicture FPicture;
  // Not owned. In a stream it is the other component's name, as in "Buddy = B".
  TStreamNode* FBuddy = nullptr;
  TStreamNode* FParentNode = nullptr;
  std::vector<TStreamNode*> FChildren;
};

// Runs during static initialisation, as the test registrations do, so the properties and the class
// are known before a test body starts. The bool exists only to have something to initialise.
const bool kSetUp = [] {
  TPublished<TStreamPart>().Int(u"Weight", &TStreamPart::Weight, &TStreamPart::SetWeight);
  // Object covers two different things here: Part and Picture are owned and travel as dotted names
  // such as Part.Code, while Buddy points to a component and travels as its name.
  TPublished<TStreamNode>()
      .Str(u"Caption", &TStreamNode::Caption, &TStreamNode::SetCaption)
      .Int(u"Count", &TStreamNode::Count, &TStreamNode::SetCount)
      .Real(u"Ratio", &TStreamNode::Ratio, &TStreamNode::SetRatio)
      .Enum(u"Shape", &TStreamNode::Shape, &TStreamNode::SetShape, {u"shNone", u"shRound", u"shSquare"})
      .Bool(u"Enabled", &TStreamNode::Enabled, &TStreamNode::SetEnabled)
      .Object(u"Part", &TStreamNode::Part, &TStreamNode::SetPart)
      .Object(u"Picture", &TStreamNode::Picture, &TStreamNode::SetPicture)
      .Object(u"Buddy", &TStreamNode::Buddy, &TStreamNode::SetBuddy);
  // Nodes are created by class name while a stream is read, so the class has to be registered. A
  // part already exists inside its node and is never created that way.
  RegisterClass<TStreamNode>();
  // The plus sign turns the lambda into a plain function pointer, which works only while it
  // captures nothing; the part and the filer come in as arguments.
  RegisterDefineProperties<TStreamPart>(+[](TStreamPart& p, TFiler& f) {
    // One call serves both directions: the first callback reads, the second writes, and the last
    // argument says whether there is anything to write.
    f.DefineBinaryProperty(
        u"Code",
        [&p](TStream* s) {
          Byte b[4];
          // Asks for exactly four bytes, so shorter data such as {0102} raises instead of leaving
          // Code half filled.
          s->ReadBuffer(b, 4);
          // Low byte first: D4 C3 B2 A1 gives 0xA1B2C3D4. Each byte is widened to unsigned before
          // its shift, because a promoted Byte is a signed int and shifting 0xA1 by 24 would not
          // fit in it.
          p.Code = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
                   std::uint32_t(b[3]) << 24;
        },
        [&p](TStream* s) {
          // The casts cut off the upper bits, so 0xA1B2C3D4 is stored as D4 C3 B2 A1 whatever the
          // byte order of the machine.
          Byte b[4] = {Byte(p.Code), Byte(p.Code >> 8), Byte(p.Code >> 16), Byte(p.Code >> 24)};
          s->WriteBuffer(b, 4);
        },
        p.Code != 0);
  });
  RegisterDefineProperties<TStreamNode>(+[](TStreamNode& n, TFiler& f) {
    f.DefineProperty(
        u"Tags",
        [&n](TReader& r) {
          // Emptied first, so that reading replaces the tags instead of adding to them. The values
          // are taken until the list ends, which is why the writer below stores no count.
          n.Tags.clear();
          while (!r.EndOfList()) n.Tags.push_back(r.ReadString());
        },
        [&n](TWriter& w) {
          for (const String& t : n.Tags) w.WriteString(t);
        },
        !n.Tags.empty());
  });
  return true;
}();

// The owner holds the root and every child made by Child, so freeing it frees the whole tree. Each
// fixture has an owner of its own, which lets two trees with the same component names exist side
// by side.
struct Fixture {
  TComponent* owner = CreateObject<TComponent>(nullptr);
  TStreamNode* root = CreateObject<TStreamNode>(owner);
  ~Fixture() { FreeObject(owner); }
  TStreamNode* Child(TStreamNode* parent, const String& name) {
    auto* c = CreateObject<TStreamNode>(owner);
    c->SetName(name);
    parent->AddChild(c);
    return c;
  }
};

// root "Root" with children A (with grandchild A1) and B; A refers to B.
void BuildTree(Fixture& f) {
  f.root->SetName(u"Root");
  // Covers what the text form must treat specially: a quote, which is doubled; letters outside
  // ASCII, which become UTF-8; and a line break, which is written outside the quotes as #13#10.
  f.root->SetCaption(u"It's a \u00e9l\u00e8ve\r\nsecond line");
  // 0.1 has no exact binary form, and ExpectTree compares without a tolerance, so the stream has
  // to carry the value at full precision.
  f.root->SetRatio(0.1);
  f.root->Tags = {u"x", u"y z"};
  TStreamNode* a = f.Child(f.root, u"A");
  TStreamNode* b = f.Child(f.root, u"B");
  TStreamNode* a1 = f.Child(a, u"A1");
  a->SetCount(42);
  a->SetShape(shSquare);
  a->SetEnabled(false);
  // A comes before B in the stream, so when A is read its buddy does not exist yet; the name can
  // be resolved only after B has been made.
  a->SetBuddy(b);
  a->Part()->SetWeight(7);
  a->Part()->Code = 0xA1B2C3D4;
  b->SetCaption(u"bee");
  a1->SetRatio(-2.5e-7);
}

// The length is passed explicitly because the binary form contains zero bytes, at which a plain C
// string would end.
std::string Bytes(TMemoryStream& m) { return std::string(static_cast<const char*>(m.Memory()), size_t(m.Size())); }

std::string Write(TStreamNode* root) {
  TMemoryStream m;
  WriteComponent(&m, root);
  return Bytes(m);
}

void Read(const std::string& data, TStreamNode* root) {
  TMemoryStream m;
  if (!data.empty()) m.WriteBuffer(data.data(), Integer(data.size()));
  // Writing leaves the position at the end, so without this step the reader would find nothing.
  m.SetPosition(0);
  ReadComponent(&m, root);
}

std::string Convert(const std::string& in, void (*conv)(TStream*, TStream*)) {
  TMemoryStream a, b;
  if (!in.empty()) a.WriteBuffer(in.data(), Integer(in.size()));
  a.SetPosition(0);
  conv(&a, &b);
  return Bytes(b);
}

// Expects a tree that was read, not the one made by BuildTree. The root's name is left out because
// a root keeps its own. A failed ASSERT leaves only this helper, and the calling test goes on.
void ExpectTree(TStreamNode* root) {
  EXPECT_EQ(root->Caption(), u"It's a \u00e9l\u00e8ve\r\nsecond line");
  EXPECT_EQ(root->Ratio(), 0.1);
  EXPECT_EQ(root->Tags, (std::vector<String>{u"x", u"y z"}));
  ASSERT_EQ(root->ChildNodes().size(), 2u);
  TStreamNode* a = root->ChildNodes()[0];
  TStreamNode* b = root->ChildNodes()[1];
  EXPECT_EQ(a->Name(), u"A");
  EXPECT_EQ(b->Name(), u"B");
  // Without other options, the components made while reading belong to the root being read,
  // whereas in BuildTree they belong to the fixture's owner.
  EXPECT_EQ(a->Owner(), root);
  EXPECT_EQ(a->Count(), 42);
  EXPECT_EQ(a->Shape(), shSquare);
  EXPECT_FALSE(a->Enabled());
  EXPECT_EQ(a->Buddy(), b);
  EXPECT_EQ(a->Part()->Weight(), 7);
  EXPECT_EQ(a->Part()->Code, 0xA1B2C3D4u);
  EXPECT_EQ(b->Caption(), u"bee");
  EXPECT_EQ(b->Part()->Code, 0u);
  ASSERT_EQ(a->ChildNodes().size(), 1u);
  EXPECT_EQ(a->ChildNodes()[0]->Name(), u"A1");
  EXPECT_EQ(a->ChildNodes()[0]->Ratio(), Double(-2.5e-7));
  EXPECT_EQ(a->LoadedCount, 1);
  EXPECT_EQ(root->LoadedCount, 1);
  EXPECT_FALSE(a->ComponentState().Contains(csLoading));
}

TEST(ComponentStreams, TreeRoundTripsInBinaryAndText) {
  Fixture f;
  BuildTree(f);
  std::string binary = Write(f.root);
  ASSERT_EQ(binary.substr(0, 4), "KCS1");

  Fixture g;
  Read(binary, g.root);
  EXPECT_EQ(g.root->Name(), String());  // the root keeps its own name
  ExpectTree(g.root);
  // Written again it gives the same bytes (the root's name aside).
  g.root->SetName(u"Root");
  EXPECT_EQ(Write(g.root), binary);

  std::string text = Convert(binary, ObjectBinaryToText);
  EXPECT_NE(text.find("object Root: TStreamNode"), std::string::npos) << text;
  EXPECT_NE(text.find("  object A: TStreamNode"), std::string::npos) << text;
  EXPECT_NE(text.find("Buddy = B"), std::string::npos) << text;
  EXPECT_NE(text.find("Part.Code = {D4C3B2A1}"), std::string::npos) << text;
  EXPECT_NE(text.find("Tags = ('x' 'y z')"), std::string::npos) << text;
  EXPECT_NE(text.find("Caption = 'It''s a \xC3\xA9l\xC3\xA8ve'#13#10'second line'"), std::string::npos) << text;
  EXPECT_EQ(Convert(text, ObjectTextToBinary), binary);
}

// A fresh node sits at its start values, has no tags and a zero Code, so neither the property
// comparison nor the two callbacks have anything to store.
TEST(ComponentStreams, ValuesEqualToANewObjectAreLeftOut) {
  Fixture f;
  std::string text = Convert(Write(f.root), ObjectBinaryToText);
  EXPECT_EQ(text, "object TStreamNode\r\nend\r\n");
}

// A node whose Shape has a declared default other than a new node's value,
// and which carries a font.
class TDefaultedNode : public TStreamNode {
  KESTRANE_CLASS(TDefaultedNode, TStreamNode)
public:
  using TStreamNode::TStreamNode;
  TFont* Font() const { return const_cast<TFont*>(&FFont); }
  void SetFont(TFont* v) { FFont.Assign(v); }

private:
  TFont FFont;
};

const bool kDefaultedSetUp = [] {
  TPublished<TDefaultedNode>().Object(u"Font", &TDefaultedNode::Font, &TDefaultedNode::SetFont);
  RegisterClass<TDefaultedNode>();
  // The default is tied to this class's link, so TStreamNode itself is not affected, and it is
  // given as text, like the property values in the stream.
  RegisterPropertyDefault(TDefaultedNode::StaticClassLink(), u"Shape", u"shRound");
  return true;
}();

// A declared default decides what is stored, not a new object's value: the
// value at the default is left out (and a reader keeps its own), any other
// value is stored, a new object's included. A font travels with every value
// that differs from a new font's.
TEST(ComponentStreams, DeclaredDefaultsAndFontsDecideWhatIsStored) {
  // Writes the node and returns the text form. The stream is rewound in between, since the
  // converter reads on from the current position.
  auto text = [](TDefaultedNode* n) {
    TMemoryStream m;
    WriteComponent(&m, n);
    m.SetPosition(0);
    TMemoryStream t;
    ObjectBinaryToText(&m, &t);
    return Bytes(t);
  };
  TComponent owner(nullptr);
  auto* n = CreateObject<TDefaultedNode>(&owner);
  EXPECT_EQ(text(n), "object TDefaultedNode\r\n  Shape = 'shNone'\r\nend\r\n");
  n->SetShape(shRound);
  EXPECT_EQ(text(n), "object TDefaultedNode\r\nend\r\n");
  // The base class keeps comparing with a new object.
  auto* plain = CreateObject<TStreamNode>(&owner);
  EXPECT_EQ(Write(plain).find("Shape"), std::string::npos);

  n->Font()->SetName(u"Courier New");
  n->Font()->SetHeight(-15);
  n->Font()->SetStyle(TFontStyles{fsBold, fsItalic});
  n->Font()->SetColor(clRed);
  const std::string t = text(n);
  // Published values are quoted whatever their type, so the height is '-15', unlike the bare
  // numbers a custom value such as Tags can hold.
  for (const char* line : {"Font.Name = 'Courier New'", "Font.Height = '-15'", "Font.Style = 'fsBold,fsItalic'",
                           "Font.Color = 'clRed'"})
    EXPECT_NE(t.find(line), std::string::npos) << line << "\n" << t;
  EXPECT_EQ(t.find("Font.Charset"), std::string::npos) << "a new font's value";
  EXPECT_EQ(t.find("Shape"), std::string::npos);

  TMemoryStream m;
  WriteComponent(&m, n);
  m.SetPosition(0);
  auto* r = CreateObject<TDefaultedNode>(&owner);
  ReadComponent(&m, r);
  EXPECT_EQ(r->Shape(), shNone) << "left out, so the reader keeps its own";
  EXPECT_EQ(r->Font()->Name(), u"Courier New");
  EXPECT_EQ(r->Font()->Height(), -15);
  EXPECT_EQ(r->Font()->Style(), (TFontStyles{fsBold, fsItalic}));
  EXPECT_EQ(r->Font()->Color(), clRed);
}

// The converters work without asking the class, so Tags may hold mixed kinds here although the
// node takes strings only. The way back to text shows one form for each value: 1e300 comes out
// with 17 significant digits, and the adjacent pieces #65 and 'b' join into the single string
// 'Ab'.
TEST(ComponentStreams, CustomValuesKeepTheirKinds) {
  std::string text =
      "object TStreamNode\r\n  Tags = ('a' 12 -1.5 1e300 inf True False #65'b')\r\nend\r\n";
  std::string binary = Convert(text, ObjectTextToBinary);
  EXPECT_EQ(Convert(binary, ObjectBinaryToText),
            "object TStreamNode\r\n  Tags = ('a' 12 -1.5 1.0000000000000001e+300 inf True False 'Ab')\r\nend\r\n");
  // The node's reader takes strings only: the integer is refused.
  Fixture f;
  EXPECT_THROW(Read(binary, f.root), EReadError);
}

// Each damaged stream is refused and leaves no component behind and the
// root as it was.
TEST(ComponentStreams, DamagedStreamsAreRefusedWithNothingMade) {
  Fixture src;
  BuildTree(src);
  const std::string good = Write(src.root);
  auto text = [](const std::string& body) {
    return Convert("object TStreamNode\r\n" + body + "end\r\n", ObjectTextToBinary);
  };
  struct Case {
    const char* what;
    std::function<std::string()> data;
  };
  // Each case holds a function and not a finished string, because building the data can itself
  // throw; calling it inside the loop keeps that refusal with its own case.
  std::vector<Case> cases = {
      {"empty", [] { return std::string(); }},
      {"other signature", [&] { return "XCS1" + good.substr(4); }},
      {"trailing byte", [&] { return good + '\0'; }},
      {"unknown class", [&] { return text("  object X: TNoSuchClass\r\n  end\r\n"); }},
      {"not a component", [&] { return text("  object X: TStreamPart\r\n  end\r\n"); }},
      {"root of another class", [&] { return Convert("object TStreamPart\r\nend\r\n", ObjectTextToBinary); }},
      {"unknown property", [&] { return text("  Colour = 'red'\r\n"); }},
      {"unknown property of a child", [&] { return text("  object X: TStreamNode\r\n    Nope = '1'\r\n  end\r\n"); }},
      {"bad enumeration", [&] { return text("  object X: TStreamNode\r\n    Shape = 'shOval'\r\n  end\r\n"); }},
      {"bad integer", [&] { return text("  Count = '12a'\r\n"); }},
      {"setter refuses", [&] { return text("  object X: TStreamNode\r\n    Count = '-1'\r\n  end\r\n"); }},
      {"text for a data property", [&] { return text("  Part.Code = '1'\r\n"); }},
      {"short binary data", [&] { return text("  Part.Code = {0102}\r\n"); }},
      {"long binary data", [&] { return text("  Part.Code = {0102030405}\r\n"); }},
      {"duplicate names", [&] {
         return text("  object X: TStreamNode\r\n  end\r\n  object X: TStreamNode\r\n  end\r\n");
       }},
      {"unknown reference", [&] { return text("  object X: TStreamNode\r\n    Buddy = Nobody\r\n  end\r\n"); }},
      {"reference to a part", [&] { return text("  Part = B\r\n"); }},
      {"read-only name as text", [&] { return text("  Part.Weight.X = '1'\r\n"); }},
      {"huge string length", [&] {
         // Claims a string of 0x7FFFFFFF bytes, low byte first, with nothing behind it. The reader
         // has to refuse this without trusting the length.
         std::string d = "KCS1";
         d += std::string("\xFF\xFF\xFF\x7F", 4);
         return d;
       }},
      {"too many values", [&] {
         // The pattern searched for is the string 'a': a kind byte, a four-byte length of 1 and
         // the letter. The literal is split before the letter because \x00a would be read as a
         // single escape.
         std::string v = text("  Tags = ('a')\r\n");
         // The one value becomes more than the readers take: kind 4 (False) bytes.
         size_t at = v.find(std::string("\x01\x01\x00\x00\x00" "a", 6));
         EXPECT_NE(at, std::string::npos);
         v.insert(at, std::string(size_t(MaxComponentStreamElements) + 1, '\x04'));
         return v;
       }},
      {"deep nesting", [&] {
         // Eighty objects inside the root make 81 levels. The text reader or the component reader
         // may be the one to stop, as the loop below accepts either.
         std::string body;
         for (int i = 0; i < 80; ++i) body += "object TStreamNode\r\n";
         for (int i = 0; i < 80; ++i) body += "end\r\n";
         return Convert("object TStreamNode\r\n" + body + "end\r\n", ObjectTextToBinary);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string data;
    // Only EReadError counts as a refusal at this stage; another exception type would escape and
    // fail the test.
    try {
      data = c.data();
    } catch (const EReadError&) {
      continue;  // already refused by the text reader
    }
    Fixture f;
    // Values unlike a new node's, so that a root reset or partly overwritten by the failed reading
    // would show below.
    f.root->SetCaption(u"before");
    f.root->SetCount(3);
    // The type is left open because a refusal can also start in a setter, which throws
    // EConvertError.
    EXPECT_ANY_THROW(Read(data, f.root));
    EXPECT_EQ(f.root->ComponentCount(), 0);
    EXPECT_TRUE(f.root->ChildNodes().empty());
    EXPECT_EQ(f.root->Caption(), u"before");
    EXPECT_EQ(f.root->Count(), 3);
    EXPECT_FALSE(f.root->ComponentState().Contains(csLoading));
  }
  // Every truncation of a good stream is refused too.
  for (size_t n = 0; n < good.size(); ++n) {
    Fixture f;
    EXPECT_THROW(Read(good.substr(0, n), f.root), EReadError) << n;
    EXPECT_EQ(f.root->ComponentCount(), 0) << n;
  }
}

TEST(ComponentStreams, DamagedTextIsRefused) {
  // The entries break the grammar at different places. Among them, {012} has an odd number of hex
  // digits, #99999 is beyond the 65535 a UTF-16 unit can hold, and the integer of twenty nines
  // does not fit in 64 bits.
  for (const char* t : {"", "object", "object A:", "object A: TStreamNode", "object A: TStreamNode\r\n  X = \r\nend",
                        "object A: TStreamNode\r\n  X = 'open\r\nend", "object A: TStreamNode\r\n  X = {0G}\r\nend",
                        "object A: TStreamNode\r\n  X = {012}\r\nend", "object A: TStreamNode\r\n  X = (1x)\r\nend",
                        "object A: TStreamNode\r\n  X = #99999\r\nend", "object A: TStreamNode\r\nend\r\nextra",
                        "object 1A: TStreamNode\r\nend", "object A: TStreamNode\r\n  X = (99999999999999999999)\r\nend",
                        "object A: TStreamNode\r\n  X = < item Y = '1' >\r\nend", "object A: T\xFF\r\nend",
                        // Reals the writer never writes are no other reals.
                        "object A: TStreamNode\r\n  X = (1e999)\r\nend", "object A: TStreamNode\r\n  X = (-1e999)\r\nend",
                        "object A: TStreamNode\r\n  X = (0x1e3)\r\nend", "object A: TStreamNode\r\n  X = (0x1.8p3)\r\nend",
                        "object A: TStreamNode\r\n  X = (infinity)\r\nend", "object A: TStreamNode\r\n  X = (-nan)\r\nend"}) {
    SCOPED_TRACE(t);
    EXPECT_THROW(Convert(t, ObjectTextToBinary), EReadError);
  }
}

// A picture travels as "Data": its class name, then a bitmap's byte count
// and BMP file.
TEST(ComponentStreams, PicturesTravelAsTheirData) {
  Fixture f;
  TBitmap bmp;
  bmp.SetPixelFormat(pf24bit);
  bmp.SetSize(3, 2);
  bmp.Canvas()->SetPixels(2, 1, 0x0000FF);
  f.root->Picture()->SetGraphic(&bmp);
  std::string binary = Write(f.root);
  std::string text = Convert(binary, ObjectBinaryToText);
  EXPECT_NE(text.find("Picture.Data = {07544269746D6170"), std::string::npos) << text;  // "TBitmap"
  Fixture g;
  Read(binary, g.root);
  ASSERT_NE(g.root->Picture()->Graphic(), nullptr);
  EXPECT_EQ(g.root->Picture()->Graphic()->ClassName(), u"TBitmap");
  EXPECT_EQ(g.root->Picture()->Width(), 3);
  EXPECT_EQ(g.root->Picture()->Bitmap()->Canvas()->Pixels(2, 1), TColor(0x0000FF));
  EXPECT_EQ(g.root->Picture()->Bitmap()->Canvas()->Pixels(0, 0), bmp.Canvas()->Pixels(0, 0));

  // A byte count that does not match, or a picture of another class than
  // named, is refused.
  size_t at = text.find("Picture.Data = {07544269746D6170");
  std::string bad = text;
  // "Picture.Data = {" takes 16 characters and the eight bytes of the class name another 16 hex
  // digits, so offset 32 is the first digit of the byte count. It is swapped for another valid
  // digit, which keeps the text well formed and leaves the count as the only thing wrong.
  bad[at + 32] = bad[at + 32] == '0' ? '1' : '0';  // the count's low digit
  Fixture h;
  EXPECT_THROW(Read(Convert(bad, ObjectTextToBinary), h.root), EReadError);
  EXPECT_EQ(h.root->Picture()->Graphic(), nullptr);
}

TEST(ComponentStreams, ReferencesResolveAmongTheLookupRootsComponents) {
  // A stream read into a root whose sibling it refers to by name.
  TComponent* form = CreateObject<TComponent>(nullptr);
  auto* outside = CreateObject<TStreamNode>(form);
  outside->SetName(u"Outside");
  auto* root = CreateObject<TStreamNode>(form);
  std::string data = Convert(
      "object TStreamNode\r\n  Buddy = Outside\r\n  object Kid: TStreamNode\r\n    Buddy = Outside\r\n  end\r\nend\r\n",
      ObjectTextToBinary);
  TMemoryStream m;
  m.WriteBuffer(data.data(), Integer(data.size()));
  m.SetPosition(0);
  TReadComponentOptions options;
  // With the form as owner, the new components belong to it and names are looked up among its
  // components, which is how Outside is found although the stream does not contain it. The kid
  // still becomes a child of the root: owner and parent are independent.
  options.Owner = form;
  ReadComponent(&m, root, options);
  EXPECT_EQ(root->Buddy(), outside);
  ASSERT_EQ(root->ChildNodes().size(), 1u);
  EXPECT_EQ(root->ChildNodes()[0]->Owner(), form);
  EXPECT_EQ(root->ChildNodes()[0]->Buddy(), outside);
  FreeObject(form);
}

}  // namespace
