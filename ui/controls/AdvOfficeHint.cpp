// The Office hint component and its hint window.
#include "ui/controls/AdvOfficeHint.h"

#include <algorithm>
#include <cmath>

#include "classlib/AppEvnts.h"
#include "classlib/SysUtils.h"
#include "platform/Metrics.h"

namespace {
constexpr Cardinal OfficeHintVersionNr = 0x01050500;
const TColor HintFrameColor = RGB(128, 128, 128);

// Changes only the letters a to z, which is enough for comparing the class names in
// FindRibbonHintPos.
String Upper(String s) {
  for (auto& c : s)
    if (c >= u'a' && c <= u'z') c = Char(c - 32);
  return s;
}

// A closing tag is what makes a text HTML. "a < b" or a lone "<br>" is therefore drawn as plain
// text.
bool IsHtml(const String& Text) { return Text.find(u"</") != String::npos; }

// The notes of a hint as one text.
String NotesText(const TAdvHintInfo* Info) {
  String s = Info->Notes()->Text();
  return s;
}

// The published "OfficeHint" of a control, or nullptr.
TAdvHintInfo* PublishedOfficeHint(TControl* Control) {
  // Found through the property's name and type, so a control needs no common base class to carry
  // hint information. A property of another kind or class gives nullptr.
  const TPropInfo* p = GetPropInfo(Control, u"OfficeHint");
  if (!p || p->Kind != pkClass) return nullptr;
  return dynamic_cast<TAdvHintInfo*>(p->GetObject(Control));
}

String PublishedText(TObject* Obj, const String& Name) {
  // The check comes first, so a missing object or property gives an empty text and GetPropValue is
  // only asked for names that exist.
  if (!Obj || !IsPublishedProp(Obj, Name)) return String();
  return GetPropValue(Obj, Name);
}

// Measures (Measure) or draws an HTML text with the hint's fixed settings.
void HintHtml(TCanvas* Canvas, const String& Text, const TRect& R, TCustomImageList* Images, bool Measure,
              Integer& XSize, Integer& YSize) {
  // These receive results that callers of this helper do not need. Only XSize and YSize go back,
  // and the picture cache lives for just this call.
  String av, sv, fv;
  Integer hl = 0, ml = -1;
  TRect hr{};
  THTMLPictureCache cache;
  DrawHtmlText(Canvas, ConvertLineBreaks(Text, false), R, Images, 0, 0, -1, -1, 2, false, Measure, false, false, true,
               false, true, 1.0, RGB(0, 0, 255), clNone, clNone, RGB(128, 128, 128), av, sv, fv, XSize, YSize, hl, ml,
               hr, &cache, nullptr, 0);
}

Integer DrawTextOn(TCanvas* Canvas, const String& Text, TRect& R, UINT Flags) {
  // DrawText works on the raw handle, so the canvas is asked to bring its state up to date first.
  // The transparent mode keeps the gradient visible behind the letters.
  Canvas->RequireState(false, false, true);
  SetBkMode(Canvas->Handle(), TRANSPARENT);
  // With DT_CALCRECT in Flags nothing is drawn: R is resized to fit the text. The result is the
  // text height in both cases.
  return DrawText(Canvas->Handle(), reinterpret_cast<LPCWSTR>(Text.c_str()), Integer(Text.size()), &R, Flags);
}

Integer BiDiFlags(Integer Flags, TBiDiMode Mode) { return BiDiDrawTextFlags(Flags, Integer(Mode)); }
}  // namespace

UINT ClearHintControlMessage() {
  // Windows gives the same number for the same name throughout a session, so registering once and
  // keeping the number is enough.
  static const UINT msg = RegisterWindowMessage(u"ClearHintControl");
  return msg;
}

