/*
 * Fills the tab, page and button appearances of a pager styler from a chosen style and can follow
 * the Office theme. SetStyle sets what the styles share, then ApplyLuna or ApplyPreset writes the
 * colours, and the controls are notified once at the end. A hidden window receives theme messages
 * and leads them to AdaptToOfficeTheme, which maps the detected theme to a style and calls
 * SetStyle. The metro properties take another path: ChangeTones computes a set of tones and
 * applies it only while metro is on and the style is psCustom. The notifier registration keeps its
 * own handle, so it can be undone even after the window's handle has changed.
 */
#include "ui/pager/AdvOfficePagerStylers.h"


namespace AdvOfficePagerStylers {
// Calls the handler before the inherited processing and passes the message on in every case, so
// the window still reacts to it as usual.
void TNotifierWindow::WndProc(TMessage& Message) {
  if ((Message.Msg == WM_THEMECHANGED || Message.Msg == WM_OFFICETHEMECHANGED) && OnThemeChange) OnThemeChange(this);
  TWinControl::WndProc(Message);
}
}  // namespace AdvOfficePagerStylers

// Sets up tones, metro defaults and the hidden window before the first SetStyle. The window is not
// registered with a notifier here; Loaded or SetAutoThemeAdapt does that.
TAdvOfficePagerOfficeStyler::TAdvOfficePagerOfficeStyler(TComponent* AOwner)
    : TCustomAdvOfficePagerStyler(AOwner) {
  FTones = CreateSystemTones();
  // Metro starts from the system's selection colour. The fields are set directly, because the
  // setters would call ChangeTones.
  FMetroColor = FTones.Selected.BrushColor;
  FMetroTextColor = 0;
  FMetroStyle = msLight;
  FNotifierWnd = CreateObject<AdvOfficePagerStylers::TNotifierWindow>(this);
  FNotifierWnd->SetVisible(false);
  // Without a windowed owner the window has no parent, and SetAutoThemeAdapt then leaves
  // registration alone unless a handle exists already.
  if (TWinControl* W = WindowedOwner()) FNotifierWnd->SetParent(W);
  // The handler can stay attached for good, since AdaptToOfficeTheme itself does nothing while
  // automatic adaption is off.
  FNotifierWnd->OnThemeChange = [this](TObject*) { AdaptToOfficeTheme(); };
  // The Luna preset sets every property the psWindowsXP preset sets, so a new styler
  // holds exactly the Luna values.
  SetStyle(psWindowsXP);
  SetStyle(psOffice2007Luna);
}

// The notifier must not keep the handle of a window that goes away with this styler.
TAdvOfficePagerOfficeStyler::~TAdvOfficePagerOfficeStyler() { UnregisterFromThemeNotifier(); }

// Climbs the chain of owners to the nearest windowed control, so a styler owned by a plain
// component on a form still finds the form. Gives null when the chain has none.
TWinControl* TAdvOfficePagerOfficeStyler::WindowedOwner() const {
  for (TComponent* O = Owner(); O; O = O->Owner())
    if (auto* W = dynamic_cast<TWinControl*>(O)) return W;
  return nullptr;
}

// Brings the registration in line with the current window and notifier, and records both for the
// later removal. Without a window or a notifier nothing changes.
void TAdvOfficePagerOfficeStyler::RegisterWithThemeNotifier() {
  if (!FNotifierWnd) return;
  const HWND Handle = FNotifierWnd->Handle();
  TThemeNotifier* Notifier = GetThemeNotifier(WindowedOwner());
  if (!Notifier) return;
  // A registration with another notifier, or under an earlier handle of the same window, is
  // dropped first, so the old entry does not stay behind.
  if (FThemeNotifier && (FThemeNotifier != Notifier || FRegisteredHandle != Handle)) UnregisterFromThemeNotifier();
  Notifier->RegisterWindow(Handle);
  // Asks to be told when the notifier is destroyed; Notification then clears the pointer. After
  // the removal above FThemeNotifier is null, so the request is made again even for the same
  // notifier.
  if (FThemeNotifier != Notifier) Notifier->FreeNotification(this);
  FThemeNotifier = Notifier;
  FRegisteredHandle = Handle;
}

// Can be called repeatedly, as the second call finds FThemeNotifier null. It passes the recorded
// handle and not the window's present one, because the notifier knows the window by the handle it
// was given.
void TAdvOfficePagerOfficeStyler::UnregisterFromThemeNotifier() {
  if (!FThemeNotifier) return;
  FThemeNotifier->UnRegisterWindow(FRegisteredHandle);
  FThemeNotifier->RemoveFreeNotification(this);
  FThemeNotifier = nullptr;
  FRegisteredHandle = nullptr;
}

void TAdvOfficePagerOfficeStyler::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomAdvOfficePagerStyler::Notification(AComponent, Operation);
  if (Operation != opRemove || !AComponent) return;
  // The notifier itself is going away, so its pointer and the handle are just forgotten and no
  // call is made into it.
  if (AComponent == FThemeNotifier) {
    FThemeNotifier = nullptr;
    FRegisteredHandle = nullptr;
  }
  if (AComponent == FNotifierWnd) {
    // The window goes first (with the control it sits on): it leaves the notifier too.
    UnregisterFromThemeNotifier();
    FNotifierWnd = nullptr;
  }
}

// The inherited call comes first, because AdaptToOfficeTheme returns at once while csLoading is
// set. In the designer neither adaption nor registration takes place.
void TAdvOfficePagerOfficeStyler::Loaded() {
  TCustomAdvOfficePagerStyler::Loaded();
  if (!ComponentState().Contains(csDesigning)) {
    AdaptToOfficeTheme();
    if (FAutoThemeAdapt) RegisterWithThemeNotifier();
  }
  // Comes after the adaption, so the metro tones replace the colours a detected theme has just
  // set.
  if (FMetro) SetControlsColorTones(FTones);
}

