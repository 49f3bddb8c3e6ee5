/*
 * Declares a panel built from small settings objects, and a group that arranges such panels.
 * Caption, status strip, position and auto-size data are objects of their own that the panel holds
 * through unique_ptr; caption and strip report edits by firing events such as OnChange, while many
 * inline setters just store a value. A panel passes its own changes on with Synchronize() and the
 * virtual StateChanged(). TAdvPanelGroup is itself a panel, with its own panel list, update
 * counter and scroll bar on top of what it inherits. Image lists, picture containers and stylers
 * are borrowed through plain pointers.
 */
#pragma once
// Collapsible panels: a panel with a caption bar (close and collapse
// buttons, mini-HTML caption text, shade textures), mini-HTML body text with
// clickable anchors, gradient and picture backgrounds, a status strip,
// collapse and expand (animated by a timer of the panel's own), moving and
// sizing by mouse and its position kept in an ini file or the registry; and
// the panel group that lays out panels in a column, rows or side by side.
#include <memory>
#include <random>
#include <vector>

#include "classlib/ExtCtrls.h"
#include "classlib/ExtraCtrls.h"
#include "classlib/Graphics.h"
#include "classlib/IniFiles.h"
#include "classlib/Lists.h"
#include "ui/controls/AdvImage.h"
#include "ui/foundation/pictures/PictureContainer.h"
#include "ui/foundation/style/AdvHintInfo.h"
#include "ui/foundation/style/AdvStyleIF.h"

class TCustomAdvPanel;
// Stays an incomplete type in this header. That is enough for pointers and for declaring the
// unique_ptr in TAdvPanelGroup, but code that creates or deletes a TAdvPanelSettings must see its
// full definition.
class TAdvPanelSettings;
class TAdvPanelStyler;
class TAdvPanelGroup;

enum TBackGroundPosition : Byte { bpTopLeft, bpTopRight, bpBottomLeft, bpBottomRight, bpTiled, bpStretched, bpCenter };
enum TTextVAlignment : Byte { tvaTop, tvaCenter, tvaBottom };
namespace advpanel {
// The panel unit's order (the toolbar unit's namesake has the other one).
enum TGradientDirection : Byte { gdVertical, gdHorizontal };
}  // namespace advpanel
using advpanel::gdHorizontal;
using advpanel::gdVertical;
using TPanelGradientDirection = advpanel::TGradientDirection;
enum TShadeType : Byte {
  stNormal, stNoise, stDiagShade, stHShade, stVShade, stHBump, stVBump, stSoftBump, stHardBump, stLMetal,
  stRMetal, stIRadial, stORadial, stHShadeInv, stVShadeInv, stXPCaption, stBitmap, stBitmapRStretch,
  stBitmapLStretch
};
enum TCaptionShape : Byte { csRectangle, csRounded, csSemiRounded };
enum TCaptionButtonPosition : Byte { cbpRight, cbpLeft };
enum TCaptionPosition : Byte { cpTop, cpLeft, cpRight };
// These two are storage places, not colors, although they share the cl prefix with constants such
// as clBlue. The enum is unscoped, so both names are visible wherever this header is included.
enum TPanelPositionLocation : Byte { clRegistry, clInifile };

using TAnchorEvent = std::function<void(TObject* Sender, const String& Anchor)>;
using TAnchorHintEvent = std::function<void(TObject* Sender, String& Anchor)>;
using TPaintEvent = std::function<void(TObject* Sender, TCanvas* ACanvas, const TRect& ARect)>;

// The text without markup: <BR> and <HR> become line breaks, <z>..</z> and
// <Z>..</Z> spans go with their content, every other tag goes and the text
// between tags stays. Unbalanced tags keep the rest of the text.
String StripHtmlTags(const String& Text);
// Fills Rect with at most 32 solid bands from Color1 to Color2 (0 counts
// as 1), side by side when Horizontal, else stacked.
void FillBandGradient(TCanvas* Canvas, TColor Color1, TColor Color2, Integer Bands, const TRect& Rect, bool Horizontal);
// P percent of Color1 mixed with Color2 (100: Color1 unchanged).
TColor BlendPercent(TColor Color1, TColor Color2, Integer P);

// ---- Caption bar ------------------------------------------------------------
class TPanelCaption : public TPersistent {
  KESTRANE_CLASS(TPanelCaption, TPersistent)
public:
  TPanelCaption();
  ~TPanelCaption() override;
  void Assign(const TPersistent* Source) override;

