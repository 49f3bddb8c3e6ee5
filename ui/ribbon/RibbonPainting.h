#pragma once
// The stateless painting routines of the toolbar module that the ribbon, the
// quick access toolbar, the docking toolbars and the Office pager share:
// environment queries, colour arithmetic, gradient fills, lines, outlines and
// glyphs, and the two composite painters of mirror-gradient shapes and small
// vista buttons. Each call makes and frees its own drawing objects; a failing
// drawing call draws nothing and the routine goes on.
#include "classlib/Controls.h"
#include "classlib/Graphics.h"
#include "classlib/Lists.h"
#include "platform/Profile.h"  // ThemesEnabled
#include "ui/controls/AdvGlowButton.h"
#include "ui/foundation/gdiplus/AdvGDIP.h"
#include "ui/foundation/style/AdvXPVS.h"
#include "ui/foundation/style/AdvStyleIF.h"  // IsComCtl6OrLater
#include "ui/styles/AdvToolBarAppearance.h"   // SetToolBarDefaultFont

// ---- Environment -----------------------------------------------------------------
// ThemesEnabled (visual styles in use) is the platform's style-services flag,
// declared in platform/Profile.h; it answers "no theme". No style-services
// object stands behind it: the flag is all the ribbon asks of one.
// True when desktop composition is on (never in the fixed profile).
bool IsCompositionEnabled();
// True when the shell reports the task bar as auto-hidden (never here: the
// platform has no task bar and answers "not auto-hidden").
bool IsTaskBarAutoHide();
// False for none; else the control and every parent have Visible set.
bool IsControlChainVisible(const TControl* Control);
// True when the keyboard focus lies in a window below the pager's window
// (not on the pager window itself); the climb stops after 50 parents.
bool PagerHasFocus(TWinControl* Pager);
// Takes hint windows, toolbar containers and windowed controls that cannot
// take the focus out of the list, keeping the others in order.
void RemoveUnfocusableControls(TList* List);
// 0 with the scenic ribbon look, else 3.
Integer BackgroundCornerRadius();

// ---- Colour arithmetic -----------------------------------------------------------
Cardinal ColorToOpaqueARGB(TColor Color);
// BlendColors lives with the glow button, whose glow mix builds on it.
// Each channel scaled by (100 - Percent) / 100, rounded.
TColor ShadeColor(TColor Color, Integer Percent);
// Each channel scaled by min(100 + Delta, 100) / 100; a channel of 0 becomes
// Delta when Delta is positive.
TColor ShiftColorPercent(TColor Color, Integer Delta);

// Sets every face and border colour of a glow button's colour set to clNone
// (nothing for none), through its setters.
void ClearGlowButtonAppearance(TGlowButtonAppearance* Appearance);

// ---- Gradient fills --------------------------------------------------------------
// Bands of solid colour, one Rectangle per band; Steps 0 counts as 1.
void FillStepGradient(TCanvas* Canvas, TColor FromColor, TColor ToColor, Integer Steps, const TRect& R,
                      bool Horizontal);
void FillAlphaGradientRect(HDC DC, const TRect& R, TColor TopColor, TColor BottomColor, Byte TopAlpha,
                           Byte BottomAlpha);
void FillAlphaFadeRect(HDC DC, const TRect& R, TColor Color, Byte TopAlpha, Byte BottomAlpha);
void FillAlphaRampRect(HDC DC, const TRect& R, TColor Color);
void FillGlassHighlight(HDC DC, const TRect& R);
void DrawAlphaGradientBox(HDC DC, const TRect& R, TColor FillColor, TColor BorderColor);
void FillAlphaFadeRectSoftRight(HDC DC, const TRect& R, TColor Color, Byte TopAlpha, Byte BottomAlpha);
// One half of a two-part face: solid base, then a radial or linear gradient
// over it (skipped when either colour is clNone).
void FillVistaHalf(TGPGraphics* Graphics, const TRect& R, TColor FromColor, TColor ToColor, TGDIPGradient Gradient,
                   bool Upper);
void FillGradientRect(TGPGraphics* Graphics, TCanvas* Canvas, TColor FromColor, TColor ToColor, const TRect& R);
void DrawMirrorGradientFrame(TCanvas* Canvas, const TRect& R, Integer TopHeight, TColor Color, TColor ColorTo,
                             TColor MirrorColor, TColor MirrorColorTo, TColor BorderColor, Integer Radius);

