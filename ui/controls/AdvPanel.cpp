/*
 * Draws and runs a panel with a caption bar, a body of HTML-like text and a status strip, and a
 * group that lays such panels out under a scroll bar. Caption and strip report changes through
 * callbacks that the panel's constructor ties to repainting, measuring or rebuilding the caption
 * texture. A collapse starts in SetCollaps, continues in CollapseTick and ends in FinishCollapse,
 * and Synchronize passes size changes on to a parent group. FFullHeight holds the extent to expand
 * to, a height under a top caption and a width beside a side caption. Event handlers may free the
 * panel, hence the AliveToken tests after they run.
 */
#include "ui/controls/AdvPanel.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "classlib/Forms.h"
#include "classlib/Registry.h"
#include "platform/Gdi.h"
#include "platform/Messages.h"
#include "platform/Metrics.h"
#include "platform/Shell.h"
#include "platform/Version.h"
#include "platform/Window.h"
#include "ui/controls/APXPVS.h"
#include "ui/controls/AdvPanelStylers.h"
#include "ui/foundation/html/MiniHtml.h"

// ==== Routines of the unit =================================================================

namespace {

// Folds only the letters A to Z, by adding 32, so an accented capital does not match its small
// form. A text shorter than the prefix is refused before the loop, which keeps s[i] in range, and
// an empty prefix matches every text.
bool StartsWithNoCase(const String& s, const String& p) {
  if (s.size() < p.size()) return false;
  for (size_t i = 0; i < p.size(); ++i) {
    char16_t a = s[i], b = p[i];
    if (a >= 'A' && a <= 'Z') a = char16_t(a + 32);
    if (b >= 'A' && b <= 'Z') b = char16_t(b + 32);
    if (a != b) return false;
  }
  return true;
}

// Removes every span from Open to the next Close (both exact), tags included;
// an Open without its Close leaves the rest as it is.
void DropSpans(String& s, const String& Open, const String& Close) {
  size_t from = 0;
  for (;;) {
    size_t a = s.find(Open, from);
    if (a == String::npos) return;
    size_t b = s.find(Close, a + Open.size());
    if (b == String::npos) return;
    s.erase(a, b + Close.size() - a);
    // The text behind the removed span now starts at a, so the search resumes there and not
    // further on. Two spans that directly follow each other are both removed this way.
    from = a;
  }
}

// Works in place and steps over the inserted text, so a replacement that contained the pattern
// would not be replaced again. Pattern has to be non-empty, because the scan advances by matching
// and consuming it; the callers here pass four-character literals.
void ReplaceNoCase(String& s, const String& Pattern, const String& By) {
  size_t i = 0;
  while (i + Pattern.size() <= s.size()) {
    if (StartsWithNoCase(String(s, i, Pattern.size()), Pattern)) {
      s.replace(i, Pattern.size(), By);
      i += By.size();
    } else {
      ++i;
    }
  }
}

TRect Inflated(TRect r, Integer dx, Integer dy) {
  InflateRect(r, dx, dy);
  return r;
}

// The shift picks the byte: 0 for red, 8 for green, 16 for blue. ColorToRGB comes first because a
// TColor may be a system colour constant, whose low bytes are an index and not colour values.
int Channel(TColor c, int shift) { return (ColorToRGB(c) >> shift) & 0xFF; }

}  // namespace

// Gives the plain text for places that draw without the HTML engine, such as the rotated side
// captions. Line breaks and rules must be turned into CR LF first, since the loop below drops
// whatever stands between angle brackets. Spans marked z go next, with their content, because the
// loop alone would remove the tags and leave the hidden text behind. Only the bare four-character
// form of the break tag gives a new line; a variant with a slash or attributes is simply dropped.
String StripHtmlTags(const String& Text) {
  String s = Text;
  ReplaceNoCase(s, u"<BR>", u"\r\n");
  ReplaceNoCase(s, u"<HR>", u"\r\n");
  DropSpans(s, u"<z>", u"</z>");
  DropSpans(s, u"<Z>", u"</Z>");
  String out;
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == u'<') {
      size_t close = s.find(u'>', i);
      if (close == String::npos) {
        // An opening bracket with no closing one after it is not a tag, so the rest of the text is
        // kept as it stands: "a < b" comes out unchanged.
        out.append(s, i, String::npos);
        break;
      }
      i = close + 1;
    } else {
      out.push_back(s[i++]);
    }
  }
  return out;
}

// Paints the gradient as solid rectangles, one per band. Bands is held to 1 to 32, which rules out
// a division by zero and means that callers asking for 64 or 40 get 32. The colour step is a
// fraction of the whole difference, so band i shows Color1 plus i steps and the last band stops
// one step short of Color2: from 0 to 255 in 32 bands the last value is 247.
void FillBandGradient(TCanvas* Canvas, TColor Color1, TColor Color2, Integer Bands, const TRect& R, bool Horizontal) {
  const int n = std::clamp<Integer>(Bands, 1, 32);
  const double sr = (Channel(Color2, 0) - Channel(Color1, 0)) / double(n);
  const double sg = (Channel(Color2, 8) - Channel(Color1, 8)) / double(n);
  const double sb = (Channel(Color2, 16) - Channel(Color1, 16)) / double(n);
  const double size = Horizontal ? (R.Right - R.Left) / double(n) : (R.Bottom - R.Top) / double(n);
  for (int i = 0; i < n; ++i) {
    const int r = Channel(Color1, 0) + int(std::nearbyint(i * sr));
    const int g = Channel(Color1, 8) + int(std::nearbyint(i * sg));
    const int b = Channel(Color1, 16) + int(std::nearbyint(i * sb));
    const TColor c = TColor(r | (g << 8) | (b << 16));
    Canvas->Pen()->SetColor(c);
    Canvas->Brush()->SetColor(c);
    const Word o = Word(std::nearbyint(i * size));
    if (Horizontal) {
      // A band is one pixel longer than its truncated size, so that rounding leaves no gaps, and
      // the next band paints over the overlap. For a width of 100 and 32 bands the size is 3.125:
      // band 1 covers 3 to 7 and band 2 starts at 6. The minimum keeps the last band, 97 to 101,
      // from passing the edge at 100.
      const Integer e = std::min<Integer>(R.Left + o + Integer(std::trunc(size)) + 1, R.Right);
      Canvas->Rectangle(R.Left + o, R.Top, e, R.Bottom);
    } else {
      const Integer e = std::min<Integer>(R.Top + o + Integer(std::trunc(size)) + 1, R.Bottom);
      Canvas->Rectangle(R.Left, R.Top + o, R.Right, e);
    }
  }
}

// P is the share of Color1 in percent. At 100 the colour is returned untouched, so a system colour
// stays symbolic; otherwise both are resolved to RGB and mixed by channel. Black at 20 percent
// over white gives 0.2 * 0 + 0.8 * 255 = 204 in each channel.
TColor BlendPercent(TColor Color1, TColor Color2, Integer P) {
  if (P == 100) return Color1;
  const double f = P / 100.0;
  auto mix = [&](int shift) {
    return int(std::nearbyint(f * Channel(Color1, shift) + (1 - f) * Channel(Color2, shift)));
  };
  return TColor(mix(0) | (mix(8) << 8) | (mix(16) << 16));
}


namespace {

// A two-part gradient (colour → colour-to, mirror → mirror-to) split along
// the direction; one gradient when the mirror colour is clNone.
void DrawPanelGradient(TCanvas* Canvas, const TRect& R, TColor Color, TColor ColorTo, TColor Mirror, TColor MirrorTo,
                       TPanelGradientDirection Direction, TColor Frame, bool Fill) {
  if (Fill && Color != clNone) {
    if (Mirror != clNone) {
      TRect a = R, b = R;
      if (Direction == gdHorizontal) {
        // The second half starts exactly where the first one ends, so an odd extent leaves no
        // seam: a width of 101 splits into 50 and 51.
        a.Right = R.Left + (R.Right - R.Left) / 2;
        b.Left = a.Right;
      } else {
        a.Bottom = R.Top + (R.Bottom - R.Top) / 2;
        b.Top = a.Bottom;
      }
      FillBandGradient(Canvas, Color, ColorTo, 32, a, Direction == gdHorizontal);
      FillBandGradient(Canvas, Mirror, MirrorTo, 32, b, Direction == gdHorizontal);
    } else {
      FillBandGradient(Canvas, Color, ColorTo, 32, R, Direction == gdVertical);
    }
  }
  if (Frame != clNone) {
    Canvas->Brush()->SetColor(Frame);
    Canvas->FrameRect(R);
  }
}

// Accepts a null pointer, so callers can test an optional glyph directly. The size test matters
// too, because glyph sizes are used as button extents and picture sizes as offsets.
bool HasPicture(const TBitmap* b) { return b && !b->Empty() && b->Width() > 0 && b->Height() > 0; }

// Guards a flag for the length of a scope, whatever leaves it.
struct TFlagGuard {
  bool& Flag;
  // Set to true to leave the flag on after the scope. SetCollaps does this when the timer carries
  // the collapse on and CollapseTick becomes responsible for clearing it.
  bool Keep = false;
  explicit TFlagGuard(bool& f) : Flag(f) { Flag = true; }
  ~TFlagGuard() {
    if (!Keep) Flag = false;
  }
};

}  // namespace

// ==== TPanelCaption ====================================================================

TPanelCaption::TPanelCaption()
    : FFont(std::make_unique<TFont>()),
      FMinGlyph(std::make_unique<TBitmap>()),
      FCloseMinGlyph(std::make_unique<TBitmap>()),
      FCloseMaxGlyph(std::make_unique<TBitmap>()),
      FMaxGlyph(std::make_unique<TBitmap>()),
      FBackground(std::make_unique<TBitmap>()),
      FOfficeHint(std::make_unique<TAdvHintInfo>()) {
  // The colour is set before the handler is attached, so giving the font its starting colour
  // raises no change event while the caption is still being built.
  FFont->SetColor(clHighlightText);
  FFont->OnChange = [this](TObject* s) { FontChanged(s); };
}
TPanelCaption::~TPanelCaption() = default;

// Goes through the setters, so the change callbacks run and glyphs, font and background are copied
// into the bitmaps and font this object already owns. Text, position, top indent and visibility
// are not taken over, because a style must not rename, move or show a caption; AddPanel therefore
// copies the visibility separately.
void TPanelCaption::Assign(const TPersistent* Source) {
  auto* c = dynamic_cast<const TPanelCaption*>(Source);
  if (!c) return TPersistent::Assign(Source);
  SetBackground(c->FBackground.get());
  SetButtonPosition(c->FButtonPosition);
  SetColor(c->FColor);
  SetColorTo(c->FColorTo);
  SetCloseColor(c->FCloseColor);
  SetCloseButton(c->FCloseButton);
  SetCloseButtonColor(c->FCloseButtonColor);
  SetCloseButtonHoverColor(c->FCloseButtonHoverColor);
  SetCloseMinGlyph(c->FCloseMinGlyph.get());
  SetCloseMaxGlyph(c->FCloseMaxGlyph.get());
  SetFlat(c->FFlat);
  SetFont(c->FFont.get());
  SetHeight(c->FHeight);
  SetIndent(c->FIndent);
  SetMinGlyph(c->FMinGlyph.get());
  SetMaxGlyph(c->FMaxGlyph.get());
  SetMinMaxButton(c->FMinMaxButton);
  SetMinMaxButtonColor(c->FMinMaxButtonColor);
  SetMinMaxButtonHoverColor(c->FMinMaxButtonHoverColor);
  SetShadeLight(c->FShadeLight);
  SetShadeGrain(c->FShadeGrain);
  SetShadeType(c->FShadeType);
  SetShape(c->FShape);
  SetGradientDirection(c->FGradientDirection);
}

// Setters for values that the shaded bar depends on end in ShadeChanged, the others in Changed. A
// new property that influences BuildShadedHeader or DrawCaptionShade belongs to the first kind,
// otherwise the old texture stays in use.
void TPanelCaption::SetBackground(const TBitmap* Value) {
  FBackground->Assign(Value);
  ShadeChanged();
}
void TPanelCaption::SetColor(TColor Value) {
  if (FColor == Value) return;
  FColor = Value;
  ShadeChanged();
}
void TPanelCaption::SetColorTo(TColor Value) {
  FColorTo = Value;
  Changed();
}
void TPanelCaption::SetCloseColor(TColor Value) {
  if (FCloseColor == Value) return;
  FCloseColor = Value;
  Changed();
}
void TPanelCaption::SetCloseButton(bool Value) {
  if (FCloseButton == Value) return;
  FCloseButton = Value;
  Changed();
}
void TPanelCaption::SetCloseButtonColor(TColor Value) {
  if (FCloseButtonColor == Value) return;
  FCloseButtonColor = Value;
  Changed();
}
void TPanelCaption::SetCloseMinGlyph(const TBitmap* Value) {
  FCloseMinGlyph->Assign(Value);
  Changed();
}
void TPanelCaption::SetCloseMaxGlyph(const TBitmap* Value) {
  FCloseMaxGlyph->Assign(Value);
  Changed();
}
void TPanelCaption::SetFlat(bool Value) {
  FFlat = Value;
  ShadeChanged();
}
void TPanelCaption::SetFont(const TFont* Value) {
  FFont->Assign(Value);
  // The panel's handler may drop ParentFont at design time, so this event comes before the general
  // change that leads to realigning and repainting.
  Fire(OnFontChange, this);
  Changed();
}
void TPanelCaption::SetGradientDirection(TPanelGradientDirection Value) {
  FGradientDirection = Value;
  Changed();
}
void TPanelCaption::SetHeight(Integer Value) {
  if (FHeight == Value) return;
  FHeight = Value;
  Changed();
}
void TPanelCaption::SetIndent(Integer Value) {
  if (FIndent == Value) return;
  FIndent = Value;
  Changed();
}
void TPanelCaption::SetMaxGlyph(const TBitmap* Value) { FMaxGlyph->Assign(Value); }
void TPanelCaption::SetMinGlyph(const TBitmap* Value) { FMinGlyph->Assign(Value); }
void TPanelCaption::SetMinMaxButton(bool Value) {
  if (FMinMaxButton == Value) return;
  FMinMaxButton = Value;
  Changed();
}
void TPanelCaption::SetMinMaxButtonColor(TColor Value) {
  if (FMinMaxButtonColor == Value) return;
  FMinMaxButtonColor = Value;
  Changed();
}
// Raises only OnPositionChange. The panel's handler for it measures the text again, rebuilds the
// texture for the new orientation and repaints, so a separate Changed call is not needed.
void TPanelCaption::SetPosition(TCaptionPosition Value) {
  if (FPosition == Value) return;
  FPosition = Value;
  Fire(OnPositionChange, this);
}
void TPanelCaption::SetShadeLight(Integer Value) {
  FShadeLight = std::max<Integer>(Value, 200);
  ShadeChanged();
}
void TPanelCaption::SetShadeGrain(Byte Value) {
  FShadeGrain = Value;
  ShadeChanged();
}
void TPanelCaption::SetShadeType(TShadeType Value) {
  FShadeType = Value;
  ShadeChanged();
}
void TPanelCaption::SetShape(TCaptionShape Value) {
  FShape = Value;
  ShadeChanged();
}
void TPanelCaption::SetText(const String& Value) {
  FText = Value;
  Changed();
}
void TPanelCaption::SetTopIndent(Integer Value) {
  if (FTop == Value) return;
  FTop = Value;
  Changed();
}
// There is no test for an equal value, so setting the same visibility again still raises both
// notifications. OnStateChange reaches the panel's StateChanged, which a group overrides to
// arrange its panels anew.
void TPanelCaption::SetVisible(bool Value) {
  FVisible = Value;
  Changed();
  Fire(OnStateChange, this);
}

// ==== TPanelStatusBar / TPanelPosition / TAutoSize =========================================

TPanelStatusBar::TPanelStatusBar() : FFont(std::make_unique<TFont>()) {
  FFont->SetName(u"Tahoma");
  FFont->OnChange = [this](TObject*) { Fire(OnChange, this); };
}
TPanelStatusBar::~TPanelStatusBar() = default;

// Copies the look only. Text, visibility and height stay with the target, so applying a style does
// not make a status strip appear or change what it says. A source of another type is ignored
// without an error, unlike in the other Assign methods here.
void TPanelStatusBar::Assign(const TPersistent* Source) {
  auto* s = dynamic_cast<const TPanelStatusBar*>(Source);
  if (!s) return;
  SetColor(s->FColor);
  SetColorTo(s->FColorTo);
  SetGradientDirection(s->FGradientDirection);
  SetBorderStyle(s->FBorderStyle);
  SetBorderColor(s->FBorderColor);
  SetFont(s->FFont.get());
  SetTopIndent(s->FTopIndent);
}

void TPanelPosition::Assign(const TPersistent* Source) {
  auto* p = dynamic_cast<const TPanelPosition*>(Source);
  if (!p) return TPersistent::Assign(Source);
  FKey = p->FKey;
  FSection = p->FSection;
  FSave = p->FSave;
  FLocation = p->FLocation;
}

void TAutoSize::Assign(const TPersistent* Source) {
  auto* a = dynamic_cast<const TAutoSize*>(Source);
  if (!a) return TPersistent::Assign(Source);
  SetEnabled(a->FEnabled);
  FHeight = a->FHeight;
  FWidth = a->FWidth;
}
void TAutoSize::SetEnabled(bool Value) {
  FEnabled = Value;
  // A TAutoSize made without an owner, as a plain value holder, can be switched on without effect;
  // only an owned one makes its panel measure itself.
  if (Value && FOwner) FOwner->UpdateAutoSize();
}

// ==== TCustomAdvPanel: construction ===========================================================

