// The appearance objects on their own: which writes report, their start
// values, copying between them and the system-font switch.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "ui/styles/AdvToolBarAppearance.h"

using namespace AdvToolBar;

namespace {

// Counts the OnChange reports of one object.
template <class T>
struct Watched {
  // The handler set below keeps a pointer to this Watched, so a Watched must stay where it was
  // built; moving it would leave the handler counting into the old place.
  std::unique_ptr<T> Obj = std::make_unique<T>();
  // Counting starts once the handler is attached, so anything the object's own constructor writes
  // is not included.
  int Reports = 0;
  // The sender has to be the watched object itself, even when the write went to one of its inner
  // objects: an owner passes on an inner change under its own name.
  Watched() { Obj->OnChange = [this](TObject* Sender) {
      EXPECT_EQ(Sender, Obj.get());
      ++Reports;
    }; }
};

struct ReportCase {
  const char* What;
  std::function<int()> Run;  // performs the write, returns the number of reports
  // An exact count, so a setter that starts reporting twice fails just as one that falls silent.
  int Expected;
};

// Wraps one write as a function that builds a new watched object each time it runs, so every row
// starts from the start values and no row affects another. The type has to be named at the call,
// as in On<TTabAppearance>, because it cannot be deduced from a lambda taking auto*.
template <class T>
std::function<int()> On(std::function<void(T*)> act) {
  return [act] {
    Watched<T> w;
    act(w.Obj.get());
    return w.Reports;
  };
}

}  // namespace

