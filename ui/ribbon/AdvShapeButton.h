#pragma once
// The application button: the round (or rectangular) button at the top left
// of the ribbon that opens the application menu 100 ms after a click, placed
// over its own lower edge and kept inside the monitor's work area, or, with a
// frame of controls in the scenic glass or Office 2013 look, a drop-down
// window that hosts that frame.
#include <memory>

#include "classlib/Controls.h"
#include "classlib/ExtCtrls.h"
#include "classlib/Forms.h"
#include "classlib/StdCtrls.h"
#include "ui/controls/AdvGlowButton.h"
#include "ui/foundation/gdiplus/AdvGDIP.h"
#include "ui/foundation/pictures/GDIPicture.h"
#include "ui/foundation/style/AdvHintInfo.h"
#include "ui/foundation/style/AdvStyleIF.h"
#include "ui/toolbars/AdvToolBar.h"  // TAdvToolButtonStyle

class TAdvPreviewMenu;
class TAdvCustomShapeButton;

namespace shapebutton {
// The shapes of the button (the toolbar styler's style enumeration has a
// value of the same name, so these stay in the unit's namespace).
enum TAdvButtonShape : Byte { bsCustom, bsRectangle, bsOrb };

// Each of red, green and blue moved towards white (Lighten) or black (Darken)
// by Percent (0..100), rounded as MulDiv rounds.
TColor LightenColor(TColor Color, Integer Percent);
TColor DarkenColor(TColor Color, Integer Percent);
// The glossy orb in R (anti-aliased); the mirror colours are not used.
void DrawOrbShape(TCanvas* Canvas, const TGPRectF& R, TColor BorderColor, TColor InnerBorderColor, TColor Color,
                  TColor ColorTo, TColor ColorMirror, TColor ColorMirrorTo);
// A two-half rectangle with its top-right corner rounded (radius 3; the
// application menu's copy of the scenic tab passes 0 for a square corner).
void DrawRectShape(TCanvas* Canvas, const TGPRectF& R, TColor BorderColor, TColor InnerBorderColor, TColor Color,
                   TColor ColorTo, TColor ColorMirror, TColor ColorMirrorTo, Single Radius = 3);
// The scenic tab: rounded top corners, three bands and a glow from below
// (GlowColor is a 32-bit ARGB value).
void DrawScenicRectShape(TCanvas* Canvas, const TGPRectF& R, TColor BorderColor, TColor InnerBorderColor,
                         TColor Color, TColor ColorTo, TColor ColorMirror, TColor ColorMirrorTo, Cardinal GlowColor);
// Draws (Draw) or only measures the caption; Bounds gets the measured box
// rounded to whole pixels, (0, 0, 0, 0) when both texts are empty or neither
// a canvas nor a graphics object is given. VerticalAlignment: 0 top,
// 1 centre, 2 bottom. SingleLine keeps the text on one line (it is cut at
// the layout's edge rather than wrapped).
TRect DrawShapeButtonText(TCanvas* Canvas, TGPGraphics* Graphics, TAlignment Alignment, TRect& Bounds,
                          TAntiAlias AntiAlias, bool Draw, bool Enabled, TFont* Font, const String& WideText,
                          const String& Text, const TRect& LayoutRect, Integer VerticalAlignment,
                          bool SingleLine = false);
// The picture at P in its own size; a BMP keys out the colour of its
// bottom-left pixel. A picture that cannot be handed to the drawing layer
// (no memory for its copy) draws nothing: painting never raises.
void DrawPictureTransparent(TGPGraphics* Graphics, const TPoint& P, TGDIPPicture* Picture);
// The x of the menu's left edge: moved left by what would pass the right
// edge of the work area.
Integer PlaceMenuX(Integer X, Integer MenuWidth, const TRect& WorkArea);
}  // namespace shapebutton

enum TShapeButtonLayout : Byte { plPictureCenter, plPictureOnTop, plPictureAtBottom };

