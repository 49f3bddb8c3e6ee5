// The Office menu styler: its named colour schemes, the notifier window that
// hears of system theme changes, and the lookup of the system's colour
// scheme.
#include <cstdint>

#include "classlib/Forms.h"
#include "platform/Menus.h"
#include "platform/Modules.h"
#include "ui/foundation/menus/AdvMenuStylers.h"

using namespace AdvMenu;

namespace {

// A scheme value that leaves the property as it is.
constexpr TColor kKeep = TColor(0x2FFFFFFF);

// The colour set of one style, filled by position in the helpers and the table below. The fields
// are nearly all colours, so a moved or inserted field shifts the values after it without a type
// error; change the struct, the helpers and the written-out entries together. clNone is a real
// value that SetStyle writes, unlike kKeep, which SetStyle tests for only in SelectedMirror,
// SelectedMirrorTo, IconSeparator and ButtonHover. In any other field kKeep would be stored as a
// colour.
struct TMenuScheme {
  TColor Background, BackgroundTo, MenuBorder;
  // The items on a main menu's bar.
  TColor Root, RootTo, Selected, SelectedTo, SelectedMirror, SelectedMirrorTo, SelectedBorder, Hover, HoverTo,
      HoverMirror, HoverMirrorTo, HoverBorder, HoverText;
  int RootGradient;  // -1: kept
  // The selected drop-down item.
  TColor Item, ItemTo, ItemMirror, ItemMirrorTo, ItemBorder, ItemCheck, ItemCheckTo, ItemRadio, ItemRadioTo,
      ItemCheckBorder, ItemRadioBorder;
  // The icon bar.
  TColor Icon, IconTo, IconCheck, IconCheckTo, IconCheckBorder, IconRadio, IconRadioTo, IconRadioBorder,
      IconSeparator;
  TColor Separator, SeparatorTo;
  // The buttons (all kKeep: left alone).
  TColor ButtonHover, ButtonHoverTo, ButtonHoverBorder, ButtonDown, ButtonDownTo, ButtonDownBorder;
};

// Held as int so that RootGradient can also be -1; SetStyle casts the value back to the direction
// type.
constexpr int V = gdVertical, H = gdHorizontal;

// The three Office 2003 schemes share their hover and button colours.
constexpr TMenuScheme Office2003(TColor Root, TColor RootTo, TColor Border, TColor Icon, TColor IconTo,
                                 TColor Separator, TColor ItemBorder) {
  // Border serves both the menu and the selected bar item, and Icon with IconTo fills both the
  // selected bar item and the icon bar, so an opened bar item matches the icon strip. The icon
  // bar's separator colour is kKeep, so these styles leave the present one in place.
  return {0xF6F6F6, 0xF6F6F6, Border,
          Root, RootTo, Icon, IconTo, clNone, clNone, Border, 0xCCF4FF, 0x9AD6FF, clNone, clNone, 0x6F4B4B, clWindowText,
          H,
          0xC2EEFF, clNone, clNone, clNone, ItemBorder, 0x3E80FE, clNone, 0x3E80FE, clNone, clNavy, clNavy,
          Icon, IconTo, 0x6FC0FF, clNone, clNavy, 0x6FC0FF, clNone, clNavy, kKeep,
          Separator, clNone,
          0xCCF4FF, 0x91D0FF, clNavy, 0x4E91FE, 0x91D3FF, clNavy};
}

// The Office 2007 schemes differ from one another in a few colours only.
constexpr TMenuScheme Office2007(TColor Background, TColor Border, TColor Root, TColor RootTo, int Gradient,
                                 TColor Icon) {
  // Background and Icon are each given for both ends of their gradient, which makes those areas
  // flat. The hovered bar item and the selected drop-down item carry the same five colours.
  // Gradient is a parameter because the Silver style runs horizontally and the other two
  // vertically.
  return {Background, Background, Border,
          Root, RootTo, 0x76AFF1, 0x4190F3, 0x0E72F1, 0x4C9FFD, 0x45667B, 0xEBFDFF, 0xABEBFF, 0x69D6FF, 0x96E4FF,
          0x99CEDB, clWindowText,
          Gradient,
          0xEBFDFF, 0xABEBFF, 0x69D6FF, 0x96E4FF, 0x99CEDB, 0x3E80FE, clNone, 0x3E80FE, clNone, clNavy, clNavy,
          Icon, Icon, 0x6FC0FF, clNone, clNavy, 0x6FC0FF, clNone, clNavy, 0xC5C5C5,
          0xC5C5C5, clNone,
          0xE0DEDD, 0xF4F2F1, 0xB5AFA8, 0xCCCAC9, 0xEAE8E7, 0xB5AFA8};
}

// The light system schemes (Vista, Windows 7, Windows 8).
constexpr TMenuScheme SystemLight(TColor Background, TColor Item, TColor ItemTo, TColor ItemBorder) {
  // Item, ItemTo and ItemBorder are used four times: for the selected bar item, the hovered bar
  // item, the selected drop-down item and the hovered button. A style whose selected and hovered
  // states differ cannot use this helper, which is why the osWindows8 entry is written out in
  // full.
  return {Background, clNone, 0x979797,
          clWhite, 0xEEDBD4, Item, ItemTo, clNone, clNone, ItemBorder, Item, ItemTo, clNone, clNone, ItemBorder,
          clWindowText,
          V,
          Item, ItemTo, clNone, clNone, ItemBorder, 0xF6E8CB, clNone, 0xF6E8CB, clNone, 0xD99D26, 0xD99D26,
          0xEEEEEE, clNone, 0xF6E8CB, clNone, 0xD99D26, 0xF6E8CB, clNone, 0xD99D26, 0xE0E0E0,
          0xE0E0E0, clNone,
          Item, ItemTo, ItemBorder, 0xF3DBC2, 0xF1CFA9, 0xC28A3C};
}

// The Office 2010 schemes.
constexpr TMenuScheme Office2010(TColor Root, TColor RootTo) {
  // Only the bar's two root colours vary between these styles. The selected bar item's mirror pair
  // is its main pair reversed, 0x7BEEFF to 0x6CD0FF and then back again, so the shading is
  // symmetrical.
  return {clWhite, clWhite, 0xB0ABA7,
          Root, RootTo, 0x7BEEFF, 0x6CD0FF, 0x6CD0FF, 0x7BEEFF, 0x308AC2, 0xD9F9FD, 0x8AE3FD, clNone, clNone,
          0x58CAF2, clWindowText,
          V,
          0xD9F9FD, 0x8AE3FD, clNone, clNone, 0x58CAF2, 0x6CD0FF, clNone, 0x6CD0FF, clNone, 0x308AC2, 0x308AC2,
          clWhite, clWhite, 0x7BEEFF, clNone, 0x308AC2, 0x7BEEFF, clNone, 0x308AC2, 0xC9C8C7,
          0xC9C8C7, clNone,
          0xD9F9FD, 0x8AE3FD, 0x58CAF2, 0x7BEEFF, 0x6CD0FF, 0x308AC2};
}

// The flat Office 2013 schemes: every fill is one colour.
constexpr TMenuScheme Office2013(TColor Background, TColor Icon) {
  // Background fills the menu and the bar alike. Both ends of a gradient get the same colour
  // instead of clNone for the second, and the gradient directions therefore make no visible
  // difference.
  return {Background, Background, 0xB0ABA7,
          Background, Background, 0xF7E6CD, 0xF7E6CD, clNone, clNone, 0xE3BD8F, 0xFCF0E4, 0xFCF0E4, clNone, clNone,
          0xF7E6CD, clWindowText,
          V,
          0xFCF0E4, 0xFCF0E4, clNone, clNone, 0xFCF0E4, 0xF7E6CD, 0xF7E6CD, 0xF7E6CD, 0xF7E6CD, 0xE3BD8F, 0xE3BD8F,
          Icon, Icon, 0xFCF0E4, 0xFCF0E4, 0xE3BD8F, 0xFCF0E4, 0xFCF0E4, 0xE3BD8F, 0xC9C8C7,
          0xC9C8C7, 0xC9C8C7,
          0xFCF0E4, 0xFCF0E4, 0xF7E6CD, 0xF7E6CD, 0xF7E6CD, 0xE3BD8F};
}

// Indexed by TOfficeStyle (osCustom's entry is never written).
const TMenuScheme kSchemes[] = {
    // osOffice2003Blue, osOffice2003Silver, osOffice2003Olive
    Office2003(0xF5BE9E, 0xF7CDB2, 0x962D00, 0xFFEFE3, 0xE4AD87, 0xCB8C6A, clNavy),
    Office2003(0xE5D7D7, 0xF7F3F3, 0x5E8D75, 0xFFF9F9, 0xB99D9F, 0x8F6D6E, 0x080000),
    Office2003(0xA8D9D9, 0xE4F0F2, 0x5E8D75, 0xEDFFFF, 0x92C7B8, 0x588060, clNavy),
    // osOfficeXP
    {clWindow, clWindow, clGray,
     clBtnFace, clBtnFace, clBtnFace, clNone, clNone, clNone, clGray, 0xEFD3C6, clNone, clNone, clNone, 0xC66931,
     clWindowText,
     -1,
     0xEFD3C6, clNone, clNone, clNone, 0xC66931, 0xB59284, clNone, 0xB59284, clNone, 0xC66931, 0xC66931,
     clBtnFace, clNone, 0xEFD3C6, clNone, 0xC66931, 0xEFD3C6, clNone, 0xC66931, kKeep,
     0x7A868A, clNone,
     0xEFD3C6, clNone, 0xC66931, 0xB59284, clNone, 0xC66931},
    // osOffice2007Luna, osOffice2007Obsidian
    Office2007(0xF6F6F6, clSilver, 0xF2DAC2, 0xF0D9C1, V, 0xEEEEE9),
    Office2007(0xF6F6F6, clSilver, 0xB8B8B6, 0xA0A09E, V, 0xEEEEE9),
    // osCustom
    {},
    // osOffice2007Silver
    Office2007(0xFAFAFA, 0x868686, 0xE5D7D7, 0xF7F3F3, H, 0xEFEFEF),
    // osVista
    SystemLight(0xEEEEEE, 0xF4F1EB, 0xF3EBDA, 0xDEC69B),
    // osWhidbey: keeps its gradient, the selected mirror colours and the buttons
    {0xF9FCFC, 0xF9FCFC, 0x7A868A,
     0xD9E6E7, 0xD9E6E7, 0xFBFEFE, 0xACC3C4, kKeep, kKeep, 0x7A868A, 0xEED2C1, clNone, clNone, clNone, 0xC56A31,
     clWindowText,
     -1,
     0xEED2C1, clNone, clNone, clNone, 0xC56A31, 0xE0A47B, clNone, 0xE0A47B, clNone, 0x6F4B4B, 0x6F4B4B,
     0xFBFEFE, 0xACC3C4, 0xEED2C1, clNone, 0xC56A31, 0xEED2C1, clNone, 0xC56A31, kKeep,
     0xB8C2C5, clNone,
     kKeep, kKeep, kKeep, kKeep, kKeep, kKeep},
    // osWindows7
    SystemLight(0xEEEEEE, 0xFCEBDC, 0xFCDBC1, 0xCEA27D),
    // osTerminal
    {clBtnFace, clBtnFace, clGray,
     clBtnFace, clBtnFace, clSilver, clSilver, clNone, clNone, clGray, clSilver, clSilver, clNone, clNone, clGray,
     clWindowText,
     V,
     clSilver, clSilver, clNone, clNone, clGray, clSilver, clNone, clSilver, clNone, clBlack, clBlack,
     clBtnFace, clBtnFace, clSilver, clNone, clBlack, clSilver, clNone, clBlack, clGray,
     clGray, clNone,
     0xEFD3C6, clNone, 0xC66931, 0xB59284, clNone, 0xC66931},
    // osOffice2010Blue, osOffice2010Silver, osOffice2010Black
    Office2010(0xFDF6EF, 0xF0DAC7),
    Office2010(clWhite, 0xEDE5E0),
    Office2010(0xBFBFBF, 0x919191),
    // osWindows8: flat selected and bar states
    {0xF7F6F5, clNone, 0x979797,
     clWhite, 0xEEDBD4, 0xF7E4D1, 0xF7E4D1, clNone, clNone, 0xE8C7A8, 0xF7EFE8, 0xF7EFE8, clNone, clNone, 0xE8C7A8,
     clWindowText,
     V,
     0xF7EFE8, 0xF7EFE8, clNone, clNone, 0xE8C7A8, 0xF7E4D1, clNone, 0xF7E4D1, clNone, 0xD99D26, 0xD99D26,
     0xEEEEEE, clNone, 0xF7E4D1, clNone, 0xD99D26, 0xF7E4D1, clNone, 0xD99D26, 0xE0E0E0,
     0xE0E0E0, clNone,
     0xF7EFE8, 0xF7EFE8, 0xE8C7A8, 0xF7E4D1, 0xF7E4D1, 0xD99D26},
    // osOffice2013White, osOffice2013LightGray, osOffice2013Gray
    Office2013(clWhite, clWhite),
    Office2013(0xF6F6F6, clWhite),
    Office2013(0xE5E5E5, 0xF6F6F6),
};
// Catches a missing or surplus entry when the enumeration grows, as long as osOffice2013Gray stays
// its last value. It cannot catch entries in the wrong order, so a new style must go at its own
// enumeration position.
static_assert(sizeof(kSchemes) / sizeof(kSchemes[0]) == osOffice2013Gray + 1, "one scheme per style");

}  // namespace