// ==== Routines ======================================================================================
void FillHintGradient(TCanvas* Canvas, TColor A, TColor B, bool Horizontal, const TRect& R, Integer N) {
  // A band count of zero or less would break the divisions below, so it becomes one band.
  if (N <= 0) N = 1;
  if (IsRectEmpty(R)) return;
  COLORREF a = ColorToRGB(A), b = ColorToRGB(B);
  // One band has no second colour to step to: it is filled with the first.
  Double sr = N > 1 ? (Double(GetRValue(b)) - GetRValue(a)) / (N - 1) : 0;
  // Dividing by N - 1 makes the last band reach the second colour exactly. From 255 to 202 in 64
  // bands the step is -53 / 63, and band 63 gives 255 - 53 = 202.
  Double sg = N > 1 ? (Double(GetGValue(b)) - GetGValue(a)) / (N - 1) : 0;
  Double sb = N > 1 ? (Double(GetBValue(b)) - GetBValue(a)) / (N - 1) : 0;
  Double d = Double(Horizontal ? R.Right - R.Left : R.Bottom - R.Top) / N;
  Integer far = Horizontal ? R.Right - R.Left : R.Bottom - R.Top;
  for (Integer i = 0; i < N; ++i) {
    auto ch = [&](BYTE base, Double s) { return BYTE(std::clamp(std::nearbyint(base + i * s), 0.0, 255.0)); };
    TColor c = TColor(RGB(ch(GetRValue(a), sr), ch(GetGValue(a), sg), ch(GetBValue(a), sb)));
    Canvas->Pen()->SetColor(c);
    Canvas->Brush()->SetColor(c);
    Canvas->Brush()->SetStyle(bsSolid);
    // Starts are rounded from a fractional band size and each band is one pixel longer than its
    // whole part, so no gaps appear. With 100 pixels and 64 bands d is 1.5625: the bands cover
    // 0-2, 2-4, 3-5, 5-7 and so on, later ones painting over the overlap.
    Integer start = Integer(Word(std::nearbyint(i * d)));
    // The extra pixel must not carry the last bands past the far edge.
    Integer end = std::min(far, start + Integer(d) + 1);
    if (Horizontal) Canvas->FillRect(Rect(R.Left + start, R.Top, R.Left + end, R.Bottom));
    else Canvas->FillRect(Rect(R.Left, R.Top + start, R.Right, R.Top + end));
  }
}

String StripTrailingLineBreak(const String& Text) {
  // Tests for a carriage return in the last place but one and then cuts both characters: "Tip\r\n"
  // becomes "Tip". Just one break goes, so an empty line before it stays. Left in, the break would
  // be measured as a further line.
  if (Text.size() >= 2 && Text[Text.size() - 2] == u'\r') return Text.substr(0, Text.size() - 2);
  return Text;
}

bool FindRibbonHintPos(TControl* C, TPoint& Q) {
  if (!C) return false;
  auto isToolBar = [](const String& n) { return n == u"TADVTOOLBAR" || n == u"TADVCUSTOMTOOLBAR"; };
  // Works on a copy, so that Q changes only when the search succeeds.
  TPoint q = Q;
  if (isToolBar(Upper(C->ClassName())) && C->Parent())
    q = C->Parent()->ClientToScreen(Point(C->Left(), C->BoundsRect().Bottom + 7));
  // Climbs from the control towards the form. Each toolbar passed replaces the position found so
  // far, and the result counts only once a pager or compact window is reached above it.
  for (TWinControl* a = C->Parent(); a; a = a->Parent()) {
    String n = Upper(a->ClassName());
    if (isToolBar(n)) {
      q = a->ClientToScreen(Point(C->Left(), a->BoundsRect().Bottom + 4));
    } else if (n == u"TADVTOOLBARPAGER" || n == u"TCOMPACTWINDOW") {
      Q = q;
      return true;
    }
  }
  return false;
}

// ==== TAdvOfficeHint ==================================================================================
TAdvOfficeHint::TAdvOfficeHint(TComponent* AOwner)
    : TComponent(AOwner),
      FHintInfo(std::make_unique<TAdvHintInfo>()),
      FFont(std::make_unique<TFont>()),
      FHintHelpText(u"Press F1 for more help."),
      FHintHelpPicture(std::make_unique<TGDIPPicture>()),
      FHintColor(RGB(255, 255, 255)),
      FHintColorTo(RGB(202, 217, 239)),
      FHintHelpLineColor(RGB(154, 198, 255)) {
  // FindOfficeHint searches the components owned by a form, so one with another owner would not be
  // found.
  if (!dynamic_cast<TCustomForm*>(AOwner)) throw Exception(u"Control parent must be a form!");
  // This component is already in the owner's list by now and counts itself, so a count above 1
  // means there is another one.
  Integer instances = 0;
  for (Integer i = 0; i < AOwner->ComponentCount(); ++i)
    if (dynamic_cast<TAdvOfficeHint*>(AOwner->Components(i))) ++instances;
  if (instances > 1) throw Exception(u"Only one instance of TAdvOfficeHint allowed on form");
  FFont->SetName(DefaultUIFontName());
  // In the designer, or without an application object, nothing is installed, and FInstalled stays
  // false so that the destructor restores nothing.
  if (!ComponentState().Contains(csDesigning) && Application) {
    FOldHintWindowClass = Application->HintWindowClass();
    // Taking the class drops the application's hint window: the next hint
    // is made with the new class.
    Application->SetHintWindowClass(
        [](TComponent* Owner) -> THintWindow* { return CreateObject<TAdvOfficeHintWindow>(Owner); });
    FInstalled = true;
    // Owned, and so freed with the component: the application stops
    // asking it the moment it goes.
    auto* events = CreateObject<TApplicationEvents>(this);
    events->OnShowHint = [this](String& HintStr, bool& CanShow, THintInfo& HintInfo) {
      AppShowHint(HintStr, CanShow, HintInfo);
    };
  }
}