TCustomAdvPanel::TCustomAdvPanel(TComponent* AOwner) : TCustomPanel(AOwner) {
  FControlStyle.Exclude(csSetCaption);
  FText.clear();
  TControl::SetText(String());
  FImage = std::make_unique<TAdvImage>();
  FCaption = std::make_unique<TPanelCaption>();
  // Children are realigned only if there are some, since a change of caption height moves the area
  // AlignControls leaves them. The repaint follows in any case.
  FCaption->OnChange = [this](TObject*) {
    if (ControlCount() > 0) Realign();
    Invalidate();
  };
  FCaption->OnShadeChange = [this](TObject*) { BuildShadedHeader(); };
  FCaption->OnStateChange = [this](TObject*) { StateChanged(); };
  FCaption->OnFontChange = [this](TObject*) {
    // At design time the panel keeps following its parent's font only while caption and panel
    // share the same font handle. Giving the caption a font of its own therefore switches
    // ParentFont off.
    if (FDesignTime && ParentFont()) SetParentFont(FCaption->Font()->Handle() == Font()->Handle());
  };
  FCaption->OnPositionChange = [this](TObject*) {
    UpdateAutoSize();
    BuildShadedHeader();
    Invalidate();
  };
  FImage->OnChange = [this](TObject*) { Invalidate(); };
  FPosition = std::make_unique<TPanelPosition>(this);
  FImageCache = std::make_unique<THTMLPictureCache>();
  SetDoubleBuffered(true);
  FShadedHeader = std::make_unique<TBitmap>();
  FOfficeHint = std::make_unique<TAdvHintInfo>();
  FIsWinXP = IsWinXPOrLater();
  FAutoSize = std::make_unique<TAutoSize>(this);
  FOldColor = Color();
  FStatusBar = std::make_unique<TPanelStatusBar>();
  FStatusBar->OnChange = [this](TObject*) { Invalidate(); };
  FShadeRandom.seed(static_cast<std::mt19937::result_type>(
      std::chrono::steady_clock::now().time_since_epoch().count()));
  // The timer is owned by the panel and can be destroyed ahead of it. Notification then clears the
  // pointer, which is why the code that uses the timer tests it for null.
  FCollapseTimer = CreateObject<TTimer>(this);
  FCollapseTimer->SetEnabled(false);
  FCollapseTimer->SetOnTimer([this](TObject*) { CollapseTick(); });
  // The size is set last because SetWidth and SetHeight read the caption's position to decide
  // which of the two is the extent to expand to. With a top caption, SetHeight records 200 in
  // FFullHeight here.
  SetWidth(300);
  SetHeight(200);
  FDesignTime = ComponentState().Contains(csDesigning) && !ComponentState().Contains(csLoading);
}

TCustomAdvPanel::~TCustomAdvPanel() {
  // A running collapse ends here: its timer must not tick into a freed panel.
  if (FCollapseTimer) FCollapseTimer->SetEnabled(false);
  // DestroyWnd saves as well when the window goes first, so this covers a panel whose window still
  // exists. The exception has to be caught on the spot, since one that leaves a C++ destructor
  // ends the program.
  if (HandleAllocated() && FPosition->Save()) {
    try {
      SavePosition();
    } catch (const Exception&) {
      // The panel goes anyway; a store that cannot be written loses only the
      // remembered position.
    }
  }
}

// Image list, picture container and styler belong to others and can be freed before the panel.
// Their setters ask for this notice with FreeNotification, and clearing the pointers here keeps
// later painting from using a freed object.
void TCustomAdvPanel::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomPanel::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FImages) FImages = nullptr;
  if (AComponent == FContainer) FContainer = nullptr;
  if (AComponent == FStyler) FStyler = nullptr;
  if (AComponent == FCollapseTimer) FCollapseTimer = nullptr;
}

// Copies through the setters, so repainting and measuring happen along the way. The collapse state
// and the styler are not copied: the target stays open or closed as it was and keeps the styler it
// has.
void TCustomAdvPanel::Assign(const TPersistent* Source) {
  auto* p = dynamic_cast<const TCustomAdvPanel*>(Source);
  if (!p) return TCustomPanel::Assign(Source);
  SetAnchorHint(p->FAnchorHint);
  SetAutoHideChildren(p->FAutoHideChildren);
  SetBackground(p->FImage.get());
  SetBackgroundPosition(p->FBackgroundPosition);
  SetBevelInner(p->BevelInner());
  SetBevelOuter(p->BevelOuter());
  SetBevelWidth(p->BevelWidth());
  SetBorderColor(p->FBorderColor);
  SetBorderShadow(p->FBorderShadow);
  SetBorderStyle(p->BorderStyle());
  SetCanMove(p->FCanMove);
  SetCanSize(p->FCanSize);
  SetCaption(p->FCaption.get());
  SetCollapsColor(p->FCollapsColor);
  SetCollapsDelay(p->FCollapsDelay);
  SetCollapsSteps(p->FCollapsSteps);
  SetColor(p->Color());
  SetColorTo(p->FColorTo);
  SetColorMirror(p->FColorMirror);
  SetColorMirrorTo(p->FColorMirrorTo);
  TControl::SetCursor(p->Cursor());
  SetEnabled(p->Enabled());
  SetFont(p->Font());
  SetFixedTop(p->FFixedTop);
  SetFixedLeft(p->FFixedLeft);
  SetFixedHeight(p->FFixedHeight);
  SetFixedWidth(p->FFixedWidth);
  SetFreeOnClose(p->FFreeOnClose);
  SetHeight(p->Height());
  SetHint(p->Hint());
  SetHover(p->FHover);
  SetHoverColor(p->FHoverColor);
  SetHoverFontColor(p->FHoverFontColor);
  SetImages(p->FImages);
  SetParentColor(p->ParentColor());
  SetParentFont(p->ParentFont());
  SetParentShowHint(p->ParentShowHint());
  SetPictureContainer(p->FContainer);
  FPosition->Assign(p->FPosition.get());
  SetStatusBar(p->FStatusBar.get());
  SetShadowColor(p->FShadowColor);
  SetShadowOffset(p->FShadowOffset);
  SetShowHint(p->ShowHint());
  SetShowMoveCursor(p->FShowMoveCursor);
  SetTabStop(p->TabStop());
  SetTag(p->Tag());
  SetText(p->FText);
  SetTextVAlign(p->FTextVAlign);
  SetURLColor(p->FURLColor);
  SetVisible(p->Visible());
}

// ==== Property writers ============================================================================

void TCustomAdvPanel::SetAutoSize(const TAutoSize* Value) {
  // While the form is being loaded the assignment is ignored, because enabling automatic size
  // would measure a panel whose text and fonts may not have been read yet.
  if (ComponentState().Contains(csLoading)) return;
  FAutoSize->Assign(Value);
}
void TCustomAdvPanel::SetBackground(const TAdvImage* Value) {
  FImage->Assign(Value);
  Invalidate();
}
void TCustomAdvPanel::SetBackgroundPosition(TBackGroundPosition Value) {
  FBackgroundPosition = Value;
  Invalidate();
}
void TCustomAdvPanel::SetBorderColor(TColor Value) {
  FBorderColor = Value;
  Invalidate();
}
void TCustomAdvPanel::SetBorderShadow(bool Value) {
  FBorderShadow = Value;
  Invalidate();
}
void TCustomAdvPanel::SetCanSize(bool Value) {
  FCanSize = Value;
  Invalidate();
}
void TCustomAdvPanel::SetColorTo(TColor Value) {
  if (FColorTo == Value) return;
  FColorTo = Value;
  Invalidate();
}
void TCustomAdvPanel::SetColorMirror(TColor Value) {
  if (FColorMirror == Value) return;
  FColorMirror = Value;
  Invalidate();
}
void TCustomAdvPanel::SetColorMirrorTo(TColor Value) {
  if (FColorMirrorTo == Value) return;
  FColorMirrorTo = Value;
  Invalidate();
}
void TCustomAdvPanel::SetEllipsis(bool Value) {
  FEllipsis = Value;
  Invalidate();
}
void TCustomAdvPanel::SetGradientDirection(TPanelGradientDirection Value) {
  FGradientDirection = Value;
  Invalidate();
}
// Remembers the new height as the extent to expand to, but only for an open, resting panel with a
// top caption. Collapse code must call TControl::SetHeight instead; going through this setter is
// meant for real size changes. SetWidth keeps the same rule for side captions, where the width is
// what collapses.
void TCustomAdvPanel::SetHeight(Integer Value) {
  TControl::SetHeight(Value);
  if (!FCollaps && !FIsCollapsing && FCaption->Position() == cpTop) FFullHeight = Value;
}
void TCustomAdvPanel::SetWidth(Integer Value) {
  TControl::SetWidth(Value);
  if (FCaption->Position() != cpTop && !FCollaps && !FIsCollapsing) FFullHeight = Value;
}
void TCustomAdvPanel::SetImages(TCustomImageList* Value) {
  FImages = Value;
  if (Value) Value->FreeNotification(this);
  Invalidate();
}
void TCustomAdvPanel::SetIndent(Integer Value) {
  FIndent = Value;
  Invalidate();
}
void TCustomAdvPanel::SetTopIndent(Integer Value) {
  FTopIndent = Value;
  Invalidate();
}
void TCustomAdvPanel::SetLineSpacing(Integer Value) {
  FLineSpacing = Value;
  Invalidate();
}
void TCustomAdvPanel::SetPictureContainer(TPictureContainer* Value) {
  FContainer = Value;
  if (Value) Value->FreeNotification(this);
}
void TCustomAdvPanel::SetShadowColor(TColor Value) {
  FShadowColor = Value;
  Invalidate();
}
void TCustomAdvPanel::SetShadowOffset(Integer Value) {
  FShadowOffset = Value;
  Invalidate();
}
void TCustomAdvPanel::SetText(const String& Value) {
  FText = Value;
  Invalidate();
  // With automatic size on, new text changes the panel's own size and, through Synchronize, the
  // layout of a group around it.
  UpdateAutoSize();
}
void TCustomAdvPanel::SetTextVAlign(TTextVAlignment Value) {
  FTextVAlign = Value;
  Invalidate();
}
void TCustomAdvPanel::SetURLColor(TColor Value) {
  FURLColor = Value;
  Invalidate();
}
// FOldCursor is the cursor MouseMove restores after the pointer leaves a link. Code that changes
// the cursor only for a while, such as the hand over a link, calls TControl::SetCursor so that
// this value survives.
void TCustomAdvPanel::SetCursor(TCursor Value) {
  FOldCursor = Value;
  TControl::SetCursor(Value);
}

void TCustomAdvPanel::SetStyler(TAdvPanelStyler* Value) {
  FStyler = Value;
  if (Value) Value->FreeNotification(this);
  // During loading only the reference is kept. Loaded applies the settings once the panel's own
  // properties are in, so the styler has the last word.
  if (!ComponentState().Contains(csLoading) && FStyler) ApplySettings(FStyler->Settings());
}

// Applies the look of a style and leaves size, hint and text alone; AssignSettings adds height,
// width and hint for new panels. A null argument is accepted and changes nothing.
void TCustomAdvPanel::ApplySettings(TAdvPanelSettings* S) {
  if (!S) return;
  SetAnchorHint(S->AnchorHint());
  SetAutoHideChildren(S->AutoHideChildren());
  SetBevelInner(S->BevelInner());
  SetBevelOuter(S->BevelOuter());
  SetBevelWidth(S->BevelWidth());
  SetBorderColor(S->BorderColor());
  SetBorderShadow(S->BorderShadow());
  SetBorderStyle(S->BorderStyle());
  SetBorderWidth(S->BorderWidth());
  SetCanMove(S->CanMove());
  SetCanSize(S->CanSize());
  // Whether a panel can be closed or collapsed is its own matter, not the style's.
  // TPanelCaption::Assign would overwrite both flags, so they are read before and put back after
  // it.
  const bool close = FCaption->CloseButton(), minmax = FCaption->MinMaxButton();
  FCaption->Assign(S->Caption());
  FCaption->SetCloseButton(close);
  FCaption->SetMinMaxButton(minmax);
  SetCollapsColor(S->CollapsColor());
  SetCollapsDelay(S->CollapsDelay());
  SetCollapsSteps(S->CollapsSteps());
  SetColor(S->Color());
  SetColorTo(S->ColorTo());
  SetColorMirror(S->ColorMirror());
  SetColorMirrorTo(S->ColorMirrorTo());
  TControl::SetCursor(S->Cursor());
  // A panel that follows its parent's font ignores the style's font and gives its caption the
  // inherited one, so that caption and text stay alike.
  if (ParentFont())
    FCaption->SetFont(Font());
  else
    SetFont(S->Font());
  SetFixedTop(S->FixedTop());
  SetFixedLeft(S->FixedLeft());
  SetFixedHeight(S->FixedHeight());
  SetFixedWidth(S->FixedWidth());
  SetHover(S->Hover());
  SetHoverColor(S->HoverColor());
  SetHoverFontColor(S->HoverFontColor());
  SetIndent(S->Indent());
  SetShadowColor(S->ShadowColor());
  SetShadowOffset(S->ShadowOffset());
  SetShowMoveCursor(S->ShowMoveCursor());
  FStatusBar->Assign(S->StatusBar());
  SetTextVAlign(S->TextVAlign());
  SetTopIndent(S->TopIndent());
  SetURLColor(S->URLColor());
}

void TCustomAdvPanel::AssignSettings(TAdvPanelSettings* Settings) {
  ApplySettings(Settings);
  SetHeight(Settings->Height());
  SetWidth(Settings->Width());
  SetHint(Settings->Hint());
}

void TCustomAdvPanel::SetColorTones(TColorTones T) {
  FCaption->SetColor(T.Selected.BrushColor);
  FCaption->SetColorTo(clNone);
  FCaption->Font()->SetName(DefaultUIFontName());
  FCaption->Font()->SetColor(T.Selected.TextColor);
  FCaption->SetFlat(true);
  FCaption->SetShadeType(stNormal);
  FCaption->SetCloseColor(T.Selected.BrushColor);
  SetColor(T.Background.BrushColor);
  SetColorTo(clNone);
  Font()->SetName(DefaultUIFontName());
  Font()->SetColor(T.Background.TextColor);
  SetBevelInner(bvNone);
  SetBevelOuter(bvNone);
  SetBorderStyle(bsNone);
  FStatusBar->Font()->SetName(DefaultUIFontName());
  FStatusBar->Font()->SetColor(T.Foreground.TextColor);
  FStatusBar->SetColor(T.Foreground.BrushColor);
  FStatusBar->SetColorTo(clNone);
  // From now on WMEraseBkgnd reports the background as done and Resize skips its extra repaint.
  // Flat colours need neither, as Paint covers the client area itself.
  FOptimizePaint = true;
}

void TCustomAdvPanel::GetOfficeHint(TPoint Pos, TAdvHintInfo*& HintInfo) {
  if (FCaption->Visible() && Pos.Y < FCaption->Height() && !FCaption->OfficeHint()->IsEmpty())
    HintInfo = FCaption->OfficeHint();
  else
    HintInfo = FOfficeHint.get();
}

// The link from a panel to its group: it makes the group compute its scroll bar and place its
// panels again. With any other parent it does nothing, so callers need not check where the panel
// lives.
void TCustomAdvPanel::Synchronize() {
  if (auto* g = dynamic_cast<TAdvPanelGroup*>(Parent())) g->ChildPanelChanged(this);
}

// Switches off drawing for the window and keeps no count, unlike the group's version, so nested
// calls do not add up: the first EndUpdate turns drawing on again.
void TCustomAdvPanel::BeginUpdate() {
  if (HandleAllocated()) SendMessage(Handle(), WM_SETREDRAW, 0, 0);
}
void TCustomAdvPanel::EndUpdate() {
  if (HandleAllocated()) SendMessage(Handle(), WM_SETREDRAW, 1, 0);
  Invalidate();
}

// ==== Collapse and expand ======================================================================

void TCustomAdvPanel::SetCollaps(bool Value) {
  // Each event below may free the panel. The token is taken while the panel certainly exists and
  // outlives it, so testing it is valid even when no member may be touched any more.
  auto alive = AliveToken();
  if (FCollaps && !Value) Fire(OnMaximize, this);
  if (!*alive) return;
  if (Value && !FCollaps) Fire(OnMinimize, this);
  // A call during a running animation stops here, so the direction cannot be reversed midway and
  // FStep and FStepsLeft stay consistent.
  if (!*alive || FIsCollapsing) return;

  if (Value != FCollaps) {
    // The running mark comes off whatever leaves this block, unless the
    // timer carries the animation on.
    TFlagGuard running(FIsCollapsing);
    FCollaps = Value;
    // While loading, only the flag is taken: size, colour and children are left alone, since the
    // loaded bounds already fit the state.
    if (!ComponentState().Contains(csLoading)) {
      const Integer CH = FCaption->Height();
      const Integer SH = FStatusBar->Visible() ? FStatusBar->Height() : 0;
      const Integer BdW = BorderWidth();
      const TCaptionPosition pos = FCaption->Position();
      const bool animate = FCollapsSteps > 0 && !FNoAnimation && !ComponentState().Contains(csLoading);
      const Integer n = animate ? FCollapsSteps : 0;
      if (Value) {
        if (pos == cpTop) {
          // The full extent has to be recorded before anything shrinks. The same holds for
          // HideChildren below, which compares child positions with the width of the open panel to
          // find those standing in a right caption.
          FFullHeight = Height();
        } else {
          if (pos == cpLeft || pos == cpRight) FOldLeft = Left();
          FFullHeight = Width();
        }
        if (FAutoHideChildren) HideChildren();
        FOldColor = Color();
        if (n > 0) {
          if (FCollapsColor != clNone) SetColor(FCollapsColor);
          // Integer division, so the steps rarely add up exactly. A height of 200 with a caption
          // of 20, no strip, no border and 7 steps gives 180 / 7 = 25; seven ticks end at 25, and
          // FinishCollapse then sets the exact size.
          FStep = pos == cpTop ? (Height() - CH - SH - 2 * BdW) / n : (Width() - CH - SH) / n;
        }
      } else {
        // Worked out from the current place and not from the one stored at the collapse, because
        // the closed panel may have been moved. With Left 380, Width 20 and a full width of 300
        // the open panel starts at 100, and its right edge stays at 400.
        if (pos == cpRight) FOldLeft = Left() + Width() - FFullHeight;
        if (n > 0) {
          if (FCollapsColor != clNone) SetColor(FOldColor);
          FStep = (FFullHeight - CH - SH) / n;
        }
      }
      if (n > 0) {
        FStepsLeft = n;
        if (FCollapseTimer) {
          FCollapseTimer->SetInterval(Cardinal(std::max<Integer>(1, FCollapsDelay)));
          FCollapseTimer->SetEnabled(true);
        }
        // The flag now stays on beyond this call. CollapseTick clears it after the last step or
        // when a handler throws.
        running.Keep = true;
        return;
      }
      // Without animation the panel goes to its final size at once, still with FIsCollapsing on,
      // so the size change is not mistaken for a new full extent.
      FinishCollapse();
      if (!*alive) return;
    }
  }
  // Also reached when the state was already the wanted one, so a call that changes nothing still
  // reports a state change and the end of the operation.
  StateChanged();
  if (!*alive) return;
  Fire(OnEndCollapsExpand, this);
}