  // Lends the bitmap that the unique_ptr owns, so callers must not delete it. The same holds for
  // the glyph, Font() and OfficeHint() getters below.
  TBitmap* Background() const { return FBackground.get(); }
  void SetBackground(const TBitmap* Value);
  TCaptionButtonPosition ButtonPosition() const { return FButtonPosition; }
  // Stores the value without firing OnChange, so an owner that repaints from that event is not
  // told. The new position counts from the next time it is read. The two hover color setters and
  // SetMinMaxCaption() work the same way.
  void SetButtonPosition(TCaptionButtonPosition Value) { FButtonPosition = Value; }
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TColor ColorTo() const { return FColorTo; }
  void SetColorTo(TColor Value);
  TColor CloseColor() const { return FCloseColor; }
  void SetCloseColor(TColor Value);
  bool CloseButton() const { return FCloseButton; }
  void SetCloseButton(bool Value);
  TColor CloseButtonColor() const { return FCloseButtonColor; }
  void SetCloseButtonColor(TColor Value);
  TColor CloseButtonHoverColor() const { return FCloseButtonHoverColor; }
  void SetCloseButtonHoverColor(TColor Value) { FCloseButtonHoverColor = Value; }
  TBitmap* CloseMinGlyph() const { return FCloseMinGlyph.get(); }
  void SetCloseMinGlyph(const TBitmap* Value);
  TBitmap* CloseMaxGlyph() const { return FCloseMaxGlyph.get(); }
  void SetCloseMaxGlyph(const TBitmap* Value);
  bool Flat() const { return FFlat; }
  void SetFlat(bool Value);
  TFont* Font() const { return FFont.get(); }
  void SetFont(const TFont* Value);
  TPanelGradientDirection GradientDirection() const { return FGradientDirection; }
  void SetGradientDirection(TPanelGradientDirection Value);
  Integer Height() const { return FHeight; }
  void SetHeight(Integer Value);
  Integer Indent() const { return FIndent; }
  void SetIndent(Integer Value);
  TBitmap* MaxGlyph() const { return FMaxGlyph.get(); }
  void SetMaxGlyph(const TBitmap* Value);
  TBitmap* MinGlyph() const { return FMinGlyph.get(); }
  void SetMinGlyph(const TBitmap* Value);
  bool MinMaxButton() const { return FMinMaxButton; }
  void SetMinMaxButton(bool Value);
  TColor MinMaxButtonColor() const { return FMinMaxButtonColor; }
  void SetMinMaxButtonColor(TColor Value);
  TColor MinMaxButtonHoverColor() const { return FMinMaxButtonHoverColor; }
  void SetMinMaxButtonHoverColor(TColor Value) { FMinMaxButtonHoverColor = Value; }
  bool MinMaxCaption() const { return FMinMaxCaption; }
  void SetMinMaxCaption(bool Value) { FMinMaxCaption = Value; }
  TAdvHintInfo* OfficeHint() const { return FOfficeHint.get(); }
  // Copies into the existing hint object instead of replacing it, so a pointer obtained earlier
  // from OfficeHint() stays valid. The call itself fires no caption event.
  void SetOfficeHint(const TAdvHintInfo* Value) { FOfficeHint->Assign(Value); }
  TCaptionPosition Position() const { return FPosition; }
  void SetPosition(TCaptionPosition Value);
  Integer ShadeLight() const { return FShadeLight; }
  void SetShadeLight(Integer Value);
  Byte ShadeGrain() const { return FShadeGrain; }
  void SetShadeGrain(Byte Value);
  TShadeType ShadeType() const { return FShadeType; }
  void SetShadeType(TShadeType Value);
  TCaptionShape Shape() const { return FShape; }
  void SetShape(TCaptionShape Value);
  const String& Text() const { return FText; }
  void SetText(const String& Value);
  // The value lives in FTop, not in a field named after the property; it is an indent inside the
  // bar, not the position of a control.
  Integer TopIndent() const { return FTop; }
  void SetTopIndent(Integer Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);