TAdvOfficeHint::~TAdvOfficeHint() {
  // Withdraws the free notification held on the last control before this component goes.
  SetHintControl(nullptr);
  if (FInstalled && Application) Application->SetHintWindowClass(FOldHintWindowClass);
}

String TAdvOfficeHint::Version() const {
  Cardinal v = OfficeHintVersionNr;
  return IntToStr(Integer(v >> 24)) + u"." + IntToStr(Integer((v >> 16) & 0xFF)) + u"." +
         IntToStr(Integer((v >> 8) & 0xFF)) + u"." + IntToStr(Integer(v & 0xFF));
}

void TAdvOfficeHint::SetImageList(TCustomImageList* Value) {
  FImageList = Value;
  // Asks to be told when the list is freed. Notification then clears FImageList, so painting does
  // not use a deleted list.
  if (Value) Value->FreeNotification(this);
}

void TAdvOfficeHint::SetSystemFont(bool Value) {
  if (FSystemFont == Value) return;
  FSystemFont = Value;
  // Switching the option off leaves the font name as it is; there is no earlier name to go back
  // to.
  if (Value) FFont->SetName(DefaultUIFontName());
}

void TAdvOfficeHint::SetHintControl(TControl* Value) {
  if (FHintControl == Value) return;
  // The registration moves along with the pointer: the old control is released before the new one
  // is watched, and an unchanged control returns above without registering twice.
  if (FHintControl) FHintControl->RemoveFreeNotification(this);
  FHintControl = Value;
  if (FHintControl) FHintControl->FreeNotification(this);
}

void TAdvOfficeHint::ClearHintControl() { SetHintControl(nullptr); }

void TAdvOfficeHint::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FImageList) FImageList = nullptr;
  // The control whose hint shows may go while the hint is up.
  if (AComponent == FHintControl) FHintControl = nullptr;
}

void TAdvOfficeHint::DoHintHide() { Fire(OnHintHide, this); }

bool TAdvOfficeHint::OfficeLayout() const {
  // FUseOfficeHint is enough by itself, which lets an OnBeforeShowHint handler choose this layout
  // for a control that publishes no office hint. ActivateHint and Paint both ask here, so the size
  // and the drawing follow the same layout.
  return (FHintControl && PublishedOfficeHint(FHintControl) && FIsOfficeHint) || FUseOfficeHint;
}

void TAdvOfficeHint::SetComponentStyle(TKSStyle AStyle) {
  // The three colours are the top of the gradient, its bottom, and the line above the help text.
  auto set = [this](TColor a, TColor b, TColor c) {
    FHintColor = a;
    FHintColorTo = b;
    FHintHelpLineColor = c;
  };
  switch (AStyle) {
    case tsOffice2003Blue: set(RGB(203, 225, 252), RGB(125, 165, 224), RGB(0, 45, 150)); break;
    case tsOffice2003Silver: set(RGB(225, 226, 236), RGB(152, 150, 179), RGB(124, 124, 148)); break;
    case tsOffice2003Olive: set(RGB(234, 240, 207), RGB(177, 192, 140), RGB(96, 128, 88)); break;
    case tsOffice2003Classic: set(RGB(255, 255, 255), RGB(213, 209, 201), RGB(142, 141, 140)); break;
    case tsOffice2007Luna: set(RGB(255, 255, 255), RGB(202, 217, 239), RGB(154, 198, 255)); break;
    case tsOffice2007Obsidian: case tsOffice2007Silver:
      set(RGB(240, 241, 242), RGB(189, 194, 201), RGB(189, 194, 201));
      break;
    // A system colour such as clBtnFace is stored as it stands and turned into RGB by
    // FillHintGradient at painting, so it follows the current Windows colours.
    case tsWindowsXP: set(RGB(255, 255, 255), clBtnFace, RGB(128, 128, 128)); break;
    case tsWhidbey: set(RGB(250, 249, 245), RGB(192, 192, 168), RGB(152, 152, 126)); break;
    // Keeps the colours that are set now.
    case tsCustom: break;
    case tsWindowsVista: set(RGB(241, 248, 253), RGB(213, 239, 252), RGB(153, 222, 253)); break;
    case tsWindows7: set(RGB(220, 235, 252), RGB(193, 219, 252), RGB(125, 162, 206)); break;
    case tsTerminal: set(clBtnFace, clBtnFace, RGB(128, 128, 128)); break;
    case tsOffice2010Blue: set(RGB(253, 254, 255), RGB(204, 219, 240), RGB(158, 187, 221)); break;
    case tsOffice2010Silver: case tsOffice2010Black:
      set(RGB(253, 254, 255), RGB(230, 230, 241), RGB(145, 153, 164));
      break;
    case tsWindows8: set(RGB(245, 246, 247), RGB(245, 246, 247), RGB(226, 227, 228)); break;
    case tsOffice2013White: set(RGB(255, 255, 255), RGB(255, 255, 255), RGB(212, 212, 212)); break;
    case tsOffice2013LightGray: set(RGB(246, 246, 246), RGB(246, 246, 246), RGB(198, 198, 198)); break;
    case tsOffice2013Gray: set(RGB(229, 229, 229), RGB(229, 229, 229), RGB(171, 171, 171)); break;
  }
}