// Runs one animation step per timer tick. Only the last tick goes on to FinishCollapse and the
// closing events; the earlier ones return after telling the group, so that neighbouring panels
// move along smoothly.
void TCustomAdvPanel::CollapseTick() {
  auto alive = AliveToken();
  // A tick can still arrive after the animation has ended or was broken off. It must not change
  // the size, so it only stops the timer.
  if (!FIsCollapsing || FStepsLeft <= 0) {
    if (FCollapseTimer) FCollapseTimer->SetEnabled(false);
    return;
  }
  try {
    --FStepsLeft;
    const TCaptionPosition pos = FCaption->Position();
    if (FCollaps) {
      if (pos == cpTop)
        TControl::SetHeight(Height() - FStep);
      else if (pos == cpLeft)
        TControl::SetWidth(Width() - FStep);
      else
        SetBounds(Left() + FStep, Top(), Width() - FStep, Height());
    } else {
      if (pos == cpTop)
        TControl::SetHeight(Height() + FStep);
      else if (pos == cpLeft)
        TControl::SetWidth(Width() + FStep);
      else
        SetBounds(Left() - FStep, Top(), Width() + FStep, Height());
    }
    Synchronize();
    if (!*alive) return;
    if (FStepsLeft > 0) return;
    // The timer stops before the final step, because the handlers fired below may show a dialog or
    // run long enough for another tick to come in.
    if (FCollapseTimer) FCollapseTimer->SetEnabled(false);
    {
      TFlagGuard running(FIsCollapsing);
      FinishCollapse();
    }
    if (!*alive) return;
    StateChanged();
    if (!*alive) return;
    Fire(OnEndCollapsExpand, this);
  } catch (...) {
    // One failing handler must not leave collapsing switched off for good.
    if (*alive) {
      if (FCollapseTimer) FCollapseTimer->SetEnabled(false);
      FIsCollapsing = false;
      FStepsLeft = 0;
    }
    throw;
  }
}

// Sets the exact final size, which takes up the remainder that the whole-pixel steps leave. It is
// used both after an animation and directly when there is none. TControl's setters are called on
// purpose, as the overridden ones could record the collapsed size as the full extent.
void TCustomAdvPanel::FinishCollapse() {
  auto alive = AliveToken();
  const Integer CH = FCaption->Height();
  const Integer SH = FStatusBar->Visible() ? FStatusBar->Height() : 0;
  const Integer BdW = BorderWidth();
  // A shadowed border takes more room than the caption alone. With a caption of 20, no strip, a
  // border of 1 and the shadow on, extra is 3 and the collapsed height 20 + 0 + 6 - 2 = 24.
  const Integer extra = BdW > 0 && FBorderShadow ? BdW + 2 : 0;
  const TCaptionPosition pos = FCaption->Position();
  if (FCollaps) {
    if (pos == cpTop)
      TControl::SetHeight(CH + SH + 2 * extra - 2);
    else if (pos == cpLeft)
      TControl::SetWidth(extra + CH + SH);
    else {
      TControl::SetWidth(extra + CH + SH);
      // Keeps the right edge where it was: with an old left of 100, a full width of 300 and a
      // collapsed width of 20 the panel moves to 380 and still ends at 400.
      TControl::SetLeft(FOldLeft + FFullHeight - Width());
    }
  } else {
    if (pos == cpTop)
      TControl::SetHeight(FFullHeight);
    else if (pos == cpLeft)
      TControl::SetWidth(FFullHeight);
    else
      SetBounds(FOldLeft, Top(), FFullHeight, Height());
    if (FAutoHideChildren) ShowChildren();
  }
  if (*alive) Synchronize();
}

// Children that are hidden already are noted first, so that ShowChildren does not bring up
// controls the application had hidden itself. That pass has to be complete before the second one
// starts hiding. Controls placed on a visible caption bar stay, because the bar remains on screen
// when the panel is closed.
void TCustomAdvPanel::HideChildren() {
  FHideList.clear();
  const Integer CH = FCaption->Height();
  for (Integer i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (!c->Visible()) FHideList.push_back(c);
  }
  for (Integer i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    bool inCaption = false;
    if (FCaption->Visible()) {
      switch (FCaption->Position()) {
        case cpTop: inCaption = c->Top() < CH; break;
        case cpLeft: inCaption = c->Left() < CH; break;
        case cpRight: inCaption = c->Left() > Width() - CH; break;
      }
    }
    if (!inCaption) c->SetVisible(false);
  }
}

// Shows every child that is not on the list made by HideChildren. The stored pointers are only
// compared here and not followed, so an entry for a control freed in the meantime does no harm by
// itself. Clearing the list ends the pair.
void TCustomAdvPanel::ShowChildren() {
  for (Integer i = 0; i < ControlCount(); ++i) {
    TControl* c = Controls(i);
    if (std::find(FHideList.begin(), FHideList.end(), c) == FHideList.end()) c->SetVisible(true);
  }
  FHideList.clear();
}

// ==== Layout ======================================================================================

void TCustomAdvPanel::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  TCustomPanel::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (ComponentState().Contains(csDesigning)) Synchronize();
  // Moving without a change of size needs no repaint of the children; only a new width or height
  // invalidates them and the panel.
  if (AWidth != FOldWidth || AHeight != FOldHeight) {
    for (Integer i = 0; i < ControlCount(); ++i) Controls(i)->Invalidate();
    Invalidate();
  }
  FOldWidth = AWidth;
  FOldHeight = AHeight;
}

// Takes the caption bar and the status strip out of the area in which aligned children are placed.
// The rectangle only shrinks: a caption of 20 raises Top to 18, two pixels under the bar's end,
// and a value already beyond the caption is kept. The strip lies opposite the caption, at the
// bottom, right or left.
void TCustomAdvPanel::AlignControls(TControl* AControl, TRect& Rect) {
  const Integer CH = FCaption->Height();
  if (FCaption->Visible()) {
    switch (FCaption->Position()) {
      case cpTop:
        if (Rect.Top < CH) Rect.Top = CH - 2;
        break;
      case cpLeft:
        if (Rect.Left < CH) Rect.Left = CH - 2;
        break;
      case cpRight:
        if (Rect.Right > Width() - CH) Rect.Right = Width() - CH;
        break;
    }
  }
  if (FStatusBar->Visible()) {
    const Integer SH = FStatusBar->Height();
    switch (FCaption->Position()) {
      case cpTop: Rect.Bottom = std::min(Rect.Bottom, Height() - SH); break;
      case cpLeft: Rect.Right = std::min(Rect.Right, Width() - SH); break;
      case cpRight: Rect.Left = std::max(Rect.Left, SH); break;
    }
  }
  TCustomPanel::AlignControls(AControl, Rect);
}

void TCustomAdvPanel::Resize() {
  if (!FOptimizePaint && !ComponentState().Contains(csDesigning) && HandleAllocated()) Repaint();
  TCustomPanel::Resize();
  UpdateAutoSize();
}

void TCustomAdvPanel::ChangeScale(Integer M, Integer D) {
  TCustomPanel::ChangeScale(M, D);
  if (D == 0) return;
  // The product is taken in 64 bits so that a large scale cannot overflow before the division.
  // Going from 96 to 144 turns a caption height of 20 into 30. A zero divisor was turned away
  // above.
  FCaption->SetHeight(Integer(Int64(FCaption->Height()) * M / D));
  FCaption->Font()->SetSize(Integer(Int64(FCaption->Font()->Size()) * M / D));
}

void TCustomAdvPanel::CMParentFontChanged(TMessage& Message) {
  TCustomPanel::CMParentFontChanged(Message);
  if (ParentFont()) FCaption->SetFont(Font());
}

void TCustomAdvPanel::CreateWnd() {
  TCustomPanel::CreateWnd();
  if (FDesignTime) {
    if (auto* g = dynamic_cast<TAdvPanelGroup*>(Parent())) {
      if (g->GroupStyle() == gsVertical) {
        SetBounds(g->HorzPadding(), std::max(Top(), g->VertPadding()), g->Width() - 2 * g->HorzPadding(), Height());
      } else {
        SetBounds(std::max(Left(), g->HorzPadding()), g->VertPadding(), Width(), g->Height() - 2 * g->HorzPadding());
      }
    }
  }
}

// The position must be saved while the window still exists. During destruction a failing store is
// ignored so that the panel can go; when the window is only being recreated the error reaches the
// caller.
void TCustomAdvPanel::DestroyWnd() {
  if (FPosition->Save()) {
    if (ComponentState().Contains(csDestroying)) {
      try {
        SavePosition();
      } catch (const Exception&) {
      }
    } else {
      SavePosition();
    }
  }
  TCustomPanel::DestroyWnd();
}

void TCustomAdvPanel::Loaded() {
  TCustomPanel::Loaded();
  if (FPosition->Save()) {
    // The window is still being built: the stored state is taken as it is.
    TFlagGuard noAnimation(FNoAnimation);
    LoadPosition();
  }
  FTopLeft = ClientOrigin();
  FWidthHeight = Point(Width(), Height());
  FOldCursor = Cursor();
  FOldColor = Color();
  if (FStyler) ApplySettings(FStyler->Settings());
}

// ==== Size to text ======================================================================================

void TCustomAdvPanel::UpdateAutoSize() {
  if (!FAutoSize || !FAutoSize->Enabled() || ComponentState().Contains(csLoading)) return;
  const Integer BW = BevelWidth(), BdW = BorderWidth();
  const Integer CH = FCaption->Height();
  const Integer SH = FStatusBar->Visible() ? FStatusBar->Height() : 0;
  // A direction that may grow is measured with 65535 as good as without limit, so the text wraps
  // only where it says so. A fixed direction keeps the panel's present size less its bevels, and
  // the text wraps in that.
  const Integer mw = FAutoSize->Width() ? 65535 : Width() - 2 * BW - (FBorderShadow ? 2 : 0);
  const Integer mh = FAutoSize->Height() ? 65535 : Height() - 2 * BW;
  String a, s, f;
  Integer xs = 0, ys = 0, hl = 0, ml = 0;
  TRect hr{};
  Canvas()->Font()->Assign(Font());
  DrawHtmlText(Canvas(), FText, Rect(0, 0, mw, mh), FImages, 0, 0, -1, -1, FShadowOffset, true, true, false, false,
               false, false, !FEllipsis, 1.0, FURLColor, FHoverColor, FHoverFontColor, FShadowColor, a, s, f, xs, ys,
               hl, ml, hr, FImageCache.get(), FContainer, FLineSpacing);
  const Integer tw = xs + 2 * BdW + (FBorderShadow ? 2 : 0);
  const Integer th = ys + 2 * BdW + (FBorderShadow ? 2 : 0);
  const TCaptionPosition pos = FCaption->Position();
  if (FAutoSize->Width()) {
    if (pos == cpTop)
      TControl::SetWidth(2 * BW + tw + FIndent);
    else if (FCaption->Visible())
      TControl::SetWidth(CH + tw + SH + 2 * BW + FIndent);
    else
      TControl::SetWidth(SH + tw + 2 * BW + FIndent);
  }
  if (FAutoSize->Height()) {
    if (pos != cpTop)
      TControl::SetHeight(2 * BW + th + FTopIndent);
    else if (FCaption->Visible())
      TControl::SetHeight(CH + th + 2 * BW + FTopIndent + (FStatusBar->Visible() ? SH + 2 * BdW : 0));
    else
      TControl::SetHeight(SH + th + 2 * BW + FTopIndent);
  }
  Synchronize();
}

// Measures the text in the width the panel has now, so the height returned includes wrapping.
// Nothing is drawn and the panel's size does not change.
TSize TCustomAdvPanel::GetHTMLSize() {
  TRect r = ClientRect();
  if (FBorderShadow) r.Right -= 2;
  r.Left += BorderWidth() + 1 + FIndent;
  r.Right -= BorderWidth() + 1;
  String a, s, f;
  Integer xs = 0, ys = 0, hl = 0, ml = 0;
  TRect hr{};
  Canvas()->Font()->Assign(Font());
  DrawHtmlText(Canvas(), FText, r, FImages, 0, 0, -1, -1, FShadowOffset, true, true, false, false, false, false,
               true, 1.0, FURLColor, FHoverColor, FHoverFontColor, FShadowColor, a, s, f, xs, ys, hl, ml, hr,
               FImageCache.get(), FContainer, FLineSpacing);
  return TSize{xs, ys};
}

// ==== Persistence ==========================================================================================

std::unique_ptr<TCustomIniFile> TCustomAdvPanel::OpenStore() const {
  if (FPosition->Location() == clInifile) return std::make_unique<TIniFile>(FPosition->Key());
  return std::make_unique<TRegistryIniFile>(FPosition->Key());
}

// Writes nothing at design time or without both a key and a section. Height and FullHeight are
// stored separately because a collapsed panel has a small Height and needs the other value to open
// again.
void TCustomAdvPanel::SavePosition() {
  if (FPosition->Key().empty() || FPosition->Section().empty() || ComponentState().Contains(csDesigning)) return;
  auto ini = OpenStore();
  const String& sec = FPosition->Section();
  ini->WriteInteger(sec, u"Top", Top());
  ini->WriteInteger(sec, u"Left", Left());
  ini->WriteInteger(sec, u"Height", Height());
  ini->WriteInteger(sec, u"FullHeight", FFullHeight);
  ini->WriteInteger(sec, u"Width", Width());
  ini->WriteInteger(sec, u"Collaps", FCollaps ? 1 : 0);
}

namespace {
// Stored values come from a file anyone can edit: a position or size no
// screen could show is not taken.
constexpr Integer MaxCoordinate = 32767;
bool SanePosition(Integer v) { return v >= -MaxCoordinate && v <= MaxCoordinate; }
bool SaneSize(Integer v) { return v >= 0 && v <= MaxCoordinate; }
}  // namespace

// The order counts, because SetHeight and SetCollaps both write FFullHeight. For a stored Height
// of 20, FullHeight of 200 and Collaps of 1, the first two leave 20 in it, and only the last read
// puts back 200. Each value missing in the store falls back to the present one, and one out of
// range is skipped while the others still apply.
void TCustomAdvPanel::LoadPosition() {
  if (FPosition->Key().empty() || FPosition->Section().empty() || ComponentState().Contains(csDesigning)) return;
  auto alive = AliveToken();
  auto ini = OpenStore();
  const String sec = FPosition->Section();
  const Integer t = ini->ReadInteger(sec, u"Top", Top());
  const Integer l = ini->ReadInteger(sec, u"Left", Left());
  if (SanePosition(t)) TControl::SetTop(t);
  if (SanePosition(l)) TControl::SetLeft(l);
  const Integer h = ini->ReadInteger(sec, u"Height", Height());
  if (SaneSize(h)) SetHeight(h);
  const Integer w = ini->ReadInteger(sec, u"Width", Width());
  if (SaneSize(w)) TControl::SetWidth(w);
  SetCollaps(ini->ReadInteger(sec, u"Collaps", 0) == 1);
  if (!*alive) return;
  // Without a stored extent the panel keeps its own: the height after a
  // collapse would leave nothing to expand to.
  const Integer fh = ini->ReadInteger(sec, u"FullHeight", FFullHeight);
  if (SaneSize(fh)) FFullHeight = fh;
}

// ==== Messages ===============================================================================================