// Which write reports and which does not, class by class.
TEST(Appearance, ReportTable) {
  // Rows marked "equal" write the value the property already has. Expecting 0 there means the
  // setter compares first, as with the button's clNone; expecting 1 means it reports regardless,
  // as with the gradient background's clWhite. Neighbouring properties can differ:
  // GradientDirection reports, GradientDirectionHot does not. For inner objects the result depends
  // on the owner: a group passes on its page appearance's Color, while a mirrored gradient stays
  // silent about its mirror. A ShadowColor write on that same page appearance gives 0, since the
  // tab appearance does not report it in the first place.
  const ReportCase cases[] = {
      {"ButtonAppearance.Color new", On<TButtonAppearance>([](auto* o) { o->SetColor(1); }), 1},
      {"ButtonAppearance.Color equal", On<TButtonAppearance>([](auto* o) { o->SetColor(clNone); }), 0},
      {"ButtonAppearance.GradientDirection", On<TButtonAppearance>([](auto* o) { o->SetGradientDirection(gdHorizontal); }), 1},
      {"ButtonAppearance.GradientDirectionHot", On<TButtonAppearance>([](auto* o) { o->SetGradientDirectionHot(gdHorizontal); }), 0},
      {"ButtonAppearance.GradientDirectionDown", On<TButtonAppearance>([](auto* o) { o->SetGradientDirectionDown(gdHorizontal); }), 0},
      {"ButtonAppearance.GradientDirectionChecked", On<TButtonAppearance>([](auto* o) { o->SetGradientDirectionChecked(gdHorizontal); }), 0},
      {"ButtonAppearance.BorderHotColor", On<TButtonAppearance>([](auto* o) { o->SetBorderHotColor(1); }), 0},
      {"ButtonAppearance.BorderDownColor", On<TButtonAppearance>([](auto* o) { o->SetBorderDownColor(1); }), 0},
      {"ButtonAppearance.BorderCheckedColor", On<TButtonAppearance>([](auto* o) { o->SetBorderCheckedColor(1); }), 1},
      {"ButtonAppearance.CaptionFont equal", On<TButtonAppearance>([](auto* o) { o->SetCaptionFont(o->CaptionFont()); }), 1},
      {"ButtonAppearance.SystemFont", On<TButtonAppearance>([](auto* o) { o->SetSystemFont(false); o->SetSystemFont(true); }), 0},
      {"GradientBackground.Color equal", On<TGradientBackground>([](auto* o) { o->SetColor(clWhite); }), 1},
      {"GradientBackground.Steps equal", On<TGradientBackground>([](auto* o) { o->SetSteps(64); }), 1},
      {"VistaGradientBackground.Mirror.Color", On<TVistaGradientBackground>([](auto* o) { o->Mirror()->SetColor(1); }), 0},
      {"MirrorGradient.ColorMirror", On<TMirrorGradient>([](auto* o) { o->SetColorMirror(1); }), 1},
      {"MirrorGradient.ColorMirror equal", On<TMirrorGradient>([](auto* o) { o->SetColorMirror(0xEDD9C8); }), 0},
      {"ContainerAppearance.LineColor", On<TContainerAppearance>([](auto* o) { o->SetLineColor(1); }), 1},
      {"TabAppearance.BorderColorSelected", On<TTabAppearance>([](auto* o) { o->SetBorderColorSelected(1); }), 1},
      {"TabAppearance.BorderColorHot", On<TTabAppearance>([](auto* o) { o->SetBorderColorHot(1); }), 0},
      {"TabAppearance.ShadowColor", On<TTabAppearance>([](auto* o) { o->SetShadowColor(1); }), 0},
      {"TabAppearance.HighLightColorSelectedHot", On<TTabAppearance>([](auto* o) { o->SetHighLightColorSelectedHot(1); }), 0},
      {"TabAppearance.BackGround.Color equal", On<TTabAppearance>([](auto* o) { o->BackGround()->SetColor(clWhite); }), 1},
      {"TabAppearance.SetBackGround", On<TTabAppearance>([](auto* o) { TGradientBackground g; g.SetColor(5); o->SetBackGround(&g); }), 0},
      {"TabAppearance.Font", On<TTabAppearance>([](auto* o) { o->Font()->SetSize(20); }), 0},
      {"TabAppearance.GradientMirrorDisabled", On<TTabAppearance>([](auto* o) { o->SetGradientMirrorDisabled(ggRadial); }), 1},
      {"VistaBackground.Steps", On<TVistaBackground>([](auto* o) { o->SetSteps(2); }), 1},
      {"VistaPageBackground.HighLightColor", On<TVistaPageBackground>([](auto* o) { o->SetHighLightColor(1); }), 0},
      {"VistaTextBackground.TextColorExtended", On<TVistaTextBackground>([](auto* o) { o->SetTextColorExtended(1); }), 1},
      {"VistaTextBackground.Font", On<TVistaTextBackground>([](auto* o) { TFont f; o->SetFont(&f); }), 0},
      {"CaptionAppearance.CaptionBorderColorHot", On<TCaptionAppearance>([](auto* o) { o->SetCaptionBorderColorHot(1); }), 1},
      {"ToolBarAppearance.Color.Color", On<TToolBarAppearance>([](auto* o) { o->Color()->SetColor(1); }), 0},
      {"ToolBarAppearance.BorderColorHot", On<TToolBarAppearance>([](auto* o) { o->SetBorderColorHot(1); }), 1},
      {"GroupAppearance.PageAppearance.Color", On<TGroupAppearance>([](auto* o) { o->PageAppearance()->SetColor(1); }), 1},
      {"GroupAppearance.PageAppearance.ShadowColor", On<TGroupAppearance>([](auto* o) { o->PageAppearance()->SetShadowColor(1); }), 0},
      {"GroupAppearance.TabAppearance.BackGround.Steps", On<TGroupAppearance>([](auto* o) { o->TabAppearance()->BackGround()->SetSteps(64); }), 1},
      {"GroupAppearance.ToolBarAppearance.BorderColor", On<TGroupAppearance>([](auto* o) { o->ToolBarAppearance()->SetBorderColor(1); }), 1},
      {"GroupAppearance.CaptionAppearance.CaptionColor", On<TGroupAppearance>([](auto* o) { o->CaptionAppearance()->SetCaptionColor(1); }), 1},
      {"GroupAppearance.Steps", On<TGroupAppearance>([](auto* o) { o->SetSteps(8); }), 0},
      {"GroupAppearance.Background", On<TGroupAppearance>([](auto* o) { o->SetBackground(1); }), 1},
      {"QATAppearance.FullSizeColorTo", On<TQATAppearance>([](auto* o) { o->SetFullSizeColorTo(1); }), 1},
      {"AppColor.HoverColor equal", On<TAppColor>([](auto* o) { o->SetHoverColor(0xF7E6CD); }), 0},
      {"AppColor.HoverColor new", On<TAppColor>([](auto* o) { o->SetHoverColor(1); }), 1},
  };
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(c.What);
    // The object is built, written to and destroyed inside Run, so only the count is left to
    // compare.
    EXPECT_EQ(c.Run(), c.Expected);
  }
}