// Returns 1 for NormalColor, 2 for HomeStead and 3 for Metallic. It returns 0 when theming is not
// available, not active, or uses a scheme with another name. ThemeChanged turns these numbers into
// styles.
Integer CurrentXPColorScheme() {
  if (!IsWinXPOrLater()) return 0;
  // The library is loaded at run time and its functions are looked up by name, so a system without
  // them gives 0 instead of failing to start the program.
  HMODULE lib = LoadLibrary(u"uxtheme.dll");
  if (!lib) return 0;
  Integer result = 0;
  using IsThemeActiveFn = BOOL (*)();
  using GetCurrentThemeNameFn = std::int32_t (*)(char16_t*, int, char16_t*, int, char16_t*, int);
  auto isActive = reinterpret_cast<IsThemeActiveFn>(GetProcAddress(lib, "IsThemeActive"));
  if (isActive && isActive()) {
    if (auto getName = reinterpret_cast<GetCurrentThemeNameFn>(GetProcAddress(lib, "GetCurrentThemeName"))) {
      char16_t file[255] = {}, color[255] = {}, size[255] = {};
      // The return code is not needed: the buffers start zeroed, so a call that writes nothing
      // leaves an empty scheme name, which matches none of the names below.
      getName(file, 255, color, 255, size, 255);
      // Makes sure the text ends inside the buffer before a String is built from it.
      color[254] = 0;
      const String scheme(color);
      if (scheme == u"NormalColor") result = 1;
      else if (scheme == u"HomeStead") result = 2;
      else if (scheme == u"Metallic") result = 3;
    }
  }
  // The function pointers are invalid from here on, so the calls must come before this. Each path
  // after a successful load reaches this line.
  FreeLibrary(lib);
  return result;
}