// ---- Lines, outlines, glyphs -----------------------------------------------------
void DrawGripLine(TCanvas* Canvas, const TPoint& P1, const TPoint& P2, bool Raised, bool Vertical);
void CenterRectOfSize(TRect& R, Integer Width, Integer Height);
void DrawPathLine(TGPGraphics* Graphics, TGPPen* Pen, Single X, Single Y, Single DX, Single DY);
void DrawLineOnDC(HDC DC, TColor Color, Single X, Single Y, Single DX, Single DY);
void DrawArcPath(TGPGraphics* Graphics, TGPPen* Pen, Single X, Single Y, Single Width, Single Height,
                 Single StartAngle, Single SweepAngle, bool Close);
void DrawRoundRectPath(TGPGraphics* Graphics, TGPPen* Pen, Single X, Single Y, Single Width, Single Height,
                       Single Radius);
void DrawRectPath(TGPGraphics* Graphics, TGPPen* Pen, Single X, Single Y, Single Width, Single Height);
void DrawRectOutline(TGPGraphics* Graphics, TCanvas* Canvas, TColor Color, const TRect& R);
// The small solid arrow of drop-down buttons and menu rows: rows of 5, 3
// and 1 pixels from P (pointing down), or columns pointing left or right.
enum TSmallArrowDirection : Byte { sadDown, sadLeft, sadRight };
void DrawSmallArrow(TCanvas* Canvas, const TPoint& P, TColor Color, TSmallArrowDirection Direction = sadDown);
void DrawDropDownArrow(TGPGraphics* Graphics, TCanvas* Canvas, TColor Color, const TPoint& P);
void DrawCloseGlyph(TCanvas* Canvas, const TRect& R, TColor Color, Integer Size, Integer PenWidth);
void DrawRestoreGlyph(TCanvas* Canvas, const TRect& R, TColor Color);
void DrawMaximizeGlyph(TCanvas* Canvas, const TRect& R, TColor Color);
void DrawMinimizeGlyph(TCanvas* Canvas, const TRect& R, TColor Color);

// ---- Text, pictures and the glass caption ---------------------------------------
// True when the canvas's font is a scalable (not a device) font that the
// system knows, so GDI+ may draw it.
bool IsScalableScreenFont(TCanvas* Canvas);
// Draws (Draw) or measures one caption; Alignment 0 left, 1 right, else
// centre. GDI+ with an anti-alias mode and a scalable font, else DrawTextW
// with Format. A caption too wide is cut (with "..." when Ellipsis) unless it
// may wrap. TextRect gets the measured box.
void DrawAntiAliasText(TCanvas* Canvas, Integer Alignment, UINT Format, const TRect& R, const String& Caption,
                       const String& WideCaption, TFont* Font, bool Enabled, bool Draw, TAntiAlias AntiAlias,
                       bool Ellipsis, bool WordWrap, TRect& TextRect);
// Caption text for glass; Alignment 0 near, 1 far, 2 centre.
void DrawRibbonText(TCanvas* Canvas, Integer Alignment, const TRect& R, const String& Caption,
                    const String& WideCaption, TFont* Font, bool Enabled, bool Draw, TAntiAlias AntiAlias,
                    bool ThroughBitmap, TColor BitmapColor, bool Glow, TRect& TextRect);
// One line of a window's caption in the caption band: never wrapped, cut
// with an ellipsis at its end (in its middle, keeping the last part of a
// path, with PathEllipsis) when it is wider than R, and every "&" written
// as it stands. Alignment as for DrawRibbonText; GDI+ unless aaNone.
void DrawRibbonTextLine(TCanvas* Canvas, Integer Alignment, const TRect& R, const String& Caption, TFont* Font,
                        TAntiAlias AntiAlias, bool PathEllipsis);
void DrawRibbonTextDC(HDC DC, Integer Alignment, const TRect& R, const String& Caption, const String& WideCaption,
                      TFont* Font, bool Enabled, bool Draw, TAntiAlias AntiAlias, TColor ShadowColor, bool Glow,
                      TRect& TextRect);