// Switching on adapts at once and then registers; switching off only ends the registration and
// keeps the style reached so far.
void TAdvOfficePagerOfficeStyler::SetAutoThemeAdapt(bool Value) {
  if (FAutoThemeAdapt == Value) return;
  FAutoThemeAdapt = Value;
  if (Value) AdaptToOfficeTheme();
  // While loading, the registration is left to Loaded, which runs when the other properties have
  // been read.
  const bool Settled = !ComponentState().Contains(csDesigning) && !ComponentState().Contains(csLoading);
  // A window with neither a handle nor a parent is not asked for a handle, which
  // RegisterWithThemeNotifier would do.
  if (Settled && FNotifierWnd && (FNotifierWnd->HandleAllocated() || FNotifierWnd->Parent())) {
    if (Value)
      RegisterWithThemeNotifier();
    else
      UnregisterFromThemeNotifier();
  }
}

// FMetro is stored before ChangeTones runs, because ChangeTones tests it. Switching metro off
// leaves the present colours until a style is set.
void TAdvOfficePagerOfficeStyler::SetMetro(bool Value) {
  if (FMetro == Value) return;
  FMetro = Value;
  // ChangeTones applies the tones only for psCustom, so the designer selects it here. At run time
  // the style stays, and with a preset style just FTones is updated.
  if (Value && ComponentState().Contains(csDesigning)) FOfficePagerStyle = psCustom;
  if (Value) ChangeTones();
}

// Like the other two metro setters, it recomputes the tones even while metro is off, so FTones is
// up to date when metro is switched on.
void TAdvOfficePagerOfficeStyler::SetMetroColor(TColor Value) {
  if (FMetroColor == Value) return;
  FMetroColor = Value;
  ChangeTones();
}

void TAdvOfficePagerOfficeStyler::SetMetroTextColor(TColor Value) {
  if (FMetroTextColor == Value) return;
  FMetroTextColor = Value;
  ChangeTones();
}

void TAdvOfficePagerOfficeStyler::SetMetroStyle(TMetroStyle Value) {
  if (FMetroStyle == Value) return;
  FMetroStyle = Value;
  ChangeTones();
}

// The tones are computed afresh from the three metro fields each time. They reach the controls
// only with metro on and psCustom, so they do not overwrite a preset.
void TAdvOfficePagerOfficeStyler::ChangeTones() {
  FTones = CreateMetroTones(FMetroStyle == msLight, FMetroColor, FMetroTextColor);
  if (FOfficePagerStyle == psCustom && FMetro) SetControlsColorTones(FTones);
}

// Changes the style only when the detected theme differs from the last one seen. Repeated theme
// messages are thus cheap and do not undo a style chosen by hand in the meantime.
void TAdvOfficePagerOfficeStyler::AdaptToOfficeTheme() {
  if (!FAutoThemeAdapt || ComponentState().Contains(csDesigning) || ComponentState().Contains(csLoading)) return;
  const TOfficeTheme Theme = DetectOfficeTheme();
  if (Theme != FOldOfficeTheme) {
    FOfficePagerStyle = psCustom;  // so that the next SetStyle is never skipped
    switch (Theme) {
      case ot2003Blue: SetStyle(psOffice2003Blue); break;
      case ot2003Silver: SetStyle(psOffice2003Silver); break;
      case ot2003Olive: SetStyle(psOffice2003Olive); break;
      case ot2003Classic: SetStyle(psOffice2003Classic); break;
      case ot2007Blue: SetStyle(psOffice2007Luna); break;
      case ot2007Silver: SetStyle(psOffice2007Silver); break;
      case ot2007Black: SetStyle(psOffice2007Obsidian); break;
      case ot2010Blue: SetStyle(psOffice2010Blue); break;
      case ot2010Silver: SetStyle(psOffice2010Silver); break;
      case ot2010Black: SetStyle(psOffice2010Black); break;
      // A theme without a matching style keeps the present colours, but the style now reads
      // psCustom.
      default: break;
    }
  }
  // Stored even when no style matched, so the same theme is not handled again with the next
  // message.
  FOldOfficeTheme = Theme;
}

// Setting the current style again does nothing. Otherwise the common values come first, as
// ApplyPreset overrides some of them, and the notification comes last, when all values are in
// place.
void TAdvOfficePagerOfficeStyler::SetStyle(TOfficePagerStyle Value) {
  if (FOfficePagerStyle == Value) return;
  FOfficePagerStyle = Value;
  // The default for the styles; ApplyPreset raises it to 80 for psOffice2003Classic.
  FBlendFactor = 50;
  SetShow3D(true);
  SetShowShadow(true);
  FGlowButtonAppearance->SetBorderColorDisabled(0xD3D3D3);
  // Must name the same styles as the pgFlat cases in GroupOf; a new flat style has to be added in
  // both places.
  const bool Flat = Value == psWindows8 || Value == psOffice2013White || Value == psOffice2013LightGray ||
                    Value == psOffice2013Gray;
  SetRoundEdges(!Flat);
  // Follows the round edges as they stand at this point, before ApplyPreset may turn them off:
  // psWindows7 ends with a rounding of 1 and square edges, psWindows8 with 0 and square edges.
  SetTabRounding(FRoundEdges ? 1 : 0);
  switch (Value) {
    case psOffice2007Luna: ApplyLuna(); break;
    case psCustom: break;  // the common part only
    default: ApplyPreset(Value); break;
  }
  // One notification after all the setters, so the controls see the finished style.
  NotifyControls(2);
}

