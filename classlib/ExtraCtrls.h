#pragma once
// Controls the program places besides the standard ones: a paint box, a scroll
// bar, a scroll box and a splitter.
#include "classlib/Controls.h"
#include "classlib/StdCtrls.h"

// A graphic control that paints through OnPaint on its canvas.
class TPaintBox : public TGraphicControl {
  KESTRANE_CLASS(TPaintBox, TGraphicControl)
public:
  explicit TPaintBox(TComponent* AOwner);
  TNotifyEvent OnPaint;

protected:
  void Paint() override;
};

enum TScrollBarKind : Byte { sbHorizontal, sbVertical };
enum TScrollCode : Byte {
  scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll
};
using TScrollEvent = std::function<void(TObject* Sender, TScrollCode ScrollCode, Integer& ScrollPos)>;

// A scroll bar over the native one: Position stays within Min and
// Max - PageSize + 1; a change by the user fires OnScroll (which may move
// the position) and then OnChange, a change from code OnChange only.
class TScrollBar : public TNativeControl {
  KESTRANE_CLASS(TScrollBar, TNativeControl)
public:
  explicit TScrollBar(TComponent* AOwner);
  TScrollBarKind Kind() const { return FKind; }
  void SetKind(TScrollBarKind Value);
  Integer Min() const { return FMin; }
  Integer Max() const { return FMax; }
  Integer Position() const { return FPosition; }
  Integer PageSize() const { return FPageSize; }
  void SetMin(Integer Value) { SetParams(FPosition, Value, FMax); }
  void SetMax(Integer Value) { SetParams(FPosition, FMin, Value); }
  void SetPosition(Integer Value) { SetParams(Value, FMin, FMax); }
  // Raises EInvalidOperation when Min > Max.
  void SetParams(Integer APosition, Integer AMin, Integer AMax);
  void SetPageSize(Integer Value);
  Integer SmallChange() const { return FSmallChange; }
  void SetSmallChange(Integer Value);
  Integer LargeChange() const { return FLargeChange; }
  void SetLargeChange(Integer Value);
  TNotifyEvent OnChange;
  TScrollEvent OnScroll;
  // Called by the widget: the user scrolled.
  void NativeScrolled(TScrollCode Code, Integer Pos);

protected:
  QWidget* CreateNativeWidget() override;
  bool NativeTakesFocus() const override { return false; }
  void PushToWidget();
  TScrollBarKind FKind = sbHorizontal;
  Integer FMin = 0, FMax = 100, FPosition = 0, FPageSize = 0, FSmallChange = 1, FLargeChange = 1;
};

// A container whose children can be scrolled: ScrollBy moves them all,
// and the scroll position is kept. AutoScroll and BorderStyle are stored.
class TScrollBox : public TCustomControl {
  KESTRANE_CLASS(TScrollBox, TCustomControl)
public:
  explicit TScrollBox(TComponent* AOwner);
  void ScrollBy(Integer DeltaX, Integer DeltaY);
  // How far the content is scrolled (0, 0: not at all).
  TPoint ScrollPosition() const { return FScrollPos; }
  // Scrolls so that Control shows inside the client area.
  void ScrollInView(TControl* Control);
  bool AutoScroll() const { return FAutoScroll; }
  void SetAutoScroll(bool Value) { FAutoScroll = Value; }
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);

protected:
  void Paint() override;
  bool FAutoScroll = true;
  TBorderStyle FBorderStyle = bsSingle;
  TPoint FScrollPos{};
};

enum TResizeStyle : Byte { rsNone, rsLine, rsUpdate, rsPattern };
using TCanResizeEvent = std::function<void(TObject* Sender, Integer& NewSize, bool& Accept)>;

// A bar between aligned controls: dragging it resizes the control aligned
// before it on the same side (live), keeping MinSize for that control and
// for the space left to the others.
class TSplitter : public TGraphicControl {
  KESTRANE_CLASS(TSplitter, TGraphicControl)
public:
  explicit TSplitter(TComponent* AOwner);
  Integer MinSize() const { return FMinSize; }
  void SetMinSize(Integer Value) { FMinSize = std::max(1, Value); }
  bool Beveled() const { return FBeveled; }
  void SetBeveled(bool Value);
  TResizeStyle ResizeStyle() const { return FResizeStyle; }
  void SetResizeStyle(TResizeStyle Value) { FResizeStyle = Value; }
  // The control the splitter resizes (nullptr: none next to it).
  TControl* FindControl() const;
  TCanResizeEvent OnCanResize;
  TNotifyEvent OnMoved;

protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

private:
  void MoveTo(Integer Pos);
  Integer FMinSize = 30;
  bool FBeveled = false;
  TResizeStyle FResizeStyle = rsPattern;
  TControl* FControl = nullptr;
  bool FDown = false;
  Integer FDownPos = 0;
  Integer FStartSize = 0;
};