void TAdvOfficeHint::SetColorTones(TColorTones ATones) {
  // Both ends get the same colour, so the gradient becomes a flat area.
  FHintColor = ATones.Background.BrushColor;
  FHintColorTo = ATones.Background.BrushColor;
  FHintHelpLineColor = ATones.Selected.BrushColor;
  FFont->SetColor(ATones.Background.TextColor);
}

// Runs before a hint appears and fills FHintInfo, which the hint window later measures and paints.
// The information comes from the control's interface, else from its published property, else from
// the plain hint text, and the event handler has the last word.
void TAdvOfficeHint::AppShowHint(String& HintStr, bool& CanShow, THintInfo& HintInfo) {
  TControl* control = HintInfo.HintControl;
  // Stored before the null test, so a call without a control also drops the previous one.
  SetHintControl(control);
  FIsOfficeHint = false;
  Integer helpContext = 0;
  String helpKeyword;
  bool showHelp = false;
  if (!control) return;
  TAdvHintInfo* info = nullptr;
  // The interface is asked first, and a control that has it is not searched for a published
  // property. If it delivers no information, the plain branch further down takes over.
  if (auto oh = SupportsInterface<IKSOfficeHint>(control)) {
    oh->GetOfficeHint(HintInfo.CursorPos, info);
    FIsOfficeHint = FUseOfficeHint = true;
  } else if (TAdvHintInfo* pub = PublishedOfficeHint(control)) {
    String hc = PublishedText(control, u"HelpContext");
    helpContext = hc.empty() ? 0 : StrToIntDef(hc, 0);
    helpKeyword = PublishedText(control, u"HelpKeyword");
    if (IsPublishedProp(control, u"Action")) {
      // An action replaces both help values of the control, even with nothing: context 10 on the
      // control and none published by the action gives 0.
      if (TObject* action = GetObjectProp(control, u"Action")) {
        String ahc = PublishedText(action, u"HelpContext");
        helpContext = ahc.empty() ? 0 : StrToIntDef(ahc, 0);
        helpKeyword = PublishedText(action, u"HelpKeyword");
      }
    }
    FUseOfficeHint = FIsOfficeHint = true;
    info = pub;
    showHelp = pub->ShowHelp();
  }
  if (FIsOfficeHint && info) {
    // Everything below edits this copy, so neither the fallback nor an event handler changes the
    // control's own information.
    FHintInfo->Assign(info);
    String notes = NotesText(FHintInfo.get());
    // Any text is enough to show the hint, whether from the office information or the control's
    // plain hint. A picture alone is not.
    CanShow = !FHintInfo->Title().empty() || !notes.empty() || !HintStr.empty() || !FHintInfo->WideTitle().empty() ||
              !FHintInfo->WideNotes().empty();
    if (FHintInfo->Title().empty() && notes.empty() && FHintInfo->WideTitle().empty() &&
        FHintInfo->WideNotes().empty()) {
      // The office information has no text, so the plain hint text moves into the notes and both
      // flags fall back to the plain layout.
      FHintInfo->Notes()->SetText(HintStr);
      FHintInfo->SetTitle(String());
      FHintInfo->SetPicture(nullptr);
      FIsOfficeHint = FUseOfficeHint = false;
    }
    // The office layout paints title and notes from FHintInfo, so this string does not appear in
    // it.
    if (CanShow && FIsOfficeHint) HintStr = u"*";
  } else {
    // FHintInfo is reused from hint to hint, so the title, picture and help line of the previous
    // control have to be cleared here.
    FIsOfficeHint = false;
    FHintInfo->SetTitle(String());
    FHintInfo->SetWideTitle(String());
    FHintInfo->Notes()->SetText(HintStr);
    FHintInfo->SetShowHelp(false);
    FHintInfo->SetPicture(nullptr);
    FUseOfficeHint = false;
  }
  // Passes the control's help values on to its form, and only when the hint shows the help line.
  // Each value is set only if the form publishes that property.
  if (showHelp && helpContext != 0) {
    if (TCustomForm* form = GetParentForm(control)) {
      if (IsPublishedProp(form, u"HelpContext")) SetPropValue(form, u"HelpContext", IntToStr(helpContext));
      if (IsPublishedProp(form, u"HelpKeyword")) SetPropValue(form, u"HelpKeyword", helpKeyword);
    }
  }
  if (OnBeforeShowHint) {
    // The handler may change the copied information and the flag, so it runs after everything else
    // is settled.
    Fire(OnBeforeShowHint, this, control, FHintInfo.get(), FUseOfficeHint);
    if (!FUseOfficeHint) {
      // With the flag still off, the content decides. A plain hint "Save" was put into the notes
      // above, so they are not empty and the hint gets the office layout, unless the handler
      // removes them.
      FUseOfficeHint = !NotesText(FHintInfo.get()).empty() || FHintInfo->Title() != HintStr;
      FIsOfficeHint = true;
    }
  }
}