namespace {

// The colours of one preset other than Luna's. Page: its colour-to equals
// its mirror colour. Glow: normal, hot, down and checked: colour, colour-to,
// mirror, mirror-to, border.
struct TPagerPreset {
  // The rows of Presets are filled by position, so the order of these fields is the order of the
  // table's columns, and a field added in the middle needs a value in each row. TColor literals
  // keep blue in the high byte and red in the low one: 0x0000FF is red.
  TOfficePagerStyle Style;
  // Border is read only for the pgSquare and pgFlat groups; for the others ApplyPreset sets clNone
  // whatever the row holds.
  TColor Bk, BkTo, Border, BorderHot, BorderSelected, BorderSelectedHot, Text, TextHot, TextSelected;
  // Selected and disabled tabs, each as colour and colour-to of the main half, then the same pair
  // for the mirror half.
  TColor Sel, SelTo, MirSel, MirSelTo, Dis, DisTo, MirDis, MirDisTo;
  TColor Hot, HotTo, MirHot, MirHotTo;
  // The flat rows hold clNone in all six of these.
  TColor Shadow, HighLight, HighLightSelected, HighLightSelectedHot, HighLightDown, HighLightHot;
  // PageMirror is used twice, which saves a column for the page's colour-to.
  TColor PageBorder, PageColor, PageMirror, PageMirrorTo;
  // The first index is the state and the second the colour within it, so Glow[1][4] is the border
  // of a hot button.
  TColor Glow[4][5];
};

// Values chosen for this program within each group's structure.
const TPagerPreset Presets[] = {
    {psOffice2003Blue, 0xFADAC4, 0xF5BFA0, clNone, 0x800000, 0x962D00, 0x800000, clBlack, clBlack, clBlack,
     0xFCE1CB, 0xF9D3B6, 0xF9D3B6, 0xF2C09A, clWhite, 0xC0C0C0, clWhite, 0xC0C0C0,
     0xCCF4FF, 0x91D0FF, 0x91D0FF, 0x4FB8FD, 0xD68759, 0xFFF2E8, 0x9CDEFF, 0x8DD6FF, 0xFFF8F0, 0xFDF2EA,
     0x962D00, 0xFCE1CB, 0xF3C9A8, 0xEDB890,
     {{0xFCE1CB, 0xF9D3B6, 0xF5C49E, 0xE0A57D, 0xD68759}, {0xCCF4FF, 0x91D0FF, 0x91D0FF, 0x4FB8FD, 0x800000},
      {0x087FE8, 0x4EA1F5, 0x4EA1F5, 0x7CDAF7, 0x800000}, {0x7CB4FD, 0x4FA3FB, 0x4FA3FB, 0x70C1FE, 0x800000}}},
    {psOffice2003Silver, 0xECE2E1, 0xB39698, clNone, 0x6F4B4B, 0x947C7C, 0x6F4B4B, clBlack, clBlack, clBlack,
     0xF9F4F3, 0xEEE4E3, 0xEEE4E3, 0xD7C6C6, clWhite, 0xC0C0C0, clWhite, 0xC0C0C0,
     0xCCF4FF, 0x91D0FF, 0x91D0FF, 0x4FB8FD, 0x947C7C, 0xFFFFFF, 0x9CDEFF, 0x8DD6FF, 0xFFFFFF, 0xF8F4F3,
     0x947C7C, 0xF9F4F3, 0xE2D7D6, 0xD3C2C2,
     {{0xF3EBEA, 0xDCD0D0, 0xD7C9C9, 0xC3AFAF, 0x947C7C}, {0xCCF4FF, 0x91D0FF, 0x91D0FF, 0x4FB8FD, 0x6F4B4B},
      {0x087FE8, 0x4EA1F5, 0x4EA1F5, 0x7CDAF7, 0x6F4B4B}, {0x7CB4FD, 0x4FA3FB, 0x4FA3FB, 0x70C1FE, 0x6F4B4B}}},
    {psOffice2003Olive, 0xCFF0EA, 0x8CC0B1, clNone, 0x385D3F, 0x588060, 0x385D3F, clBlack, clBlack, clBlack,
     0xDEF7F4, 0xC7E7E0, 0xC7E7E0, 0xA7D4C8, clWhite, 0xC0C0C0, clWhite, 0xC0C0C0,
     0xCCF4FF, 0x91D0FF, 0x91D0FF, 0x4FB8FD, 0x588060, 0xF0FCF8, 0x9CDEFF, 0x8DD6FF, 0xF4FDFB, 0xE8F8F4,
     0x588060, 0xDEF7F4, 0xB8E0D6, 0x9ACABC,
     {{0xCFF0EA, 0xB4DDD4, 0xB4DDD4, 0x8CC0B1, 0x588060}, {0xCCF4FF, 0x91D0FF, 0x91D0FF, 0x4FB8FD, 0x385D3F},
      {0x087FE8, 0x4EA1F5, 0x4EA1F5, 0x7CDAF7, 0x385D3F}, {0x7CB4FD, 0x4FA3FB, 0x4FA3FB, 0x70C1FE, 0x385D3F}}},
    {psOffice2003Classic, 0xE4E8E9, 0xC0C6C8, clNone, 0x6F4B4B, 0x808080, 0x6F4B4B, clBlack, clBlack, clBlack,
     0xF4F6F6, 0xE8ECEC, 0xE8ECEC, 0xD7DCDD, clWhite, 0xC0C0C0, clWhite, 0xC0C0C0,
     0xD2BDB6, 0xD2BDB6, 0xD2BDB6, 0xD2BDB6, 0x808080, 0xFFFFFF, 0xE1D4CF, 0xD2BDB6, 0xFFFFFF, 0xF4F6F6,
     0x808080, 0xF4F6F6, 0xE4E8E9, 0xD4D8D9,
     {{0xE4E8E9, 0xD8DCDD, 0xD8DCDD, 0xC8CDCF, 0x808080}, {0xD2BDB6, 0xD2BDB6, 0xD2BDB6, 0xD2BDB6, 0x6F4B4B},
      {0xB59285, 0xB59285, 0xB59285, 0xB59285, 0x6F4B4B}, {0xD8D5D4, 0xD8D5D4, 0xD8D5D4, 0xD8D5D4, 0x6F4B4B}}},
    {psOffice2007Obsidian, 0x5C534C, 0x2E2B28, clNone, 0x9F9F9F, 0x8C8C8C, 0x60CCF9, clWhite, clWhite, clBlack,
     0xF2F1F0, 0xE2E0DE, 0xE2E0DE, 0xD0CDCA, clWhite, 0xC0C0C0, clWhite, 0xC0C0C0,
     0x9E9C9A, 0x7E7B78, 0x6F6C69, 0x8A8784, 0x3E3B38, 0xA8A6A4, 0x63CCF8, 0xBDFFFF, 0xFFFBD0, 0xB8B6B4,
     0x8C8C8C, 0xF2F1F0, 0xE0DDDA, 0xEDEBE9,
     {{0xDFDEDD, 0xC9C6C4, 0xB6B3B0, 0xC6C3C0, 0x8C8C8C}, {0xEBFDFF, 0xACECFF, 0x59DAFF, 0xA4E9FF, 0x99CEDB},
      {0x76AFF1, 0x4190F3, 0x0E72F1, 0x4C9FFD, 0x45667B}, {0xB5DBFB, 0x78C7FE, 0x9FEBFD, 0x56B4FE, 0x45667B}}},
    {psWindowsXP, clBtnFace, clBtnFace, clNone, clHighlight, clBlack, clHighlight, clBlack, clBlack, clBlack,
     clWhite, clWhite, clWhite, clWhite, clBtnFace, clBtnFace, clBtnFace, clBtnFace,
     clBtnFace, clBtnFace, clBtnFace, clBtnFace, clBtnShadow, clNone, clHighlight, clNone, clNone, clNone,
     clBlack, clWhite, clWhite, clWhite,
     {{clBtnFace, clBtnFace, clBtnFace, clBtnFace, clBtnShadow}, {0xEFD3C6, 0xEFD3C6, 0xEFD3C6, 0xEFD3C6, clHighlight},
      {0xE0A98D, 0xE0A98D, 0xE0A98D, 0xE0A98D, clHighlight}, {0xF0D8CB, 0xF0D8CB, 0xF0D8CB, 0xF0D8CB, clHighlight}}},
    {psWhidbey, 0xF2F7F7, 0xCDDBDE, clNone, 0x800000, 0x9A9A9A, 0x800000, clBlack, clBlack, clBlack,
     0xFCFDFD, 0xF1F5F6, 0xF1F5F6, 0xE2EAEC, clWhite, 0xC0C0C0, clWhite, 0xC0C0C0,
     0xEED2C1, 0xE2B598, 0xE2B598, 0xD8A07D, 0x9A9A9A, 0xFFFFFF, 0x3CA5F7, 0x8DD6FF, 0xFFFFFF, 0xF6EEE8,
     0x9A9A9A, 0xFCFDFD, 0xE8EFF0, 0xDAE4E6,
     {{0xF2F7F7, 0xE1EAEC, 0xE1EAEC, 0xCDDBDE, 0x9A9A9A}, {0xEED2C1, 0xE2B598, 0xE2B598, 0xD8A07D, 0x800000},
      {0xE2B598, 0xD8A07D, 0xD8A07D, 0xCE8B62, 0x800000}, {0xE8C8B4, 0xDEAE90, 0xDEAE90, 0xD49B78, 0x800000}}},
    {psOffice2007Silver, 0xF2F1F0, 0xC9C2BD, clNone, 0xD1CBC7, 0xC5BFBA, 0x60CCF9, 0x5C534C, 0x5C534C, 0x5C534C,
     0xFFFFFF, 0xFAF9F8, 0xFAF9F8, 0xF3F1EF, clWhite, 0xC0C0C0, clWhite, 0xC0C0C0,
     0xF4F2F1, 0xE5E0DD, 0xE0DBD8, 0xA3D3E1, 0xC5BFBA, 0xFFFFFF, 0x63CCF8, 0xBDFFFF, 0xFFFBD0, 0xFBFAF9,
     0xC5BFBA, 0xFFFFFF, 0xEEECEA, 0xF8F7F6,
     {{0xF3F2F2, 0xE7E5E4, 0xDDDAD8, 0xE9E7E5, 0xB0A9A4}, {0xEBFDFF, 0xACECFF, 0x59DAFF, 0xA4E9FF, 0x99CEDB},
      {0x76AFF1, 0x4190F3, 0x0E72F1, 0x4C9FFD, 0x45667B}, {0xB5DBFB, 0x78C7FE, 0x9FEBFD, 0x56B4FE, 0x45667B}}},
    {psWindowsVista, 0xFDF8F1, 0xFCEFD5, 0xFDDE99, 0xFAD68C, 0xFEDF9A, 0xF9C96F, clBlack, clBlack, clBlack,
     0xFEF9F0, 0xFDF0D7, 0xFDF0D7, 0xFCE8C0, clWhite, 0xC0C0C0, clWhite, 0xC0C0C0,
     0xFFFDF9, 0xFFFAF0, 0xFEF5E0, 0xFDEDC9, 0xFCE8C0, 0xFFFFFF, 0xFFF5E0, 0xFFFAF0, 0xFFFFFF, 0xFFFDF8,
     0xFDDE99, 0xFFFDF9, 0xFEF3DD, 0xFDEAC4,
     {{0xFDF8F1, 0xFCEFD5, 0xFCEFD5, 0xFDF8F1, 0xFDDE99}, {0xFFFDF9, 0xFFFAF0, 0xFEF5E0, 0xFDEDC9, 0xFCE8C0},
      {0xFEF9F0, 0xFDF0D7, 0xFDF0D7, 0xFCE8C0, 0xFEDF9A}, {0xFEF4E1, 0xFDE6B8, 0xFDE6B8, 0xFCDA9C, 0xFEDF9A}}},
    {psWindows7, 0xFCEBDC, 0xFCDBC1, 0xCEA27D, 0xE8BC95, 0xCEA27D, 0xE1B88F, clBlack, clBlack, clBlack,
     0xFDF1E7, 0xFCE5D0, 0xFCE5D0, 0xFBD9BC, clWhite, 0xC0C0C0, clWhite, 0xC0C0C0,
     0xFDFBFA, 0xFDF3EB, 0xFBECE2, 0xF9E1CF, 0xE3C9B4, 0xFFFFFF, 0xFDF4EB, 0xFDF8F3, 0xFFFFFF, 0xFEFBF8,
     0xCEA27D, 0xFDF8F4, 0xFCEFE4, 0xFBE3D0,
     {{0xFCEBDC, 0xFCDBC1, 0xFCDBC1, 0xFCEBDC, 0xCEA27D}, {0xFDFBFA, 0xFDF3EB, 0xFBECE2, 0xF9E1CF, 0xE8BC95},
      {0xFCE1CA, 0xF8C59C, 0xF8C59C, 0xF4B180, 0xCEA27D}, {0xFDF1E7, 0xFCE5D0, 0xFCE5D0, 0xFBD9BC, 0xCEA27D}}},
    {psTerminal, clBtnFace, clBtnFace, clGray, clGray, clGray, clGray, clBlack, clBlack, clBlack,
     clWhite, clWhite, clWhite, clWhite, clBtnFace, clBtnFace, clBtnFace, clBtnFace,
     clSilver, clSilver, clSilver, clSilver, clGray, clNone, clNone, clNone, clNone, clNone,
     clGray, clWhite, clWhite, clWhite,
     {{clBtnFace, clBtnFace, clBtnFace, clBtnFace, clGray}, {clSilver, clSilver, clSilver, clSilver, clGray},
      {clGray, clGray, clGray, clGray, clBlack}, {clWhite, clWhite, clWhite, clWhite, clGray}}},
    {psOffice2010Blue, 0xF7E8DB, 0xEFD9C6, 0xD0B59C, 0xC4A98F, 0xC9AF95, 0x6FC7F6, 0x5B391E, 0x5B391E, 0x5B391E,
     0xFEFCFA, 0xFCF6F1, 0xFCF6F1, 0xF8EDE3, clWhite, 0xC0C0C0, clWhite, 0xC0C0C0,
     0xFDF7F2, 0xF8E8DA, 0xF6E2D1, 0xF4DCC7, 0xD9C2AC, 0xFFFFFF, 0x8FE0FF, 0xCFF4FF, 0xFFFFFF, 0xFEFAF6,
     0xC9AF95, 0xFEFCFA, 0xFAF1E8, 0xF6E8DA,
     {{0xFDF6EF, 0xF0DAC7, 0xF0DAC7, 0xFDF6EF, 0xC7B29F}, {0x8AE3FD, 0xD9F9FD, 0xD9F9FD, 0x8AE3FD, 0x58CAF1},
      {0x6CD0FF, 0x7BEEFF, 0x7BEEFF, 0x6CD0FF, 0x308AC2}, {0x6CD0FF, 0x7BEEFF, 0x7BEEFF, 0x6CD0FF, 0x308AC2}}},
    {psOffice2010Silver, 0xF4F1EE, 0xE3DDD8, 0xC3BBB4, 0xB5ADA6, 0xBDB6AF, 0x6FC7F6, 0x5D5D5D, 0x5D5D5D, 0x5D5D5D,
     0xFFFFFF, 0xFBFAF9, 0xFBFAF9, 0xF5F3F1, clWhite, 0xC0C0C0, clWhite, 0xC0C0C0,
     0xFAF8F6, 0xEEEAE6, 0xEAE5E1, 0xE6E0DB, 0xD2CCC6, 0xFFFFFF, 0x8FE0FF, 0xCFF4FF, 0xFFFFFF, 0xFCFBFA,
     0xBDB6AF, 0xFFFFFF, 0xF6F4F2, 0xEEEAE6,
     {{0xFFFFFF, 0xEDE5E0, 0xEDE5E0, 0xFFFFFF, 0xB2ACA5}, {0x8AE3FD, 0xD9F9FD, 0xD9F9FD, 0x8AE3FD, 0x58CAF1},
      {0x6CD0FF, 0x7BEEFF, 0x7BEEFF, 0x6CD0FF, 0x308AC2}, {0x6CD0FF, 0x7BEEFF, 0x7BEEFF, 0x6CD0FF, 0x308AC2}}},
    {psOffice2010Black, 0x6D6D6D, 0x474747, 0x393939, 0x2E2E2E, 0x333333, 0x6FC7F6, clWhite, clWhite, clBlack,
     0xE9E9E9, 0xD7D7D7, 0xD7D7D7, 0xC8C8C8, clWhite, 0xC0C0C0, clWhite, 0xC0C0C0,
     0x8E8E8E, 0x787878, 0x6E6E6E, 0x646464, 0x2E2E2E, 0x9A9A9A, 0x8FE0FF, 0xCFF4FF, 0xFFFFFF, 0x9D9D9D,
     0x333333, 0xE9E9E9, 0xD7D7D7, 0xCACACA,
     {{0xBFBFBF, 0x919191, 0x919191, 0xBFBFBF, 0x6D6D6D}, {0x8AE3FD, 0xD9F9FD, 0xD9F9FD, 0x8AE3FD, 0x58CAF1},
      {0x6CD0FF, 0x7BEEFF, 0x7BEEFF, 0x6CD0FF, 0x308AC2}, {0x6CD0FF, 0x7BEEFF, 0x7BEEFF, 0x6CD0FF, 0x308AC2}}},
    {psWindows8, 0xF7F6F5, clNone, 0xE4E3E2, 0xF0C8A8, 0xE4E3E2, 0xE4E3E2, 0x464646, 0x464646, 0x464646,
     clWhite, clNone, clWhite, clNone, 0xF7F6F5, clNone, 0xF7F6F5, clNone,
     0xF7E8DA, clNone, 0xF7E8DA, clNone, clNone, clNone, clNone, clNone, clNone, clNone,
     0xE4E3E2, clWhite, clNone, clNone,
     {{0xF7F6F5, clNone, 0xF7F6F5, clNone, 0xE4E3E2}, {0xF7E8DA, clNone, 0xF7E8DA, clNone, 0xF0C8A8},
      {0xF7E0C9, clNone, 0xF7E0C9, clNone, 0xE4A262}, {0xF7E0C9, clNone, 0xF7E0C9, clNone, 0xE4A262}}},
    {psOffice2013White, clWhite, clNone, 0xD4D4D4, 0xF2E1D5, 0xD4D4D4, 0xD4D4D4, 0x444444, 0x444444, 0xA0572B,
     clWhite, clNone, clWhite, clNone, clWhite, clNone, clWhite, clNone,
     0xF7E6CD, clNone, 0xF7E6CD, clNone, clNone, clNone, clNone, clNone, clNone, clNone,
     0xD4D4D4, clWhite, clNone, clNone,
     {{clWhite, clNone, clWhite, clNone, 0xD4D4D4}, {0xF7E6CD, clNone, 0xF7E6CD, clNone, 0xF2E1D5},
      {0xF7E0C9, clNone, 0xF7E0C9, clNone, 0xE3BDA3}, {0xF7E0C9, clNone, 0xF7E0C9, clNone, 0xE3BDA3}}},
    {psOffice2013LightGray, 0xF3F3F3, clNone, 0xC6C6C6, 0xF2E1D5, 0xC6C6C6, 0xC6C6C6, 0x444444, 0x444444, 0xA0572B,
     clWhite, clNone, clWhite, clNone, 0xF3F3F3, clNone, 0xF3F3F3, clNone,
     0xF7E6CD, clNone, 0xF7E6CD, clNone, clNone, clNone, clNone, clNone, clNone, clNone,
     0xC6C6C6, clWhite, clNone, clNone,
     {{0xF3F3F3, clNone, 0xF3F3F3, clNone, 0xC6C6C6}, {0xF7E6CD, clNone, 0xF7E6CD, clNone, 0xF2E1D5},
      {0xF7E0C9, clNone, 0xF7E0C9, clNone, 0xE3BDA3}, {0xF7E0C9, clNone, 0xF7E0C9, clNone, 0xE3BDA3}}},
    {psOffice2013Gray, 0xE5E5E5, clNone, 0xABABAB, 0xF2E1D5, 0xABABAB, 0xABABAB, 0x444444, 0x444444, 0xA0572B,
     0xF7F7F7, clNone, 0xF7F7F7, clNone, 0xE5E5E5, clNone, 0xE5E5E5, clNone,
     0xF7E6CD, clNone, 0xF7E6CD, clNone, clNone, clNone, clNone, clNone, clNone, clNone,
     0xABABAB, 0xF7F7F7, clNone, clNone,
     {{0xE5E5E5, clNone, 0xE5E5E5, clNone, 0xABABAB}, {0xF7E6CD, clNone, 0xF7E6CD, clNone, 0xF2E1D5},
      {0xF7E0C9, clNone, 0xF7E0C9, clNone, 0xE3BDA3}, {0xF7E0C9, clNone, 0xF7E0C9, clNone, 0xE3BDA3}}},
};

// Sorts the presets by what ApplyPreset does beyond copying colours: pgDark sets the background
// direction, pgSystem and pgSquare turn off round edges, pgSquare and pgFlat use the Border
// column, and pgFlat adds colours for disabled buttons. pgGradient has nothing extra.
enum TPresetGroup { pgGradient, pgDark, pgSystem, pgSquare, pgFlat };

// A style not listed here counts as pgGradient. A new preset therefore needs a case only if it
// belongs to one of the other groups.
TPresetGroup GroupOf(TOfficePagerStyle S) {
  switch (S) {
    case psOffice2007Obsidian: return pgDark;
    case psWindowsXP: return pgSystem;
    case psWindowsVista:
    case psWindows7:
    case psTerminal:
    case psOffice2010Blue:
    case psOffice2010Silver:
    case psOffice2010Black: return pgSquare;
    case psWindows8:
    case psOffice2013White:
    case psOffice2013LightGray:
    case psOffice2013Gray: return pgFlat;
    default: return pgGradient;  // psOffice2003..., psWhidbey and psOffice2007Silver
  }
}

}  // namespace