  // The events separate what an owner has to redo. A shade change arrives as OnShadeChange
  // followed by OnChange, while FontChanged() fires OnFontChange alone, so a handler on OnChange
  // does not hear of a font edit through it.
  TNotifyEvent OnChange, OnShadeChange, OnStateChange, OnPositionChange, OnFontChange;

private:
  void Changed() { Fire(OnChange, this); }
  // The order matters: a handler that rebuilds the texture in OnShadeChange has finished before
  // the OnChange handler runs, so a repaint started from OnChange can already use the new texture.
  // One shade edit therefore runs both handlers, once each.
  void ShadeChanged() {
    Fire(OnShadeChange, this);
    Changed();
  }
  // Has the signature of a notify event so that it can be hooked to the font. The font passed as
  // sender is ignored and the caption is reported instead, as in the other caption events.
  void FontChanged(TObject*) { Fire(OnFontChange, this); }
  Integer FHeight = 20;
  String FText;
  TColor FColor = clHighlight;
  std::unique_ptr<TFont> FFont;
  // A caption starts hidden and without buttons, while FHeight already holds 20. Code that
  // computes the free area must therefore test FVisible first and not deduct the height of a bar
  // that is not shown.
  bool FVisible = false, FCloseButton = false, FMinMaxButton = false;
  TColor FMinMaxButtonColor = clWhite, FCloseButtonColor = clWhite;
  std::unique_ptr<TBitmap> FMinGlyph, FCloseMinGlyph, FCloseMaxGlyph, FMaxGlyph;
  TColor FCloseColor = clBtnFace;
  Integer FShadeLight = 200;
  // A Byte, so SetShadeGrain() can only be given 0 to 255. FShadeLight is a plain Integer and its
  // type sets no such limit.
  Byte FShadeGrain = 32;
  TShadeType FShadeType = stNormal;
  TCaptionShape FShape = csRectangle;
  bool FFlat = false;
  std::unique_ptr<TBitmap> FBackground;
  Integer FIndent = 0, FTop = 0;
  TCaptionButtonPosition FButtonPosition = cbpRight;
  // clNone marks a color that is not set. Test for it before using the value as a real color; the
  // same goes for the two hover colors below.
  TColor FColorTo = clNone;
  TCaptionPosition FPosition = cpTop;
  bool FMinMaxCaption = false;
  TColor FCloseButtonHoverColor = clNone, FMinMaxButtonHoverColor = clNone;
  TPanelGradientDirection FGradientDirection = gdHorizontal;
  std::unique_ptr<TAdvHintInfo> FOfficeHint;
};

// ---- Status strip -------------------------------------------------------------
class TPanelStatusBar : public TPersistent {
  KESTRANE_CLASS(TPanelStatusBar, TPersistent)
public:
  TPanelStatusBar();
  ~TPanelStatusBar() override;
  // Copies Color, ColorTo, GradientDirection, BorderStyle, BorderColor, Font
  // and TopIndent of another strip.
  void Assign(const TPersistent* Source) override;

// Makes a getter and a setter per property. The setter returns early when the value is unchanged,
// so handlers run only for real edits: on a strip whose Height is 18, SetHeight(18) fires nothing,
// while SetHeight(20) stores the value and then fires OnChange once. The field is found by name,
// so each property needs a private member called F plus its name. Storing comes before firing, so
// a handler that reads the strip sees the new value.
#define KS_STRIP_PROP(Type, Name)                  \
  Type Name() const { return F##Name; }            \
  void Set##Name(Type Value) {                     \
    if (F##Name == Value) return;                  \
    F##Name = Value;                               \
    Fire(OnChange, this);                          \
  }
  KS_STRIP_PROP(Integer, ImageIndex)
  KS_STRIP_PROP(String, Text)
  KS_STRIP_PROP(TColor, Color)
  KS_STRIP_PROP(TColor, ColorTo)
  KS_STRIP_PROP(TPanelGradientDirection, GradientDirection)
  KS_STRIP_PROP(bool, Visible)
  KS_STRIP_PROP(Integer, Height)
  KS_STRIP_PROP(bool, BevelInner)
  KS_STRIP_PROP(TBorderStyle, BorderStyle)
  KS_STRIP_PROP(TColor, BorderColor)
  KS_STRIP_PROP(Integer, TopIndent)
#undef KS_STRIP_PROP
  TFont* Font() const { return FFont.get(); }
  // Copies into the font the strip already owns, so pointers from Font() stay valid. Unlike the
  // generated setters it neither compares the fonts nor fires OnChange itself.
  void SetFont(const TFont* Value) { FFont->Assign(Value); }

  // One event serves all the generated setters and does not say which value changed, so a handler
  // has to treat each call as a change of the whole strip.
  TNotifyEvent OnChange;

private:
  // Image indexes start at 0, so -1 means that the strip shows no image.
  Integer FImageIndex = -1;
  String FText;
  TColor FColor = clBtnFace, FColorTo = clNone;
  TPanelGradientDirection FGradientDirection = gdHorizontal;
  bool FVisible = false;
  Integer FHeight = 18;
  bool FBevelInner = false;
  std::unique_ptr<TFont> FFont;
  TBorderStyle FBorderStyle = bsNone;
  TColor FBorderColor = clBlack;
  Integer FTopIndent = 0;
};

// ---- Persistence settings ---------------------------------------------------------
class TPanelPosition : public TPersistent {
  KESTRANE_CLASS(TPanelPosition, TPersistent)
public:
  // The owner is optional: without one the object is just a holder of values that can be copied
  // with Assign(). The pointer is kept but not owned.
  explicit TPanelPosition(TCustomAdvPanel* AOwner = nullptr) : FOwner(AOwner) {}
  void Assign(const TPersistent* Source) override;
  bool Save() const { return FSave; }
  // Only sets the flag; nothing is read from or written to the store here. That is the work of the
  // panel's SavePosition() and LoadPosition(). Key, Section and Location are plain stored values
  // too, so set them before either of those runs.
  void SetSave(bool Value) { FSave = Value; }
  const String& Key() const { return FKey; }
  void SetKey(const String& Value) { FKey = Value; }
  const String& Section() const { return FSection; }
  void SetSection(const String& Value) { FSection = Value; }
  TPanelPositionLocation Location() const { return FLocation; }
  void SetLocation(TPanelPositionLocation Value) { FLocation = Value; }

private:
  bool FSave = false;
  String FKey, FSection;
  TPanelPositionLocation FLocation = clRegistry;
  TCustomAdvPanel* FOwner;
};

// ---- Size to text -------------------------------------------------------------
class TAutoSize : public TPersistent {
  KESTRANE_CLASS(TAutoSize, TPersistent)
public:
  // Unlike TPanelPosition this has no default owner, so whoever creates it must name the panel it
  // belongs to. The panel holds this object through unique_ptr, so the pointer back must stay
  // non-owning, or the two would keep or delete each other.
  explicit TAutoSize(TCustomAdvPanel* AOwner) : FOwner(AOwner) {}
  void Assign(const TPersistent* Source) override;
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  bool Height() const { return FHeight; }
  // Height and Width are switches here, not sizes: they say which dimension may follow the text.
  // Setting one stores the flag and resizes nothing by itself.
  void SetHeight(bool Value) { FHeight = Value; }
  bool Width() const { return FWidth; }
  void SetWidth(bool Value) { FWidth = Value; }

private:
  TCustomAdvPanel* FOwner;
  bool FHeight = true, FWidth = true, FEnabled = false;
};

// ---- The panel --------------------------------------------------------------------
class TCustomAdvPanel : public TCustomPanel, public IKSOfficeHint, public IKSTones {
  KESTRANE_CLASS(TCustomAdvPanel, TCustomPanel)
public:
  explicit TCustomAdvPanel(TComponent* AOwner);
  ~TCustomAdvPanel() override;
  void Assign(const TPersistent* Source) override;
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  void AlignControls(TControl* AControl, TRect& Rect) override;
  void WndProc(TMessage& Message) override;