void TCustomAdvPanel::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    // Place and size at the start of a drag are the reference for the fixed sides: the sizing and
    // moving cases below put them back into the proposed rectangle.
    case WM_ENTERSIZEMOVE:
      FTopLeft = ClientOrigin();
      FWidthHeight = Point(Width(), Height());
      break;
    // The end of a drag is handled by the base class first, then reported, then passed to the
    // group. The group sorts by position, so this is the moment a panel dropped between others
    // takes its new place.
    case WM_EXITSIZEMOVE: {
      auto alive = AliveToken();
      TCustomPanel::WndProc(Message);
      if (!*alive) return;
      Fire(OnEndMoveSize, this);
      if (*alive) Synchronize();
      return;
    }
    case WM_SIZING:
      if (!ComponentState().Contains(csDesigning) && Message.LParam) {
        // Windows passes the proposed screen rectangle by pointer, and what is written into it
        // becomes the new size. Holding the width fixed means moving Right to match Left, here and
        // likewise for the height.
        auto* r = reinterpret_cast<RECT*>(Message.LParam);
        if (FFixedWidth) r->Right = r->Left + FWidthHeight.X;
        if (FFixedHeight) r->Bottom = r->Top + FWidthHeight.Y;
        FFullHeight = FCaption->Position() == cpTop ? r->Bottom - r->Top : r->Right - r->Left;
        if (r->Right - r->Left != Width()) BuildShadedHeader();
      }
      break;
    case WM_MOVING:
      if (Message.LParam) {
        auto* r = reinterpret_cast<RECT*>(Message.LParam);
        if (FInMove) BringToFront();
        if (FFixedLeft) {
          // The whole rectangle is shifted back, not just its left side. Changing Left alone would
          // stretch the window instead of holding it in place.
          const Integer w = r->Right - r->Left;
          r->Left = FTopLeft.X;
          r->Right = r->Left + w;
        }
        if (FFixedTop) {
          const Integer h = r->Bottom - r->Top;
          r->Top = FTopLeft.Y;
          r->Bottom = r->Top + h;
        }
      }
      break;
    default: break;
  }
  TCustomPanel::WndProc(Message);
}

void TCustomAdvPanel::WMEraseBkgnd(TMessage& Message) {
  if (FOptimizePaint) {
    // A non-zero result tells Windows that the background is taken care of, which avoids the
    // flicker of erasing before Paint fills the area.
    Message.Result = 1;
    return;
  }
  TCustomPanel::WMEraseBkgnd(Message);
}

void TCustomAdvPanel::WMSize(TMessage& Message) {
  TCustomPanel::WMSize(Message);
  // A top caption's texture is as wide as the panel, so this rebuilds it only when the width
  // changes. For a side caption the texture is as wide as the caption's Height; the test is then
  // normally true, and a new panel height also gets a fitting texture.
  if (FShadedHeader->Width() != Width()) BuildShadedHeader();
  Invalidate();
}

// Lets Windows do the dragging and sizing by reporting parts of the client area as frame: the free
// part of the caption as a title bar, and the strips along the edges as sizing borders. At design
// time the ordinary answer stands, so the designer keeps control of the mouse.
void TCustomAdvPanel::WMNCHitTest(TMessage& Message) {
  TCustomPanel::WMNCHitTest(Message);
  if (ComponentState().Contains(csDesigning)) return;
  TPoint p = ScreenToClient(Point(Message.XPos(), Message.YPos()));
  TRect r = ClientRect();
  const Integer a = ButtonBoxSize(true);
  const Integer CH = FCaption->Height();
  const TCaptionPosition pos = FCaption->Position();
  const bool right = FCaption->ButtonPosition() == cbpRight;
  // Each visible button takes one box off the end where the buttons sit. With both buttons, boxes
  // of 12 and a width of 300 the drag zone ends at 276, so the buttons keep getting normal clicks.
  for (bool b : {FCaption->CloseButton(), FCaption->MinMaxButton()}) {
    if (!b) continue;
    switch (pos) {
      case cpTop: (right ? r.Right : r.Left) += right ? -a : a; break;
      case cpLeft: (right ? r.Top : r.Bottom) += right ? a : -a; break;
      case cpRight: (right ? r.Bottom : r.Top) += right ? -a : a; break;
    }
  }
  bool inZone = false;
  if (FCaption->Visible()) {
    switch (pos) {
      case cpTop: inZone = p.Y < CH && p.X > r.Left && p.X < r.Right; break;
      case cpLeft: inZone = p.X < CH && p.Y > r.Top && p.Y < r.Bottom; break;
      case cpRight: inZone = p.X > Width() - CH && p.Y > r.Top && p.Y < r.Bottom; break;
    }
  }
  TRect ar{};
  // A link in the caption stays client area, since otherwise a click on it would start a drag and
  // not reach MouseDown.
  if (inZone && AnchorAt(p.X, p.Y, ar).empty() && Message.Result == HTCLIENT && FCanMove) {
    // Windows sends no ordinary mouse move over a title bar, so hover effects are updated by hand.
    // FInMove has to be set after this call, because MouseMove clears it.
    MouseMove(TShiftState(), p.X, p.Y);
    Message.Result = HTCAPTION;
    FInMove = true;
    return;
  }
  if (Message.Result == HTCLIENT && FCanSize && !FCollaps) {
    const Integer W = Width(), H = Height();
    const Integer fx = GetSystemMetrics(SM_CXFRAME), fy = GetSystemMetrics(SM_CYFRAME);
    if (pos == cpRight) {
      // The corner is tested before the edges, because a point in the corner also satisfies the
      // edge tests. A right caption occupies the right side, so such a panel is sized at its left
      // edge, and the other two at the right edge.
      if (p.Y > H - fy - 2 && p.X < fx + 2 && !FFixedHeight && !FFixedWidth)
        Message.Result = HTBOTTOMLEFT;
      else if (p.Y > H - fy && !FFixedHeight)
        Message.Result = HTBOTTOM;
      else if (p.X < fx + 2 && !FFixedWidth)
        Message.Result = HTLEFT;
    } else {
      if (p.Y > H - fy - 2 && p.X > W - fx - 2 && !FFixedHeight && !FFixedWidth)
        Message.Result = HTBOTTOMRIGHT;
      else if (p.Y > H - fy && !FFixedHeight)
        Message.Result = HTBOTTOM;
      else if (p.X > W - fx && !FFixedWidth)
        Message.Result = HTRIGHT;
    }
    if (Message.Result != HTCLIENT) BringToFront();
  }
}

void TCustomAdvPanel::WMLButtonDblClk(TMessage& Message) {
  TCustomPanel::WMLButtonDblClk(Message);
  if (!FCaption->Visible()) return;
  TRect r = ClientRect();
  const Integer CH = FCaption->Height();
  TRect cap{};
  switch (FCaption->Position()) {
    case cpTop: cap = Rect(r.Left, r.Top, r.Right - 2, r.Top + CH); break;
    case cpLeft: cap = Rect(r.Left, r.Top, r.Left + CH, r.Bottom); break;
    case cpRight: cap = Rect(r.Right - CH, r.Top, r.Right, r.Bottom); break;
  }
  if (PtInRect(cap, Message.Pos())) Fire(OnCaptionDBlClick, this);
}

void TCustomAdvPanel::CMMouseEnter(TMessage& Message) {
  TCustomPanel::CMMouseEnter(Message);
  Fire(OnMouseEnter, this);
}

void TCustomAdvPanel::CMMouseLeave(TMessage& Message) {
  auto alive = AliveToken();
  TCustomPanel::CMMouseLeave(Message);
  if (!*alive) return;
  // A link may be lit when the pointer leaves the panel, and no further mouse move will come to
  // clear it. Both areas, caption and body, are reset here and their rectangles repainted with a
  // margin of one pixel.
  if (FHoverHyperLink != -1 || FCaptionHoverHyperLink != -1) {
    FHoverHyperLink = -1;
    FCaptionHoverHyperLink = -1;
    if (FHover) {
      InvalidateHover(Inflated(FCurrHoverRect, 1, 1), true);
      InvalidateHover(Inflated(FCaptionCurrHoverRect, 1, 1), true);
    }
  }
  Fire(OnMouseLeave, this);
  if (!*alive) return;
  if (FHoverCloseBtn || FHoverMinMaxBtn) {
    FHoverCloseBtn = FHoverMinMaxBtn = false;
    Invalidate();
  }
}

void TCustomAdvPanel::CMHintShow(TMessage& Message) {
  auto* hi = reinterpret_cast<THintInfo*>(Message.LParam);
  Message.Result = 0;
  if (!hi || !FAnchorHint) return;
  TRect r{};
  // The link's target becomes the hint text, and the hint is moved a little off the pointer. Away
  // from a link the method returns and leaves the hint data as it came.
  String anchor = AnchorAt(hi->CursorPos.X, hi->CursorPos.Y, r);
  if (anchor.empty()) return;
  Fire(OnAnchorHint, this, anchor);
  hi->HintPos = ClientToScreen(hi->CursorPos);
  hi->HintPos.X += 10;
  hi->HintPos.Y -= 10;
  hi->HintStr = anchor;
}

void TCustomAdvPanel::CMRelease(TMessage&) { FreeObject(this); }

// ==== Mouse ====================================================================================================

Integer TCustomAdvPanel::ButtonBoxSize(bool ForHitTest) const {
  Integer a = 12;
  if (HasPicture(FCaption->CloseMinGlyph()) && HasPicture(FCaption->CloseMaxGlyph()))
    a = FCaption->CloseMinGlyph()->Width();
  if (HasPicture(FCaption->MinGlyph()) && HasPicture(FCaption->MaxGlyph()))
    a = ForHitTest ? FCaption->MinGlyph()->Width() : FCaption->MaxGlyph()->Width();
  if (FCaption->ShadeType() == stXPCaption && apxpvs::UseThemedCaption(FIsWinXP)) a = 16;
  return a;
}

// R is the client area and a the box size. For a top caption 300 wide with the buttons on the
// right and a box of 12 this gives 286 to 298 across and 2 to 14 down. Side captions turn the
// layout by a quarter, so the right end becomes the top of a left caption and the bottom of a
// right one.
TRect TCustomAdvPanel::CloseBox(const TRect& R, Integer a) const {
  const bool right = FCaption->ButtonPosition() == cbpRight;
  const Integer L = R.Left, T = R.Top, Rr = R.Right, B = R.Bottom;
  switch (FCaption->Position()) {
    case cpTop:
      return right ? Rect(Rr - a - 2, T + 2, Rr - 2, T + a + 2) : Rect(L + 2, T + 2, L + a + 2, T + a + 2);
    case cpLeft:
      return right ? Rect(L + 2, T + 2, L + a + 2, T + a + 2) : Rect(L + 2, B - a - 2, L + a + 2, B - 2);
    case cpRight:
      return right ? Rect(Rr - a - 2, B - a - 2, Rr - 2, B - 2) : Rect(Rr - a - 2, T + 2, Rr - 2, T + a + 2);
  }
  return TRect{};
}

// Expects R already shortened by the close button's box if that button is shown. Continuing the
// example of 300 with a box of 12, Right is 288 and the collapse button lies at 274 to 286. Only a
// right caption has its own geometry, with a different inset for hovering and for clicking.
TRect TCustomAdvPanel::CollapseBox(const TRect& R, Integer a, bool ForHover) const {
  if (FCaption->Position() != cpRight) return CloseBox(R, a);
  const bool right = FCaption->ButtonPosition() == cbpRight;
  const Integer T = R.Top, Rr = R.Right, B = R.Bottom;
  const Integer d = ForHover ? 2 : 4;
  return right ? Rect(Rr - a - d, B - a - d, Rr - d, B - d) : Rect(Rr - a - d, T + 2, Rr - d, T + a + 2);
}

void TCustomAdvPanel::DoAnchorClick(const String& Anchor) {
  // Only web and mail addresses go to the desktop; anything else (files,
  // programs, other schemes) is the application's to decide.
  if (platform::IsWebAddress(ToUtf8(Anchor)))
    platform::ShellExecuteOpen(ToUtf8(Anchor), std::string(), std::string(), platform::SW_SHOWNORMAL);
  else
    Fire(OnAnchorClick, this, Anchor);
}

void TCustomAdvPanel::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  auto alive = AliveToken();
  // The base class comes first because its event may free the panel; the link test below needs the
  // members and so waits for the token.
  TCustomPanel::MouseDown(Button, Shift, X, Y);
  if (!*alive) return;
  TRect r{};
  String anchor = AnchorAt(X, Y, r);
  if (!anchor.empty()) DoAnchorClick(anchor);
}

// Tests close button, collapse button and caption bar in this order. The rectangle is narrowed in
// between, so that a point is matched against the same places where Paint puts the buttons.
// FClosing turns away further clicks while the panel waits to be freed.
void TCustomAdvPanel::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  auto alive = AliveToken();
  TCustomPanel::MouseUp(Button, Shift, X, Y);
  if (!*alive || FClosing) return;
  if (ComponentState().Contains(csDesigning) || !FCaption->Visible()) return;
  TRect r = ClientRect();
  const Integer a = ButtonBoxSize(false);
  bool clickCollapses = FCaption->MinMaxCaption();
  const TPoint p = Point(X, Y);
  if (FCaption->CloseButton() && PtInRect(CloseBox(r, a), p)) {
    SetVisible(false);
    Fire(OnClose, this);
    if (!*alive) return;
    Synchronize();
    if (!*alive) return;
    // A click on a button must not count as one on the caption as well, otherwise a caption that
    // reacts to clicks would collapse the panel in addition.
    clickCollapses = false;
    if (FFreeOnClose) {
      // Freed once this mouse message has been handled: the window's own
      // handling still runs on the panel after this returns.
      FClosing = true;
      PostMessage(Handle(), CM_RELEASE, 0, 0);
      return;
    }
  }
  const bool right = FCaption->ButtonPosition() == cbpRight;
  if (FCaption->CloseButton()) {
    switch (FCaption->Position()) {
      case cpTop: (right ? r.Right : r.Left) += right ? -a : a; break;
      case cpLeft: (right ? r.Top : r.Bottom) += right ? a : -a; break;
      case cpRight: (right ? r.Bottom : r.Top) += right ? -a : a; break;
    }
  }
  if (FCaption->MinMaxButton() && PtInRect(CollapseBox(r, a, false), p)) {
    // Without this the caption test below, which includes the collapse button, would switch the
    // state straight back.
    clickCollapses = false;
    SetCollaps(!FCollaps);
    if (!*alive) return;
  }
  const Integer CH = FCaption->Height();
  TRect cap{};
  switch (FCaption->Position()) {
    case cpTop: cap = Rect(r.Left, r.Top, r.Right - 2, r.Top + CH); break;
    case cpLeft: cap = Rect(r.Left, r.Top, r.Left + CH, r.Bottom); break;
    case cpRight: cap = Rect(r.Right - CH, r.Top, r.Right, r.Bottom); break;
  }
  // The close button is outside this area, since r was shortened by its box: with a width of 300
  // the bar ends at 286, where that button begins. The collapse button is inside, so pressing it
  // reports a caption click too, after the panel has changed state.
  if (PtInRect(cap, p)) {
    if (clickCollapses) {
      SetCollaps(!FCollaps);
      if (!*alive) return;
    }
    Fire(OnCaptionClick, this);
  }
}

void TCustomAdvPanel::InvalidateHover(const TRect& R, bool Erase) {
  // A double-buffered window composes the whole picture anyway, so it is invalidated as a whole;
  // only an unbuffered one gains from repainting just the link's rectangle.
  if (DoubleBuffered()) {
    Invalidate();
    return;
  }
  if (FHover && HandleAllocated()) InvalidateRect(Handle(), &R, Erase);
}

// Keeps the hover state of the buttons and links and reports entering and leaving a link. Repaints
// are asked for only when a state changes, so moving within one button or link costs nothing more.
// WMNCHitTest calls it too, for the part of the caption that Windows treats as a title bar.
void TCustomAdvPanel::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  auto alive = AliveToken();
  TCustomPanel::MouseMove(Shift, X, Y);
  if (!*alive) return;
  TRect ar{};
  const String anchor = AnchorAt(X, Y, ar);
  FInMove = false;
  const Integer CH = FCaption->Height();
  const TCaptionPosition pos = FCaption->Position();
  bool inCaption = false;
  if (FCaption->Visible()) {
    inCaption = (pos == cpTop && Y < CH) || (pos == cpLeft && X < CH) || (pos == cpRight && X > Width() - CH);
    if (!ComponentState().Contains(csDesigning)) {
      // Caption and body can have different hints. Crossing the line between them, from FPrevY on
      // one side to Y on the other, cancels the hint on show so that the one for the new area can
      // come up.
      if (ShowHint() && !FCaption->OfficeHint()->IsEmpty() &&
          ((FPrevY > CH && Y < CH) || (FPrevY < CH && Y > CH)) && Application)
        Application->CancelHint();
      const Integer a = ButtonBoxSize(false);
      TRect r = ClientRect();
      if (FCaption->CloseButtonHoverColor() != clNone) {
        const bool h = FCaption->CloseButton() && PtInRect(CloseBox(r, a), Point(X, Y));
        if (h != FHoverCloseBtn) {
          FHoverCloseBtn = h;
          Invalidate();
        }
      }
      if (FCaption->MinMaxButtonHoverColor() != clNone) {
        const bool right = FCaption->ButtonPosition() == cbpRight;
        if (FCaption->CloseButton()) {
          switch (pos) {
            case cpTop: (right ? r.Right : r.Left) += right ? -a : a; break;
            case cpLeft: (right ? r.Top : r.Bottom) += right ? a : -a; break;
            case cpRight: (right ? r.Bottom : r.Top) += right ? -a : a; break;
          }
        }
        const bool h = FCaption->MinMaxButton() && PtInRect(CollapseBox(r, a, true), Point(X, Y));
        if (h != FHoverMinMaxBtn) {
          FHoverMinMaxBtn = h;
          Invalidate();
        }
      }
    }
  }
  // Caption and body keep their own link index and rectangle. References select the pair for the
  // area under the pointer, so the rest of the method is written once.
  Integer& hoverIndex = inCaption ? FCaptionHoverHyperLink : FHoverHyperLink;
  TRect& hoverRect = inCaption ? FCaptionCurrHoverRect : FCurrHoverRect;
  Integer& otherIndex = inCaption ? FHoverHyperLink : FCaptionHoverHyperLink;
  TRect& otherRect = inCaption ? FCurrHoverRect : FCaptionCurrHoverRect;
  // The pointer can pass from one area to the other without leaving the panel, so the link state
  // of the area just left is cleared here.
  if (otherIndex != -1) {
    otherIndex = -1;
    if (FHover) InvalidateHover(otherRect, true);
  }
  if (!anchor.empty()) {
    // AnchorAt has already run and may have written the hover index, so the comparison is with
    // FOldHoverHyperLink from the previous move. The rectangle is compared as well, because the
    // same target can occur twice in a text.
    const bool changed = anchor != FAnchor || ar != hoverRect || hoverIndex != FOldHoverHyperLink;
    if (changed && FHover) {
      InvalidateHover(Inflated(hoverRect, 1, 1), true);
      InvalidateHover(ar, true);
    }
    // Either the pointer has just come onto a link, with the normal cursor still set, or it went
    // directly from one link to another. In the second case OnAnchorEnter fires again without an
    // OnAnchorExit in between.
    if (Cursor() == FOldCursor || anchor != FAnchor) {
      if (FAnchorHint && Application) Application->CancelHint();
      TControl::SetCursor(crHandPoint);
      Fire(OnAnchorEnter, this, anchor);
      if (!*alive) return;
      if (FHover) InvalidateHover(ar, true);
    }
    FAnchor = anchor;
    hoverRect = ar;
    FOldHoverHyperLink = hoverIndex;
  } else if (Cursor() == crHandPoint) {
    TControl::SetCursor(FOldCursor);
    Fire(OnAnchorExit, this, String());
    if (!*alive) return;
    FAnchor.clear();
    hoverIndex = -1;
    if (FHover) InvalidateHover(hoverRect, true);
  }
  FPrevY = Y;
}