TEST(Appearance, FontsFollowTheDefaultToolbarFont) {
  TTabAppearance tab;
  TVistaTextBackground caption;
  TGroupAppearance group;
  TButtonAppearance button;
  // All four take the same default font, but the tab and the text background start at 8 points
  // while the group and the button start at 9.
  EXPECT_EQ(tab.Font()->Name(), u"Segoe UI");
  EXPECT_EQ(tab.Font()->Size(), 8);
  EXPECT_EQ(caption.Font()->Size(), 8);
  EXPECT_EQ(group.Font()->Size(), 9);
  EXPECT_EQ(button.CaptionFont()->Size(), 9);
  // Switching the system font off and on gives the full default size.
  tab.SetSystemFont(false);
  // The switch has to go off first so that turning it on is a real change. The tab then goes from
  // 8 to 9 points, so off and on again does not bring back the start size.
  tab.SetSystemFont(true);
  EXPECT_EQ(tab.Font()->Size(), 9);
  TFont mono;
  mono.SetName(u"Courier New");
  button.SetCaptionFont(&mono);
  // Turning the system font off leaves the current font alone, so Courier New survives. Turning it
  // on again overwrites the name, and a font chosen by the caller is lost.
  button.SetSystemFont(false);
  EXPECT_EQ(button.CaptionFont()->Name(), u"Courier New");
  button.SetSystemFont(true);
  EXPECT_EQ(button.CaptionFont()->Name(), u"Segoe UI");

  TFont f;
  // With false as the second argument the result is Tahoma at 8 points, unlike the Segoe UI that
  // the appearance objects start with.
  SetToolBarDefaultFont(&f, false);
  EXPECT_EQ(f.Name(), u"Tahoma");
  EXPECT_EQ(f.Size(), 8);
}

TEST(Appearance, ClearValuesBlanksEveryColourOnly) {
  Watched<TTabAppearance> w;
  TTabAppearance* t = w.Obj.get();
  t->ClearValues();
  // Clearing is silent, so an owner that waits for OnChange does not learn of it.
  EXPECT_EQ(w.Reports, 0);
  // Seven colours taken from different states and parts stand in for the full set.
  for (TColor c : {t->BorderColor(), t->BorderColorHot(), t->ColorSelectedTo(), t->ColorMirrorDisabledTo(),
                   t->TextColorDisabled(), t->ShadowColor(), t->HighLightColorDown()})
    EXPECT_EQ(c, clNone);
  // The gradient kind and the inner background's colour are not blanked; clWhite is the
  // background's start value.
  EXPECT_EQ(t->Gradient(), ggVertical);
  EXPECT_EQ(t->BackGround()->Color(), clWhite);
}