  // Persistence (ini file or registry, by Position).
  void SavePosition();
  void LoadPosition();
  // Tells a parent panel group that this panel changed.
  void Synchronize();
  // The cursor to restore after anchor hovering, set at once.
  void SetCursor(TCursor Value);
  void AssignSettings(TAdvPanelSettings* Settings);
  // TAdvPanelStyler::ApplyToPanels() calls this on each of its panels whenever its settings report
  // a change, so it can run many times in a panel's life. An override should give the same result
  // when it is run again with the same settings.
  virtual void ApplySettings(TAdvPanelSettings* Settings);
  // The pointer stored as the styler decides who may restyle the panel: ApplyToPanels() skips a
  // panel whose Styler() is not the calling styler.
  virtual void SetStyler(TAdvPanelStyler* Value);
  virtual void BuildShadedHeader();
  // Called after each collapse or expand and when the caption's visibility
  // changes; a panel group re-arranges.
  virtual void StateChanged() {}
  TSize GetHTMLSize();
  void BeginUpdate();
  void EndUpdate();
  void SetColorTones(TColorTones ATones) override;
  void GetOfficeHint(TPoint Pos, TAdvHintInfo*& HintInfo) override;
  // The anchor under a client point (empty when none) and its rectangle.
  String AnchorAt(Integer X, Integer Y, TRect& AnchorRect);
  void UpdateAutoSize();
  // Worked out anew from FText at each call, with the stored markup left as it is. For example
  // "<b>Hi</b><BR>you" gives "Hi", a line break and "you". Keep the result when it is needed
  // repeatedly.
  String StrippedText() const { return StripHtmlTags(FText); }

