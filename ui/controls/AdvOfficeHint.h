#pragma once
// The Office hint: one component on a form turns every tool tip of the
// program into a rounded gradient window with a bold title, notes (plain or
// mini-HTML), a picture and a help line. Controls offer the content through
// IKSOfficeHint or a published "OfficeHint".
#include <functional>
#include <memory>

#include "classlib/Forms.h"
#include "ui/foundation/html/MiniHtml.h"
#include "ui/foundation/style/AdvHintInfo.h"
#include "ui/foundation/style/AdvStyleIF.h"

class TAdvOfficeHint;

using TBeforeShowHint =
    std::function<void(TObject* Sender, TControl* AControl, TAdvHintInfo* AHintInfo, bool& UseOfficeHint)>;

// Fills R with N bands (0 counts as 1) from A to B; N of 1 fills solid.
void FillHintGradient(TCanvas* Canvas, TColor A, TColor B, bool Horizontal, const TRect& R, Integer N);
// The notes without a final carriage return and line feed.
String StripTrailingLineBreak(const String& Text);
// Where the hint of a ribbon control opens: below its toolbar, when the
// control sits in a ribbon pager or a compact toolbar window.
bool FindRibbonHintPos(TControl* C, TPoint& Q);

class TAdvOfficeHint : public TComponent, public IKSStyle, public IKSTones {
  KESTRANE_CLASS(TAdvOfficeHint, TComponent)
public:
  // Raises "Control parent must be a form!" when AOwner is not a form and
  // "Only one instance of TAdvOfficeHint allowed on form" for a second one.
  explicit TAdvOfficeHint(TComponent* AOwner);
  ~TAdvOfficeHint() override;

  void SetComponentStyle(TKSStyle AStyle) override;
  void SetColorTones(TColorTones ATones) override;

  // The application's show-hint event: decides Office or plain layout.
  void AppShowHint(String& HintStr, bool& CanShow, THintInfo& HintInfo);
  virtual void DoHintHide();

  TFont* Font() const { return FFont.get(); }
  void SetFont(const TFont* Value) { FFont->Assign(Value); }
  TColor HintColor() const { return FHintColor; }
  void SetHintColor(TColor Value) { FHintColor = Value; }
  TColor HintColorTo() const { return FHintColorTo; }
  void SetHintColorTo(TColor Value) { FHintColorTo = Value; }
  TColor HintHelpLineColor() const { return FHintHelpLineColor; }
  void SetHintHelpLineColor(TColor Value) { FHintHelpLineColor = Value; }
  Integer HintWidth() const { return FHintWidth; }
  void SetHintWidth(Integer Value) { FHintWidth = Value; }
  const String& HintHelpText() const { return FHintHelpText; }
  void SetHintHelpText(const String& Value) { FHintHelpText = Value; }
  TGDIPPicture* HintHelpPicture() const { return FHintHelpPicture.get(); }
  void SetHintHelpPicture(const TGDIPPicture* Value) { FHintHelpPicture->Assign(Value); }
  TCustomImageList* ImageList() const { return FImageList; }
  void SetImageList(TCustomImageList* Value);
  bool SystemFont() const { return FSystemFont; }
  void SetSystemFont(bool Value);
  TBiDiMode BiDiMode() const { return FBiDiMode; }
  void SetBiDiMode(TBiDiMode Value) { FBiDiMode = Value; }
  String Version() const;

  // The state of the current hint.
  TAdvHintInfo* HintInfo() const { return FHintInfo.get(); }
  TControl* HintControl() const { return FHintControl; }
  void ClearHintControl();
  bool UseOfficeHint() const { return FUseOfficeHint; }
  bool IsOfficeHint() const { return FIsOfficeHint; }
  // The window draws the Office layout (title, notes, picture, help line).
  bool OfficeLayout() const;

  TBeforeShowHint OnBeforeShowHint;
  TNotifyEvent OnHintHide;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void SetHintControl(TControl* Value);
  std::unique_ptr<TAdvHintInfo> FHintInfo;
  TControl* FHintControl = nullptr;
  std::unique_ptr<TFont> FFont;
  Integer FHintWidth = 200;
  String FHintHelpText;
  std::unique_ptr<TGDIPPicture> FHintHelpPicture;
  TColor FHintColor, FHintColorTo, FHintHelpLineColor;
  bool FUseOfficeHint = false, FIsOfficeHint = false;
  bool FSystemFont = true;
  TBiDiMode FBiDiMode = bdLeftToRight;
  TCustomImageList* FImageList = nullptr;
  // The application's hint window class before this component took over;
  // put back when it goes.
  THintWindowClass FOldHintWindowClass;
  bool FInstalled = false;
};

class TAdvOfficeHintWindow : public THintWindow {
  KESTRANE_CLASS(TAdvOfficeHintWindow, THintWindow)
public:
  explicit TAdvOfficeHintWindow(TComponent* AOwner);
  ~TAdvOfficeHintWindow() override;
  static TAdvOfficeHint* FindOfficeHint();
  TRect CalcHintRect(Integer MaxWidth, const String& AHint, void* AData) override;
  void ActivateHint(const TRect& Rect, const String& AHint) override;
  void WndProc(TMessage& Message) override;
  TAdvOfficeHint* OfficeHint() const { return FHint; }

protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void SetHint(TAdvOfficeHint* Value);
  void ApplyHintFont();
  Integer TextHeight();
  bool FIsPainting = false;
  bool FIsActivating = false;
  TAdvOfficeHint* FHint = nullptr;
};

// The message a hint window posts itself after hiding, to forget the control.
UINT ClearHintControlMessage();
