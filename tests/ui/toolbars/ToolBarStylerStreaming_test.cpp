// A stored window carries its Office toolbar styler: the style, then the
// appearances that override the style's scheme, and the pictures.
#include <gtest/gtest.h>

#include <string>

#include "classlib/ComponentStreams.h"
#include "classlib/Forms.h"
#include "ui/foundation/menus/AdvMenuStylers.h"
#include "ui/styles/AdvToolBarStylers.h"

namespace {

std::string AsText(TMemoryStream& Binary) {
  Binary.SetPosition(0);
  TMemoryStream text;
  ObjectBinaryToText(&Binary, &text);
  Binary.SetPosition(0);
  return std::string(static_cast<const char*>(text.Memory()), size_t(text.Size()));
}

TEST(ToolBarStylerStreaming, AStoredStylerComesBackWithItsLook) {
  Application->Initialize();
  TComponent owner(nullptr);
  auto* menus = CreateObject<TAdvMenuStyler>(&owner);
  menus->SetName(u"Menus");
  auto* s = CreateObject<TAdvToolBarOfficeStyler>(&owner);
  s->SetName(u"Styler");
  s->SetStyle(bsOffice2007Silver);
  // Values the scheme does not set, which the stream must carry over it.
  s->SetBorderColor(0x102030);
  s->SetRightHandleColorDown(0x405060);
  s->SetFloatingWindowBorderWidth(3);
  s->SetDragGripStyle(dsFlatDots);
  s->SetAdvMenuStyler(menus);
  s->Color()->SetColor(0x010203);
  s->Color()->Mirror()->SetColorMirror(0x040506);
  s->GlowButtonAppearance()->SetColorHot(0x070809);
  s->TabAppearance()->SetTextColorSelected(0x0A0B0C);
  s->TabAppearance()->BackGround()->SetSteps(12);
  s->GroupAppearance()->ToolBarAppearance()->ColorHot()->SetColorTo(0x0D0E0F);
  s->GroupAppearance()->SetGradient(ggDiagonalForward);
  s->AppColor()->SetHoverColor(0x111213);
  s->ButtonAppearance()->SetGlyphPosition(gpBottom);
  TBitmap grip;
  grip.SetSize(4, 6);
  grip.Canvas()->Brush()->SetColor(0x0000FF);
  grip.Canvas()->FillRect(Rect(0, 0, 4, 6));
  s->SetDragGripImage(&grip);

  TMemoryStream m;
  WriteComponent(&m, s);
  const std::string t = AsText(m);
  EXPECT_NE(t.find("Style = 'bsOffice2007Silver'"), std::string::npos) << t;
  EXPECT_NE(t.find("GlowButtonAppearance.ColorHot"), std::string::npos) << t;
  EXPECT_NE(t.find("AdvMenuStyler = Menus"), std::string::npos) << t;
  EXPECT_NE(t.find("DragGripImage"), std::string::npos) << t;
  // AppColor is read before Style, everything else after it.
  EXPECT_LT(t.find("AppColor."), t.find("Style ="));
  EXPECT_LT(t.find("Style ="), t.find("BorderColor ="));

  TComponent other(nullptr);  // another window: the name is taken here
  auto* r = CreateObject<TAdvToolBarOfficeStyler>(&other);
  TReadComponentOptions options;
  options.Owner = &other;
  options.LookupRoot = &owner;
  ReadComponent(&m, r, options);
  EXPECT_EQ(r->Style(), bsOffice2007Silver);
  EXPECT_EQ(r->BorderColor(), TColor(0x102030));
  EXPECT_EQ(r->RightHandleColorDown(), TColor(0x405060));
  EXPECT_EQ(r->FloatingWindowBorderWidth(), 3);
  EXPECT_EQ(r->DragGripStyle(), dsFlatDots);
  EXPECT_EQ(r->AdvMenuStyler(), menus);
  EXPECT_EQ(r->Color()->Color(), TColor(0x010203));
  EXPECT_EQ(r->Color()->Mirror()->ColorMirror(), TColor(0x040506));
  EXPECT_EQ(r->GlowButtonAppearance()->ColorHot(), TColor(0x070809));
  EXPECT_EQ(r->TabAppearance()->TextColorSelected(), TColor(0x0A0B0C));
  EXPECT_EQ(r->TabAppearance()->BackGround()->Steps(), 12);
  EXPECT_EQ(r->GroupAppearance()->ToolBarAppearance()->ColorHot()->ColorTo(), TColor(0x0D0E0F));
  EXPECT_EQ(r->GroupAppearance()->Gradient(), ggDiagonalForward);
  EXPECT_EQ(r->AppColor()->HoverColor(), TColor(0x111213));
  EXPECT_EQ(r->ButtonAppearance()->GlyphPosition(), gpBottom);
  ASSERT_EQ(r->DragGripImage()->Width(), 4);
  EXPECT_EQ(r->DragGripImage()->Height(), 6);
  EXPECT_EQ(r->DragGripImage()->Canvas()->Pixels(1, 1), TColor(0x0000FF));
  // A scheme value that was not changed comes from the style, as stored.
  EXPECT_EQ(r->TabAppearance()->ColorHot(), s->TabAppearance()->ColorHot());
}

// Office 2003 Blue is the style's declared default: a styler in it stores
// no Style and reads back bsCustom, its colours coming from the stored
// appearances; any other style, bsCustom included, is stored. The two fonts
// travel with the styler.
TEST(ToolBarStylerStreaming, TheDefaultStyleIsNotStoredAndTheFontsAre) {
  Application->Initialize();
  const struct {
    TToolBarStyle style;
    const char* stored;  // nullptr: no Style line
    TToolBarStyle read;
  } cases[] = {
      {bsOffice2003Blue, nullptr, bsCustom},
      {bsOffice2007Luna, "Style = 'bsOffice2007Luna'", bsOffice2007Luna},
      {bsCustom, "Style = 'bsCustom'", bsCustom},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.style));
    TComponent owner(nullptr);
    auto* s = CreateObject<TAdvToolBarOfficeStyler>(&owner);
    s->SetName(u"Styler");
    s->SetStyle(c.style);
    s->Font()->SetName(u"Courier New");
    s->Font()->SetHeight(-13);
    s->CaptionFont()->SetStyle(TFontStyles{fsBold});
    s->CaptionFont()->SetColor(TColor(0x00336699));
    TMemoryStream m;
    WriteComponent(&m, s);
    const std::string t = AsText(m);
    // The styler's own Style, not a font's.
    const std::string line = std::string("\n  ") + (c.stored ? c.stored : "Style =");
    EXPECT_EQ(t.find(line) != std::string::npos, c.stored != nullptr) << t;
    EXPECT_NE(t.find("Font.Name = 'Courier New'"), std::string::npos) << t;
    EXPECT_NE(t.find("CaptionFont.Style"), std::string::npos) << t;

    TComponent other(nullptr);
    auto* r = CreateObject<TAdvToolBarOfficeStyler>(&other);
    TReadComponentOptions options;
    options.Owner = &other;
    ReadComponent(&m, r, options);
    EXPECT_EQ(r->Style(), c.read);
    EXPECT_EQ(r->TabAppearance()->ColorHot(), s->TabAppearance()->ColorHot());
    EXPECT_EQ(r->GlowButtonAppearance()->ColorDown(), s->GlowButtonAppearance()->ColorDown());
    EXPECT_EQ(r->Font()->Name(), u"Courier New");
    EXPECT_EQ(r->Font()->Height(), -13);
    EXPECT_EQ(r->CaptionFont()->Style(), TFontStyles{fsBold});
    EXPECT_EQ(r->CaptionFont()->Color(), TColor(0x00336699));
  }
}

}  // namespace