namespace AdvMenu {
// The handler runs first, and the message then goes to the base class like any other, so the
// window still does its normal processing. The styler's constructor sets the handler.
void TNotifierWindow::WndProc(TMessage& Message) {
  if (Message.Msg == WM_THEMECHANGED && OnThemeChange) OnThemeChange(this);
  TWinControl::WndProc(Message);
}
}  // namespace AdvMenu

TAdvMenuOfficeStyler::TAdvMenuOfficeStyler(TComponent* AOwner) : TCustomAdvMenuStyler(AOwner) {
  // Gives the parts, which the base constructor has already made, a complete set of colours before
  // anything else can read them.
  SetStyle(osOffice2003Blue);
  FNotifierWnd = CreateObject<TNotifierWindow>(this);
  FNotifierWnd->SetVisible(false);
  FNotifierWnd->SetBounds(0, 0, 0, 0);
  // Without a windowed owner the window has no parent and hears nothing.
  for (TComponent* o = AOwner; o; o = o->Owner())
    if (auto* w = dynamic_cast<TWinControl*>(o)) {
      // The search starts at AOwner itself and climbs the owner chain; the first windowed
      // component found becomes the parent. For a styler dropped on a form that is the form.
      FNotifierWnd->SetParent(w);
      break;
    }
  // The handler holds a plain pointer to this styler, so the notifier window must not call it
  // after the styler is gone.
  FNotifierWnd->OnThemeChange = [this](TObject* Sender) { ThemeChanged(Sender); };
}

