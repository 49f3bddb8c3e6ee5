#include "ui/ribbon/AdvShapeButton.h"

#include <algorithm>

#include "platform/Gdi.h"
#include "platform/Metrics.h"
#include "platform/Window.h"
#include "ui/ribbon/AdvPreviewMenu.h"

namespace shapebutton {

TColor LightenColor(TColor Color, Integer Percent) {
  const COLORREF c = ColorToRGB(Color);
  auto up = [&](Integer v) { return static_cast<BYTE>(v + MulDiv(255 - v, Percent, 100)); };
  return TColor(RGB(up(GetRValue(c)), up(GetGValue(c)), up(GetBValue(c))));
}

TColor DarkenColor(TColor Color, Integer Percent) {
  const COLORREF c = ColorToRGB(Color);
  auto down = [&](Integer v) { return static_cast<BYTE>(v - MulDiv(v, Percent, 100)); };
  return TColor(RGB(down(GetRValue(c)), down(GetGValue(c)), down(GetBValue(c))));
}

void DrawOrbShape(TCanvas* Canvas, const TGPRectF& R, TColor BorderColor, TColor InnerBorderColor, TColor Color,
                  TColor ColorTo, TColor, TColor) {
  TGPGraphics g(Canvas->Handle());
  g.SetSmoothingMode(SmoothingModeAntiAlias);
  TGPSolidBrush halo(ColorToARGBAlpha(80, BorderColor));
  g.FillEllipse(&halo, R);
  const TGPRectF r2 = MakeGPRectF(R.X + 1, R.Y + 1, R.Width - 3, R.Height - 3);
  TGPLinearGradientBrush face(MakeGPRectF(r2.X - 1, r2.Y - 1, r2.Width + 2, r2.Height + 2),
                              ColorToARGBAlpha(220, Color), ColorToARGBAlpha(220, ColorTo), LinearGradientModeVertical);
  g.FillEllipse(&face, r2);
  auto glow = [&](Single x, Single y, Single w, Single h, Byte alpha) {
    if (w <= 0 || h <= 0) return;
    TGPGraphicsPath path;
    path.AddEllipse(x, y, w, h);
    TGPPathGradientBrush brush(&path);
    brush.SetCenterColor(ColorToARGBAlpha(alpha, clWhite));
    const ARGB edge = ColorToARGBAlpha(0, clWhite);
    Integer count = 1;
    brush.SetSurroundColors(&edge, count);
    g.FillPath(&brush, &path);
  };
  glow(r2.X + r2.Width / 8, r2.Y + r2.Height / 3, r2.Width - 2 * r2.Width / 8, r2.Height - r2.Height / 3, 120);
  glow(r2.X + r2.Width / 4, r2.Y, r2.Width - 2 * r2.Width / 4, r2.Height / 5, 50);
  const TGPRectF r3 = MakeGPRectF(r2.X + 2, r2.Y + 2, r2.Width - 4, r2.Height - 4);
  if (r3.Width > 0 && r3.Height > 0) {
    TGPGraphicsPath gloss;
    gloss.AddArc(r3, 200, 140);
    const TGPPointF pts[3] = {{r3.X + r3.Width, r3.Y + 4 + r2.Height / 3},
                              {r3.X + r3.Width / 2, r3.Y + 4 + r2.Height / 4},
                              {r3.X, r3.Y + 4 + r2.Height / 3}};
    gloss.AddCurve(pts, 3);
    TGPSolidBrush white(ColorToARGBAlpha(70, clWhite));
    g.FillPath(&white, &gloss);
  }
  TGPPen ring(ColorToARGBAlpha(100, InnerBorderColor), 1);
  g.DrawEllipse(&ring, r2);
}

Integer PlaceMenuX(Integer X, Integer MenuWidth, const TRect& WorkArea) {
  if (X + MenuWidth > WorkArea.Right) return X - (X + MenuWidth - WorkArea.Right);
  return X;
}

}  // namespace shapebutton

TAdvCustomShapeButton::TAdvCustomShapeButton(TComponent* AOwner) : TCustomControl(AOwner) {
  SetBounds(0, 0, 23, 22);
  SetDoubleBuffered(true);
  Font()->SetName(u"Tahoma");
  FShowMenuTimer = CreateObject<TTimer>(this);
  FShowMenuTimer->SetEnabled(false);
  FShowMenuTimer->SetInterval(100);
  FShowMenuTimer->SetOnTimer([this](TObject*) {
    FShowMenuTimer->SetEnabled(false);
    ShowMenu();
  });
}

TAdvCustomShapeButton::~TAdvCustomShapeButton() { SetAdvPreviewMenu(nullptr); }