// Copies one table row into the three appearance objects. It relies on SetStyle having set the
// common values before, since it replaces the blend factor, the round edges and the disabled
// button border for some styles.
void TAdvOfficePagerOfficeStyler::ApplyPreset(TOfficePagerStyle Style) {
  const TPagerPreset* Found = nullptr;
  for (const TPagerPreset& P : Presets)
    if (P.Style == Style) Found = &P;
  // A style without a row leaves the previous colours in place; SetStyle still goes on to notify
  // the controls.
  if (!Found) return;
  const TPagerPreset& V = *Found;
  const TPresetGroup Group = GroupOf(Style);
  if (Style == psOffice2003Classic) FBlendFactor = 80;
  // The system-colour and square groups turn the round edges off again (TabRounding stays).
  if (Group == pgSystem || Group == pgSquare) SetRoundEdges(false);

  AdvOfficePager::TTabAppearance* T = FTabAppearance.get();
  T->BackGround()->SetColor(V.Bk);
  T->BackGround()->SetColorTo(V.BkTo);
  if (Group == pgDark) T->BackGround()->SetDirection(AdvOfficePager::gdVertical);
  // A border colour entered in a pgGradient, pgDark or pgSystem row has no effect, because this
  // line replaces it.
  T->SetBorderColor(Group == pgSquare || Group == pgFlat ? V.Border : clNone);
  T->SetBorderColorDisabled(clNone);
  T->SetBorderColorHot(V.BorderHot);
  T->SetBorderColorSelected(V.BorderSelected);
  T->SetBorderColorSelectedHot(V.BorderSelectedHot);
  T->SetTextColor(V.Text);
  T->SetTextColorHot(V.TextHot);
  T->SetTextColorSelected(V.TextSelected);
  T->SetTextColorDisabled(0x808080);
  T->SetColorSelected(V.Sel);
  T->SetColorSelectedTo(V.SelTo);
  T->SetColorMirrorSelected(V.MirSel);
  T->SetColorMirrorSelectedTo(V.MirSelTo);
  T->SetColorDisabled(V.Dis);
  T->SetColorDisabledTo(V.DisTo);
  T->SetColorMirrorDisabled(V.MirDis);
  T->SetColorMirrorDisabledTo(V.MirDisTo);
  T->SetColorHot(V.Hot);
  T->SetColorHotTo(V.HotTo);
  T->SetColorMirrorHot(V.MirHot);
  T->SetColorMirrorHotTo(V.MirHotTo);
  // Runs through pointers to the setters, so all seven gradients of the tab, main and mirror,
  // become vertical.
  for (auto Set : {&AdvOfficePager::TTabAppearance::SetGradient, &AdvOfficePager::TTabAppearance::SetGradientDisabled,
                   &AdvOfficePager::TTabAppearance::SetGradientMirrorDisabled,
                   &AdvOfficePager::TTabAppearance::SetGradientMirrorHot,
                   &AdvOfficePager::TTabAppearance::SetGradientMirrorSelected,
                   &AdvOfficePager::TTabAppearance::SetGradientSelected, &AdvOfficePager::TTabAppearance::SetGradientHot})
    (T->*Set)(ggVertical);
  // Must follow the loop, which has just made this gradient vertical.
  if (Style == psOffice2007Silver) T->SetGradientHot(ggRadial);  // as Luna
  T->SetShadowColor(V.Shadow);
  T->SetHighLightColor(V.HighLight);
  T->SetHighLightColorSelected(V.HighLightSelected);
  T->SetHighLightColorSelectedHot(V.HighLightSelectedHot);
  T->SetHighLightColorDown(V.HighLightDown);
  T->SetHighLightColorHot(V.HighLightHot);

  AdvOfficePager::TVistaBackground* P = FPageAppearance.get();
  P->SetBorderColor(V.PageBorder);
  P->SetColor(V.PageColor);
  // The main half ends in the colour in which the mirror half begins, so there is no step in the
  // middle of the page. In the flat rows PageMirror is clNone, so both values are clNone, and
  // DrawPagerVistaGradient then fills the page with the single page colour.
  P->SetColorTo(V.PageMirror);
  P->SetColorMirror(V.PageMirror);
  P->SetColorMirrorTo(V.PageMirrorTo);
  P->SetGradient(ggVertical);
  P->SetGradientMirror(ggVertical);

  TGlowButtonAppearance* G = FGlowButtonAppearance.get();
  using GA = TGlowButtonAppearance;
  // Binds the table rows to the button states; the order must match the order of the rows in Glow.
  const auto& N = V.Glow[0];
  const auto& H = V.Glow[1];
  const auto& D = V.Glow[2];
  const auto& C = V.Glow[3];
  G->SetColor(N[0]);
  G->SetColorTo(N[1]);
  G->SetColorMirror(N[2]);
  G->SetColorMirrorTo(N[3]);
  G->SetBorderColor(N[4]);
  G->SetColorHot(H[0]);
  G->SetColorHotTo(H[1]);
  G->SetColorMirrorHot(H[2]);
  G->SetColorMirrorHotTo(H[3]);
  G->SetBorderColorHot(H[4]);
  G->SetColorDown(D[0]);
  G->SetColorDownTo(D[1]);
  G->SetColorMirrorDown(D[2]);
  G->SetColorMirrorDownTo(D[3]);
  G->SetBorderColorDown(D[4]);
  G->SetColorChecked(C[0]);
  G->SetColorCheckedTo(C[1]);
  G->SetColorMirrorChecked(C[2]);
  G->SetColorMirrorCheckedTo(C[3]);
  G->SetBorderColorChecked(C[4]);
  // The eight gradients cover the normal, hot, down and checked states, each with its mirror half.
  for (auto Set : {&GA::SetGradient, &GA::SetGradientMirror, &GA::SetGradientHot, &GA::SetGradientMirrorHot,
                   &GA::SetGradientDown, &GA::SetGradientMirrorDown, &GA::SetGradientChecked,
                   &GA::SetGradientMirrorChecked})
    (G->*Set)(ggVertical);
  if (Group == pgFlat) {
    // The flat group's common tail.
    G->SetColorDisabled(0xF0F0F0);
    G->SetColorMirrorDisabled(0xF0F0F0);
    G->SetColorDisabledTo(clNone);
    // Replaces the 0xD3D3D3 that SetStyle has set for every style.
    G->SetBorderColorDisabled(0xBEBEBE);
  }
}

