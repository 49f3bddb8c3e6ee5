/*
 * Checks how components own, name, load and notify one another, then how classes are created by
 * name, how published properties are read and written as text, and how collections report changes.
 * Components are made under an owner and normally go when that owner is freed, so the component
 * tests build a small form and free it last. The probes write into one static log that outlives a
 * test, so a test that compares the log clears it first. The property tables are filled during
 * static initialisation, before anything looks a name up, while the classes are registered inside
 * the test that needs them. The collection tests count the calls that reach two overridden hooks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "classlib/Classes.h"

namespace {

// A component that writes what happens to it into a shared log and keeps
// one reference to another component, cleared by its removal notice.
class TProbe : public TComponent {
  KESTRANE_CLASS(TProbe, TComponent)
public:
  // A function-local static is built on first use, so it is ready no matter which probe logs
  // first. Every probe shares it.
  static std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
  }
  explicit TProbe(TComponent* AOwner) : TComponent(AOwner) {}
  ~TProbe() override {
    // The name and state can still be read here because the TComponent destructor runs after this
    // one.
    Log().push_back("free " + ToUtf8(Name()) + (ComponentState().Contains(csDestroying) ? " destroying" : ""));
  }
  // Counts what arrives, including the probe's own insertion. ProbeRemovals grows only if the
  // leaving object is still a TProbe: once that destructor has finished, its dynamic type is the
  // base class and the cast gives null. Comparing it with Removals thus tells an early notice from
  // a late one.
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove) {
      ++Removals;
      // The notice comes while the leaving component is still whole.
      if (dynamic_cast<TProbe*>(AComponent)) ++ProbeRemovals;
      if (AComponent == Ref) Ref = nullptr;
    } else {
      ++Inserts;
    }
  }
  void Loaded() override {
    TComponent::Loaded();
    // Logged after the base call, which passes the news on to the owned components, so they appear
    // in the log ahead of their owner.
    Log().push_back("loaded " + ToUtf8(Name()));
  }
  // Setting this registers nothing. Unless both probes have the same owner, the test must also
  // call FreeNotification on the target, or the pointer is not cleared.
  TComponent* Ref = nullptr;
  int Removals = 0, ProbeRemovals = 0, Inserts = 0;
};

// The name is set after creation, so the insertion notice arrives while the component is still
// unnamed, and a name already taken within the owner raises here. With a null owner the caller has
// to free the probe.
TProbe* NewProbe(TComponent* Owner, const String& Name) {
  TProbe* p = CreateObject<TProbe>(Owner);
  p->SetName(Name);
  return p;
}

}  // namespace

TEST(ComponentOwnership, OwnerFreesItsComponentsInReverseOrderAsDestroying) {
  TProbe::Log().clear();
  TProbe* form = NewProbe(nullptr, u"Form");
  NewProbe(form, u"A");
  TProbe* b = NewProbe(form, u"B");
  NewProbe(b, u"B1");  // owned one level down
  NewProbe(form, u"C");
  // B1 belongs to B, so the form counts only its three direct components.
  ASSERT_EQ(form->ComponentCount(), 3);
  EXPECT_EQ(form->Components(1), b);
  EXPECT_EQ(b->Owner(), form);
  FreeObject(form);
  // A derived destructor runs before the owned components go (it may still
  // use or free them); they go last to first, each after its own destructor.
  EXPECT_EQ(TProbe::Log(), (std::vector<std::string>{"free Form destroying", "free C destroying", "free B destroying",
                                                     "free B1 destroying", "free A destroying"}));
}

TEST(ComponentOwnership, ComponentFreedAloneLeavesItsOwnersList) {
  TProbe* form = NewProbe(nullptr, u"Form");
  TProbe* a = NewProbe(form, u"A");
  TProbe* b = NewProbe(form, u"B");
  TProbe* c = NewProbe(form, u"C");
  EXPECT_EQ(form->Inserts, 3);
  EXPECT_EQ(c->ComponentIndex(), 2);
  FreeObject(b);
  ASSERT_EQ(form->ComponentCount(), 2);
  EXPECT_EQ(form->Components(0), a);
  EXPECT_EQ(form->Components(1), c);
  EXPECT_EQ(c->ComponentIndex(), 1);
  EXPECT_EQ(form->FindComponent(u"B"), nullptr);
  // The form heard of the removal while B was still a complete TProbe, not from the base
  // destructor afterwards.
  EXPECT_EQ(form->ProbeRemovals, 1);
  // Index 2 was C's place before B left. The try block is used instead of EXPECT_THROW because the
  // message is checked as well, here and in the similar blocks below.
  try {
    form->Components(2);
    FAIL() << "no exception";
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), u"List index out of bounds (2)");
  }
  FreeObject(form);
}

namespace {
class TFailingProbe : public TProbe {
  KESTRANE_CLASS(TFailingProbe, TProbe)
public:
  using TProbe::TProbe;
  // Throws when the constructor has already finished and the object is in its owner's list, so the
  // language does not unwind it: the creating code has to delete it.
  void AfterConstruction() override {
    TProbe::AfterConstruction();
    throw EComponentError(u"cannot start");
  }
};
}  // namespace

TEST(ComponentOwnership, ComponentsGoneWithoutTheDestructionStepLeaveNoTrace) {
  TProbe* form = NewProbe(nullptr, u"Form");
  TProbe* watcher = NewProbe(nullptr, u"Watcher");
  // The second construction step fails: the object is deleted directly.
  EXPECT_THROW(CreateObject<TFailingProbe>(form), EComponentError);
  EXPECT_EQ(form->ComponentCount(), 0);
  // Removals and not ProbeRemovals is checked: what matters is that the owner was told, however
  // much of the object was left by then.
  EXPECT_EQ(form->Removals, 1);
  // Deleted without FreeObject.
  TProbe* plain = new TProbe(form);
  // The watcher has no owner in common with the component, so only this registration can bring it
  // the notice.
  plain->FreeNotification(watcher);
  watcher->Ref = plain;
  delete plain;
  EXPECT_EQ(form->ComponentCount(), 0);
  EXPECT_EQ(watcher->Ref, nullptr);
  FreeObject(form);
  FreeObject(watcher);
}

TEST(ComponentOwnership, InsertComponentTakesItOutOfTheFormerOwner) {
  TProbe* first = NewProbe(nullptr, u"First");
  TProbe* second = NewProbe(nullptr, u"Second");
  TProbe* x = NewProbe(first, u"X");
  second->InsertComponent(x);
  EXPECT_EQ(x->Owner(), second);
  // The former owner has to let go at once, because freeing both owners at the end would otherwise
  // reach x twice.
  EXPECT_EQ(first->ComponentCount(), 0);
  EXPECT_EQ(second->ComponentCount(), 1);
  // A component cannot come to own itself or its owner.
  EXPECT_THROW(x->InsertComponent(second), EComponentError);
  EXPECT_THROW(x->InsertComponent(x), EComponentError);
  EXPECT_EQ(x->Owner(), second);
  FreeObject(first);
  FreeObject(second);  // frees x exactly once
}

TEST(ComponentOwnership, SetComponentIndexMovesWithinTheOwner) {
  TProbe* form = NewProbe(nullptr, u"Form");
  TProbe* a = NewProbe(form, u"A");
  TProbe* b = NewProbe(form, u"B");
  TProbe* c = NewProbe(form, u"C");
  // The list goes from A, B, C to C, A, B, and the next move makes it C, B, A: 99 is cut down to
  // the last place, 2. Collection items behave differently and raise on an index out of range.
  c->SetComponentIndex(0);
  EXPECT_EQ(form->Components(0), c);
  EXPECT_EQ(form->Components(1), a);
  a->SetComponentIndex(99);  // clamped
  EXPECT_EQ(form->Components(2), a);
  EXPECT_EQ(b->ComponentIndex(), 1);
  FreeObject(form);
}

TEST(ComponentFreeNotification, FreeingAReferencedComponentClearsTheReference) {
  TProbe* form1 = NewProbe(nullptr, u"Form1");
  TProbe* form2 = NewProbe(nullptr, u"Form2");
  TProbe* list = NewProbe(form1, u"ImageList");
  TProbe* user = NewProbe(form2, u"Button");
  user->Ref = list;
  // The two probes live on different forms, so setting Ref would not be enough: this call is what
  // lets the button hear of the list's end.
  list->FreeNotification(user);
  FreeObject(list);
  EXPECT_EQ(user->Ref, nullptr);
  EXPECT_EQ(user->ProbeRemovals, 1);

  // The link works both ways: the referencing side going first is told nothing
  // later, and the referenced one no longer holds it.
  TProbe* other = NewProbe(form1, u"Other");
  user->Ref = other;
  other->FreeNotification(user);
  FreeObject(user);
  FreeObject(other);  // must not reach the freed user

  // After RemoveFreeNotification nothing is sent.
  TProbe* a = NewProbe(form1, u"A");
  TProbe* b = NewProbe(form2, u"B");
  a->FreeNotification(b);
  a->RemoveFreeNotification(b);
  FreeObject(a);
  // The probes have different owners, so the withdrawn registration was the only way a notice
  // could have come.
  EXPECT_EQ(b->Removals, 0);
  FreeObject(form1);
  FreeObject(form2);
}

// The button can be reached in two ways, as a component of the same form and through its own
// registration. It must still get a single notice, or a handler that counts or releases something
// would run twice.
TEST(ComponentFreeNotification, SiblingsHearOnceThroughTheOwner) {
  TProbe* form = NewProbe(nullptr, u"Form");
  TProbe* menu = NewProbe(form, u"Menu");
  TProbe* button = NewProbe(form, u"Button");
  button->Ref = menu;
  menu->FreeNotification(button);
  FreeObject(menu);
  EXPECT_EQ(button->Ref, nullptr);
  EXPECT_EQ(button->Removals, 1);
  FreeObject(form);
}

TEST(ComponentFreeNotification, MovingToAnotherOwnerTellsBothOwnersComponents) {
  TProbe* form1 = NewProbe(nullptr, u"Form1");
  TProbe* form2 = NewProbe(nullptr, u"Form2");
  TProbe* styler = NewProbe(form1, u"Styler");
  TProbe* bar = NewProbe(form1, u"Bar");
  TProbe* pager = NewProbe(form2, u"Pager");
  // No FreeNotification is needed here: components of the same owner are told of each other's
  // leaving.
  bar->Ref = styler;
  // Counts as a removal for the old form's components and as an insertion for the new form's,
  // although the styler itself lives on.
  form2->InsertComponent(styler);
  EXPECT_EQ(bar->Ref, nullptr);  // gone from its form as far as bar can tell
  EXPECT_EQ(form2->Inserts, 2);
  EXPECT_EQ(pager->Inserts, 2);  // its own arrival, then the styler's
  EXPECT_EQ(form2->FindComponent(u"Styler"), styler);
  FreeObject(form1);
  FreeObject(form2);
}

TEST(ComponentNames, DuplicatesInvalidIdentifiersAndCaseInsensitiveSearch) {
  TProbe* form = NewProbe(nullptr, u"Form");
  TProbe* ok = NewProbe(form, u"OKBtn");
  TProbe* other = NewProbe(form, u"");
  EXPECT_EQ(form->FindComponent(u"okbtn"), ok);
  EXPECT_EQ(form->FindComponent(u"OKBTN"), ok);
  EXPECT_EQ(form->FindComponent(u""), nullptr);  // unnamed components are never found
  try {
    // Clashes with OKBtn because case is ignored. The message repeats the spelling that was asked
    // for, not the one in use.
    other->SetName(u"okBtn");
    FAIL() << "no exception";
  } catch (const EComponentError& e) {
    EXPECT_EQ(e.Message(), u"A component named okBtn already exists");
  }
  EXPECT_EQ(other->Name(), u"");
  ok->SetName(u"OkBtn");  // a new spelling of its own name
  EXPECT_EQ(ok->Name(), u"OkBtn");
  NewProbe(form, u"");  // any number of unnamed components
  FreeObject(NewProbe(nullptr, u"OKBTN"));  // names of different owners do not meet

  // Each name breaks one rule: a leading digit, a space, a dot, a hyphen, a letter outside ASCII.
  // The accepted ones below show that an underscore may come first and that digits may follow a
  // letter.
  for (const char16_t* bad : {u"1st", u"two words", u"dot.ted", u"-x", u"ž"}) {
    EXPECT_THROW(other->SetName(bad), EComponentError) << ToUtf8(bad);
  }
  for (const char16_t* good : {u"_x", u"Btn2", u"a_1"}) {
    other->SetName(good);
    EXPECT_EQ(other->Name(), good);
  }

  // A duplicate name stops an insertion; the component stays where it was.
  TProbe* lone = NewProbe(nullptr, u"Lonely");
  TProbe* twin = NewProbe(lone, u"OKBTN");
  EXPECT_THROW(form->InsertComponent(twin), EComponentError);
  EXPECT_EQ(twin->Owner(), lone);
  FreeObject(lone);
  FreeObject(form);
}

TEST(ComponentLoading, ComponentsMadeWhileLoadingAreLoadedOnce) {
  TProbe::Log().clear();
  TProbe* form = NewProbe(nullptr, u"Form");
  TProbe* early = NewProbe(form, u"Early");
  // Marks the components already owned as loading; those created afterwards, even one level down,
  // take the state over from their owner.
  form->BeginLoading();
  TProbe* late = NewProbe(form, u"Late");
  TProbe* inner = NewProbe(late, u"Inner");
  EXPECT_TRUE(early->ComponentState().Contains(csLoading));
  EXPECT_TRUE(inner->ComponentState().Contains(csLoading));
  form->Loaded();
  // Owned components come before their owner, in list order: Early, then Inner ahead of Late, and
  // the form last.
  EXPECT_EQ(TProbe::Log(), (std::vector<std::string>{"loaded Early", "loaded Inner", "loaded Late", "loaded Form"}));
  for (TComponent* c : {static_cast<TComponent*>(form), static_cast<TComponent*>(early), static_cast<TComponent*>(late),
                        static_cast<TComponent*>(inner)})
    EXPECT_FALSE(c->ComponentState().Contains(csLoading)) << ToUtf8(c->Name());
  TProbe::Log().clear();
  form->Loaded();  // nothing is loading any more
  EXPECT_EQ(TProbe::Log(), std::vector<std::string>{"loaded Form"});
  FreeObject(form);
}

// ---- Registry and published properties ----------------------------------

namespace {

// The names given to Enum below must stay in this order, because position links a name to its
// value.
enum TGlyphPos : Byte { gpLeft, gpTop, gpRight };
// The order matters twice: the name list for Style follows it, and a set is written in it, so
// "[fsItalic, fsBold]" reads back as "fsBold,fsItalic".
enum TFontStyle : Byte { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;

class TTestFont : public TPersistent {
  KESTRANE_CLASS(TTestFont, TPersistent)
public:
  const String& Name() const { return FName; }
  void SetName(const String& v) { FName = v; }
  Integer Size() const { return FSize; }
  void SetSize(Integer v) { FSize = v; }
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles v) { FStyle = v; }

private:
  String FName = u"Tahoma";
  Integer FSize = 8;
  TFontStyles FStyle;
};

class TTestButton : public TComponent {
  KESTRANE_CLASS(TTestButton, TComponent)
public:
  explicit TTestButton(TComponent* AOwner) : TComponent(AOwner) {}
  String Caption() const { return FCaption; }
  void SetCaption(const String& v) { FCaption = v; }
  Integer Width() const { return FWidth; }
  void SetWidth(Integer v) { FWidth = v; }
  // Published as an integer but stored in a Byte, so the property code has to check the range: 256
  // and -1 are refused instead of wrapping round to 0 and 255.
  Byte Spacing() const { return FSpacing; }
  void SetSpacing(Byte v) { FSpacing = v; }
  double Opacity() const { return FOpacity; }
  void SetOpacity(double v) { FOpacity = v; }
  bool Down() const { return FDown; }
  void SetDown(bool v) { FDown = v; }
  TGlyphPos Layout() const { return FLayout; }
  void SetLayout(TGlyphPos v) { FLayout = v; }
  TColor Color() const { return FColor; }
  void SetColor(TColor v) { FColor = v; }
  // Owned by the button and never null. There is no setter, so the font cannot be exchanged
  // through its property, though its own values can be set by a path such as Font.Size.
  TTestFont* Font() const { return FFont.get(); }
  TStringList* Items() const { return FItems.get(); }
  // Only a reference: it may be null and is not freed with the button. A path leading through it
  // fails while it is null.
  TTestButton* Buddy() const { return FBuddy; }
  void SetBuddy(TTestButton* v) { FBuddy = v; }
  // Has no setter, which is what makes the published property read-only.
  Integer Version() const { return 7; }

private:
  String FCaption;
  Integer FWidth = 75;
  Byte FSpacing = 2;
  double FOpacity = 1;
  bool FDown = false;
  TGlyphPos FLayout = gpLeft;
  TColor FColor = TColor(0xFF00000F);
  std::unique_ptr<TTestFont> FFont = std::make_unique<TTestFont>();
  std::unique_ptr<TStringList> FItems = std::make_unique<TStringList>();
  TTestButton* FBuddy = nullptr;
};

class TTestMenuButton : public TTestButton {
  KESTRANE_CLASS(TTestMenuButton, TTestButton)
public:
  using TTestButton::TTestButton;
  String DropDown() const { return FDropDown; }
  void SetDropDown(const String& v) { FDropDown = v; }

private:
  String FDropDown;
};

// What a class's .cpp declares.
const auto testFontProps = TPublished<TTestFont>()
                               .Str(u"Name", &TTestFont::Name, &TTestFont::SetName)
                               .Int(u"Size", &TTestFont::Size, &TTestFont::SetSize)
                               .Set(u"Style", &TTestFont::Style, &TTestFont::SetStyle,
                                    {u"fsBold", u"fsItalic", u"fsUnderline", u"fsStrikeOut"});
// The order of these calls is the order in which GetPropList returns the properties, so moving a
// line changes the list expected in UnknownReadOnlyAndInheritedNames. Font, Items and Version are
// declared without a setter.
const auto testButtonProps =
    TPublished<TTestButton>()
        .Str(u"Caption", &TTestButton::Caption, &TTestButton::SetCaption)
        .Int(u"Width", &TTestButton::Width, &TTestButton::SetWidth)
        .Int(u"Spacing", &TTestButton::Spacing, &TTestButton::SetSpacing)
        .Real(u"Opacity", &TTestButton::Opacity, &TTestButton::SetOpacity)
        .Bool(u"Down", &TTestButton::Down, &TTestButton::SetDown)
        .Enum(u"Layout", &TTestButton::Layout, &TTestButton::SetLayout, {u"gpLeft", u"gpTop", u"gpRight"})
        .Color(u"Color", &TTestButton::Color, &TTestButton::SetColor)
        .Object(u"Font", &TTestButton::Font)
        .Object(u"Items", &TTestButton::Items)
        .Object(u"Buddy", &TTestButton::Buddy, &TTestButton::SetBuddy)
        .Int(u"Version", &TTestButton::Version);
// The derived class adds one and republishes Caption upper-cased.
const auto testMenuButtonProps =
    TPublished<TTestMenuButton>()
        .Str(u"DropDown", &TTestMenuButton::DropDown, &TTestMenuButton::SetDropDown)
        .Str(u"Caption", &TTestButton::Caption,
             [](TTestMenuButton& b, const String& v) { b.SetCaption(UpperCase(v)); });

}  // namespace

TEST(ClassRegistry, RoundTripByNameWithOwner) {
  RegisterClass<TTestButton>();
  RegisterClass<TTestButton>();  // the same class again is fine
  RegisterClass<TTestFont>();
  TProbe* form = NewProbe(nullptr, u"Form");
  // Class names are found without regard to case; the object still reports the spelling it was
  // declared with.
  TPersistent* made = CreateByClassName(u"ttestbutton", form);
  auto button = dynamic_cast<TTestButton*>(made);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->Owner(), form);
  EXPECT_EQ(form->Components(0), button);
  EXPECT_EQ(form->Inserts, 1);  // second construction step ran
  EXPECT_TRUE(FindClass(u"TTestButton")->IsComponent());
  EXPECT_EQ(FindClass(u"TTestButton")->Link(), TTestButton::StaticClassLink());

  // A font is no component and can have no owner, so the caller holds it and deletes it.
  std::unique_ptr<TPersistent> font(CreateByClassName(u"TTestFont"));
  EXPECT_EQ(font->ClassName(), u"TTestFont");
  EXPECT_FALSE(FindClass(u"TTestFont")->IsComponent());

  // The two ways of asking differ on an unknown name: GetClass returns null, while
  // CreateByClassName throws.
  EXPECT_EQ(GetClass(u"TNoSuchThing"), nullptr);
  try {
    CreateByClassName(u"TNoSuchThing", form);
    FAIL() << "no exception";
  } catch (const EClassNotFound& e) {
    EXPECT_EQ(e.Message(), u"Class TNoSuchThing not found");
  }
  // Another class under a taken name is refused.
  EXPECT_THROW(RegisterClass(u"TTestButton", TComponentFactory([](TComponent* o) { return CreateObject<TProbe>(o); })),
               EComponentError);
  // Factories by name; a name can be freed again.
  RegisterClass(u"TProbeAlias", TComponentFactory([](TComponent* o) { return CreateObject<TProbe>(o); }));
  // The object reports its own class, not the name it was registered under.
  EXPECT_EQ(CreateByClassName(u"TProbeAlias", form)->ClassName(), u"TProbe");
  UnRegisterClass(u"TProbeAlias");
  EXPECT_EQ(GetClass(u"TProbeAlias"), nullptr);
  FreeObject(form);
}

TEST(PublishedProperties, ReadAndWriteEveryKindByName) {
  TProbe* form = NewProbe(nullptr, u"Form");
  auto* b = CreateObject<TTestButton>(form);
  // Text goes in through SetPropValue, and GetPropValue gives back one fixed form: $10 becomes 16,
  // GPTOP becomes gpTop, and 255 becomes clRed because a colour with a name is shown by it. The
  // cases run in order on the same button, so a later one replaces what an earlier one set.
  struct Case {
    const char16_t* prop;
    const char16_t* value;
    const char16_t* readBack;
  } cases[] = {
      {u"Caption", u"Open file", u"Open file"},
      {u"caption", u"", u""},  // names ignore case
      {u"Width", u"-120", u"-120"},
      {u"Width", u"$10", u"16"},
      {u"Opacity", u"0.25", u"0.25"},
      {u"Down", u"true", u"True"},
      {u"Down", u"False", u"False"},
      {u"Layout", u"GPTOP", u"gpTop"},
      {u"Color", u"clWindowText", u"clWindowText"},
      {u"Color", u"$00123456", u"$00123456"},
      {u"Color", u"255", u"clRed"},
      {u"Font.Name", u"Segoe UI", u"Segoe UI"},
      {u"Font.Size", u"9", u"9"},
      {u"Font.Style", u"[fsItalic, fsBold]", u"fsBold,fsItalic"},
      {u"Font.Style", u"fsStrikeOut", u"fsStrikeOut"},
      {u"Font.Style", u"", u""},
      {u"Items.Text", u"mm\r\ninch\r\n", u"mm\r\ninch\r\n"},  // a string list's class library properties
      {u"Items.CommaText", u"a,\"b c\"", u"a,\"b c\""},
      {u"Name", u"OpenBtn", u"OpenBtn"},  // inherited from TComponent
      {u"Tag", u"42", u"42"},
  };
  for (const Case& c : cases) {
    SetPropValue(b, c.prop, c.value);
    EXPECT_EQ(GetPropValue(b, c.prop), c.readBack) << ToUtf8(c.prop) << " = " << ToUtf8(c.value);
  }
  EXPECT_EQ(b->Name(), u"OpenBtn");
  EXPECT_EQ(b->Font()->Name(), u"Segoe UI");
  EXPECT_EQ(b->Layout(), gpTop);
  // CommaText came after Text in the table and replaced its lines. a,"b c" gives two strings,
  // since the quotes keep the space inside the second.
  ASSERT_EQ(b->Items()->Count(), 2);
  EXPECT_EQ(b->Items()->Strings(1), u"b c");

  // Values that do not convert raise and leave the property as it was.
  struct Bad {
    const char16_t* prop;
    const char16_t* value;
  } bad[] = {{u"Width", u"12px"}, {u"Spacing", u"256"}, {u"Spacing", u"-1"}, {u"Down", u"yes"},
             {u"Layout", u"gpBottom"}, {u"Color", u"clNoSuchColour"}, {u"Font.Style", u"fsBold,fsWide"},
             {u"Font.Style", u"[fsBold"}, {u"Opacity", u"half"}};
  for (const Bad& c : bad) {
    String before = GetPropValue(b, c.prop);
    EXPECT_THROW(SetPropValue(b, c.prop, c.value), EConvertError) << ToUtf8(c.prop) << " = " << ToUtf8(c.value);
    EXPECT_EQ(GetPropValue(b, c.prop), before);
  }
  // A name already taken is refused through the property as well.
  CreateObject<TTestButton>(form)->SetName(u"CancelBtn");
  EXPECT_THROW(SetPropValue(b, u"Name", u"cancelbtn"), EComponentError);
  FreeObject(form);
}

TEST(PublishedProperties, UnknownReadOnlyAndInheritedNames) {
  TProbe* form = NewProbe(nullptr, u"Form");
  auto* b = CreateObject<TTestButton>(form);
  auto* m = CreateObject<TTestMenuButton>(form);
  try {
    SetPropValue(b, u"Hint", u"x");
    FAIL() << "no exception";
  } catch (const EPropertyError& e) {
    EXPECT_EQ(e.Message(), u"Property Hint does not exist");
  }
  EXPECT_THROW(GetPropValue(b, u"DropDown"), EPropertyError);  // only the derived class has it
  EXPECT_THROW(GetPropValue(b, u"Font.Colour"), EPropertyError);
  EXPECT_THROW(GetPropValue(b, u"Caption.Text"), EPropertyError);  // not an object property
  EXPECT_THROW(GetPropValue(b, u"Buddy.Caption"), EPropertyError);  // nil object on the way
  try {
    SetPropValue(b, u"Version", u"8");
    FAIL() << "no exception";
  } catch (const EPropertyError& e) {
    EXPECT_EQ(e.Message(), u"Property Version is read-only");
  }
  EXPECT_EQ(GetPropValue(b, u"Version"), u"7");

  // Follows the same dotted paths as GetPropValue but answers false where that one throws, as with
  // the null Buddy below.
  EXPECT_TRUE(IsPublishedProp(m, u"dropdown"));
  EXPECT_TRUE(IsPublishedProp(m, u"Width"));      // from TTestButton
  EXPECT_TRUE(IsPublishedProp(m, u"Tag"));        // from TComponent
  EXPECT_TRUE(IsPublishedProp(m, u"Font.Size"));
  EXPECT_FALSE(IsPublishedProp(b, u"DropDown"));
  EXPECT_FALSE(IsPublishedProp(b, u"Buddy.Caption"));
  EXPECT_FALSE(IsPublishedProp(form, u"Caption"));

  SetPropValue(m, u"Caption", u"More");  // the republished setter
  EXPECT_EQ(m->Caption(), u"MORE");
  // Republishing Caption affects the derived class only; a plain button keeps its own setter and
  // the text as given.
  SetPropValue(b, u"Caption", u"More");
  EXPECT_EQ(b->Caption(), u"More");

  // Ancestors come first: Name and Tag from TComponent, then the eleven of TTestButton, then
  // DropDown. Caption keeps its base-class place and is not listed twice, although the derived
  // class declares it again.
  std::vector<String> names;
  for (const TPropInfo* p : GetPropList(m)) names.push_back(p->Name);
  EXPECT_EQ(names, (std::vector<String>{u"Name", u"Tag", u"Caption", u"Width", u"Spacing", u"Opacity", u"Down",
                                        u"Layout", u"Color", u"Font", u"Items", u"Buddy", u"Version", u"DropDown"}));
  const TPropInfo* layout = GetPropInfo(m, u"Layout");
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->Kind, pkEnumeration);
  EXPECT_EQ(layout->ValueNames, (std::vector<String>{u"gpLeft", u"gpTop", u"gpRight"}));
  EXPECT_EQ(GetPropInfo(m, u"Font")->PropClass, TTestFont::StaticClassLink());
  EXPECT_TRUE(GetPropInfo(m, u"Version")->ReadOnly());
  FreeObject(form);
}

TEST(PublishedProperties, ObjectReferencesByNameAndPointer) {
  TProbe* form = NewProbe(nullptr, u"Form");
  auto* a = CreateObject<TTestButton>(form);
  auto* b = CreateObject<TTestButton>(form);
  a->SetName(u"A");
  b->SetName(u"B");
  // In text form a reference is the other component's name, found without regard to case. Reading
  // it back gives the name as that component spells it, hence B.
  SetPropValue(a, u"Buddy", u"b");
  EXPECT_EQ(a->Buddy(), b);
  EXPECT_EQ(GetPropValue(a, u"Buddy"), u"B");
  EXPECT_EQ(GetObjectProp(a, u"Buddy"), b);
  SetPropValue(a, u"Buddy.Caption", u"through the reference");
  EXPECT_EQ(b->Caption(), u"through the reference");
  EXPECT_EQ(GetObjectProp(a, u"Font"), a->Font());
  EXPECT_THROW(SetPropValue(a, u"Buddy", u"Nobody"), EPropertyError);
  EXPECT_THROW(SetObjectProp(a, u"Buddy", form), EPropertyError);  // not a TTestButton
  EXPECT_THROW(SetObjectProp(a, u"Font", nullptr), EPropertyError);  // owned part, no setter
  // None of the three refused assignments has touched the reference.
  EXPECT_EQ(a->Buddy(), b);
  // Null is a valid value for a reference with a setter and reads back as empty text; for the
  // owned font above it is refused.
  SetObjectProp(a, u"Buddy", nullptr);
  EXPECT_EQ(a->Buddy(), nullptr);
  EXPECT_EQ(GetPropValue(a, u"Buddy"), u"");
  FreeObject(form);
}

// ---- Collections --------------------------------------------------------

namespace {

class TTestItem : public TCollectionItem {
  KESTRANE_CLASS(TTestItem, TCollectionItem)
public:
  using TCollectionItem::TCollectionItem;
  const String& Text() const { return FText; }
  // The text is stored before the report, so the hook already sees the new value. False means that
  // only this item changed, which reaches Update as the item and not as null. There is no
  // comparison with the old text, so setting an equal one is reported too.
  void SetText(const String& v) {
    FText = v;
    Changed(false);
  }
  // An item without text falls back on the base class, which gives the class name, TTestItem.
  String DisplayName() const override { return FText.empty() ? TCollectionItem::DisplayName() : FText; }
  // Copies through SetText, so the change is reported. The cast also gives null for a null source,
  // which then goes to the base class like a foreign one.
  void Assign(const TPersistent* Source) override {
    if (auto s = dynamic_cast<const TTestItem*>(Source)) {
      SetText(s->FText);
      return;
    }
    TCollectionItem::Assign(Source);
  }

private:
  String FText;
};

// Counts the change hook: how many whole-collection updates, which items.
class TTestCollection : public TOwnedCollection {
  KESTRANE_CLASS(TTestCollection, TOwnedCollection)
public:
  explicit TTestCollection(TPersistent* AOwner = nullptr) : TOwnedCollection(AOwner, ItemClassOf<TTestItem>()) {}
  // The cast is unchecked and relies on the collection holding only the item class given to its
  // constructor.
  TTestItem* Item(Integer i) const { return static_cast<TTestItem*>(Items(i)); }
  // Outside an update this causes two reports, one for the whole collection from Add and one for
  // the item from SetText. Tests that count therefore reset the counters after filling.
  TTestItem* AddText(const String& s) {
    auto it = static_cast<TTestItem*>(Add());
    it->SetText(s);
    return it;
  }
  // Every item ends with a semicolon, so an empty one still shows: the new item in "c;;b;a;" is
  // the nothing between the first two.
  String Texts() const {
    String r;
    for (Integer i = 0; i < Count(); ++i) r += Item(i)->Text() + u";";
    return r;
  }
  int AllUpdates = 0;
  std::vector<TCollectionItem*> ItemUpdates;
  std::vector<std::string> Notices;

protected:
  // A null item stands for the whole collection, as after adding, moving or deleting; otherwise
  // only the given item has changed.
  void Update(TCollectionItem* Item) override {
    if (Item) ItemUpdates.push_back(Item);
    else ++AllUpdates;
  }
  void Notify(TCollectionItem* Item, TCollectionNotification Action) override {
    // Indexed by the notification's value, so the words must stay in the order of that
    // enumeration.
    static const char* names[] = {"added", "extracting", "deleting"};
    Notices.push_back(std::string(names[Action]) + " " + ToUtf8(static_cast<TTestItem*>(Item)->Text()));
  }
};

}  // namespace

TEST(Collections, BurstInsideBeginUpdateIsReportedOnce) {
  TTestCollection c;
  // Updates nest by counting. The eight changes below, three additions, four texts and one
  // deletion, stay silent while the count is above zero, and only the step from 1 to 0 reports
  // them, once and for the whole collection.
  c.BeginUpdate();
  c.BeginUpdate();
  for (const char16_t* s : {u"a", u"b", u"c"}) c.AddText(s);
  c.Item(1)->SetText(u"B");
  c.Delete(0);
  c.EndUpdate();
  EXPECT_EQ(c.AllUpdates, 0);  // still inside the outer pair
  c.EndUpdate();
  EXPECT_EQ(c.AllUpdates, 1);
  EXPECT_TRUE(c.ItemUpdates.empty());
  EXPECT_EQ(c.Texts(), u"B;c;");

  // Outside an update every change is reported: the item alone or all.
  c.AllUpdates = 0;
  c.Item(0)->SetText(u"x");
  EXPECT_EQ(c.ItemUpdates, std::vector<TCollectionItem*>{c.Item(0)});
  c.Add();
  EXPECT_EQ(c.AllUpdates, 1);

  // A stray EndUpdate must not leave the collection silenced.
  c.EndUpdate();
  EXPECT_EQ(c.UpdateCount(), 0);
  c.AllUpdates = 0;
  c.Add();
  EXPECT_EQ(c.AllUpdates, 1);

  // Nor may an exception inside an update.
  try {
    // The guard's destructor ends the update while the exception leaves the block; with a bare
    // BeginUpdate the matching EndUpdate would be skipped.
    TCollectionUpdate guard(&c);
    c.Items(99);
  } catch (const EListError&) {
  }
  EXPECT_EQ(c.UpdateCount(), 0);
}

TEST(Collections, SetIndexMovesAndReportsAll) {
  TTestCollection c;
  TTestItem* a = c.AddText(u"a");
  c.AddText(u"b");
  TTestItem* third = c.AddText(u"c");
  c.AllUpdates = 0;
  // From a, b, c the list becomes c, a, b, and moving a to 2 then gives c, b, a. The index is the
  // final place, counted after the item has been taken out.
  third->SetIndex(0);
  EXPECT_EQ(c.Texts(), u"c;a;b;");
  EXPECT_EQ(third->Index(), 0);
  EXPECT_EQ(a->Index(), 1);
  EXPECT_EQ(c.AllUpdates, 1);
  a->SetIndex(2);
  EXPECT_EQ(c.Texts(), u"c;b;a;");
  // An index equal to the count is already too large when moving. The refusals leave the order
  // alone.
  EXPECT_THROW(a->SetIndex(3), EListError);
  EXPECT_THROW(a->SetIndex(-1), EListError);
  EXPECT_EQ(c.Texts(), u"c;b;a;");

  // Insert places the new item; an index outside creates nothing.
  c.Insert(1);
  EXPECT_EQ(c.Texts(), u"c;;b;a;");
  EXPECT_THROW(c.Insert(9), EListError);
  EXPECT_EQ(c.Count(), 4);
  // IDs follow creation and are never reused.
  EXPECT_EQ(c.Item(1)->ID(), 3);
  c.Delete(1);
  // The items a, b and c took 0 to 2, and the inserted one took 3. The refused insertion used up
  // no number, so this one gets 4.
  EXPECT_EQ(c.Add()->ID(), 4);
  // Found by ID although the item now stands at index 0: moving an item does not renumber it.
  EXPECT_EQ(c.FindItemID(2), third);
  EXPECT_EQ(c.FindItemID(3), nullptr);
}

TEST(Collections, AssignCopiesTheItemsAndReportsOnce) {
  TTestCollection src, dst;
  src.AddText(u"one");
  src.AddText(u"two");
  dst.AddText(u"old");
  // Filling the collection has already caused reports, so the counters start afresh before the
  // assignment.
  dst.AllUpdates = 0;
  dst.ItemUpdates.clear();
  dst.Assign(&src);
  EXPECT_EQ(dst.Texts(), u"one;two;");
  // The items are copies, not shared pointers, so each collection can free its own.
  EXPECT_NE(dst.Items(0), src.Items(0));
  // Removing the old item, adding two and copying their texts all fall within one update.
  EXPECT_EQ(dst.AllUpdates, 1);
  EXPECT_TRUE(dst.ItemUpdates.empty());
  // Assigning a collection to itself keeps its items.
  dst.Assign(&dst);
  EXPECT_EQ(dst.Texts(), u"one;two;");
  // Items copy themselves; a foreign source is refused.
  dst.SetItems(0, src.Item(1));
  EXPECT_EQ(dst.Texts(), u"two;two;");
  EXPECT_THROW(dst.Assign(nullptr), EConvertError);
}

TEST(Collections, ItemsKnowTheirCollectionAndAreNotified) {
  TProbe* owner = NewProbe(nullptr, u"Bar");
  {
    // The inner block makes the collection end before the owner it refers to, which is freed after
    // it.
    TTestCollection c(owner);
    EXPECT_EQ(c.Owner(), owner);
    TTestItem* a = c.AddText(u"a");
    TTestItem* b = c.AddText(u"b");
    EXPECT_EQ(a->Collection(), &c);
    EXPECT_EQ(a->GetOwner(), &c);
    EXPECT_EQ(b->GetNamePath(), u"TTestCollection[1]");
    EXPECT_EQ(c.Add()->DisplayName(), u"TTestItem");
    EXPECT_EQ(b->DisplayName(), u"b");
    c.Notices.clear();
    c.Delete(0);
    // Two notices for one deletion, in this order, and the text can still be read in both, so the
    // item is still whole when it is extracted.
    EXPECT_EQ(c.Notices, (std::vector<std::string>{"deleting a", "extracting a"}));
    FreeObject(b);  // an item freed alone leaves its collection
    EXPECT_EQ(c.Count(), 1);

    // Moving an item between collections.
    TTestCollection other;
    TTestItem* moved = other.AddText(u"m");
    // Moves the item itself and adds it at the end. From here on c is responsible for freeing it,
    // and the other collection, which is destroyed first, must no longer know of it.
    moved->SetCollection(&c);
    EXPECT_EQ(other.Count(), 0);
    EXPECT_EQ(c.Count(), 2);
    EXPECT_EQ(moved->Index(), 1);
  }  // the collection frees its items
  FreeObject(owner);
}