void TAdvCustomShapeButton::SetAdvPreviewMenu(TAdvPreviewMenu* Value) {
  if (Value == FAdvPreviewMenu) return;
  if (FAdvPreviewMenu) {
    FAdvPreviewMenu->OnDrawButtonFrameTop = nullptr;
    FAdvPreviewMenu->OnPreviewHide = nullptr;
    FAdvPreviewMenu->RemoveFreeNotification(this);
  }
  FAdvPreviewMenu = Value;
  if (FAdvPreviewMenu) {
    FAdvPreviewMenu->FreeNotification(this);
    FAdvPreviewMenu->OnPreviewHide = [this](TObject*) { PreviewMenuHidden(); };
  }
}

void TAdvCustomShapeButton::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FAdvPreviewMenu) FAdvPreviewMenu = nullptr;
}

void TAdvCustomShapeButton::PreviewMenuHidden() {
  FState = absUp;
  Invalidate();
}

void TAdvCustomShapeButton::Click() {
  if (!FInternalClick) TCustomControl::Click();
  FInternalClick = false;
  if (!FAdvPreviewMenu || !Enabled()) return;
  FCanShowMenu = true;
  FMenuBeingShown = true;
  FShowMenuTimer->SetEnabled(false);
  FShowMenuTimer->SetEnabled(true);
  Invalidate();
}

void TAdvCustomShapeButton::MenuPosition(Integer& X, Integer& Y) {
  const bool scenic = GetScenicRibbonFlag();
  TPoint p = scenic ? TPoint{0, -3} : TPoint{0, Height() - FAdvPreviewMenu->FTopFrameHeight + 2};
  p = ClientToScreen(p);
  if (!scenic) p.X -= 3;
  Integer w = 0, h = 0;
  FAdvPreviewMenu->GetMenuSize(w, h);
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  TRect work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  if (GetMonitorInfo(MonitorFromPoint(POINT{p.X, p.Y}, MONITOR_DEFAULTTONEAREST), &info))
    work = TRect{info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom};
  X = shapebutton::PlaceMenuX(p.X, w, work);
  Y = p.Y;
  FPreviewMenuOffSet = X - p.X;
}

void TAdvCustomShapeButton::ShowMenu() {
  if (!FCanShowMenu || !FAdvPreviewMenu) return;
  FCanShowMenu = false;
  Integer x = 0, y = 0;
  MenuPosition(x, y);
  FAdvPreviewMenu->ShowMenu(x, y);
  FMenuBeingShown = false;
  Invalidate();
}

void TAdvCustomShapeButton::ChangeStyle(bool AWin7, Integer AStyle) {
  if (FAdvPreviewMenu) FAdvPreviewMenu->ChangeStyle(AWin7, AStyle);
  Invalidate();
}

void TAdvCustomShapeButton::UpdateMenuPosition() {
  if (!FAdvPreviewMenu || !FAdvPreviewMenu->IsMenuVisible()) return;
  Integer x = 0, y = 0;
  MenuPosition(x, y);
  auto* w = FAdvPreviewMenu->PreviewMenuWindow();
  w->SetBounds(x, y, w->Width(), w->Height());
}

void TAdvCustomShapeButton::HideMenu() {
  if (FAdvPreviewMenu) FAdvPreviewMenu->HideMenu();
}

void TAdvCustomShapeButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !Enabled()) return;
  FMouseDownOnButton = true;
  FState = absDown;
  Invalidate();
}

void TAdvCustomShapeButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  const bool wasDown = FMouseDownOnButton;
  FMouseDownOnButton = false;
  if (!FMenuBeingShown && !(FAdvPreviewMenu && FAdvPreviewMenu->IsMenuVisible())) FState = absUp;
  Invalidate();
  (void)wasDown;
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TAdvCustomShapeButton::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CM_MOUSEENTER:
      FHot = true;
      Invalidate();
      break;
    case CM_MOUSELEAVE:
      FHot = false;
      Invalidate();
      break;
    case WM_KEYDOWN:
      if (Message.WParam == VK_RETURN || Message.WParam == VK_SPACE) {
        FState = absDown;
        FInternalClick = true;
        Click();
        return;
      }
      break;
    default:
      break;
  }
  TCustomControl::WndProc(Message);
}

void TAdvCustomShapeButton::Paint() {
  auto* C = Canvas();
  C->Brush()->SetColor(Parent() ? Parent()->Color() : clBtnFace);
  C->FillRect(TRect{0, 0, Width(), Height()});
  const bool down = FState == absDown || FMenuBeingShown || (FAdvPreviewMenu && FAdvPreviewMenu->IsMenuVisible());
  TColor c = Color, ct = ColorTo;
  if (down) {
    c = ColorDown;
    ct = ColorDownTo;
  } else if (FHot) {
    c = ColorHot;
    ct = ColorHotTo;
  }
  if (!Enabled()) {
    c = shapebutton::LightenColor(c, 50);
    ct = shapebutton::LightenColor(ct, 50);
  }
  shapebutton::DrawOrbShape(C, MakeGPRectF(0, 0, Width() - 1, Height() - 1), BorderColor, InnerBorderColor, c, ct,
                            c, ct);
}