// ==== TAdvOfficeHintWindow ================================================================================
TAdvOfficeHintWindow::TAdvOfficeHintWindow(TComponent* AOwner) : THintWindow(AOwner) {}

// Ends the free notification, so the component does not go on informing a window that is gone.
TAdvOfficeHintWindow::~TAdvOfficeHintWindow() { SetHint(nullptr); }

TAdvOfficeHint* TAdvOfficeHintWindow::FindOfficeHint() {
  if (!Application) return nullptr;
  // The active form is tried only when there is no main form. A main form without the component
  // gives nullptr, and the window then behaves as a standard hint or stays hidden.
  TCustomForm* form = Application->MainForm();
  if (!form && Screen) form = Screen->ActiveForm();
  if (!form) return nullptr;
  for (Integer i = 0; i < form->ComponentCount(); ++i)
    if (auto h = dynamic_cast<TAdvOfficeHint*>(form->Components(i))) return h;
  return nullptr;
}

void TAdvOfficeHintWindow::SetHint(TAdvOfficeHint* Value) {
  if (FHint == Value) return;
  if (FHint) FHint->RemoveFreeNotification(this);
  // The window and the component can be freed in either order. The notification clears FHint when
  // the component goes first.
  FHint = Value;
  if (FHint) FHint->FreeNotification(this);
}

void TAdvOfficeHintWindow::Notification(TComponent* AComponent, TOperation Operation) {
  THintWindow::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FHint) FHint = nullptr;
}

void TAdvOfficeHintWindow::CreateParams(TCreateParams& Params) {
  THintWindow::CreateParams(Params);
  // Paint draws its own rounded frame, so the standard border is taken away.
  Params.Style &= ~DWORD(WS_BORDER);
  if (IsWinXPOrLater()) Params.WindowClassStyle |= CS_DROPSHADOW;
}

// FHint must be set; callers check it first. Measuring and painting both begin here, because Paint
// switches the canvas font to bold and may leave it so.
void TAdvOfficeHintWindow::ApplyHintFont() {
  Canvas()->SetFont(FHint->Font());
  if (FHint->SystemFont()) Canvas()->Font()->SetName(DefaultUIFontName());
}

// The two letters reach below and above the line, so this is the full line height used for spacing
// in sizing and painting.
Integer TAdvOfficeHintWindow::TextHeight() { return Canvas()->TextHeight(u"gh"); }

TRect TAdvOfficeHintWindow::CalcHintRect(Integer MaxWidth, const String& AHint, void* AData) {
  if (!FHint) SetHint(FindOfficeHint());
  // Without a component the standard hint window does the measuring.
  if (!FHint) return THintWindow::CalcHintRect(MaxWidth, AHint, AData);
  ApplyHintFont();
  TRect r = Rect(0, 0, MaxWidth, 4096);
  UINT flags = UINT(BiDiFlags(DT_CALCRECT | DT_NOPREFIX | DT_WORDBREAK, FHint->BiDiMode()));
  // The height used when there is no text to measure.
  Integer h = 20;
  if (IsHtml(AHint)) {
    Integer xs = 0, ys = 0;
    HintHtml(Canvas(), AHint, r, FHint->ImageList(), true, xs, ys);
    h = ys;
  } else if (!AHint.empty()) {
    h = DrawTextOn(Canvas(), AHint, r, flags);
  }
  // The width is MaxWidth whatever was measured; ActivateHint works out the real one. For two
  // lines of 16 pixels the height is 32 + 8 + 2 = 42.
  return Rect(0, 0, MaxWidth, h + TextHeight() / 2 + 2);
}