TEST(Appearance, CopyingBetweenObjects) {
  // A plain gradient into a mirrored one: four values, mirror kept; and back.
  TGradientBackground plain;
  plain.SetColor(1);
  plain.SetColorTo(2);
  plain.SetDirection(gdVertical);
  plain.SetSteps(3);
  TVistaGradientBackground vista;
  // Set before the copy and unlike any value in the source, so a mirror that was reset or
  // overwritten would show.
  vista.Mirror()->SetColor(9);
  // The plain source has no mirror to give, so only the gradient values arrive and the mirror's 9
  // stays.
  vista.Assign(&plain);
  EXPECT_EQ(vista.Color(), 1);
  EXPECT_EQ(vista.Steps(), 3);
  EXPECT_EQ(vista.Mirror()->Color(), 9);
  TVistaGradientBackground other;
  other.SetColor(7);
  other.Mirror()->SetColor(8);
  // With a source of the same class the mirror is copied too, taking it from 9 to 8.
  vista.Assign(&other);
  EXPECT_EQ(vista.Mirror()->Color(), 8);
  // In the other direction the plain gradient takes the values it has a place for and leaves the
  // mirror out.
  plain.Assign(&other);
  EXPECT_EQ(plain.Color(), 7);

  // A background into a text background keeps the text colours and font.
  TVistaBackground back;
  back.SetColor(0x111111);
  back.SetShadowColor(0x222222);
  TVistaTextBackground text;
  text.SetTextColor(0x333333);
  text.Assign(&back);
  EXPECT_EQ(text.Color(), 0x111111);
  EXPECT_EQ(text.ShadowColor(), 0x222222);
  EXPECT_EQ(text.TextColor(), 0x333333);

  // A quick access toolbar copy leaves the target's steps.
  TQATAppearance qa, qb;
  qa.SetSteps(5);
  qa.SetColor(6);
  qb.Assign(&qa);
  EXPECT_EQ(qb.Color(), 6);
  // 64 is the start value. The source's 5 does not arrive although its colour does, so a caller
  // who wants the same steps has to set them separately.
  EXPECT_EQ(qb.Steps(), 64);

  // The tab copy reports only for its two text colours.
  Watched<TTabAppearance> tw;
  TTabAppearance source;
  source.SetColor(1);
  source.SetTextColor(2);
  source.SetTextColorHot(3);
  // Written alone on a tab, a background colour reports, but inside the copy it adds nothing. Four
  // values change here and the count is still 2, one for each text colour.
  source.BackGround()->SetColor(4);
  tw.Obj->Assign(&source);
  EXPECT_EQ(tw.Reports, 2);
  EXPECT_EQ(tw.Obj->Color(), 1);
  EXPECT_EQ(tw.Obj->BackGround()->Color(), 4);

  // A group copy reports through its inner objects.
  TGroupAppearance ga, gb;
  ga.PageAppearance()->SetGradient(ggRadial);
  ga.SetColor(0x123);
  Watched<TGroupAppearance> gw;
  gw.Obj->Assign(&ga);
  EXPECT_EQ(gw.Obj->Color(), 0x123);
  EXPECT_EQ(gw.Obj->PageAppearance()->Gradient(), ggRadial);
  // Only a lower limit: the exact number depends on how many of the inner writes report, and that
  // may change without harm.
  EXPECT_GE(gw.Reports, 1);

  // The application colours copy eight of their nine values.
  TAppColor a, b;
  a.SetHoverBorderColor(1);
  a.SetSelectedColor(2);
  b.Assign(&a);
  EXPECT_EQ(b.SelectedColor(), 2);
  // HoverBorderColor is the value left out. The source holds 1, but the target keeps its start
  // value, while SelectedColor does become 2.
  EXPECT_EQ(b.HoverBorderColor(), 0xE7BE7A);
}

// Who rejects a foreign source, and who ignores it.
TEST(Appearance, ForeignSources) {
  TFont font;
  TMirrorGradient mirror;
  TContainerAppearance container;
  TVistaBackground vista;
  TVistaTextBackground text;
  TCaptionAppearance caption;
  TToolBarAppearance toolbar;
  TGroupAppearance group;
  TQATAppearance qat;
  // Going through the base class pointer shows that each class's own Assign is reached by a
  // virtual call.
  for (TPersistent* p : std::initializer_list<TPersistent*>{&mirror, &container, &vista, &text, &caption, &toolbar,
                                                            &group, &qat}) {
    SCOPED_TRACE(ToUtf8(p->ClassName()));
    try {
      p->Assign(&font);
      // Reached only if Assign returned normally. It records a failure without leaving the loop,
      // so the remaining classes are still tried.
      ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), u"Cannot assign a TFont to a " + p->ClassName());
    }
  }
  TButtonAppearance button;
  TGradientBackground gradient;
  TTabAppearance tab;
  TAppColor app;
  // These four accept a font without complaint, so a caller who passes the wrong kind of object
  // gets no sign of it. Only the absence of an error is checked, not the values afterwards.
  for (TPersistent* p : std::initializer_list<TPersistent*>{&button, &gradient, &tab, &app})
    EXPECT_NO_THROW(p->Assign(&font));
}