// Waits until the stored properties have been read, because only then is AutoThemeAdapt known. If
// it is on, the style that suits the system theme replaces the stored one.
void TAdvMenuOfficeStyler::Loaded() {
  TCustomAdvMenuStyler::Loaded();
  ThemeChanged(this);
}

// Called both from Loaded and by the notifier window, and does nothing unless automatic adaption
// is on.
void TAdvMenuOfficeStyler::ThemeChanged(TObject*) {
  if (!FAutoThemeAdapt) return;
  switch (CurrentXPColorScheme()) {
    case 1: SetStyle(osOffice2003Blue); break;
    case 2: SetStyle(osOffice2003Olive); break;
    case 3: SetStyle(osOffice2003Silver); break;
    // Takes result 0, so an inactive theme or an unknown colour scheme gives the plain Office XP
    // look.
    default: SetStyle(osOfficeXP); break;
  }
}

// Translates the style enumeration shared by the components into the menu styler's own. The cases
// are written out, so the two enumerations need not have the same order. There is no default: a
// new shared style without a case here leaves the menu as it is.
void TAdvMenuOfficeStyler::SetComponentStyle(TKSStyle AStyle) {
  switch (AStyle) {
    case tsOffice2003Blue: SetStyle(osOffice2003Blue); break;
    case tsOffice2003Silver: SetStyle(osOffice2003Silver); break;
    case tsOffice2003Olive: SetStyle(osOffice2003Olive); break;
    // Two shared styles end in the same menu style, so the original choice cannot be read back
    // from Style.
    case tsOffice2003Classic:
    case tsWindowsXP: SetStyle(osOfficeXP); break;
    case tsOffice2007Luna: SetStyle(osOffice2007Luna); break;
    case tsOffice2007Obsidian: SetStyle(osOffice2007Obsidian); break;
    case tsOffice2007Silver: SetStyle(osOffice2007Silver); break;
    case tsWindowsVista: SetStyle(osVista); break;
    case tsWhidbey: SetStyle(osWhidbey); break;
    case tsWindows7: SetStyle(osWindows7); break;
    case tsTerminal: SetStyle(osTerminal); break;
    case tsOffice2010Blue: SetStyle(osOffice2010Blue); break;
    case tsOffice2010Silver: SetStyle(osOffice2010Silver); break;
    case tsOffice2010Black: SetStyle(osOffice2010Black); break;
    case tsWindows8: SetStyle(osWindows8); break;
    case tsOffice2013White: SetStyle(osOffice2013White); break;
    case tsOffice2013LightGray: SetStyle(osOffice2013LightGray); break;
    case tsOffice2013Gray: SetStyle(osOffice2013Gray); break;
    // Neither the colours nor FStyle change, so the last style stays in force.
    case tsCustom: break;
  }
}