  // Properties.
  bool AnchorHint() const { return FAnchorHint; }
  // Like the other setters here that are a bare assignment, this neither repaints nor re-arranges.
  // The value counts from the next time the panel reads it, so a caller that needs to see it at
  // once must invalidate the panel.
  void SetAnchorHint(bool Value) { FAnchorHint = Value; }
  TAutoSize* AutoSize() const { return FAutoSize.get(); }
  void SetAutoSize(const TAutoSize* Value);
  bool AutoHideChildren() const { return FAutoHideChildren; }
  void SetAutoHideChildren(bool Value) { FAutoHideChildren = Value; }
  TAdvImage* Background() const { return FImage.get(); }
  void SetBackground(const TAdvImage* Value);
  TBackGroundPosition BackgroundPosition() const { return FBackgroundPosition; }
  void SetBackgroundPosition(TBackGroundPosition Value);
  TColor BorderColor() const { return FBorderColor; }
  void SetBorderColor(TColor Value);
  bool BorderShadow() const { return FBorderShadow; }
  void SetBorderShadow(bool Value);
  bool Buffered() const { return FBuffered; }
  void SetBuffered(bool Value) { FBuffered = Value; }
  bool CanMove() const { return FCanMove; }
  void SetCanMove(bool Value) { FCanMove = Value; }
  bool CanSize() const { return FCanSize; }
  void SetCanSize(bool Value);
  TPanelCaption* Caption() const { return FCaption.get(); }
  void SetCaption(const TPanelCaption* Value) { FCaption->Assign(Value); }
  bool Collaps() const { return FCollaps; }
  void SetCollaps(bool Value);
  TColor CollapsColor() const { return FCollapsColor; }
  void SetCollapsColor(TColor Value) { FCollapsColor = Value; }
  Integer CollapsDelay() const { return FCollapsDelay; }
  // Stores the delay without touching FCollapseTimer. SetCollapsSteps() likewise leaves FStepsLeft
  // and FStep alone, so neither setter disturbs the count of an animation that is already running.
  void SetCollapsDelay(Integer Value) { FCollapsDelay = Value; }
  Integer CollapsSteps() const { return FCollapsSteps; }
  void SetCollapsSteps(Integer Value) { FCollapsSteps = Value; }
  TColor ColorTo() const { return FColorTo; }
  void SetColorTo(TColor Value);
  TColor ColorMirror() const { return FColorMirror; }
  void SetColorMirror(TColor Value);
  TColor ColorMirrorTo() const { return FColorMirrorTo; }
  void SetColorMirrorTo(TColor Value);
  bool Ellipsis() const { return FEllipsis; }
  void SetEllipsis(bool Value);
  bool FixedTop() const { return FFixedTop; }
  void SetFixedTop(bool Value) { FFixedTop = Value; }
  bool FixedLeft() const { return FFixedLeft; }
  void SetFixedLeft(bool Value) { FFixedLeft = Value; }
  bool FixedHeight() const { return FFixedHeight; }
  void SetFixedHeight(bool Value) { FFixedHeight = Value; }
  bool FixedWidth() const { return FFixedWidth; }
  void SetFixedWidth(bool Value) { FFixedWidth = Value; }
  bool FreeOnClose() const { return FFreeOnClose; }
  void SetFreeOnClose(bool Value) { FFreeOnClose = Value; }
  Integer FullHeight() const { return FFullHeight; }
  // Records the height without resizing the panel. Use SetHeight() when the real height has to
  // change as well, since that one keeps both in step.
  void SetFullHeight(Integer Value) { FFullHeight = Value; }
  TPanelGradientDirection GradientDirection() const { return FGradientDirection; }
  void SetGradientDirection(TPanelGradientDirection Value);
  // The panel's own size writers: they keep FullHeight current.
  void SetHeight(Integer Value);
  void SetWidth(Integer Value);
  bool Hover() const { return FHover; }
  void SetHover(bool Value) { FHover = Value; }
  TColor HoverColor() const { return FHoverColor; }
  void SetHoverColor(TColor Value) { FHoverColor = Value; }
  TColor HoverFontColor() const { return FHoverFontColor; }
  void SetHoverFontColor(TColor Value) { FHoverFontColor = Value; }
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  Integer Indent() const { return FIndent; }
  void SetIndent(Integer Value);
  Integer TopIndent() const { return FTopIndent; }
  void SetTopIndent(Integer Value);
  Integer LineSpacing() const { return FLineSpacing; }
  void SetLineSpacing(Integer Value);
  TAdvHintInfo* OfficeHint() const { return FOfficeHint.get(); }
  void SetOfficeHint(const TAdvHintInfo* Value) { FOfficeHint->Assign(Value); }
  TPictureContainer* PictureContainer() const { return FContainer; }
  void SetPictureContainer(TPictureContainer* Value);
  TPanelPosition* Position() const { return FPosition.get(); }
  TColor ShadowColor() const { return FShadowColor; }
  void SetShadowColor(TColor Value);
  Integer ShadowOffset() const { return FShadowOffset; }
  void SetShadowOffset(Integer Value);
  bool ShowMoveCursor() const { return FShowMoveCursor; }
  void SetShowMoveCursor(bool Value) { FShowMoveCursor = Value; }
  TPanelStatusBar* StatusBar() const { return FStatusBar.get(); }
  void SetStatusBar(const TPanelStatusBar* Value) { FStatusBar->Assign(Value); }
  TAdvPanelStyler* Styler() const { return FStyler; }
  // The mini-HTML body text (not the control's own caption text).
  const String& Text() const { return FText; }
  void SetText(const String& Value);
  TTextVAlignment TextVAlign() const { return FTextVAlign; }
  void SetTextVAlign(TTextVAlignment Value);
  TColor URLColor() const { return FURLColor; }
  void SetURLColor(TColor Value);
  // A constant, and SetVersion() ignores its argument, so the property can be written like the
  // others without any effect on what is reported.
  String Version() const { return u"2.3.0.8"; }
  void SetVersion(const String&) {}
  bool IsCollapsing() const { return FIsCollapsing; }
  Integer Index() const { return FIndex; }
  // Changes only the stored number. It does not move the panel within a group's list; MovePanel()
  // and ReorderPanel() on the group are for that.
  void SetIndex(Integer Value) { FIndex = Value; }
  TBitmap* ShadedHeader() const { return FShadedHeader.get(); }