void TAdvOfficeHintWindow::ActivateHint(const TRect& ARect, const String& AHint) {
  // A call that arrives while the window is still being sized is dropped.
  if (FIsActivating) return;
  // Set before any measuring, as the plain layout reads the caption back here and in Paint.
  SetCaption(AHint);
  SetHint(FindOfficeHint());
  if (!FHint) return;
  // One exception while sizing must not leave hints switched off for good.
  struct Guard {
    bool& flag;
    explicit Guard(bool& f) : flag(f) { flag = true; }
    ~Guard() { flag = false; }
  } guard(FIsActivating);
  ApplyHintFont();
  TRect r = ARect;
  r.Right += 4;
  // Negative values stand for "no position chosen". They are replaced by a ribbon position or when
  // the window is pushed back onto the monitor.
  TPoint p = Point(-100, -100);
  bool ribbon = false;
  Integer th = TextHeight();
  TAdvOfficeHint* hint = FHint;
  TAdvHintInfo* info = hint->HintInfo();
  if (hint->HintControl()) {
    if (hint->OfficeLayout()) {
      // A positive width is fixed and wraps the notes, 0 starts from 200, and -150 starts from
      // 150. In the last two cases the final width comes from the measured notes.
      Integer w = hint->HintWidth() > 0 ? hint->HintWidth() : hint->HintWidth() == 0 ? 200 : -hint->HintWidth();
      r.Right = r.Left + w;
      TGDIPPicture* pic = info->Picture();
      bool hasPic = pic && !pic->Empty();
      TPoint q = p;
      if (FindRibbonHintPos(hint->HintControl(), q)) {
        p = q;
        ribbon = true;
        // Under a ribbon the hint gets one of two widths, by whether it has a picture. It is
        // replaced further down when the width follows the notes.
        r.Right = r.Left + (hasPic ? 318 : 210);
      }
      Integer pw = 0, ph = 0;
      if (hasPic) {
        pic->GetImageSizes();
        pw = pic->Width();
        ph = pic->Height();
      }
      TRect t = r;
      // Matches the 8 pixels that Paint keeps free on each side of the notes. A different margin
      // there needs the same change here, or lines wrap differently from what was measured.
      t.Right -= 16;
      if (hasPic) t.Right -= pw + 2;
      String notes = StripTrailingLineBreak(info->Notes()->Text());
      // Without a fixed width the notes are measured on one line, so that their natural width
      // comes out.
      UINT flags = DT_CALCRECT | (hint->HintWidth() > 0 ? DT_WORDBREAK : DT_SINGLELINE);
      Integer h;
      if (IsHtml(notes)) {
        Integer xs = 0, ys = 0;
        HintHtml(Canvas(), notes, t, hint->ImageList(), true, xs, ys);
        h = ys;
        if (hint->HintWidth() <= 0) t.Right = t.Left + xs;
      } else {
        t.Left += 2;
        String s = notes.empty() ? info->WideNotes() : notes;
        Integer mh = s.empty() ? 0 : DrawTextOn(Canvas(), s, t, flags);
        // The picture stands beside the notes, so the taller of the two sets the height.
        h = std::max(mh, ph);
      }
      h += th / 2;
      // Notes 120 pixels wide without a picture end at r.Left + 2 + 120, and the 24 added here
      // makes the window 146 wide.
      if (hint->HintWidth() <= 0) r.Right = t.Right + 24 + pw;
      // A title takes one and a half lines, 24 pixels for a line of 16. Without a title the width
      // follows the measured notes even if a fixed width was asked for.
      if (!info->Title().empty() || !info->WideTitle().empty()) h += th + th / 2;
      else r.Right = t.Right + 24 + pw;
      if (info->ShowHelp()) {
        Integer th2 = th;
        TGDIPPicture* hp = hint->HintHelpPicture();
        if (!hp->Empty()) {
          hp->GetImageSizes();
          th2 = std::max(th2, Integer(hp->Height()));
        }
        // The help row takes one and a half times the taller of text and picture: with a line of
        // 16 and a picture of 24 that is 36.
        h += th2 + th2 / 2;
      }
      r.Bottom = r.Top + h;
    } else if (hint->HintWidth() > 0) {
      r.Right = r.Left + hint->HintWidth();
      TRect t = Rect(0, 0, hint->HintWidth(), 0);
      UINT flags = UINT(BiDiFlags(DT_CALCRECT | DT_NOPREFIX | DT_WORDBREAK, hint->BiDiMode()));
      Integer h = 0;
      if (!AHint.empty()) {
        if (IsHtml(AHint)) {
          Integer xs = 0, ys = 0;
          HintHtml(Canvas(), AHint, t, hint->ImageList(), true, xs, ys);
          h = ys;
          t.Right = t.Left + xs;
        } else {
          String text = Caption();
          h = DrawTextOn(Canvas(), text, t, flags);
        }
      }
      // A text narrower than the set width shrinks the window: 120 measured in a width of 200
      // gives 130.
      if (t.Right != hint->HintWidth()) r.Right = r.Left + t.Right + 10;
      r.Bottom = r.Top + h + 8;
    } else {
      // With no width set, the rectangle handed in is kept and only gets some height.
      r.Bottom += 8;
    }
    // The primary screen is only the fallback; normally the monitor nearest to the hint's corner
    // sets the limits.
    TRect m = Rect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    if (HMONITOR mon = MonitorFromPoint(POINT{{r.Left}, {r.Top}}, MONITOR_DEFAULTTONEAREST)) {
      MONITORINFO mi{};
      mi.cbSize = sizeof(mi);
      if (GetMonitorInfo(mon, &mi)) m = mi.rcMonitor;
    }
    if (r.Right > m.Right) {
      // Moves the hint left by what sticks out: a right edge at 1950 on a monitor ending at 1920
      // shifts it by 30. The bottom edge is treated the same way.
      OffsetRect(r, m.Right - r.Right, 0);
      p.X = r.Left;
    }
    if (r.Bottom > m.Bottom) {
      OffsetRect(r, 0, m.Bottom - r.Bottom);
      p.Y = r.Top;
    }
  }
  if (r.Bottom - r.Top < 22) r.Bottom = r.Top + 22;
  if (ribbon && p.X >= 0 && p.Y >= 0) {
    // The ribbon position is applied after sizing, since it moves the rectangle without changing
    // its width or height.
    OffsetRect(r, p.X - r.Left, p.Y - r.Top);
    if (r.Bottom - r.Top < 50) r.Bottom = r.Top + 50;
  }
  SetBounds(r.Left, r.Top, r.Width(), r.Height());
  FVisible = true;
  // If only one direction was corrected, p still holds a negative value in the other. The corner
  // of r is then used, which already contains the correction.
  TPoint at = (p.X > 0 && p.Y > 0) ? p : Point(r.Left, r.Top);
  // Shows the window above the others without activating it, so the focus stays where it is. The
  // size was set by SetBounds, and the two zeros are ignored.
  SetWindowPos(Handle(), HWND_TOPMOST, at.X, at.Y, 0, 0, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOSIZE);
  Invalidate();
}

