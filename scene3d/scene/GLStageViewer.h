#pragma once
// The windowed control that shows a scene. It owns one scene buffer, gives it
// its window so the buffer can make its rendering context, and turns window
// messages into buffer operations: painting renders a frame (which the
// context hands back as pixels and the control copies onto its window),
// resizing resizes the viewport, destroying the window destroys the context.
#include <functional>
#include <memory>

#include "classlib/Controls.h"
#include "scene3d/scene/GLStageBuffer.h"
#include "scene3d/scene/GLViewer.h"

class TGLCamera;
struct TGLFrame;

using TTouchEvent = std::function<void(Integer X, Integer Y, Integer TouchWidth, Integer TouchHeight,
                                       Cardinal TouchID, bool MultiTouch)>;

class TGLStageViewer : public TWinControl {
  KESTRANE_CLASS(TGLStageViewer, TWinControl)
public:
  explicit TGLStageViewer(TComponent* AOwner);
  ~TGLStageViewer() override;
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  TGLStageBuffer* Buffer() const { return FBuffer; }
  void SetBuffer(const TGLStageBuffer* Value) { FBuffer->Assign(Value); }
  TGLCamera* Camera() const { return FBuffer->Camera(); }
  void SetCamera(TGLCamera* Value);
  TVSyncMode VSync() const { return FVSync; }
  void SetVSync(TVSyncMode Value) { FVSync = Value; }
  Single FieldOfView() const;
  void SetFieldOfView(Single Value);
  bool IsRenderingContextAvailable() const;
  // Why the viewer has no context to draw with (it could not be made, or
  // it was lost); empty while it has one. The viewer then shows FailureText
  // (a format whose %s takes the reason) instead of the scene, and tries
  // every RetryInterval milliseconds to make a context again.
  const String& ContextFailure() const { return FContextFailure; }
  const String& FailureText() const { return FFailureText; }
  void SetFailureText(const String& Value);
  Cardinal RetryInterval = 1000;
  // One attempt to make the context again now; true when the viewer has one.
  bool RetryContext();
  Single LastFrameTime() const { return FBuffer->LastFrameTime(); }
  Single FramesPerSecond() const { return FBuffer->FramesPerSecond(); }
  String FramesPerSecondText(Integer decimals = 1) const;
  void ResetPerformanceMonitor() { FBuffer->ResetPerformanceMonitor(); }
  // A new 24-bit bitmap with the window's picture; the caller owns it.
  TBitmap* CreateSnapShotBitmap();
  bool MouseInControl() const { return FMouseInControl; }

  // The buffer's events of the same names.
  TNotifyEvent& BeforeRender() { return FBuffer->BeforeRender; }
  TNotifyEvent& PostRender() { return FBuffer->PostRender; }
  TNotifyEvent& AfterRender() { return FBuffer->AfterRender; }

  TTouchEvent OnTouchMove;
  TTouchEvent OnTouchUp;
  TTouchEvent OnTouchDown;

  void WMEraseBkgnd(TMessage& Message) override;
  void WMPaint(TMessage& Message) override;
  void WMSize(TMessage& Message) override;
  void WMGetDlgCode(TMessage& Message) override;
  void WMDestroy(TMessage& Message) override;
  void CMMouseEnter(TMessage& Message) override;
  void CMMouseLeave(TMessage& Message) override;
  // WM_TOUCH: the touch points of the message, in client coordinates.
  void WMTouch(TMessage& Message);
  // Touch input reaches the window only after RegisterTouch.
  bool RegisterTouch();
  bool UnregisterTouch();

protected:
  // Fires OnMouseMove; while the control is being designed interactively the
  // buffer hears of the move too.
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void WndProc(TMessage& Message) override;
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  virtual void DoBufferChange(TObject* Sender);
  void DoBeforeRender(TObject* Sender);
  void DoBufferStructuralChange(TObject* Sender);

private:
  // Makes the window's context; a failure is shown, not raised.
  void CreateContextForWindow();
  // The context cannot be used: it goes, the failure is shown and a retry
  // is scheduled.
  void ContextFailed(const String& Reason);
  void PaintFailure(HDC DC);
  // Copies a finished frame onto the window.
  void PresentFrame(const TGLFrame& AFrame);
  void ReleaseOwnDC();
  // The context's drawing surface follows the viewport.
  void SizeOutput();

  TGLStageBuffer* FBuffer = nullptr;
  TVSyncMode FVSync = vsmNoSync;
  HDC FOwnDC = nullptr;
  HDC FPaintDC = nullptr;
  bool FMouseInControl = false;
  TPoint FLastScreenPos{0, 0};
  String FContextFailure;
  String FFailureText = u"The 3-D view cannot be shown: %s";
};
