#pragma once
// The mini-HTML renderer: measures, hit-tests and paints the small markup of
// hints, status panels, panels and check lists (B, I, U, S, FONT, A, P, BR,
// HR, IMG, lists, BODY backgrounds and a few more). One renderer serves
// every control; nothing here keeps state between calls.
#include "classlib/Graphics.h"
#include "ui/foundation/pictures/PictureContainer.h"

// Measures (MeasureOnly), hit-tests (HitTestOnly) or paints Text in Rect.
// BiDiMode is the calling control's TBiDiMode ordinal (0 left to right,
// 1 right to left, 2 no alignment, 3 reading only); the enumeration lives
// with the controls, and its values pass here as they are.
// The canvas's font, pen and brush come back as they were. The result is
// true when (HitX, HitY) lies on an anchor's text or on a picture in an
// anchor; AnchorValue, AnchorTitle, HoverRect and MouseLink then describe it.
// XSize is the widest line plus 2, YSize the sum of the line heights.
bool DrawHtmlText(TCanvas* Canvas, const String& Text, const TRect& Rect, TCustomImageList* Images, Integer HitX,
                  Integer HitY, Integer FocusLink, Integer HoverLink, Integer ShadowOffset, bool HitTestOnly,
                  bool MeasureOnly, bool PrintMode, bool Selected, bool BlinkVisible, bool HoverEnabled,
                  bool WordWrap, Double ImageScale, TColor URLColor, TColor HoverColor, TColor HoverFontColor,
                  TColor ShadowColor, String& AnchorValue, String& PlainText, String& AnchorTitle, Integer& XSize,
                  Integer& YSize, Integer& LinkCount, Integer& MouseLink, TRect& HoverRect,
                  THTMLPictureCache* PictureCache, TPictureContainer* PictureContainer, Integer LineSpacing,
                  Integer BiDiMode = 0);

// ---- Support routines ----------------------------------------------------------

// "clred", "clbtnface", ... (exact, lower case); any other name gives 0.
TColor ColorFromHtmlName(const String& Name);
Integer HexPairToInt(const String& Text);
// "#RRGGBB" (upper-case digits) as a colour.
TColor HexColorToColor(const String& Text);
// The leading integer of a text ("12px" 12, "$1F" 31); the sign counts only
// when the whole text converts ("-5" -5, "-5x" 5).
Integer HtmlStrToInt(const String& Text);
// 1-based position without regard to case; 0 when absent.
Integer PosIgnoreCase(const String& Pattern, const String& Text);
// 1-based position (exact), also stored in Position.
Integer VarPos(const String& Pattern, const String& Text, Integer& Position);
// Replaces the first occurrence without regard to case; false when none.
bool ReplaceFirstIgnoreCase(const String& Pattern, const String& Replacement, String& Text);
// "<#tag>" becomes "#tag".
String UnwrapHashTags(const String& Text);
// Drops line feeds and carriage returns; with Convert each carriage return
// becomes "<BR>".
String ConvertLineBreaks(const String& Text, bool Convert);
void ConvertLineBreaks(const String& Text, bool Convert, String& Result);
bool IsDirectory(const String& Path);
// Draws the bitmap stretched into Rect.
void StretchDrawDIB(TCanvas* Canvas, const TRect& Rect, TBitmap* Bitmap);
// Draws (Draw) or only measures a shell icon named by an index, a file or an
// extension; Size receives its size. The platform has no shell image list
// yet: nothing is drawn and the size is 0 x 0.
void DrawSystemIcon(TCanvas* Canvas, Integer X, Integer Y, const String& Name, bool Large, bool Draw, bool Print,
                    Double Scale, TSize& Size);
// A banded gradient of Count bands (0 counts as 1), framed when Frame is not
// clNone.
void FillHtmlGradient(TCanvas* Canvas, TColor FromColor, TColor ToColor, bool Horizontal, const TRect& Rect,
                      Integer Count, TColor Frame);
// Rotates the canvas font by Angle degrees; Kept receives what
// RestoreUnrotatedFont needs to put the font back.
void SelectRotatedFont(TCanvas* Canvas, Integer Angle, Integer& Kept);
void RestoreUnrotatedFont(TCanvas* Canvas, Integer Kept);
// Right-to-left adjustment of DrawText flags on a middle-eastern system.
// BiDiMode as in DrawHtmlText.
Integer BiDiDrawTextFlags(Integer Flags, Integer BiDiMode);
// Whether the system locale is middle-eastern (false in the fixed profile;
// tests switch it).
extern bool SysLocaleMiddleEast;