Integer MeasureRibbonTextWidth(TCanvas* Canvas, const String& Caption, const String& WideCaption, TFont* Font,
                               TAntiAlias AntiAlias);
// Writes a caption with the canvas's (rotated) font and underlines its
// hot-key character ("&&" is a literal "&", a final "&" no marker).
void DrawVerticalHotkeyText(TCanvas* Canvas, const String& Text, const TPoint& P);
// Draws image Index of the list at P through GDI+, keying out the colour of
// the image's bottom-left pixel.
void DrawImageListTransparent(TGPGraphics* Graphics, TCanvas* Canvas, const TPoint& P, TCustomImageList* Images,
                              Integer Index, bool Enabled);
// Draws a graphic at P through GDI+; with Transparent (and not PNG) the
// colour of its top-left pixel is keyed out.
void DrawGraphicTransparent(TGPGraphics* Graphics, TCanvas* Canvas, const TPoint& P, TGraphic* Picture,
                            bool Transparent);
// Glowing text on glass through the theme library (nothing without it).
void DrawGlassText(HDC DC, const String& Text, Integer Length, const TRect& R, HTHEME Theme, DWORD Flags);
void DrawGlassQATFrame(HDC DC, const TRect& R);
// The caption band of a glass window, composed off screen and copied to the
// control's window; nothing without the composited-window theme class.
void DrawGlassCaptionText(TWinControl* Control, TCanvas* Canvas, const String& Caption, const TRect& CaptionRect,
                          const TRect& SecondRect, Integer Reserved, bool DrawQATFrame, const TRect& QATRect,
                          TColor HighlightColor, bool Sheen);

// ---- Composite painters ----------------------------------------------------------
// The two-part gradient shape with border, focus mark and centred caption of
// tabs, pages and toolbar captions.
void DrawVistaGradient(TCanvas* Canvas, const TRect& R, TColor Color, TColor ColorTo, TColor ColorMirror,
                       TColor ColorMirrorTo, TColor BorderColor, TGDIPGradient Gradient,
                       TGDIPGradient MirrorGradient, const String& Caption, TFont* Font, bool Enabled, bool Focus,
                       TAntiAlias AntiAlias, bool Rounded);
// Frames of the small vista buttons, by place in a row; w and h are the
// rectangle's Right - 1 and Bottom - 1.
void DrawVistaFrame(TGPGraphics* Graphics, TColor Color, Single X, Single Y, Single W, Single H, Single Radius);
void DrawVistaFrameLeft(TGPGraphics* Graphics, TColor Color, Single X, Single Y, Single W, Single H, Single Radius);
void DrawVistaFrameMiddle(TGPGraphics* Graphics, TColor Color, Single X, Single Y, Single W, Single H,
                          Single Radius, bool FullSeparator);
void DrawVistaFrameRight(TGPGraphics* Graphics, TColor Color, Single X, Single Y, Single W, Single H,
                         Single Radius, bool FullSeparator);
// Face and frame of a small vista button. Shape: 0 single, 1 first of a row,
// 2 middle, 3 last.
void DrawVistaButtonFace(TCanvas* Canvas, const TRect& R, TColor Color, TColor ColorTo, TColor ColorMirror,
                         TColor ColorMirrorTo, TColor BorderColor, TGDIPGradient Gradient,
                         TGDIPGradient MirrorGradient, bool Transparent, bool DrawFrame, Integer Shape,
                         bool FullSeparator, bool Rounded);

// ---- Application-button menu glyphs ----------------------------------------------
// The default glyph of the application button and of its copy on the
// application menu's top band: a small page outline with lines and a
// drop-down arrow, centred in R (28 x 12 pixels). The arrow is the small
// solid arrow of DrawSmallArrow.
void DrawDefaultMenuShape(TCanvas* Canvas, const TGPRectF& R, TColor Color);
// The application button names the same glyph by this name.
inline void DrawMenuGlyph(TCanvas* Canvas, const TGPRectF& R, TColor Color) {
  DrawDefaultMenuShape(Canvas, R, Color);
}
// The flat glyph of the tones look: a page outline with lines and the small
// arrow, plain pens, no fill.
void DrawMetroMenuGlyph(TCanvas* Canvas, const TRect& R, TColor Color);