  TNotifyEvent OnCaptionClick, OnCaptionDBlClick, OnClose, OnEndMoveSize, OnMinimize, OnMaximize,
      OnEndCollapsExpand;
  TAnchorEvent OnAnchorClick, OnAnchorEnter, OnAnchorExit;
  // The string is passed by non-const reference, so the handler can replace the anchor with the
  // text to be shown. The three anchor events above get it as const and can only read it.
  TAnchorHintEvent OnAnchorHint;
  TPaintEvent OnPaint;

  // Message handlers.
  void WMEraseBkgnd(TMessage& Message) override;
  void WMSize(TMessage& Message) override;
  void WMNCHitTest(TMessage& Message) override;
  void WMLButtonDblClk(TMessage& Message) override;
  void CMMouseEnter(TMessage& Message) override;
  void CMMouseLeave(TMessage& Message) override;
  void CMParentFontChanged(TMessage& Message) override;
  void CMHintShow(TMessage& Message) override;
  void CMRelease(TMessage& Message) override;

protected:
  void Loaded() override;
  // The hook through which the panel hears that another component is being removed. FImages,
  // FContainer and FStyler refer to components the panel does not own, so any new pointer of that
  // kind needs clearing here too, or it would outlive its target.
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Paint() override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void Resize() override;
  void ChangeScale(Integer M, Integer D) override;
  // Paints the caption bar's texture (shade bitmap, themed caption or the
  // caption's own bitmap) into the caption rectangle.
  void DrawCaptionShade(TCanvas* ACanvas, TRect R);
  void InvalidateHover(const TRect& R, bool Erase);

  // Collapse animation: one step per timer tick.
  void CollapseTick();
  void FinishCollapse();
  void HideChildren();
  void ShowChildren();
  Integer ButtonBoxSize(bool ForHitTest) const;
  TRect CloseBox(const TRect& R, Integer a) const;
  TRect CollapseBox(const TRect& R, Integer a, bool ForHover) const;
  TRect TextRectangle() const;
  void DoAnchorClick(const String& Anchor);
  // The caller owns the store and closes it by letting the pointer go out of scope. Returning the
  // common base type lets saving and loading use the same read and write calls for an ini file and
  // for the registry.
  std::unique_ptr<TCustomIniFile> OpenStore() const;