// Choosing a named style writes its colours over any that were set by hand. osCustom only records
// the value and keeps the present colours, which makes it the style for hand-made looks.
void TAdvMenuOfficeStyler::SetStyle(TOfficeStyle Value) {
  FStyle = Value;
  // Keeps the index inside kSchemes and skips osCustom, whose entry is all zeros and would
  // overwrite the colours with 0.
  if (Value != osCustom && Value <= osOffice2013Gray) {
    const TMenuScheme& c = kSchemes[Value];
    // Part colours go through the indexed setters, which ask the served
    // menu to repaint; borders, mirrors and text colours are only stored.
    Background()->SetColor(0, c.Background);
    Background()->SetColor(1, c.BackgroundTo);
    SetMenuBorderColor(c.MenuBorder);

    TRootItem* r = RootItem();
    r->SetColor(0, c.Root);
    r->SetColor(1, c.RootTo);
    // Only osOfficeXP and osWhidbey hold -1 here and so keep the direction left by the style
    // before them.
    if (c.RootGradient >= 0) r->SetGradientDirection(AdvMenu::TGradientDirection(c.RootGradient));
    r->SetSelectedColor(0, c.Selected);
    r->SetSelectedColor(1, c.SelectedTo);
    // In the table only osWhidbey asks to keep these two.
    if (c.SelectedMirror != kKeep) r->SetSelectedColor(2, c.SelectedMirror);
    if (c.SelectedMirrorTo != kKeep) r->SetSelectedColor(3, c.SelectedMirrorTo);
    r->SetSelectedBorderColor(c.SelectedBorder);
    r->SetHoverColor(0, c.Hover);
    r->SetHoverColor(1, c.HoverTo);
    r->SetHoverColor(2, c.HoverMirror);
    r->SetHoverColor(3, c.HoverMirrorTo);
    r->SetHoverBorderColor(c.HoverBorder);
    r->SetHoverTextColor(c.HoverText);
    // The bar's font is set to black in every named style; the colour is not part of the scheme.
    r->Font()->SetColor(clBlack);
    // TMenuScheme has no field for this text colour, so the one style that sets it is named here.
    if (Value == osWhidbey) r->SetSelectedTextColor(clBlack);

    TSelectedItem* si = SelectedItem();
    si->SetColor(0, c.Item);
    si->SetColor(1, c.ItemTo);
    si->SetColorMirror(c.ItemMirror);
    si->SetColorMirrorTo(c.ItemMirrorTo);
    si->SetBorderColor(c.ItemBorder);
    si->SetCheckColor(0, c.ItemCheck);
    si->SetCheckColor(1, c.ItemCheckTo);
    si->SetRadioColor(0, c.ItemRadio);
    si->SetRadioColor(1, c.ItemRadioTo);
    si->SetCheckBorder(c.ItemCheckBorder);
    si->SetRadioBorder(c.ItemRadioBorder);

    TIconBar* ib = IconBar();
    ib->SetColor(0, c.Icon);
    ib->SetColor(1, c.IconTo);
    ib->SetCheckColor(0, c.IconCheck);
    ib->SetCheckColor(1, c.IconCheckTo);
    ib->SetCheckBorder(c.IconCheckBorder);
    ib->SetRadioColor(0, c.IconRadio);
    ib->SetRadioColor(1, c.IconRadioTo);
    ib->SetRadioBorder(c.IconRadioBorder);
    // The Office 2003 styles, osOfficeXP and osWhidbey keep the separator colour that is already
    // there.
    if (c.IconSeparator != kKeep) ib->SetSeparatorColor(c.IconSeparator);

    Separator()->SetColor(0, c.Separator);
    Separator()->SetColor(1, c.SeparatorTo);

    AdvMenu::TButtonAppearance* b = ButtonAppearance();
    // ButtonHover decides for all six button colours: if it is kKeep the other five are not looked
    // at. A scheme cannot keep just some of them.
    if (c.ButtonHover != kKeep) {
      b->SetHoverColor(c.ButtonHover);
      b->SetHoverColorTo(c.ButtonHoverTo);
      b->SetHoverBorderColor(c.ButtonHoverBorder);
      b->SetDownColor(c.ButtonDown);
      b->SetDownColorTo(c.ButtonDownTo);
      b->SetDownBorderColor(c.ButtonDownBorder);
    }
  }
  // The bar belongs to the window frame, so it has to be redrawn by its own call. This applies
  // only to a main menu that implements IAdvMenu and already has a window; with no menu attached
  // the cast gives null. It runs for osCustom too.
  if (auto* mm = dynamic_cast<TMainMenu*>(Menu()); mm && GetAdvMenu(mm) && mm->WindowHandle())
    DrawMenuBar(mm->WindowHandle());
}