// The text area before caption and strip are taken off. Bevel, shadow, border and one pixel of air
// are subtracted in turn, then the indents; AnchorAt goes on from here.
TRect TCustomAdvPanel::TextRectangle() const {
  TRect r = ClientRect();
  if (BevelInner() != bvNone || BevelOuter() != bvNone) r = Inflated(r, -BevelWidth(), -BevelWidth());
  if (FBorderShadow) {
    r.Right -= 2;
    r.Bottom -= 2;
  }
  r = Inflated(r, -(BorderWidth() + 1), -(BorderWidth() + 1));
  r.Left += FIndent;
  r.Top += FTopIndent;
  return r;
}

// Lays the text out again and asks the HTML engine what lies under the point, returning the link
// target or an empty string. It is more than a query: the hover index members are handed to
// DrawHtmlText where other calls pass a scratch variable. The layout values must agree with those
// in Paint, otherwise links react beside the place where they are drawn.
String TCustomAdvPanel::AnchorAt(Integer X, Integer Y, TRect& AnchorRect) {
  TRect r = TextRectangle();
  const Integer CH = FCaption->Height();
  const TCaptionPosition pos = FCaption->Position();
  const bool inCaption = FCaption->Visible() && ((pos == cpTop && Y < CH) || (pos == cpLeft && X < CH) ||
                                                  (pos == cpRight && X > Width() - CH));
  String a, s, f;
  Integer xs = 0, ys = 0, hl = 0, ml = 0;
  TRect hr{};
  auto measure = [&](const String& text, const TRect& rr) {
    DrawHtmlText(Canvas(), text, rr, FImages, 0, 0, -1, -1, FShadowOffset, true, true, false, false, false, false,
                 !FEllipsis, 1.0, FURLColor, FHoverColor, FHoverFontColor, FShadowColor, a, s, f, xs, ys, hl, ml,
                 hr, FImageCache.get(), FContainer, FLineSpacing);
  };
  // Measures first and then moves the top down, as Paint does. In an area 100 high, text 40 high
  // starts 30 lower when centred and 60 lower at the bottom. Text that does not fit stays at the
  // top, so its beginning remains visible.
  auto valign = [&](const String& text) {
    if (FTextVAlign == tvaTop) return;
    measure(text, r);
    if (ys < r.Height()) {
      if (FTextVAlign == tvaCenter)
        r.Top += (r.Height() - ys) / 2;
      else
        r.Top = r.Bottom - ys;
    }
  };
  Canvas()->Font()->Assign(Font());
  String anchor;
  if (!inCaption) {
    if (FCaption->Visible()) {
      if (pos == cpTop) r.Top += CH;
      if (pos == cpLeft) r.Left += CH;
      if (pos == cpRight) r.Right -= CH;
    }
    valign(FText);
    r.Bottom += 20;
    if (DrawHtmlText(Canvas(), FText, r, FImages, X, Y, -1, -1, FShadowOffset, true, false, false, false, false,
                     false, !FEllipsis, 1.0, FURLColor, FHoverColor, FHoverFontColor, FShadowColor, anchor, s, f, xs,
                     ys, hl, FHoverHyperLink, AnchorRect, FImageCache.get(), FContainer, FLineSpacing))
      return anchor;
    return String();
  }
  // Side captions are drawn as rotated plain text with the tags removed, so there is no link to
  // find in them.
  if (pos != cpTop) return String();
  r.Bottom = r.Top + CH;
  valign(FText);
  Canvas()->Font()->Assign(FCaption->Font());
  r.Left += FCaption->Indent();
  r.Top += FCaption->TopIndent();
  if (DrawHtmlText(Canvas(), FCaption->Text(), r, FImages, X, Y, -1, -1, FShadowOffset, true, false, false, false,
                   false, false, !FEllipsis, 1.0, FURLColor, FHoverColor, FHoverFontColor, FShadowColor, anchor, s, f,
                   xs, ys, hl, FCaptionHoverHyperLink, AnchorRect, FImageCache.get(), FContainer, FLineSpacing))
    return anchor;
  return String();
}

// ==== Painting ==================================================================================================