// Writes the same tab, page and button properties that ApplyPreset writes for a pgGradient style,
// with the values in the code instead of the table. A property added to one of the two must be
// added to the other, or it keeps the value of the style before. The constructor also counts on
// this when it sets Luna over psWindowsXP.
void TAdvOfficePagerOfficeStyler::ApplyLuna() {
  AdvOfficePager::TTabAppearance* T = FTabAppearance.get();
  T->BackGround()->SetColor(0xFFDBBF);
  T->BackGround()->SetColorTo(clNone);
  T->SetBorderColor(clNone);
  T->SetBorderColorDisabled(clNone);
  T->SetBorderColorHot(0xEABC99);
  T->SetBorderColorSelected(0xE3B28D);
  T->SetBorderColorSelectedHot(0x60CCF9);
  T->SetTextColor(0x8B4215);
  T->SetTextColorHot(0x8B4215);
  T->SetTextColorSelected(0x8B4215);
  T->SetTextColorDisabled(0x808080);
  T->SetColorSelected(0xFEF6F0);
  // The same value goes to the mirror's first colour below, so the two halves of a selected tab
  // meet without a step.
  T->SetColorSelectedTo(0xFAF1E9);
  T->SetColorMirrorSelected(0xFAF1E9);
  T->SetColorMirrorSelectedTo(0xF6EAE0);
  T->SetColorDisabled(clWhite);
  T->SetColorMirrorDisabled(clWhite);
  T->SetColorDisabledTo(0xC0C0C0);
  T->SetColorMirrorDisabledTo(0xC0C0C0);
  // The hot colours are four different values, so here the halves do not blend into each other as
  // they do for the selected tab.
  T->SetColorHot(0xDDE5E4);
  T->SetColorHotTo(0xFFDEC5);
  T->SetColorMirrorHot(0xD5DFDD);
  T->SetColorMirrorHotTo(0xA3D3E1);
  T->SetGradient(ggVertical);
  T->SetGradientDisabled(ggVertical);
  T->SetGradientMirrorDisabled(ggVertical);
  T->SetGradientMirrorHot(ggVertical);
  T->SetGradientMirrorSelected(ggVertical);
  T->SetGradientSelected(ggVertical);
  // Only the main half becomes radial; its mirror stays vertical. When PaintHalves gets the hot
  // pair as Color and ColorTo, 0xFFDEC5 lies at the middle of the tab's outer edge and fades to
  // 0xDDE5E4 around it.
  T->SetGradientHot(ggRadial);
  T->SetShadowColor(0xE8C7AE);
  T->SetHighLightColor(0xFFFABF);
  T->SetHighLightColorSelected(0x63CCF8);
  T->SetHighLightColorSelectedHot(0xBDFFFF);
  T->SetHighLightColorDown(0xFFFBD0);
  T->SetHighLightColorHot(0xFDF4ED);

  AdvOfficePager::TVistaBackground* P = FPageAppearance.get();
  P->SetBorderColor(0xE3B28D);
  P->SetColor(0xFAF1E9);
  // Equal to the mirror colour set next, as ApplyPreset does with PageMirror.
  P->SetColorTo(0xEDD8C7);
  P->SetColorMirror(0xEDD8C7);
  P->SetColorMirrorTo(0xFFF2E7);
  P->SetGradient(ggVertical);
  P->SetGradientMirror(ggVertical);

  TGlowButtonAppearance* G = FGlowButtonAppearance.get();
  G->SetColor(0xEEDBC8);
  G->SetColorTo(0xF6DDC9);
  G->SetColorMirror(0xEDD4C0);
  G->SetColorMirrorTo(0xF7E1D0);
  G->SetBorderColor(0xE0B99B);
  // The hot, down and checked colours from here on equal those in the psOffice2007Silver and
  // psOffice2007Obsidian rows value for value; only the normal state differs. A change to one of
  // these states has to be made in all three places to keep them alike.
  G->SetColorHot(0xEBFDFF);
  G->SetColorHotTo(0xACECFF);
  G->SetColorMirrorHot(0x59DAFF);
  G->SetColorMirrorHotTo(0xA4E9FF);
  G->SetBorderColorHot(0x99CEDB);
  G->SetColorDown(0x76AFF1);
  G->SetColorDownTo(0x4190F3);
  G->SetColorMirrorDown(0x0E72F1);
  G->SetColorMirrorDownTo(0x4C9FFD);
  G->SetBorderColorDown(0x45667B);
  G->SetColorChecked(0xB5DBFB);
  G->SetColorCheckedTo(0x78C7FE);
  G->SetColorMirrorChecked(0x9FEBFD);
  G->SetColorMirrorCheckedTo(0x56B4FE);
  G->SetBorderColorChecked(0x45667B);
  // Sets each gradient explicitly, so none is left over from an earlier style.
  for (auto Set : {&TGlowButtonAppearance::SetGradient, &TGlowButtonAppearance::SetGradientMirror,
                   &TGlowButtonAppearance::SetGradientHot, &TGlowButtonAppearance::SetGradientMirrorHot,
                   &TGlowButtonAppearance::SetGradientDown, &TGlowButtonAppearance::SetGradientMirrorDown,
                   &TGlowButtonAppearance::SetGradientChecked, &TGlowButtonAppearance::SetGradientMirrorChecked})
    (G->*Set)(ggVertical);
}