// ---- Stored form ----------------------------------------------------------------
namespace {
// The names stand in the order of TOfficeStyle, which is also the order of kSchemes, so a new
// style must be added at the same position in all three. Reading the Style property goes through
// SetStyle and thus applies the whole scheme.
const auto officeStylerProps =
    TPublished<TAdvMenuOfficeStyler>()
        .Bool(u"AutoThemeAdapt", [](const TAdvMenuOfficeStyler& o) { return o.AutoThemeAdapt(); },
              [](TAdvMenuOfficeStyler& o, bool v) { o.SetAutoThemeAdapt(v); })
        .Enum(u"Style", [](const TAdvMenuOfficeStyler& o) { return o.Style(); },
              [](TAdvMenuOfficeStyler& o, TOfficeStyle v) { o.SetStyle(v); },
              {u"osOffice2003Blue", u"osOffice2003Silver", u"osOffice2003Olive", u"osOfficeXP", u"osOffice2007Luna",
               u"osOffice2007Obsidian", u"osCustom", u"osOffice2007Silver", u"osVista", u"osWhidbey", u"osWindows7",
               u"osTerminal", u"osOffice2010Blue", u"osOffice2010Silver", u"osOffice2010Black", u"osWindows8",
               u"osOffice2013White", u"osOffice2013LightGray", u"osOffice2013Gray"});
// The constant exists so that its initialiser runs at program start and registers the class before
// a stored window asks for it.
const bool kOfficeStylerClass = [] {
  RegisterClass<TAdvMenuOfficeStyler>();
  return true;
}();
}  // namespace