void TCustomAdvPanel::Paint() {
  const Integer W = Width(), H = Height(), BW = BevelWidth(), BdW = BorderWidth();
  const Integer CH = FCaption->Height();
  const Integer SH = FStatusBar->Height();
  const TCaptionPosition pos = FCaption->Position();
  const TRect client = Rect(0, 0, W, H);
  std::unique_ptr<TBitmap> buffer;
  TCanvas* C = Canvas();
  if (FBuffered) {
    buffer = std::make_unique<TBitmap>();
    // A panel shrunk to nothing still gets a bitmap of at least one pixel each way, so that its
    // canvas can be drawn on.
    buffer->SetSize(std::max<Integer>(W, 1), std::max<Integer>(H, 1));
    C = buffer->Canvas();
  }
  C->Font()->Assign(Font());
  String a, s, f;
  Integer xs = 0, ys = 0, hl = 0, ml = 0;
  TRect hr{};
  // Gathers the long argument list in one place. With measure on, nothing matters but the sizes
  // left in xs and ys; hover is the index of the link to be shown as active.
  auto html = [&](const String& text, const TRect& r, bool measure, bool wrap, Integer hover) {
    DrawHtmlText(C, text, r, FImages, 0, 0, -1, hover, FShadowOffset, false, measure, false, false, false, FHover,
                 wrap, 1.0, FURLColor, FHoverColor, FHoverFontColor, FShadowColor, a, s, f, xs, ys, hl, ml, hr,
                 FImageCache.get(), FContainer, FLineSpacing);
  };

  // 2. Background.
  if (FColorTo == clNone) {
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Color());
    C->Pen()->SetColor(Color());
    C->FillRect(client);
  } else if (FColorMirror == clNone) {
    FillBandGradient(C, Color(), FColorTo, 64, client, FGradientDirection == gdHorizontal);
  } else {
    DrawPanelGradient(C, client, Color(), FColorTo, FColorMirror, FColorMirrorTo, FGradientDirection, clNone, true);
  }

  // 3. Frame and its shadow.
  auto frame = [&]() {
    TRect r = client;
    if (FBorderShadow) {
      r.Right -= 2;
      r.Bottom -= 2;
    }
    C->Brush()->SetStyle(bsClear);
    C->Pen()->SetColor(FBorderColor);
    C->Pen()->SetWidth(1);
    C->Rectangle(r);
    return r;
  };
  if (FBorderColor != clNone && BdW > 0) {
    TRect r = frame();
    if (FBorderShadow) {
      const Integer R = r.Right, B = r.Bottom, L = r.Left, T = r.Top;
      // The shadow is two lines to the right and below: the inner one mixes half of the border
      // colour with the button face, the outer one a fifth, so it fades outwards. The frame left
      // two pixels free for it.
      C->Pen()->SetColor(BlendPercent(FBorderColor, clBtnFace, 50));
      C->MoveTo(R, T + 1);
      C->LineTo(R, B);
      C->LineTo(L, B);
      C->Pen()->SetColor(BlendPercent(FBorderColor, clBtnFace, 20));
      C->MoveTo(R + 1, T + 2);
      C->LineTo(R + 1, B + 1);
      C->LineTo(L, B + 1);
    }
    C->Brush()->SetStyle(bsSolid);
  }

  // 4. Bevels.
  {
    TRect r = client;
    if (BevelOuter() != bvNone) {
      const bool low = BevelOuter() == bvLowered;
      Frame3D(C, r, low ? clBtnShadow : clBtnHighlight, low ? clBtnHighlight : clBtnShadow, BW);
      if (FBorderColor == clNone) Frame3D(C, r, Color(), Color(), 1);
    }
    if (BevelInner() != bvNone) {
      const bool low = BevelInner() == bvLowered;
      Frame3D(C, r, low ? clBtnShadow : clBtnHighlight, low ? clBtnHighlight : clBtnShadow, BW);
    }
  }

  // 5. Working rectangle, clipped for picture and text.
  C->Brush()->SetColor(Color());
  C->Pen()->SetColor(Color());
  TRect wr = client;
  if (FCaption->Visible()) {
    if (pos == cpTop) wr.Top += CH - 2 * BW;
    if (pos == cpLeft) wr.Left += CH - 2 * BW + 2;
    if (pos == cpRight) wr.Right -= CH - 2 * BW + 2;
  }
  if (FBorderShadow) {
    wr.Right -= 2;
    wr.Bottom -= 3;
  }
  // Long text and large pictures must not run into the caption. Selecting a region makes the
  // device context work on a copy, so the handle stays the panel's to delete once the clip has
  // been lifted.
  HRGN clip = CreateRectRgn(wr.Left, wr.Top, wr.Right, wr.Bottom);
  SelectClipRgn(C->Handle(), clip);

  // 6. Picture.
  if (!FImage->Empty()) {
    const Integer w = FImage->Width(), h = FImage->Height();
    const Integer L = wr.Left, T = wr.Top, R = wr.Right, B = wr.Bottom;
    auto at = [&](Integer x, Integer y) { FImage->Draw(C, Rect(x, y, x + w, y + h)); };
    switch (FBackgroundPosition) {
      case bpTopLeft: at(L, T); break;
      case bpTopRight: at(std::max(L, R - L - w - BW), T); break;
      case bpBottomLeft: at(L, std::max(T, H - h - BW)); break;
      case bpBottomRight: at(std::max(L, R - L - w - BW), std::max(T, H - h - BW)); break;
      case bpTiled:
        // A picture without a size would never advance: it is skipped.
        if (w > 0 && h > 0)
          for (Integer y = T; y < H; y += h)
            for (Integer x = L; x < W; x += w) at(x, y);
        break;
      case bpStretched: FImage->Draw(C, Rect(L, T - 4, R, B + 4)); break;
      case bpCenter: at(std::max(L, R - L - w - BW) >> 1, std::max(T, H - h - BW) >> 1); break;
    }
  }

  // 7. Text.
  {
    TRect tr = Inflated(wr, -(BdW + 1), -(BdW + 1));
    tr.Left += FIndent;
    tr.Top += FTopIndent;
    if (FStatusBar->Visible()) {
      if (pos == cpTop) tr.Bottom -= SH;
      if (pos == cpLeft) tr.Right -= SH;
      if (pos == cpRight) tr.Left += SH;
    }
    C->Font()->Assign(Font());
    if (FTextVAlign != tvaTop) {
      // The first call only measures. Its height then decides how far the top moves before the
      // second call draws; text higher than the area is left starting at the top.
      html(FText, tr, true, !FEllipsis, FHoverHyperLink);
      if (ys < tr.Height()) {
        if (FTextVAlign == tvaCenter)
          tr.Top += (tr.Height() - ys) / 2;
        else
          tr.Top = tr.Bottom - ys;
      }
    }
    C->Brush()->SetStyle(bsClear);
    html(FText, tr, false, !FEllipsis, FHoverHyperLink);
    C->Brush()->SetStyle(bsSolid);
  }
  SelectClipRgn(C->Handle(), nullptr);
  DeleteObject(clip);

  // 8. Caption bar.
  if (FCaption->Visible()) {
    TRect cr = client;
    if (FBorderShadow && BdW > 0) {
      if (pos == cpTop) {
        cr.Left = cr.Top = BdW;
        cr.Right -= BdW + 2;
      } else if (pos == cpLeft) {
        cr.Left = cr.Top = BdW;
        cr.Bottom = cr.Bottom - BdW + 1;
      } else {
        cr.Top = BdW;
        cr.Right -= BdW;
        cr.Bottom = cr.Bottom - BdW + 1;
      }
    }
    if (BevelInner() != bvNone || BevelOuter() != bvNone) cr = Inflated(cr, -BW, -BW);
    const Integer S = FBorderShadow ? 3 : 0;
    const TColor barColor = FCollaps ? FCaption->CloseColor() : FCaption->Color();
    C->Brush()->SetColor(barColor);
    C->Pen()->SetColor(barColor);
    const bool themed = FCaption->ShadeType() == stXPCaption && apxpvs::UseThemedCaption(FIsWinXP);
    const Integer L = cr.Left, T = cr.Top, R = cr.Right, B = cr.Bottom;
    // A shaded caption uses the prepared texture. The plain style, and the themed style where no
    // theme can be used, fall through to a flat bar or a two-colour gradient.
    if (FCaption->ShadeType() != stNormal && (FCaption->ShadeType() != stXPCaption || themed)) {
      if (pos == cpTop) DrawCaptionShade(C, Rect(L, T, R, T + CH - 2 * BW));
      if (pos == cpLeft) DrawCaptionShade(C, Rect(L, T, L + CH - 2 * BW, B));
      if (pos == cpRight) DrawCaptionShade(C, Rect(R - CH, T, R, B));
    } else {
      TRect bar{};
      if (pos == cpTop) bar = Rect(L, T, R, T + CH - 2 * BW);
      if (pos == cpLeft) bar = Rect(L, T, L + CH - 2 * BW, B - S);
      if (pos == cpRight) bar = Rect(R - CH, T, R, B - S);
      if (FCaption->ColorTo() != clNone)
        FillBandGradient(C, FCaption->Color(), FCaption->ColorTo(), 64, bar,
                         FCaption->GradientDirection() == gdHorizontal);
      else
        C->Rectangle(bar);
    }

    // Buttons at the button end.
    const bool right = FCaption->ButtonPosition() == cbpRight;
    // 0 top-right, 1 top-left, 2 left-top, 3 left-bottom, 4 right-top, 5 right-bottom
    const int end = pos == cpTop ? (right ? 0 : 1) : pos == cpLeft ? (right ? 2 : 3) : (right ? 5 : 4);
    TRect br = cr;
    auto line = [&](Integer x1, Integer y1, Integer x2, Integer y2) {
      C->MoveTo(x1, y1);
      C->LineTo(x2, y2);
    };
    auto glyph = [&](TBitmap* g, Integer x, Integer y) {
      g->SetTransparent(true);
      C->Draw(x, y, g);
    };
    if (FCaption->CloseButton()) {
      TBitmap* g = nullptr;
      if (HasPicture(FCaption->CloseMinGlyph()) && HasPicture(FCaption->CloseMaxGlyph()))
        g = FCollaps ? FCaption->CloseMinGlyph() : FCaption->CloseMaxGlyph();
      const Integer bL = br.Left, bT = br.Top, bR = br.Right, bB = br.Bottom;
      Integer move = 12;
      if (g) {
        const Integer w = g->Width(), h = g->Height();
        switch (end) {
          case 0: glyph(g, bR - w, bT + 2); break;
          case 1: glyph(g, bL, bT + 2); break;
          case 2: glyph(g, bL + 2, bT); break;
          case 3: glyph(g, bL + 2, bB - h); break;
          case 4: glyph(g, bR - w - 2, bT); break;
          case 5: glyph(g, bR - w - 2, bB - h - 2); break;
        }
        // A glyph uses up its width along a top caption and its height along a side one; the drawn
        // cross counts as 12, or 14 at the bottom right. The switch below takes this off br, so
        // the collapse button is placed next to the close button.
        move = pos == cpTop ? w : h;
      } else {
        const TColor c = FHoverCloseBtn && FCaption->CloseButtonHoverColor() != clNone
                             ? FCaption->CloseButtonHoverColor()
                             : FCaption->CloseButtonColor();
        C->Pen()->SetColor(c);
        C->Pen()->SetWidth(2);
        switch (end) {
          case 0: line(bR - 10, bT + 4, bR - 4, bT + 10); line(bR - 4, bT + 4, bR - 10, bT + 10); break;
          case 1: line(bL + 4, bT + 4, bL + 10, bT + 10); line(bL + 10, bT + 4, bL + 4, bT + 10); break;
          case 2: line(bL + 4, bT + 4, bL + 10, bT + 10); line(bL + 10, bT + 4, bL + 4, bT + 10); break;
          case 3: line(bL + 4, bB - 4, bL + 10, bB - 10); line(bL + 10, bB - 4, bL + 4, bB - 10); break;
          case 4: line(bR - 10, bT + 4, bR - 4, bT + 10); line(bR - 4, bT + 4, bR - 10, bT + 10); break;
          case 5:
            line(bR - 4, bB - 12, bR - 10, bB - 6);
            line(bR - 10, bB - 12, bR - 4, bB - 6);
            move = 14;
            break;
        }
        C->Pen()->SetWidth(1);
      }
      switch (end) {
        case 0: br.Right -= move; break;
        case 1: br.Left += move; break;
        case 2: br.Top += move; break;
        case 3: br.Bottom -= move; break;
        case 4: br.Top += move; break;
        case 5: br.Bottom -= move; break;
      }
    }
    if (FCaption->MinMaxButton()) {
      const Integer bL = br.Left, bT = br.Top, bR = br.Right, bB = br.Bottom;
      TBitmap* g = nullptr;
      // Unlike in ButtonBoxSize, one picture is enough here: the glyph for the present state is
      // used if it exists, and otherwise a triangle is drawn.
      if (FCollaps && HasPicture(FCaption->MaxGlyph())) g = FCaption->MaxGlyph();
      if (!FCollaps && HasPicture(FCaption->MinGlyph())) g = FCaption->MinGlyph();
      if (g) {
        const Integer w = g->Width(), h = g->Height();
        const bool expandedRight = !FCollaps && pos == cpRight;
        switch (end) {
          case 0: glyph(g, bR - w, bT + 2); break;
          case 1: glyph(g, bL, bT + 2); break;
          case 2: glyph(g, bL + 2, bT); break;
          case 3: glyph(g, bL + 2, bB - h); break;
          case 4: glyph(g, expandedRight ? bR - 12 : bR - w - 2, bT); break;
          case 5: glyph(g, expandedRight ? bR - 12 : bR - w - 2, expandedRight ? bB - h : bB - h - 2); break;
        }
      } else {
        const TColor c = FHoverMinMaxBtn && FCaption->MinMaxButtonHoverColor() != clNone
                             ? FCaption->MinMaxButtonHoverColor()
                             : FCaption->MinMaxButtonColor();
        C->Pen()->SetColor(c);
        C->Pen()->SetWidth(1);
        C->Brush()->SetColor(c);
        C->Brush()->SetStyle(bsSolid);
        std::vector<TPoint> t;
        const bool cl = FCollaps;
        switch (end) {
          // The tip of the triangle shows where the edge will move. Under a top caption a closed
          // panel has the base at 5 and the tip at 8, pointing down to open; an open one has them
          // swapped and points up. The side positions use the same shape turned by a quarter.
          case 0:
            t = cl ? std::vector<TPoint>{Point(bR - 10, bT + 5), Point(bR - 4, bT + 5), Point(bR - 7, bT + 8)}
                   : std::vector<TPoint>{Point(bR - 10, bT + 8), Point(bR - 4, bT + 8), Point(bR - 7, bT + 5)};
            break;
          case 1:
            t = cl ? std::vector<TPoint>{Point(bL + 4, bT + 5), Point(bL + 10, bT + 5), Point(bL + 7, bT + 8)}
                   : std::vector<TPoint>{Point(bL + 4, bT + 8), Point(bL + 10, bT + 8), Point(bL + 7, bT + 5)};
            break;
          case 2:
            t = cl ? std::vector<TPoint>{Point(bL + 5, bT + 10), Point(bL + 5, bT + 4), Point(bL + 8, bT + 7)}
                   : std::vector<TPoint>{Point(bL + 8, bT + 10), Point(bL + 8, bT + 4), Point(bL + 5, bT + 7)};
            break;
          case 3:
            t = cl ? std::vector<TPoint>{Point(bL + 5, bB - 4), Point(bL + 5, bB - 10), Point(bL + 8, bB - 7)}
                   : std::vector<TPoint>{Point(bL + 8, bB - 4), Point(bL + 8, bB - 10), Point(bL + 5, bB - 7)};
            break;
          case 4:
            t = cl ? std::vector<TPoint>{Point(bR - 6, bT + 10), Point(bR - 6, bT + 4), Point(bR - 9, bT + 7)}
                   : std::vector<TPoint>{Point(bR - 9, bT + 10), Point(bR - 9, bT + 4), Point(bR - 6, bT + 7)};
            break;
          case 5:
            t = cl ? std::vector<TPoint>{Point(bR - 6, bB - 4), Point(bR - 6, bB - 10), Point(bR - 9, bB - 7)}
                   : std::vector<TPoint>{Point(bR - 9, bB - 4), Point(bR - 9, bB - 10), Point(bR - 6, bB - 7)};
            break;
        }
        C->Polygon(t);
      }
    }

    // Caption text.
    C->Font()->Assign(FCaption->Font());
    const Integer buttons = (FCaption->CloseButton() ? 1 : 0) + (FCaption->MinMaxButton() ? 1 : 0);
    TRect tr = br;
    if (pos == cpTop) {
      // Keeps 20 pixels for each button free of text, in addition to the room br has already given
      // up for the close button.
      if (right)
        tr.Right -= 20 * buttons;
      else
        tr.Left += 20 * buttons;
      tr.Bottom = tr.Top + CH;
      tr.Left += FCaption->Indent() + 2;
      tr.Top += FCaption->TopIndent();
      C->Brush()->SetStyle(bsClear);
      DrawHtmlText(C, FCaption->Text(), tr, FImages, 0, 0, -1, FCaptionHoverHyperLink, FShadowOffset, false, false,
                   false, false, false, FHover, false, 1.0, FURLColor, FHoverColor, FHoverFontColor, FShadowColor, a,
                   s, f, xs, ys, hl, ml, hr, FImageCache.get(), FContainer, FLineSpacing);
    } else {
      // Rotated text is written with ordinary text output, which would show the tags as
      // characters, so they are removed first.
      const String plain = StripHtmlTags(FCaption->Text());
      C->Brush()->SetStyle(bsClear);
      Integer kept = 0;
      if (pos == cpLeft) {
        if (right)
          tr.Top += 20 * buttons;
        else
          tr.Bottom -= 20 * buttons;
        tr.Right = tr.Left + CH;
        tr.Bottom -= FCaption->Indent();
        tr.Left += FCaption->TopIndent();
        tr.Bottom += C->TextHeight(u"gh") - 2;
        // The font is turned for this one text, 90 degrees on the left and 270 on the right. What
        // was replaced is kept in a variable and put back after drawing, or the strip and the
        // owner's drawing would come out rotated too.
        SelectRotatedFont(C, 90, kept);
        C->TextOut(tr.Left, tr.Bottom, plain);
      } else {
        if (right)
          tr.Bottom -= 20 * buttons;
        else
          tr.Top += 20 * buttons;
        tr.Right = W;
        tr.Left = W - CH + FCaption->TopIndent();
        tr.Top += FCaption->Indent() + 2;
        SelectRotatedFont(C, 270, kept);
        C->TextRect(tr, tr.Right - 4, tr.Top, plain);
      }
      RestoreUnrotatedFont(C, kept);
    }
    C->Brush()->SetStyle(bsSolid);
  }

  // 9. Status strip.
  if (FStatusBar->Visible()) {
    // The inset grows with what lies at the edge: 1 for a plain panel, 2 with a bevel, and 2 more
    // for a shadowed border, so at most 4.
    const Integer e = (BevelInner() != bvNone || BevelOuter() != bvNone ? 2 : 1) + (FBorderShadow && BdW > 0 ? 2 : 0);
    TRect sr{};
    if (pos == cpTop) sr = Rect(e, H - SH - 1, W - e, H - e);
    if (pos == cpLeft) sr = Rect(W - SH - e, 1, W - e, H - e);
    if (pos == cpRight) sr = Rect(e, 1, e + SH, H - e);
    if (FStatusBar->Color() != clNone && FStatusBar->ColorTo() != clNone) {
      FillBandGradient(C, FStatusBar->Color(), FStatusBar->ColorTo(), 40, sr,
                       FStatusBar->GradientDirection() == gdHorizontal);
    } else if (FStatusBar->Color() != clNone) {
      C->Pen()->SetColor(FStatusBar->Color());
      C->Brush()->SetColor(FStatusBar->Color());
      C->Rectangle(sr);
    }
    TRect tr = sr;
    if (FStatusBar->ImageIndex() >= 0 && FImages) {
      if (pos == cpTop) {
        FImages->Draw(C, tr.Left + 1, tr.Top + 2, FStatusBar->ImageIndex());
        tr.Left += FImages->Width() + 2;
      } else {
        const Integer ih = FImages->Height();
        // When the panel can be sized, picture and text move up from the lower end to leave room
        // for the sizing grip in that corner.
        FImages->Draw(C, tr.Left + 2, (!FCollaps && FCanSize) ? tr.Bottom - ih - 12 : tr.Bottom - ih - 1,
                      FStatusBar->ImageIndex());
        tr.Bottom -= ih + 2;
      }
    }
    C->Font()->Assign(FStatusBar->Font());
    C->Brush()->SetStyle(bsClear);
    if (pos == cpTop) {
      tr.Left += 2;
      tr.Top += FStatusBar->TopIndent();
      DrawHtmlText(C, FStatusBar->Text(), tr, FImages, 0, 0, -1, FCaptionHoverHyperLink, FShadowOffset, false, false,
                   false, false, false, FHover, false, 1.0, FURLColor, FHoverColor, FHoverFontColor, FShadowColor, a,
                   s, f, xs, ys, hl, ml, hr, FImageCache.get(), FContainer, FLineSpacing);
      tr.Left -= 2;
    } else {
      Integer kept = 0;
      SelectRotatedFont(C, pos == cpLeft ? 90 : 270, kept);
      const String plain = StripHtmlTags(FStatusBar->Text());
      if (pos == cpLeft)
        C->TextOut(tr.Left + 2, (!FCollaps && FCanSize) ? tr.Bottom - 16 : tr.Bottom - 2, plain);
      else
        C->TextOut(tr.Right - 2, tr.Top + 3, plain);
      RestoreUnrotatedFont(C, kept);
    }
    C->Brush()->SetStyle(bsSolid);
    if (FStatusBar->BorderStyle() == bsSingle && FStatusBar->BorderColor() != clNone) {
      C->Pen()->SetWidth(1);
      C->Pen()->SetColor(FStatusBar->BorderColor());
      C->Brush()->SetStyle(bsClear);
      if (pos == cpTop) C->Rectangle(BdW, sr.Top, sr.Right - BdW + 1, sr.Bottom - BdW + 1);
      if (pos == cpLeft) C->Rectangle(sr.Left, sr.Top, sr.Right + 1, H);
      if (pos == cpRight) C->Rectangle(sr.Left - 1, sr.Top, sr.Right, H);
      C->Brush()->SetStyle(bsSolid);
    }
    if (FStatusBar->BevelInner()) {
      auto poly = [&](TColor c, std::initializer_list<TPoint> pts) {
        C->Pen()->SetColor(c);
        auto it = pts.begin();
        C->MoveTo(it->X, it->Y);
        for (++it; it != pts.end(); ++it) C->LineTo(it->X, it->Y);
      };
      const Integer L = sr.Left, T = sr.Top, R = sr.Right, B = sr.Bottom;
      if (pos == cpTop) {
        poly(clGray, {Point(0, B - 1), Point(0, T), Point(R, T)});
        poly(clWhite, {Point(0, B - 1), Point(R - 1, B - 1), Point(R - 1, T)});
      } else if (pos == cpLeft) {
        poly(clGray, {Point(L, H), Point(L, T), Point(R - 1, T)});
        poly(clWhite, {Point(L, H), Point(R - 1, H), Point(R - 1, T)});
      } else {
        poly(clGray, {Point(L, H), Point(R - 1, H), Point(R - 1, T)});
        poly(clWhite, {Point(L, H), Point(L, T), Point(R - 1, T)});
      }
    }
  }

  // 10. Sizing grip.
  if (!FCollaps && FCanSize && FShowSizeMoveGrip) {
    TRect gr = client;
    if (BevelInner() != bvNone || BevelOuter() != bvNone) gr = Inflated(gr, -2 * BW, -2 * BW);
    if (FBorderShadow) {
      gr.Right -= 4;
      gr.Bottom -= 4;
    }
    const Integer R = gr.Right, B = gr.Bottom, L = gr.Left;
    auto line = [&](TColor c, Integer w, Integer x1, Integer y1, Integer x2, Integer y2) {
      C->Pen()->SetColor(c);
      C->Pen()->SetWidth(w);
      C->MoveTo(x1, y1);
      C->LineTo(x2, y2);
    };
    // The grip is three grey diagonals, each with a white line next to it for depth. It sits at
    // the lower right, or at the lower left under a right caption, the same corners in which
    // WMNCHitTest offers sizing.
    if (pos != cpRight) {
      line(clGray, 2, R, B - 11, R - 11, B);
      line(clGray, 2, R, B - 6, R - 7, B);
      line(clGray, 2, R, B - 3, R - 3, B);
      line(clWhite, 1, R, B - 12, R - 12, B);
      line(clWhite, 1, R, B - 8, R - 8, B);
      line(clWhite, 1, R, B - 4, R - 4, B);
    } else {
      line(clGray, 2, L + 1, B - 11, L + 12, B);
      line(clGray, 2, L + 1, B - 6, L + 8, B);
      line(clGray, 2, L + 1, B - 3, L + 4, B);
      line(clWhite, 1, L + 1, B - 12, L + 13, B);
      line(clWhite, 1, L + 1, B - 8, L + 9, B);
      line(clWhite, 1, L + 1, B - 4, L + 5, B);
    }
    C->Pen()->SetWidth(1);
  }

  // 11. A right caption covers the frame: it is drawn again.
  if (pos == cpRight && FBorderColor != clNone && BdW > 0) {
    frame();
    C->Brush()->SetStyle(bsSolid);
  }

  // 12. Owner drawing, then the buffer goes to the screen.
  if (OnPaint) Fire(OnPaint, this, C, client);
  if (buffer) Canvas()->Draw(0, 0, buffer.get());
}

// ==== Caption shade textures ========================================================================================