void TAdvOfficeHintWindow::WndProc(TMessage& Message) {
  if (Message.Msg == WM_ERASEBKGND) {
    // Reports the background as erased, because Paint covers the whole area with the gradient.
    // Erasing first would only flicker.
    Message.Result = 1;
    return;
  }
  if (Message.Msg == WM_CLOSE) {
    // Closing goes straight to the default handler, past the base class's own message handling.
    DefaultHandler(Message);
    return;
  }
  if (Message.Msg == ClearHintControlMessage()) {
    if (FHint) FHint->ClearHintControl();
    return;
  }
  // The base class or the OnHintHide handler may free this window. The token can still be read
  // afterwards, so it is tested before members are touched again.
  auto alive = AliveToken();
  THintWindow::WndProc(Message);
  if (!*alive) return;
  // WM_SHOWWINDOW with a zero WParam means the window is being hidden.
  if (Message.Msg == WM_SHOWWINDOW && Message.WParam == 0) {
    if (!FHint) SetHint(FindOfficeHint());
    if (FHint) FHint->DoHintHide();
    // Posted, not done at once, so the hint control is still known while the current message is
    // finished. The branch above clears it when the message comes back.
    if (*alive && HandleAllocated()) PostMessage(Handle(), ClearHintControlMessage(), 0, 0);
  }
}