  String FText;
  std::unique_ptr<TAdvImage> FImage;
  TBackGroundPosition FBackgroundPosition = bpTopLeft;
  std::unique_ptr<TPanelCaption> FCaption;
  // Borrowed: the panel must not delete the list, and the pointer may be null.
  TCustomImageList* FImages = nullptr;
  TColor FURLColor = clBlue;
  TColor FOldColor = clBtnFace;
  bool FCollaps = false;
  Integer FFullHeight = 0;
  String FAnchor;
  // Body text and caption text are tracked apart, each with a link number and a rectangle of its
  // own, because either can hold anchors. -1, the starting value, stands for no link, since 0 can
  // be a real one.
  Integer FHoverHyperLink = -1, FOldHoverHyperLink = -1, FCaptionHoverHyperLink = -1;
  TRect FCurrHoverRect{}, FCaptionCurrHoverRect{};
  bool FAnchorHint = false;
  bool FHover = false;
  TColor FHoverColor = clNone, FHoverFontColor = clNone;
  Integer FShadowOffset = 2;
  TColor FShadowColor = clGray;
  bool FCanSize = false, FCanMove = false;
  bool FShowSizeMoveGrip = true;
  TTextVAlignment FTextVAlign = tvaTop;
  std::unique_ptr<TPanelPosition> FPosition;
  bool FFixedHeight = false, FFixedLeft = false, FFixedWidth = false, FFixedTop = false;
  TPoint FTopLeft{}, FWidthHeight{};
  TCursor FOldCursor = crDefault;
  bool FInMove = false;
  TPictureContainer* FContainer = nullptr;
  std::unique_ptr<THTMLPictureCache> FImageCache;
  bool FShowMoveCursor = false;
  std::unique_ptr<TBitmap> FShadedHeader;
  bool FIsWinXP = false;
  bool FFreeOnClose = false;
  bool FIsCollapsing = false;
  Integer FCollapsDelay = 20, FCollapsSteps = 0;
  TColor FCollapsColor = clGray;
  std::unique_ptr<TAutoSize> FAutoSize;
  bool FAutoHideChildren = true;
  TColor FColorTo = clNone;
  TColor FBorderColor = clBlack;
  Integer FIndex = 0;
  bool FBuffered = true;
  bool FBorderShadow = false;
  Integer FIndent = 0, FTopIndent = 0, FLineSpacing = 0;
  bool FEllipsis = false;
  TAdvPanelStyler* FStyler = nullptr;
  Integer FOldWidth = -1, FOldHeight = -1;
  TPanelGradientDirection FGradientDirection = gdVertical;
  bool FHoverCloseBtn = false, FHoverMinMaxBtn = false;
  std::unique_ptr<TPanelStatusBar> FStatusBar;
  TColor FColorMirror = clNone, FColorMirrorTo = clNone;
  bool FOptimizePaint = false;
  // Holds plain pointers to controls it does not own. An entry must go before its control is
  // destroyed, or the next walk over the list would touch freed memory.
  std::vector<TControl*> FHideList;
  Integer FOldLeft = -1;
  std::unique_ptr<TAdvHintInfo> FOfficeHint;
  Integer FPrevY = 0;
  bool FDesignTime = false;

  // The running collapse or expand: the timer the panel owns, the steps
  // still to go and the size change per step.
  TTimer* FCollapseTimer = nullptr;
  // LoadPosition from Loaded: the form is still being built, so no animation.
  bool FNoAnimation = false;
  Integer FStepsLeft = 0, FStep = 0;
  // Textures of their own: the program-wide generator is never reseeded.
  std::mt19937 FShadeRandom;
  // Set once the panel is hidden on its way to being freed.
  bool FClosing = false;
};

// Adds no behavior to TCustomAdvPanel; it is the class to create, and the base of TAdvPanelGroup.
// A dynamic_cast to TCustomAdvPanel, as the styler does, therefore matches single panels and whole
// groups alike.
class TAdvPanel : public TCustomAdvPanel {
  KESTRANE_CLASS(TAdvPanel, TCustomAdvPanel)
public:
  explicit TAdvPanel(TComponent* AOwner) : TCustomAdvPanel(AOwner) {}
};

// ---- Panel group -------------------------------------------------------------------
namespace advpanel {
// The panel group's layout (the toolbar stylers' namesake has other values).
enum TGroupStyle : Byte { gsVertical, gsHorizontal };
}  // namespace advpanel
using advpanel::gsHorizontal;
using advpanel::gsVertical;


class TAdvPanelGroup : public TAdvPanel {
  KESTRANE_CLASS(TAdvPanelGroup, TAdvPanel)
public:
  explicit TAdvPanelGroup(TComponent* AOwner);
  // Must be defined where TAdvPanelSettings is a complete type, because destroying FDefaultPanel
  // deletes one. A defaulted body here in the header would not compile in files that see only the
  // forward declaration.
  ~TAdvPanelGroup() override;
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  void AlignControls(TControl* AControl, TRect& Rect) override;
  void StateChanged() override;
  // Virtual so that a descendant can act once the panels are in place. An override has to call
  // this version, or OnArrangedControls is no longer fired from here.
  virtual void DoArrangedControls() { Fire(OnArrangedControls, this); }