// The colours of the button: per state (normal, hot, down, disabled) the
// border, inner border and the two halves' colour pairs, the menu glyph's
// colour per state, the shape and whether glyph and picture show. Every
// setter stores a changed value and repaints the owner.
class TAdvShapeButtonAppearance : public TPersistent {
  KESTRANE_CLASS(TAdvShapeButtonAppearance, TPersistent)
public:
  explicit TAdvShapeButtonAppearance(TAdvCustomShapeButton* AOwner) : FOwner(AOwner) {}
  // The 28 colours of another appearance; any other source is ignored.
  void AssignColors(const TPersistent* Source);
  void Assign(const TPersistent* Source) override { AssignColors(Source); }

#define KS_SHAPE_PROP(Type, Name, Default)  \
  Type Name() const { return F##Name; }     \
  void Set##Name(Type Value) {              \
    if (F##Name == Value) return;           \
    F##Name = Value;                        \
    Changed();                              \
  }
#define KS_SHAPE_FIELD(Type, Name, Default) Type F##Name = Default;
#define KS_SHAPE_COLOURS(X)                          \
  X(TColor, ColorHotMirrorTo, TColor(0x00FFFF96))    \
  X(TColor, BorderColor, TColor(0x00BD6A41))         \
  X(TColor, BorderColorHot, TColor(0x00D58744))      \
  X(TColor, ColorDownMirror, TColor(0x0088411A))     \
  X(TColor, ColorTo, TColor(0x00B3692F))             \
  X(TColor, InnerBorderColor, TColor(0x00CFA079))    \
  X(TColor, ColorDownMirrorTo, TColor(0x00CE9B40))   \
  X(TColor, ColorHot, TColor(0x00EFB978))            \
  X(TColor, ColorHotTo, TColor(0x00D28448))          \
  X(TColor, InnerBorderColorHot, TColor(0x00F3CE9F)) \
  X(TColor, BorderColorDown, TColor(0x00BD6A41))     \
  X(TColor, ColorDown, TColor(0x00C68B49))           \
  X(TColor, ColorDownTo, TColor(0x00B3692F))         \
  X(TColor, ColorMirror, TColor(0x0088411A))         \
  X(TColor, InnerBorderColorDown, TColor(0x00CFA079)) \
  X(TColor, ColorMirrorTo, TColor(0x00CE9B40))       \
  X(TColor, ColorHotMirror, TColor(0x00AF4E11))      \
  X(TColor, ColorDisabled, TColor(0x00DBDBDB))       \
  X(TColor, ColorDisabledTo, TColor(0x00C4C4C4))     \
  X(TColor, InnerBorderColorDisabled, TColor(0x00C0C0C0)) \
  X(TColor, ColorDisabledMirror, TColor(0x00AAAAAA)) \
  X(TColor, ColorDisabledMirrorTo, TColor(0x00C0C0C0)) \
  X(TColor, BorderColorDisabled, TColor(0x00808080)) \
  X(TColor, MenuShapeColorDisabled, clWhite)         \
  X(TColor, MenuShapeColor, clWhite)                 \
  X(TColor, MenuShapeColorHot, clWhite)              \
  X(TColor, MenuShapeColorDown, clWhite)
  KS_SHAPE_COLOURS(KS_SHAPE_PROP)
  KS_SHAPE_PROP(shapebutton::TAdvButtonShape, Shape, shapebutton::bsCustom)
  KS_SHAPE_PROP(bool, ShowMenuShape, false)
  KS_SHAPE_PROP(bool, ShowPicture, true)
  TColor Color() const { return FColor; }
  // Runs the owner's global-colour derivation first.
  void SetColor(TColor Value);

private:
  friend class TAdvCustomShapeButton;
  void Changed();
  TAdvCustomShapeButton* FOwner;
  KS_SHAPE_COLOURS(KS_SHAPE_FIELD)
  KS_SHAPE_FIELD(shapebutton::TAdvButtonShape, Shape, shapebutton::bsCustom)
  KS_SHAPE_FIELD(bool, ShowMenuShape, false)
  KS_SHAPE_FIELD(bool, ShowPicture, true)
  TColor FColor = TColor(0x00C68B49);
#undef KS_SHAPE_PROP
#undef KS_SHAPE_FIELD
};

// Links the button to an action: Checked is Down, GroupIndex the button's.
class TAdvShapeButtonActionLink : public TControlActionLink {
  KESTRANE_CLASS(TAdvShapeButtonActionLink, TControlActionLink)
public:
  explicit TAdvShapeButtonActionLink(TControl* AClient) : TControlActionLink(AClient) {}
  bool IsCheckedLinked() override;
  bool IsGroupIndexLinked() override;
  void SetChecked(bool Value) override;
  void SetGroupIndex(Integer Value) override;
};

// The drop-down window of the button's frame of controls.
class TFrameWindow : public TCustomForm {
  KESTRANE_CLASS(TFrameWindow, TCustomForm)
public:
  TFrameWindow(TComponent* AOwner, Integer Dummy);
  // A plain rectangle in the scenic look, else 4 x 4 rounded corners; only
  // when wider than 10 pixels.
  void UpdateRegion();
  void WndProc(TMessage& Message) override;

protected:
  void Paint() override;

private:
  TComponent* FOwner;
};

class TAdvCustomShapeButton : public TCustomControl, public IWinStyle, public IGroupButton {
  KESTRANE_CLASS(TAdvCustomShapeButton, TCustomControl)
public:
  explicit TAdvCustomShapeButton(TComponent* AOwner);
  ~TAdvCustomShapeButton() override;