void TCustomAdvPanel::BuildShadedHeader() {
  const bool top = FCaption->Position() == cpTop;
  const Integer bw = top ? Width() : FCaption->Height();
  const Integer bh = top ? FCaption->Height() : Height();
  FShadedHeader->SetSize(std::max<Integer>(bw, 0), std::max<Integer>(bh, 0));
  const int W = bw != 0 ? bw : (top ? 100 : 20);
  const int H = bh != 0 ? bh : (top ? 20 : 100);
  if (FShadedHeader->Width() <= 0 || FShadedHeader->Height() <= 0) return;
  // A fresh sequence per texture from the panel's own generator; the
  // program-wide generator is left alone.
  FShadeRandom.seed(static_cast<std::mt19937::result_type>(
      std::chrono::steady_clock::now().time_since_epoch().count()));
  // A range of zero or less gives 0, which avoids a modulo by zero, for instance with a grain of 0
  // or a bar too thin for streaks.
  auto random = [this](int n) { return n <= 0 ? 0 : int(FShadeRandom() % unsigned(n)); };

  TCanvas* C = FShadedHeader->Canvas();
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(clWhite);
  C->FillRect(Rect(0, 0, FShadedHeader->Width(), FShadedHeader->Height()));
  const int t = FCaption->ShadeLight() & 0xFF;
  const TColor base = ColorToRGB(FCaption->Color());
  const int r = base & 0xFF, g = (base >> 8) & 0xFF, b = (base >> 16) & 0xFF;
  // Scales the caption colour: 255 leaves it as it is, and a red of 200 at 128 becomes 100. The
  // masks keep one channel from spilling into the next.
  auto col = [&](int v) {
    return TColor(((r * v / 255) & 0xFF) | (((g * v / 255) & 0xFF) << 8) | (((b * v / 255) & 0xFF) << 16));
  };
  // The loops below run to W and H inclusive and the mirrored patterns count backwards from there,
  // so points just outside the bitmap do occur and are dropped here.
  auto px = [&](int x, int y, TColor c) {
    if (x >= 0 && y >= 0 && x < FShadedHeader->Width() && y < FShadedHeader->Height()) C->SetPixels(x, y, c);
  };
  auto blue = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= FShadedHeader->Width() || y >= FShadedHeader->Height()) return 255;
    return int((ColorToRGB(C->Pixels(x, y)) >> 16) & 0xFF);
  };
  // A cubic curve, almost flat in the middle and steep at the ends. With a factor of 120, w = -127
  // gives 11, 0 gives 128 and 127 gives 245. Callers halve the result and subtract it from the
  // light value.
  auto bump = [](int w, int factor) { return ((w * w * w / 128) / 128) * factor / 128 + 128; };
  auto column = [&](int x, TColor c) {
    for (int y = 0; y <= H; ++y) px(x, y, c);
  };
  auto row = [&](int y, TColor c) {
    for (int x = 0; x <= W; ++x) px(x, y, c);
  };
  // Darkens from the top left to the bottom right and adds what is already in the bitmap through
  // its blue channel. A pixel is read just before it is overwritten, so the effect does not build
  // up.
  auto diag = [&](int factor) {
    for (int x = 0; x <= W; ++x)
      for (int y = 0; y <= H; ++y) {
        const int s = (factor * x) / W + (t - blue(x, y)) + (factor * y) / H;
        px(x, y, col(t - s / 2));
      }
  };
  auto metal = [&](bool left) {
    for (int k = 0; k <= 250; ++k) {
      const int x0 = random(W), y0 = random(H), n = random(std::min(W, H) / 2);
      const TColor c = col(t - random(40));
      for (int i = 0; i < n; ++i) {
        if (left) {
          if (x0 - i > 0 && y0 + i < H) px(x0 + i, y0 + i, c);
          if (x0 + i < W && y0 - i > 0) px(x0 - i, y0 - i, c);
        } else {
          if (x0 - i > 0 && y0 + i < H) px(x0 - i, y0 + i, c);
          if (x0 + i < W && y0 - i > 0) px(x0 + i, y0 - i, c);
        }
      }
    }
    // The diagonal shade comes last because it reads the streaks drawn above and works them in; in
    // the other order they would lie on top unshaded.
    diag(120);
  };
  auto radial = [&](bool inner) {
    const int c = std::abs(W - H);
    if (c == 0) return;  // a square bar has no radius to shade over
    for (int x = 0; x <= W / 2; ++x)
      for (int y = 0; y <= H / 2; ++y) {
        // Only one quadrant is computed and mirrored to the other three. The distance from the
        // centre is set against the difference of the sides: for 120 by 20 that is 100, so a point
        // 50 away gets half of the light value. The inner form is brightest at the centre, the
        // outer one dark there.
        const int d = int(std::nearbyint(std::sqrt(double((x - W / 2) * (x - W / 2) + (y - H / 2) * (y - H / 2)))));
        const int v = inner ? int(std::nearbyint(double(c - d) / c * t)) : int(std::nearbyint(double(d) / c * t));
        const TColor cc = col(v);
        px(x, y, cc);
        px(W - x, H - y, cc);
        px(W - x, y, cc);
        px(x, H - y, cc);
      }
  };

  switch (FCaption->ShadeType()) {
    case stNormal:
    case stXPCaption:
    case stBitmap:
    case stBitmapRStretch:
    case stBitmapLStretch:
      C->Brush()->SetColor(FCaption->Color());
      C->FillRect(Rect(0, 0, FShadedHeader->Width(), FShadedHeader->Height()));
      break;
    case stNoise:
      for (int x = 0; x <= W; ++x)
        for (int y = 0; y <= H; ++y) px(x, y, col(t - (random(FCaption->ShadeGrain()) + 128) / 2));
      break;
    case stDiagShade: diag(129); break;
    case stHShade:
      // The darkening runs from 123 at the left edge to 4 at the right, so with a light value of
      // 200 the factor rises from 77 to 196. The inverse form fills the same columns from the
      // other end.
      for (int x = 0; x <= W; ++x) column(x, col(t - ((W - x) * 239 / W + 8) / 2));
      break;
    case stHShadeInv:
      for (int x = 0; x <= W; ++x) column(W - x, col(t - ((W - x) * 239 / W + 8) / 2));
      break;
    case stVShade:
      // Divided by 4 and not by 2 as in the horizontal form, so the range is gentler: 2 at the top
      // and about 61 at the bottom.
      for (int y = 0; y <= H; ++y) row(y, col(t - (239 * y / H + 8) / 4));
      break;
    case stVShadeInv:
      for (int y = 0; y <= H; ++y) row(H - y, col(t - (239 * y / H + 8) / 4));
      break;
    case stHBump:
      for (int x = 0; x <= W; ++x) column(x, col(t - bump((W - x) * 255 / W - 127, 120) / 2));
      break;
    case stVBump:
      for (int y = 0; y <= H; ++y) row(y, col(t - bump(255 * y / H - 127, 120) / 2));
      break;
    case stSoftBump:
      for (int x = 0; x <= W; ++x)
        for (int y = 0; y <= H; ++y) {
          const int wy = 255 * y / H - 127, wx = (W - x) * 255 / W - 127;
          int k = (((wy * wy * wy / 128) / 128) + ((wx * wx * wx / 128) / 128)) * 120 / 128 + 128;
          k = std::clamp(k, 8, 247);
          px(x, y, col(t - k / 2));
        }
      break;
    case stHardBump: {
      for (int y = 0; y <= H; ++y) row(y, col(t - bump(255 * y / H - 127, 112) / 2));
      // The ends are rounded by a parabola. For a bar of 300 by 20, e is 16 and q is 100: on the
      // middle row the shading starts 134 from the centre and covers the last 16 columns, while at
      // the top edge it starts at 150 and covers none.
      const int e = std::min(W / 6, 16), q = (H * H) / 4;
      if (e == 0 || q == 0) break;  // too small a bar for the rounded ends
      for (int x = 0; x <= W; ++x)
        for (int y = 0; y <= H; ++y) {
          const int dy = y - H / 2, dx = x - W / 2;
          const int m = (dy * dy * e) / q + W / 2 - e;
          if (dx > m)
            px(x, y, col(t - ((W - x) * 128 / e + 8) / 2));
          else if (dx + m < 0)
            px(x, y, col(t - (247 - x * 128 / e) / 2));
        }
      break;
    }
    case stLMetal: metal(true); break;
    case stRMetal: metal(false); break;
    case stIRadial: radial(true); break;
    case stORadial: radial(false); break;
  }
}

// Puts the shade into the bar R. The bitmap styles draw the background picture and return; the
// computed ones draw an outline for the chosen shape and then copy FShadedHeader through a clip of
// that shape.
void TCustomAdvPanel::DrawCaptionShade(TCanvas* ACanvas, TRect R) {
  const TShadeType st = FCaption->ShadeType();
  const bool top = FCaption->Position() == cpTop;
  if (st == stXPCaption) return;  // the themed caption: only with a theme library, which this platform lacks
  if (st == stBitmap || st == stBitmapRStretch || st == stBitmapLStretch) {
    TBitmap* bg = FCaption->Background();
    if (!HasPicture(bg)) return;
    const Integer bw = bg->Width(), bh = bg->Height();
    const Integer L = R.Left, T = R.Top, Rr = R.Right, B = R.Bottom;
    if (st == stBitmapLStretch) {
      if (top) {
        // The picture keeps its size and is set against the right end, and its first two columns
        // are stretched over what is left. A picture of 80 in a panel of 300 leaves 220 to fill;
        // one wider than the panel leaves 0.
        const Integer x0 = std::max<Integer>(0, Width() - bw);
        ACanvas->Draw(L + x0, T, bg);
        ACanvas->CopyRect(Rect(0, T, x0, B), bg->Canvas(), Rect(0, 0, 2, bh));
      } else {
        ACanvas->Draw(L, T, bg);
        ACanvas->CopyRect(Rect(0, B - std::max<Integer>(0, Height() - bh), Rr, B), bg->Canvas(),
                          Rect(0, bh - 3, bw, bh));
      }
    } else if (st == stBitmapRStretch) {
      if (top) {
        ACanvas->Draw(L, T, bg);
        ACanvas->CopyRect(Rect(bw, T, Rr, B), bg->Canvas(), Rect(bw - 3, 0, bw, bh));
      } else {
        ACanvas->Draw(L, B - bh, bg);
        ACanvas->CopyRect(Rect(L, T, Rr, B - bh), bg->Canvas(), Rect(0, 0, bw, 3));
      }
    } else {
      ACanvas->StretchDraw(R, bg);
    }
    return;
  }
  HDC dc = ACanvas->Handle();
  const TColor gray = TColor(0x808080);
  std::vector<HRGN> made;
  // Each region made goes on the list, so the loop at the end can delete them whatever shape was
  // chosen. They are deleted after the clip has been lifted.
  auto region = [&](HRGN r) {
    made.push_back(r);
    return r;
  };
  auto line = [&](TColor c, std::initializer_list<TPoint> pts) {
    ACanvas->Pen()->SetColor(c);
    auto it = pts.begin();
    ACanvas->MoveTo(it->X, it->Y);
    for (++it; it != pts.end(); ++it) ACanvas->LineTo(it->X, it->Y);
  };
  HRGN clip = nullptr;
  const Integer L = R.Left, Rr = R.Right, B = R.Bottom;
  Integer T = R.Top;
  ACanvas->Pen()->SetWidth(1);
  switch (FCaption->Shape()) {
    case csRectangle:
      if (!FCaption->Flat()) {
        line(gray, {Point(L, B - 1), Point(Rr - 1, B - 1), Point(Rr - 1, T)});
        line(clWhite, {Point(Rr - 1, T), Point(L, T), Point(L, B - 1)});
        R = Inflated(R, -1, -1);
      }
      clip = region(CreateRectRgn(R.Left, R.Top, R.Right, R.Bottom));
      break;
    case csRounded:
    case csSemiRounded: {
      ACanvas->Brush()->SetStyle(bsClear);
      ACanvas->Pen()->SetColor(gray);
      // The outline is drawn twice, clipped to the lower half in grey and to the upper half in
      // white, which makes the bar look raised. Moving T down by one afterwards keeps the texture
      // from covering the top line.
      SelectClipRgn(dc, region(CreateRoundRectRgn(L, T + (B - T) / 2, Rr, B, 32, 32)));
      ACanvas->RoundRect(L, T, Rr, B, 32, 32);
      ACanvas->Pen()->SetColor(clWhite);
      SelectClipRgn(dc, region(CreateRoundRectRgn(L, T, Rr, B - (B - T) / 2, 32, 32)));
      ACanvas->RoundRect(L, T, Rr, B, 32, 32);
      SelectClipRgn(dc, nullptr);
      ACanvas->Brush()->SetStyle(bsSolid);
      if (FCaption->Shape() == csRounded) {
        line(gray, {Point(L + 16, B - 1), Point(Rr - 16, B - 1)});
        T += 1;
        clip = region(CreateRoundRectRgn(L, T, Rr, B, 32, 32));
        R = Rect(L, T, Rr, B);
      } else {
        line(clWhite, {Point(L + (Rr - L) / 2, T), Point(L, T), Point(L, B - 1)});
        line(gray, {Point(L, B - 1), Point(Rr - 16, B - 1)});
        T += 1;
        const Integer L1 = L + 1;
        clip = region(CreateRoundRectRgn(L1, T, Rr, B, 32, 32));
        // Joining a square over the left half with the rounded region squares the left corners and
        // keeps the right ones round. With edges at 1 and 201 the square ends at 101.
        HRGN sq = region(CreateRectRgn(L1, T, Rr - (Rr - L1) / 2, B - 1));
        CombineRgn(clip, clip, sq, RGN_OR);
        R = Rect(L1, T, Rr, B);
      }
      break;
    }
  }
  SelectClipRgn(dc, clip);
  ACanvas->Draw(R.Left, R.Top, FShadedHeader.get());
  SelectClipRgn(dc, nullptr);
  for (HRGN r : made) DeleteObject(r);
}

// ==== Panel group ==================================================================================================

TAdvPanelGroup::TAdvPanelGroup(TComponent* AOwner)
    : TAdvPanel(AOwner), FDefaultPanel(std::make_unique<TAdvPanelSettings>()) {
  // The group is itself a panel that must take other controls, which is what lets panels be placed
  // in it. Its scroll bar is a child as well, so code that walks the children has to pick out
  // panels by type, as ChildPanels does.
  FControlStyle.Include(csAcceptsControls);
  FControlStyle.Exclude(csSetCaption);
  FScrollBar = CreateObject<TScrollBar>(this);
  FScrollBar->SetParent(this);
  FScrollBar->SetKind(sbVertical);
  FScrollBar->SetAlign(alRight);
  FScrollBar->SetPosition(0);
  FScrollBar->SetVisible(false);
  FScrollBar->SetLargeChange(20);
  FScrollBar->SetSmallChange(2);
  FScrollBar->SetTabStop(false);
  FScrollBar->OnScroll = [this](TObject* s, TScrollCode c, Integer& p) { ScrollBarScroll(s, c, p); };
  SetDoubleBuffered(!IsVistaOrLater());
}

// The room the bar takes from the panels: its width when vertical, its height when horizontal, and
// 0 while it is hidden.
Integer TAdvPanelGroup::ScrollBarExtent() const {
  if (!FScrollBar || !FScrollBar->Visible()) return 0;
  return FScrollBar->Kind() == sbVertical ? FScrollBar->Width() : FScrollBar->Height();
}

TAdvPanelGroup::~TAdvPanelGroup() {
  // Panels freed elsewhere have left the list already (free notification).
  while (!FPanels.empty()) {
    // The panel comes off the list and its notice is cancelled before it is freed, so Notification
    // does not search or change the list during this loop.
    TCustomAdvPanel* p = FPanels.back();
    FPanels.pop_back();
    p->RemoveFreeNotification(this);
    FreeObject(p);
  }
}

void TAdvPanelGroup::Track(TCustomAdvPanel* P) {
  if (P) P->FreeNotification(this);
}

void TAdvPanelGroup::Notification(TComponent* AComponent, TOperation Operation) {
  TAdvPanel::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FScrollBar) FScrollBar = nullptr;
  // Panels can be freed from outside, by their own close button for one. Dropping them here keeps
  // FPanels free of dead pointers, and RemovePanel relies on it as well.
  if (Operation == opRemove) {
    auto it = std::find(FPanels.begin(), FPanels.end(), AComponent);
    if (it != FPanels.end()) FPanels.erase(it);
  }
}

std::vector<TCustomAdvPanel*> TAdvPanelGroup::ChildPanels() const {
  std::vector<TCustomAdvPanel*> out;
  for (Integer i = 0; i < ControlCount(); ++i)
    if (auto* p = dynamic_cast<TCustomAdvPanel*>(Controls(i))) out.push_back(p);
  return out;
}

void TAdvPanelGroup::NumberByPosition() {
  for (size_t i = 0; i < FPanels.size(); ++i) FPanels[i]->SetIndex(Integer(i));
}

// Ignored while loading, inside an update block, or when already arranging. The last test matters
// because moving a panel can call back through Synchronize at design time and would start the
// layout again from within itself.
void TAdvPanelGroup::UpdateArrangement() {
  if (ComponentState().Contains(csLoading) || FIsArranging || FUpdateCount > 0) return;
  {
    TFlagGuard arranging(FIsArranging);
    if (FGroupStyle == gsHorizontal)
      ArrangeHorizontal();
    else
      ArrangeVertical();
  }
  // Called after the guard has gone, so a reaction to the finished layout may ask for another one.
  DoArrangedControls();
}

namespace {
// A stable exchange sort: neighbours swap only when the first is greater.
template <class Key>
void ExchangeSort(std::vector<TCustomAdvPanel*>& v, Key key) {
  // Only a strictly greater key swaps, so panels with equal keys keep their order and the loop is
  // sure to end. Two panels both at the top edge therefore do not change places at each layout.
  bool swapped = true;
  while (swapped) {
    swapped = false;
    for (size_t i = 0; i + 1 < v.size(); ++i)
      if (key(v[i]) > key(v[i + 1])) {
        std::swap(v[i], v[i + 1]);
        swapped = true;
      }
  }
}

// Counts an update level for a scope, whatever leaves it.
struct TCountGuard {
  Integer& Count;
  explicit TCountGuard(Integer& c) : Count(c) { ++Count; }
  ~TCountGuard() { --Count; }
};
}  // namespace

// Places panels row by row, left to right. The update count is raised meanwhile, so the changes
// made here do not start another layout or scroll bar calculation. The repaint follows once the
// count is down again.
void TAdvPanelGroup::ArrangeVertical() {
  // DoMouseWheel calls this method directly and so bypasses the test in UpdateArrangement; an open
  // update block has to be respected here too.
  if (FUpdateCount > 0) return;
  std::vector<TCustomAdvPanel*> panels = ChildPanels();
  {
    TCountGuard updating(FUpdateCount);
    // FCode marks a layout ordered by the program, which follows the Index values. Otherwise the
    // present positions decide, and that is how dragging a panel above another one reorders them.
    if (FCode)
      ExchangeSort(panels, [](TCustomAdvPanel* p) { return p->Index(); });
    else
      ExchangeSort(panels, [](TCustomAdvPanel* p) { return p->Top(); });
    Integer y = FVertPadding;
    // Scrolling means starting higher up: the thumb's position is taken off the first y, so the
    // panels move and not the window's contents.
    if (FScrollBar->Visible()) y -= FScrollBar->Position();
    if (Caption()->Visible()) y += Caption()->Height();
    if (FScrollSmooth)
      for (auto* p : panels)
        if (p->Visible()) p->BeginUpdate();
    const Integer sb = ScrollBarExtent();
    for (size_t i = 0; i < panels.size(); ++i) {
      TCustomAdvPanel* p = panels[i];
      const Integer col = Integer(i) % FColumns;
      const Integer left = ((Width() - sb - FHorzPadding) / FColumns) * col + FHorzPadding;
      // For a width of 320, padding 10, two columns and no bar each panel is (320 - 30) / 2 = 145
      // wide. They start at 10 and 165, which leaves a gap and a right margin of 10.
      const Integer width = (Width() - (FColumns + 1) * FHorzPadding - sb) / FColumns;
      p->SetBounds(left, y, width, p->Height());
      // The next row starts after the last column, at the height of the panel standing there. In a
      // single column a hidden panel takes no height, so the ones below move up.
      if (p->Visible() && (Integer(i) + 1) % FColumns == 0) y += p->Height() + FVertPadding;
    }
    for (auto* p : panels) {
      if (FScrollSmooth && p->Visible()) p->EndUpdate();
      p->Invalidate();
      for (Integer k = 0; k < p->ControlCount(); ++k) {
        TControl* c = p->Controls(k);
        if (auto* wc = dynamic_cast<TWinControl*>(c); wc && wc->Visible() && wc->ControlCount() == 0 &&
                                                      wc->HandleAllocated()) {
          SendMessage(wc->Handle(), WM_SETREDRAW, 0, 0);
          SendMessage(wc->Handle(), WM_SETREDRAW, 1, 0);
        }
        // The width ends as it was, but the two changes make the child go through its sizing code
        // and fit itself to the panel's new bounds.
        c->SetWidth(c->Width() + 1);
        c->SetWidth(c->Width() - 1);
      }
    }
  }
  Invalidate();
}

// One row in order of the present left edges; FCode plays no part here. Panels keep their width
// and fill the height left by padding and scroll bar, and a hidden one takes no room.
void TAdvPanelGroup::ArrangeHorizontal() {
  std::vector<TCustomAdvPanel*> panels = ChildPanels();
  ExchangeSort(panels, [](TCustomAdvPanel* p) { return p->Left(); });
  Integer x = FHorzPadding;
  if (FScrollBar->Visible()) x -= FScrollBar->Position();
  const Integer sb = ScrollBarExtent();
  for (auto* p : panels) {
    p->SetBounds(x, FVertPadding, p->Width(), Height() - 2 * FVertPadding - sb);
    if (p->Visible()) x += p->Width() + FHorzPadding;
  }
}