void TAdvOfficeHintWindow::Paint() {
  // A repaint started from within painting is dropped, as is one without a component to take
  // colours and text from.
  if (FIsPainting || !FHint) return;
  struct Guard {
    bool& flag;
    explicit Guard(bool& f) : flag(f) { flag = true; }
    ~Guard() { flag = false; }
  } guard(FIsPainting);
  TAdvOfficeHint* hint = FHint;
  TCanvas* c = Canvas();
  TRect cr = ClientRect();
  // The system owns the region after this call, so it is not deleted here.
  SetWindowRgn(Handle(), CreateRoundRectRgn(0, 0, cr.Right, cr.Bottom, 4, 4), true);
  FillHintGradient(c, hint->HintColor(), hint->HintColorTo(), false, cr, 64);
  c->Pen()->SetColor(HintFrameColor);
  c->Pen()->SetWidth(1);
  // With a clear brush RoundRect draws only the frame and leaves the gradient inside it.
  c->Brush()->SetStyle(bsClear);
  c->RoundRect(cr.Left, cr.Top, cr.Right - 1, cr.Bottom - 1, 5, 5);
  ApplyHintFont();
  c->Brush()->SetStyle(bsClear);
  Integer th = TextHeight();
  cr.Top += 4;
  cr.Left += 2;
  String text = Caption();
  bool rtl = hint->BiDiMode() == bdRightToLeft;
  auto drawPlain = [&](TRect r) {
    if (IsHtml(text)) {
      Integer xs = 0, ys = 0;
      HintHtml(c, text, r, hint->ImageList(), false, xs, ys);
    } else {
      DrawTextOn(c, text, r, UINT(BiDiFlags(DT_WORDBREAK, hint->BiDiMode())));
    }
  };
  // The plain text is drawn when the control is gone or was never set.
  if (!hint->HintControl()) {
    if (rtl) cr.Right -= 4;
    else cr.Left += 4;
    drawPlain(cr);
    return;
  }
  if (!hint->OfficeLayout()) {
    if (rtl) cr.Right -= 6;
    else cr.Left += 2;
    drawPlain(cr);
    return;
  }
  // From here cr.Top is the running position: title, notes and help row each move it down by the
  // height they took.
  TAdvHintInfo* info = hint->HintInfo();
  UINT f = rtl ? (DT_RTLREADING | DT_RIGHT) : 0;
  c->Font()->SetStyle(TFontStyles{fsBold});
  TRect t = Rect(cr.Left + 4, cr.Top, cr.Right - 4, cr.Bottom);
  // The wide title counts only when the ordinary one is empty; the notes below follow the same
  // rule.
  String title = info->Title().empty() ? info->WideTitle() : info->Title();
  Integer h = 0;
  if (!title.empty()) {
    if (IsHtml(title)) {
      Integer xs = 0, ys = 0;
      HintHtml(c, title, t, hint->ImageList(), false, xs, ys);
      h = ys;
    } else {
      h = DrawTextOn(c, title, t, DT_SINGLELINE | DT_END_ELLIPSIS | f);
    }
  }
  // Adds a third of the title height as a gap: 16 gives 21. With no title h is 0 and nothing
  // moves.
  cr.Top += h + h / 3;
  t = cr;
  TGDIPPicture* pic = info->Picture();
  Integer ph = 0;
  if (pic && !pic->Empty()) {
    pic->GetImageSizes();
    c->Draw(cr.Left + 4, cr.Top, pic);
    // Moves the notes to the right of the picture, which is drawn at the same top.
    t.Left += pic->Width();
    ph = pic->Height();
  }
  c->Font()->SetStyle(TFontStyles{});
  t.Left += 8;
  t.Right -= 8;
  t.Top = cr.Top;
  String notes = StripTrailingLineBreak(info->Notes()->Text());
  if (IsHtml(notes)) {
    Integer xs = 0, ys = 0;
    HintHtml(c, notes, t, hint->ImageList(), false, xs, ys);
    cr.Top += ys;
  } else {
    String s = notes.empty() ? info->WideNotes() : notes;
    Integer rh = s.empty() ? 0 : DrawTextOn(c, s, t, DT_WORDBREAK | f);
    // The taller of notes and picture plus a third of a line: notes of 32, a picture of 48 and a
    // line of 16 move the position by 53.
    cr.Top += std::max(rh, ph) + th / 3;
  }
  if (info->ShowHelp()) {
    c->Pen()->SetColor(hint->HintHelpLineColor());
    c->Pen()->SetWidth(1);
    c->MoveTo(cr.Left - 1, cr.Top);
    c->LineTo(cr.Right - 2, cr.Top);
    cr.Top += 4;
    c->Font()->SetStyle(TFontStyles{fsBold});
    t = Rect(cr.Left + 4, cr.Top, cr.Right - 4, cr.Bottom);
    TGDIPPicture* hp = hint->HintHelpPicture();
    if (!hp->Empty()) {
      hp->GetImageSizes();
      c->Draw(t.Left, t.Top, hp);
      // The help text starts 4 pixels after its picture, or at the left margin when there is none.
      t.Left += hp->Width() + 4;
    }
    c->Brush()->SetStyle(bsClear);
    // An empty help text still leaves the line and the picture.
    if (!hint->HintHelpText().empty()) DrawTextOn(c, hint->HintHelpText(), t, DT_SINGLELINE | DT_END_ELLIPSIS);
  }
}