  TAdvPreviewMenu* AdvPreviewMenu() const { return FAdvPreviewMenu; }
  void SetAdvPreviewMenu(TAdvPreviewMenu* Value);
  // Fires OnClick unless the click came from Enter or Space, then asks for
  // the menu (or the frame window); it opens when the 100 ms delay has passed.
  void Click() override;
  // Opens the menu or the frame window now when a request is pending.
  void ShowMenu();
  bool MenuRequested() const { return FCanShowMenu; }
  TAdvButtonState State() const { return FState; }
  // Where the last opening moved the menu (0 or negative).
  Integer PreviewMenuOffSet() const { return FPreviewMenuOffSet; }

  // The look in use: the tones appearance in tones mode, else Appearance.
  TAdvShapeButtonAppearance* Appearance() const { return FAppearance.get(); }
  void SetAppearance(const TAdvShapeButtonAppearance* Value);
  TAdvShapeButtonAppearance* MetroAppearance() const { return FMetroAppearance.get(); }
  TShapeButtonLayout Layout() const { return FLayout; }
  void SetLayout(TShapeButtonLayout Value);
  TAntiAlias AntiAlias() const { return FAntiAlias; }
  void SetAntiAlias(TAntiAlias Value);
  TAlignment TextAlignment() const { return FTextAlignment; }
  void SetTextAlignment(TAlignment Value);
  Word TextOffset() const { return FTextOffset; }
  void SetTextOffset(Word Value);
  TGDIPPicture* Picture() const { return FIPicture.get(); }
  void SetPicture(const TGDIPPicture* Value);
  TGDIPPicture* PictureHot() const { return FIPictureHot.get(); }
  void SetPictureHot(const TGDIPPicture* Value) { FIPictureHot->Assign(Value); }
  TGDIPPicture* PictureDown() const { return FIPictureDown.get(); }
  void SetPictureDown(const TGDIPPicture* Value) { FIPictureDown->Assign(Value); }
  TGDIPPicture* PictureDisabled() const { return FIPictureDisabled.get(); }
  void SetPictureDisabled(const TGDIPPicture* Value);
  TAdvHintInfo* OfficeHint() const { return FOfficeHint.get(); }
  void SetOfficeHint(const TAdvHintInfo* Value) { FOfficeHint->Assign(Value); }
  const String& ShortCutHint() const { return FShortCutHintText; }
  void SetShortCutHint(const String& Value) { FShortCutHintText = Value; }
  TShortCutHintPos ShortCutHintPos() const { return FShortCutHintPos; }
  void SetShortCutHintPos(TShortCutHintPos Value) { FShortCutHintPos = Value; }
  bool UseGlobalColor() const { return FUseGlobalColor; }
  void SetUseGlobalColor(bool Value);
  // Controls shown in the drop-down window instead of the menu (scenic glass
  // or Office 2013 look); hidden while not dropped down.
  TWinControl* Frame() const { return FFrame; }
  void SetFrame(TWinControl* Value);
  TFrameWindow* MenuFrame() const { return FMenuFrame; }
  // Speed-button grouping: buttons of one GroupIndex (above 0) on one parent
  // are down one at a time; tasCheck toggles on its own.
  bool Down() const override { return FDown; }
  void SetDown(bool Value);
  Integer GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(Integer Value);
  bool AllowAllUp() const override { return FAllowAllUp; }
  void SetAllowAllUp(bool Value);
  TAdvToolButtonStyle Style() const { return FStyle; }
  void SetStyle(TAdvToolButtonStyle Value);
  void Loaded() override;
  String Version() const { return u"6.0.1.1"; }
  Integer GetVersionNr() const { return 0x06000101; }
  bool TonesMode() const { return FItones; }
  bool Office2013() const { return FOffice2013; }
  bool IsAeroVista() const { return FIsAeroVista; }
  // The picture the state calls for (disabled, down, hot, normal; an empty
  // one goes on to the next test), or nullptr when all are empty.
  TGDIPPicture* CurrentPicture() const;
  bool IsDown() const;
  bool IsHot() const;

  // The key tip: a key-tip window with ShortCutHint placed by ShortCutHintPos.
  void ShowShortCutHint();
  void HideShortCutHint();
  // Enters or leaves the hot look by where the cursor is now.
  void RefreshMouseTracking();
  bool MouseInControl() const { return FMouseInControl; }
  TShortCutHintWindow* ShortCutHintWindow() const { return FShortCutHint; }
  // Shape, bounds and colours for the current ribbon look.
  void InitializeStyle();
  void InitializeColors();
  // Toggles the drop-down frame window / hides it.
  void ShowFrame();
  void HideFrame();
  Integer GetFrameHeight() const;
  void SetAeroVista(bool Value);
  void ApplyMetroTones(bool On);
  void ApplyOffice2013Tones(bool On);
  // Derives every colour from one (only with UseGlobalColor).
  void UpdateButtonColor(TColor AColor);