  void ArrangePanels();
  void UpdateGroup();
  void ChildPanelChanged(TCustomAdvPanel* APanel);
  void OpenAllPanels();
  void CloseAllPanels();
  // The base class has a pair of the same name and neither is virtual, so the static type decides
  // which one runs. Through a TCustomAdvPanel pointer the base pair is called and the group's
  // FUpdateCount does not move; use a TAdvPanelGroup pointer to hold back arranging. Each call
  // needs its EndUpdate().
  void BeginUpdate();
  void EndUpdate();
  void InitPanels();
  TCustomAdvPanel* AddPanel();
  TCustomAdvPanel* AppendPanel();
  TCustomAdvPanel* InsertPanel(Integer Index);
  void RemovePanel(Integer Index);
  void MovePanel(Integer FromIndex, Integer ToIndex);
  void ReorderPanel(Integer CurIndex, Integer NewIndex);
  TCustomAdvPanel* GetPanel(Integer Index) const;
  void SetPanel(Integer Index, TCustomAdvPanel* Value);
  // Counts the entries of FPanels, so with three panels the indexes run from 0 to 2. The scroll
  // bar is a child of the group as well but is not part of this number.
  Integer GetPanelCount() const { return Integer(FPanels.size()); }
  // Reads through FScrollBar without a null test, so it may be called only while the scroll bar
  // exists.
  Integer GetScrollPosition() const { return FScrollBar->Position(); }
  void SetScrollPosition(Integer Value);
  void Clear();
  void SavePanelPositions();
  void LoadPanelPositions();
  // The scroll bar's scroll event: only the end of a scroll (thumb
  // released, arrow or page click done) arranges.
  void ScrollBarScroll(TObject* Sender, TScrollCode ScrollCode, Integer& ScrollPos);
  TScrollBar* ScrollBar() const { return FScrollBar; }

  Integer Columns() const { return FColumns; }
  void SetColumns(Integer Value);
  TAdvPanelSettings* DefaultPanel() const { return FDefaultPanel.get(); }
  void SetDefaultPanel(const TAdvPanelSettings* Value);
  advpanel::TGroupStyle GroupStyle() const { return FGroupStyle; }
  void SetGroupStyle(advpanel::TGroupStyle Value);
  bool ScrollSmooth() const { return FScrollSmooth; }
  void SetScrollSmooth(bool Value) { FScrollSmooth = Value; }
  Integer MouseWheelDelta() const { return FMouseWheelDelta; }
  void SetMouseWheelDelta(Integer Value);
  Integer HorzPadding() const { return FHorzPadding; }
  void SetHorzPadding(Integer Value);
  Integer VertPadding() const { return FVertPadding; }
  void SetVertPadding(Integer Value);
  Integer UpdateCount() const { return FUpdateCount; }

  TNotifyEvent OnArrangedControls;

  void WMSize(TMessage& Message) override;

protected:
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos) override;
  void UpdateArrangement();
  void ArrangeVertical();
  void ArrangeHorizontal();
  void UpdateScrollBar();
  // Returns a list of its own, so a caller can walk it while panels are added to or taken from
  // FPanels. The pointers are still borrowed: a panel destroyed during the walk leaves a dead
  // entry in the copy.
  std::vector<TCustomAdvPanel*> ChildPanels() const;
  void ForEachPanelUnderGroupStore(const std::function<void(TCustomAdvPanel*)>& Action);
  void Track(TCustomAdvPanel* P);
  void NumberByPosition();
  Integer ScrollBarExtent() const;

  // A counter and not a flag, so that update blocks can be nested: after two BeginUpdate() calls
  // one EndUpdate() is not enough.
  Integer FUpdateCount = 0;
  Integer FHorzPadding = 8, FVertPadding = 8;
  advpanel::TGroupStyle FGroupStyle = gsVertical;
  // Marks that an arrangement is under way. Moving or sizing a child can lead back into the group
  // through its align and size handling, and this flag is how such a call can be told from one
  // that comes from outside.
  bool FIsArranging = false;
  TScrollBar* FScrollBar = nullptr;  // owned, a child of the group
  // The order of the entries is the order GetPanel() and the other index-based methods go by. The
  // vector does not own the panels, so erasing an entry deletes nothing, and a panel that is freed
  // has to be taken out first.
  std::vector<TCustomAdvPanel*> FPanels;
  std::unique_ptr<TAdvPanelSettings> FDefaultPanel;
  Integer FColumns = 1;
  bool FCode = false;
  bool FScrollSmooth = false;
  // Kept apart from the inherited FOldWidth and FOldHeight, so the base class and the group can
  // each remember a size without overwriting the other's.
  Integer FGroupOldWidth = -1, FGroupOldHeight = -1;
  Integer FMouseWheelDelta = 0;
};
