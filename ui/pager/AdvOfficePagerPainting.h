#pragma once
// The Office pager's own painting routines: those that differ from the
// ribbon's shared ones (ui/ribbon/RibbonPainting.h), which the pager calls
// directly. Every GDI+ object a routine makes is freed before it returns.
#include "classlib/Graphics.h"
#include "ui/foundation/gdiplus/AdvGDIP.h"
#include "ui/pager/AdvOfficePagerAppearance.h"

namespace AdvOfficePager {

// Draws (Draw) or only measures a tab caption: Caption when not empty, else
// WideCaption; nothing for both empty. TextRect receives the rounded bounding
// box of the text as laid out in R. With aaNone plain GDI text is used (drawn
// 3 pixels right of R), otherwise GDI+. Failures draw nothing.
void DrawTabText(TCanvas* Canvas, TAlignment Alignment, const TRect& R, const String& Caption,
                 const String& WideCaption, TFont* Font, bool Enabled, bool Draw, TAntiAlias AntiAlias,
                 TTabPosition Direction, bool Ellipsis, bool WordWrap, TRect& TextRect);

// The text cut from the end, with "..." (AddEllipsis) behind, until it fits
// the rectangle's width (its height for left and right directions); the text
// itself when it fits or word wrap is on.
String ShortenText(const String& Text, const TRect& R, bool UseGDIP, TGPGraphics* Graphics, TCanvas* Canvas,
                   TGPFont* Font, bool AddEllipsis, TTabPosition Direction, bool WordWrap);

// The progress bar of a tab in R: background, then the completed part.
void DrawTabProgress(TTabProgress* Progress, TGPGraphics* Graphics, TRect R, bool Rotated, TTabPosition Position);

// The body of a tab drawn as a box, and a page's background: two halves
// (main at the outer edge, mirror at the inner edge), or a progress bar, and
// the border. A clNone colour that reaches a GDI+ fill paints white.
void DrawPagerVistaGradient(TCanvas* Canvas, const TRect& R, TColor Color, TColor ColorTo, TColor ColorMirror,
                            TColor ColorMirrorTo, TColor BorderColor, TGDIPGradient Gradient,
                            TGDIPGradient GradientMirror, bool RoundEdges, bool Rotated, TTabProgress* Progress,
                            bool OpenBorder, bool MultiLine, TTabPosition Position);

// The closed outline of a shaped tab (corners as cardinal splines, ramps as
// Bezier curves); the caller owns the path.
TGPGraphicsPath* CreateTabPath(const TRect& R, TAdvTabShape Shape, Integer Rounding, bool RotateLeftRight,
                               TTabPosition Position);

// A shaped tab: the halves (or the progress bar) clipped to the outline, then
// the outline stroked in BorderColor.
void DrawShapedTab(TCanvas* Canvas, const TRect& R, TColor Color, TColor ColorTo, TColor ColorMirror,
                   TColor ColorMirrorTo, TColor BorderColor, TGDIPGradient Gradient, TGDIPGradient GradientMirror,
                   TAdvTabShape Shape, Integer Rounding, bool RotateLeftRight, TTabPosition Position,
                   TTabProgress* Progress);

// The outline of the insert button in R: kind 0 a box with corners of radius
// min(Radius, 6), kind 3 slanted like a ramp tab; any other kind gives an
// empty path. The caller owns the path.
TGPGraphicsPath* CreateInsertButtonPath(const TRect& R, Integer Kind, Integer Radius, TTabPosition Position);

}  // namespace AdvOfficePager