  // IWinStyle: what the ribbon pager asks of the button.
  void ChangeStyle(bool AWin7, Integer AStyle) override;
  void SetWinColor(TColor) override {}
  void UpdateMenuPosition() override;
  void HideMenu() override;
  void ShowShortCutHints() override {}
  void HideShortCutHints() override {}

  virtual void DrawButton(TCanvas* Canvas);
  virtual void DrawButtonImage(TCanvas* Canvas);
  // The shape and glyph of the state over R.
  void DrawShape(TCanvas* Canvas, const TGPRectF& R);
  // Paints a copy of the button on the application menu's top band.
  void DrawButtonFrameTop(TObject* Sender, TCanvas* Canvas, const TRect& R);

  // "SBDRAWIMAGE": repaint the picture after the glass step; the private
  // draw-shape notification paints shape and picture.
  static UINT SBDrawImageMessage();
  static constexpr UINT WM_SHAPEBUTTONDRAWSHAPE = WM_USER + 0x0531;

  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void WndProc(TMessage& Message) override;
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;

  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;
  TNotifyEvent OnShowMenuFrame;
  TNotifyEvent OnHideMenuFrame;

protected:
  void Paint() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // The action's Checked follows Down and its GroupIndex the button's.
  TControlActionLinkClass GetActionLinkClass() const override;
  void ActionChange(TObject* Sender, bool CheckDefaults) override;
  virtual void DoHideMenuFrame() { Fire(OnHideMenuFrame, this); }
  virtual void DoShowMenuFrame() { Fire(OnShowMenuFrame, this); }

private:
  friend class TAdvShapeButtonAppearance;
  friend class TAdvShapeButtonActionLink;
  TAdvShapeButtonAppearance* UsedAppearance() const;
  void RequestMenu(bool Hints);
  void MenuPosition(Integer& X, Integer& Y);
  void PreviewMenuHidden();
  void MenuFrameHidden();
  void UpdateFramePosition();
  void UpdateMenuShapes();
  void HookMenu();
  Integer GetCaptionOffset() const;
  void ForFrameControls(const std::function<void(IWinStyle*)>& Do);
  void EnterTones();
  void LeaveTones();
  void TonesBounds();
  void NotifyGroup();

  Word FTextOffset = 0;
  TAlignment FTextAlignment = taCenter;
  TFrameWindow* FMenuFrame = nullptr;
  Integer FGroupIndex = 0;
  bool FDown = false;
  bool FAllowAllUp = false;
  bool FMouseInControl = false;
  TAdvToolButtonStyle FStyle = tasButton;
  bool FInitialDown = false;
  TAdvButtonState FState = absUp;
  bool FMouseDownInControl = false;
  TTimer* FUnHotTimer = nullptr;
  std::unique_ptr<TAdvHintInfo> FOfficeHint;
  std::unique_ptr<TGDIPPicture> FIPictureDown, FIPictureDisabled, FIPicture, FIPictureHot;
  TAdvPreviewMenu* FAdvPreviewMenu = nullptr;
  TShortCutHintWindow* FShortCutHint = nullptr;
  TShortCutHintPos FShortCutHintPos = shpCenter;
  String FShortCutHintText;
  Integer FPreviewMenuOffSet = 0;
  bool FInternalClick = false;
  bool FIsAeroVista = false;
  TTimer* FShowMenuTimer = nullptr;
  bool FCanShowMenu = false, FMenuBeingShown = false, FDoShowMenuHint = false;
  std::unique_ptr<TAdvShapeButtonAppearance> FAppearance;
  TShapeButtonLayout FLayout = plPictureCenter;
  TAntiAlias FAntiAlias = aaClearType;
  TWinControl* FFrame = nullptr;
  bool FUseGlobalColor = false;
  std::unique_ptr<TBitmap> FMenuShape, FMenuShapeDisabled, FMenuShapeHot, FMenuShapeDown;
  bool FMenuShapeInvalid = true;
  bool FItones = false;
  std::unique_ptr<TAdvShapeButtonAppearance> FMetroAppearance;
  bool FOldAeroVista = false;
  bool FOffice2013 = false;
};

class TAdvShapeButton : public TAdvCustomShapeButton {
  KESTRANE_CLASS(TAdvShapeButton, TAdvCustomShapeButton)
public:
  explicit TAdvShapeButton(TComponent* AOwner) : TAdvCustomShapeButton(AOwner) {}
};