// Works out the length of the contents from the visible panels and shows the bar if the group is
// smaller. Type and side are changed only if they do not match the group style, since setting the
// alignment causes another layout.
void TAdvPanelGroup::UpdateScrollBar() {
  if (FUpdateCount > 0 || !FScrollBar) return;
  const bool vertical = FGroupStyle == gsVertical;
  if (vertical) {
    if (FScrollBar->Kind() != sbVertical || FScrollBar->Align() != alRight) {
      FScrollBar->SetKind(sbVertical);
      FScrollBar->SetAlign(alRight);
    }
    FScrollBar->SetWidth(16);
  } else {
    if (FScrollBar->Kind() != sbHorizontal || FScrollBar->Align() != alBottom) {
      FScrollBar->SetKind(sbHorizontal);
      FScrollBar->SetAlign(alBottom);
    }
    FScrollBar->SetHeight(16);
  }
  Integer content = vertical ? FVertPadding : FHorzPadding;
  if (vertical) {
    Integer position = 0;
    for (Integer i = 0; i < ControlCount(); ++i) {
      TControl* c = Controls(i);
      if (c == FScrollBar) continue;
      ++position;
      auto* p = dynamic_cast<TCustomAdvPanel*>(c);
      if (p && p->Visible() && position % FColumns == 0) content += p->Height() + FVertPadding;
    }
  } else {
    for (auto* p : ChildPanels())
      if (p->Visible()) content += p->Width() + FHorzPadding;
  }
  const Integer extent = vertical ? Height() : Width();
  // Three panels of height 100 with padding 10 make 10 + 3 * 110 = 340. In a group 300 high the
  // range becomes 340, the page 300 and the large step 100, and the bar is shown.
  if (extent < content && content > 0) {
    if (FScrollBar->Position() > content) FScrollBar->SetPosition(content);
    // The range first: the control takes no page larger than its range.
    FScrollBar->SetMax(content);
    FScrollBar->SetPageSize(extent);
    FScrollBar->SetLargeChange(extent / 3);
  }
  FScrollBar->SetVisible(extent < content);
  FScrollBar->Invalidate();
}

// Arranges by Index instead of by position. The flag is cleared on an exception as well, because
// if it stayed on, dragging a panel would no longer change the order.
void TAdvPanelGroup::ArrangePanels() {
  FCode = true;
  try {
    UpdateArrangement();
  } catch (...) {
    FCode = false;
    throw;
  }
  FCode = false;
}

void TAdvPanelGroup::UpdateGroup() {
  UpdateArrangement();
  UpdateScrollBar();
  // Leaves the height unchanged, but the two steps send the group through its sizing code again.
  TControl::SetHeight(Height() + 1);
  TControl::SetHeight(Height() - 1);
}

void TAdvPanelGroup::ChildPanelChanged(TCustomAdvPanel*) {
  UpdateScrollBar();
  UpdateArrangement();
}

// The update block holds back the layout until all panels have been told. Panels with animation
// only start here; their timers go on afterwards and report each step to the group. On an
// exception the block is closed too, or the group would stay frozen.
void TAdvPanelGroup::OpenAllPanels() {
  BeginUpdate();
  try {
    for (auto* p : ChildPanels()) p->SetCollaps(false);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TAdvPanelGroup::CloseAllPanels() {
  BeginUpdate();
  try {
    for (auto* p : ChildPanels()) p->SetCollaps(true);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
  Invalidate();
}

void TAdvPanelGroup::BeginUpdate() {
  if (HandleAllocated()) SendMessage(Handle(), WM_SETREDRAW, 0, 0);
  ++FUpdateCount;
}

// Only the outermost call does the work, and a call without a matching BeginUpdate is ignored, so
// the count cannot go negative. The bar is computed before the layout, because its visibility
// changes the room for the panels, and again after it, because the layout can change the contents.
void TAdvPanelGroup::EndUpdate() {
  if (FUpdateCount == 0) return;
  if (--FUpdateCount > 0) return;
  if (HandleAllocated()) SendMessage(Handle(), WM_SETREDRAW, 1, 0);
  UpdateScrollBar();
  UpdateArrangement();
  UpdateScrollBar();
}

// Rebuilds the list from the children in their present order and numbers them from 0. Tracking
// each one makes sure that a panel freed elsewhere leaves the list.
void TAdvPanelGroup::InitPanels() {
  FPanels.clear();
  for (auto* p : ChildPanels()) {
    p->SetIndex(Integer(FPanels.size()));
    FPanels.push_back(p);
    Track(p);
  }
}

TCustomAdvPanel* TAdvPanelGroup::AddPanel() {
  auto* p = CreateObject<TCustomAdvPanel>(this);
  p->SetParent(this);
  p->AssignSettings(FDefaultPanel.get());
  // These three have to be copied by hand: TPanelCaption::Assign leaves the visibility out, and
  // ApplySettings puts back the panel's own button flags.
  p->Caption()->SetVisible(FDefaultPanel->Caption()->Visible());
  p->Caption()->SetMinMaxButton(FDefaultPanel->Caption()->MinMaxButton());
  p->Caption()->SetCloseButton(FDefaultPanel->Caption()->CloseButton());
  p->SetIndex(Integer(FPanels.size()));
  FPanels.push_back(p);
  Track(p);
  UpdateScrollBar();
  UpdateArrangement();
  UpdateScrollBar();
  return p;
}

// AddPanel places the new panel last in the list, and the move to the front then gives it the
// highest Index, as ReorderPanel numbers backwards. The first panel of a group needs no move.
TCustomAdvPanel* TAdvPanelGroup::AppendPanel() {
  TCustomAdvPanel* p = AddPanel();
  if (FPanels.size() > 1) ReorderPanel(Integer(FPanels.size()) - 1, 0);
  return p;
}

TCustomAdvPanel* TAdvPanelGroup::InsertPanel(Integer Index) {
  auto* p = CreateObject<TCustomAdvPanel>(this);
  p->SetParent(this);
  p->AssignSettings(FDefaultPanel.get());
  p->Caption()->SetVisible(FDefaultPanel->Caption()->Visible());
  p->Caption()->SetMinMaxButton(FDefaultPanel->Caption()->MinMaxButton());
  p->Caption()->SetCloseButton(FDefaultPanel->Caption()->CloseButton());
  // An index out of range is moved to the nearest end instead of being refused, so a negative one
  // inserts at the front and a large one appends.
  const Integer at = std::clamp<Integer>(Index, 0, Integer(FPanels.size()));
  FPanels.insert(FPanels.begin() + at, p);
  Track(p);
  NumberByPosition();
  UpdateScrollBar();
  UpdateArrangement();
  UpdateScrollBar();
  return p;
}

void TAdvPanelGroup::RemovePanel(Integer Index) {
  if (Index < 0 || Index >= Integer(FPanels.size())) return;
  TCustomAdvPanel* p = FPanels[Index];
  FreeObject(p);  // its free notice takes it off the list
  NumberByPosition();
  UpdateArrangement();
}

// Moves an entry in the list and lays the group out by the new numbers. Indexes outside the list
// raise EListError before anything is changed.
void TAdvPanelGroup::ReorderPanel(Integer CurIndex, Integer NewIndex) {
  const Integer n = Integer(FPanels.size());
  if (CurIndex < 0 || CurIndex >= n || NewIndex < 0 || NewIndex >= n) throw EListError(Format(u"List index out of bounds (%d)", {CurIndex}));
  TCustomAdvPanel* p = FPanels[CurIndex];
  FPanels.erase(FPanels.begin() + CurIndex);
  FPanels.insert(FPanels.begin() + NewIndex, p);
  // Numbers run against the list order: with three panels the entries get 3, 2 and 1. The vertical
  // layout sorts upwards, so the last entry of the list comes out on top.
  for (Integer i = 0; i < n; ++i) FPanels[i]->SetIndex(n - i);
  const bool code = FCode;
  const Integer count = FUpdateCount;
  FCode = true;
  // The update count is set to 0 for the moment so that the move shows even inside an update
  // block. Both values are restored on either way out, which keeps the surrounding BeginUpdate and
  // EndUpdate in balance.
  FUpdateCount = 0;
  try {
    UpdateArrangement();
  } catch (...) {
    FCode = code;
    FUpdateCount = count;
    throw;
  }
  FCode = code;
  FUpdateCount = count;
}

// Counts from the other end of the list, which matches the backward numbering of ReorderPanel.
// With four panels, moving 0 to 2 becomes a reorder from 3 to 1.
void TAdvPanelGroup::MovePanel(Integer FromIndex, Integer ToIndex) {
  const Integer n = Integer(FPanels.size());
  ReorderPanel(n - 1 - FromIndex, n - 1 - ToIndex);
}

TCustomAdvPanel* TAdvPanelGroup::GetPanel(Integer Index) const {
  if (Index < 0 || Index >= Integer(FPanels.size())) throw EListError(Format(u"List index out of bounds (%d)", {Index}));
  return FPanels[Index];
}

// Copies the settings of Value into the panel already in that place; the list keeps its own object
// and does not take over the one passed in.
void TAdvPanelGroup::SetPanel(Integer Index, TCustomAdvPanel* Value) { GetPanel(Index)->Assign(Value); }

void TAdvPanelGroup::SetScrollPosition(Integer Value) {
  FScrollBar->SetPosition(Value);
  Integer pos = FScrollBar->Position();
  // Setting the position alone does not move the panels, so the end of a scroll is reported by
  // hand. That also applies the upper limit.
  ScrollBarScroll(FScrollBar, scEndScroll, pos);
}

void TAdvPanelGroup::ScrollBarScroll(TObject*, TScrollCode ScrollCode, Integer&) {
  // The panels follow the thumb when it is released, not while it moves.
  if (ScrollCode != scEndScroll) return;
  // The last useful position is the range less one page, 40 for a range of 340 and a page of 300.
  // Beyond it empty space would show below the last panel.
  if (FScrollBar->Position() > FScrollBar->Max() - FScrollBar->PageSize())
    FScrollBar->SetPosition(FScrollBar->Max() - FScrollBar->PageSize());
  UpdateArrangement();
}

bool TAdvPanelGroup::DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos) {
  if (!FScrollBar->Visible()) return TAdvPanel::DoMouseWheel(Shift, WheelDelta, MousePos);
  // One wheel message moves two small steps, so a small change of 2 gives 4 pixels. A negative
  // delta scrolls on, a positive one back. Without a visible bar the message goes to the base
  // class.
  const Integer step = 2 * FScrollBar->SmallChange();
  FScrollBar->SetPosition(FScrollBar->Position() + (WheelDelta < 0 ? step : -step));
  if (FGroupStyle == gsHorizontal)
    ArrangeHorizontal();
  else
    ArrangeVertical();
  return true;
}

void TAdvPanelGroup::Clear() {
  // ChildPanels returns a copy, which is needed because freeing a panel changes the list of
  // children being walked.
  for (auto* p : ChildPanels()) FreeObject(p);
  FPanels.clear();
  UpdateScrollBar();
}

// Each panel stores or reads its place under the group's store, in a section
// of its own name; its own store settings come back afterwards, also on failure.
void TAdvPanelGroup::ForEachPanelUnderGroupStore(const std::function<void(TCustomAdvPanel*)>& Action) {
  for (auto* p : ChildPanels()) {
    TPanelPosition kept;
    kept.Assign(p->Position());
    p->Position()->Assign(Position());
    // Has to follow the Assign, which copies the group's section as well. The panel's name makes
    // the section unique, so the panels do not overwrite each other's values.
    p->Position()->SetSection(p->Name());
    try {
      Action(p);
    } catch (...) {
      p->Position()->Assign(&kept);
      throw;
    }
    p->Position()->Assign(&kept);
  }
}

void TAdvPanelGroup::SavePanelPositions() {
  ForEachPanelUnderGroupStore([](TCustomAdvPanel* p) { p->SavePosition(); });
}

void TAdvPanelGroup::LoadPanelPositions() {
  ForEachPanelUnderGroupStore([](TCustomAdvPanel* p) { p->LoadPosition(); });
}

void TAdvPanelGroup::SetColumns(Integer Value) {
  // The column count is used as a divisor in the layout and in the scroll bar calculation, so
  // values under 1 are refused.
  if (Value < 1) return;
  FColumns = Value;
  UpdateScrollBar();
  UpdateArrangement();
  UpdateScrollBar();
}
void TAdvPanelGroup::SetDefaultPanel(const TAdvPanelSettings* Value) { FDefaultPanel->Assign(Value); }
void TAdvPanelGroup::SetGroupStyle(advpanel::TGroupStyle Value) {
  if (FGroupStyle == Value) return;
  FGroupStyle = Value;
  UpdateScrollBar();
  UpdateArrangement();
}
void TAdvPanelGroup::SetMouseWheelDelta(Integer Value) {
  if (FMouseWheelDelta == Value) return;
  FMouseWheelDelta = Value;
  FScrollBar->SetSmallChange(Value);
}
void TAdvPanelGroup::SetHorzPadding(Integer Value) {
  if (FHorzPadding == Value) return;
  FHorzPadding = Value;
  UpdateArrangement();
}
void TAdvPanelGroup::SetVertPadding(Integer Value) {
  if (FVertPadding == Value) return;
  FVertPadding = Value;
  UpdateArrangement();
}

void TAdvPanelGroup::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  TAdvPanel::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (AWidth != FGroupOldWidth || AHeight != FGroupOldHeight) {
    // The new size is noted before the layout starts, so a nested call with the same size finds
    // nothing to do.
    FGroupOldWidth = AWidth;
    FGroupOldHeight = AHeight;
    UpdateArrangement();
  }
}

void TAdvPanelGroup::AlignControls(TControl* AControl, TRect& Rect) {
  TAdvPanel::AlignControls(AControl, Rect);
  UpdateScrollBar();
}

void TAdvPanelGroup::WMSize(TMessage& Message) {
  TAdvPanel::WMSize(Message);
  UpdateScrollBar();
}

// Reacts to a change of the group's own state, such as showing its caption, which shifts where the
// first panel starts.
void TAdvPanelGroup::StateChanged() {
  UpdateArrangement();
  UpdateScrollBar();
}

void TAdvPanelGroup::Loaded() {
  TAdvPanel::Loaded();
  TControl::SetWidth(Width() + 1);
  TControl::SetWidth(Width() - 1);
  UpdateScrollBar();
  UpdateArrangement();
  // The list is built last, once the children have been arranged.
  InitPanels();
}

// ==== Published properties ============================================================================================
namespace {
// These tables tie property names to their getters and setters. Parts such as Font and Caption
// have a getter only: the owner creates the part, and it is changed in place, not replaced. The
// names are text, so renaming a method does not change them, and they have to stay as they are for
// stored data to match.
const auto captionProps = TPublished<TPanelCaption>()
                              .Str(u"Text", &TPanelCaption::Text, &TPanelCaption::SetText)
                              .Bool(u"Visible", &TPanelCaption::Visible, &TPanelCaption::SetVisible)
                              .Int(u"Height", &TPanelCaption::Height, &TPanelCaption::SetHeight)
                              .Color(u"Color", &TPanelCaption::Color, &TPanelCaption::SetColor)
                              .Color(u"ColorTo", &TPanelCaption::ColorTo, &TPanelCaption::SetColorTo)
                              .Bool(u"CloseButton", &TPanelCaption::CloseButton, &TPanelCaption::SetCloseButton)
                              .Bool(u"MinMaxButton", &TPanelCaption::MinMaxButton, &TPanelCaption::SetMinMaxButton)
                              .Object(u"Font", &TPanelCaption::Font);
const auto stripProps = TPublished<TPanelStatusBar>()
                            .Str(u"Text", &TPanelStatusBar::Text, &TPanelStatusBar::SetText)
                            .Bool(u"Visible", &TPanelStatusBar::Visible, &TPanelStatusBar::SetVisible)
                            .Int(u"Height", &TPanelStatusBar::Height, &TPanelStatusBar::SetHeight);
const auto positionProps = TPublished<TPanelPosition>()
                               .Bool(u"Save", &TPanelPosition::Save, &TPanelPosition::SetSave)
                               .Str(u"Key", &TPanelPosition::Key, &TPanelPosition::SetKey)
                               .Str(u"Section", &TPanelPosition::Section, &TPanelPosition::SetSection);
// "FullHeight" is stored with every panel, whatever its value.
const auto panelProps = TPublished<TCustomAdvPanel>()
                            .Str(u"Text", &TCustomAdvPanel::Text, &TCustomAdvPanel::SetText)
                            .Str(u"Hint", &TCustomAdvPanel::Hint, &TCustomAdvPanel::SetHint)
                            .Int(u"FullHeight", &TCustomAdvPanel::FullHeight, &TCustomAdvPanel::SetFullHeight)
                            .Bool(u"Collaps", &TCustomAdvPanel::Collaps, &TCustomAdvPanel::SetCollaps)
                            .Int(u"CollapsSteps", &TCustomAdvPanel::CollapsSteps, &TCustomAdvPanel::SetCollapsSteps)
                            .Int(u"CollapsDelay", &TCustomAdvPanel::CollapsDelay, &TCustomAdvPanel::SetCollapsDelay)
                            .Color(u"ColorTo", &TCustomAdvPanel::ColorTo, &TCustomAdvPanel::SetColorTo)
                            .Str(u"Version", &TCustomAdvPanel::Version, &TCustomAdvPanel::SetVersion)
                            .Object(u"Caption", &TCustomAdvPanel::Caption)
                            .Object(u"StatusBar", &TCustomAdvPanel::StatusBar)
                            .Object(u"Position", &TCustomAdvPanel::Position);
}  // namespace
