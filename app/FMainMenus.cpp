// The main window paints its classic menu and the recent-file items itself:
// the menu bar's entries and the items below them each have their measure
// and draw handlers.
#include "app/FMain.h"
#include "classlib/Graphics.h"
#include "classlib/Menus.h"

namespace {

const TColor kSelectedPen = RGB(97, 118, 152);
const TColor kSelectedBrush = RGB(143, 158, 184);
const TColor kGrey = RGB(128, 128, 128);
// Room for the check mark of a checked item in a menu without images.
constexpr Integer kCheckWidth = 16;
// The picture of the menu's images drawn for a checked item without one.
constexpr Integer kCheckMarkImage = 44;
constexpr Integer kSeparatorHeight = 9;

void MenuFont(TCanvas* C, Integer Size) {
  C->Font()->SetName(u"MS Sans Serif");
  C->Font()->SetSize(Size);
  C->Font()->SetStyle(TFontStyles{});
}

// The caption with its first accelerator mark removed.
String ShownCaption(const String& Caption) {
  String s = Caption;
  const auto at = s.find(u'&');
  if (at != String::npos) s.erase(at, 1);
  return s;
}

void FillItem(TCanvas* C, const TRect& R, bool Selected, TColor Normal) {
  C->Pen()->SetColor(Selected ? kSelectedPen : Normal);
  C->Brush()->SetColor(Selected ? kSelectedBrush : Normal);
  C->Brush()->SetStyle(bsSolid);
  C->Rectangle(R);
}

void WriteCentred(TCanvas* C, const TRect& R, Integer X, const String& Text, bool Enabled) {
  C->Font()->SetColor(Enabled ? clBlack : kGrey);
  C->Brush()->SetStyle(bsClear);
  C->TextOut(X, R.Top + (R.Height() - C->TextHeight(Text)) / 2, Text);
}

TMenuItem* ItemOf(TObject* Sender) { return dynamic_cast<TMenuItem*>(Sender); }

}  // namespace

void TFMain::UniversalHighMeasureItem(TObject* Sender, TCanvas* ACanvas, Integer& Width, Integer& Height) {
  TMenuItem* item = ItemOf(Sender);
  if (!item) return;
  MenuFont(ACanvas, 10);
  Width = ACanvas->TextWidth(item->Caption());
  Height = 20;
}

void TFMain::UniversalHIGHDrawItem(TObject* Sender, TCanvas* ACanvas, TRect ARect, bool Selected) {
  TMenuItem* item = ItemOf(Sender);
  if (!item) return;
  FillItem(ACanvas, ARect, Selected, clBtnFace);
  if (item->IsLine()) {
    const Integer y = ARect.Top + ARect.Height() / 2;
    ACanvas->Pen()->SetColor(clBlack);
    ACanvas->MoveTo(ARect.Left + 2, y);
    ACanvas->LineTo(ARect.Right - 2, y);
    ACanvas->Pen()->SetColor(kGrey);
    ACanvas->MoveTo(ARect.Left + 2, y + 1);
    ACanvas->LineTo(ARect.Right - 2, y + 1);
    return;
  }
  MenuFont(ACanvas, 10);
  WriteCentred(ACanvas, ARect, ARect.Left + 5, ShownCaption(item->Caption()), item->Enabled());
}

void TFMain::UniversalMeasureItem(TObject* Sender, TCanvas* ACanvas, Integer& Width, Integer& Height) {
  TMenuItem* item = ItemOf(Sender);
  if (!item) return;
  MenuFont(ACanvas, 10);
  Width = ACanvas->TextWidth(item->Caption() + ShortCutToText(item->ShortCut())) + 130;
  // A separator is a line between items, not a row of its own: as high as
  // a row it read as an empty gap.
  Height = item->IsLine() ? kSeparatorHeight : 20;
}

void TFMain::UniversalDrawItem(TObject* Sender, TCanvas* ACanvas, TRect ARect, bool Selected) {
  TMenuItem* item = ItemOf(Sender);
  if (!item) return;
  FillItem(ACanvas, ARect, Selected, clMenu);
  if (item->IsLine()) {
    const Integer y = ARect.Top + ARect.Height() / 2;
    ACanvas->Pen()->SetColor(clBlack);
    ACanvas->MoveTo(ARect.Left, y);
    ACanvas->LineTo(ARect.Right, y);
    return;
  }
  Integer x = ARect.Left + 5;
  TMenu* menu = item->GetParentMenu();
  TCustomImageList* images = menu ? menu->Images() : nullptr;
  if (images) {
    // The item's picture, or the check mark for a checked item without one;
    // greyed while the item is disabled.
    Integer index = item->ImageIndex();
    if (index < 0 && item->Checked()) index = kCheckMarkImage;
    images->Draw(ACanvas, ARect.Left + 2, ARect.Top + 4, index, item->Enabled());
    x += images->Width();
  } else if (item->Checked()) {
    // A tick where an image would stand.
    const Integer cy = ARect.Top + ARect.Height() / 2;
    ACanvas->Pen()->SetColor(item->Enabled() ? clBlack : kGrey);
    for (Integer d = 0; d < 2; ++d) {
      ACanvas->MoveTo(ARect.Left + 4, cy - 1 + d);
      ACanvas->LineTo(ARect.Left + 7, cy + 2 + d);
      ACanvas->LineTo(ARect.Left + 13, cy - 4 + d);
    }
    x += kCheckWidth;
  }
  MenuFont(ACanvas, 10);
  WriteCentred(ACanvas, ARect, x, ShownCaption(item->Caption()), item->Enabled());
  const String keys = ShortCutToText(item->ShortCut());
  if (!keys.empty()) {
    MenuFont(ACanvas, 8);
    WriteCentred(ACanvas, ARect, ARect.Right - 5 - ACanvas->TextWidth(keys), keys, item->Enabled());
  }
}

void TFMain::PaintMenuItems(TMenuItem* Parent, bool TopLevel) {
  for (Integer i = 0; i < Parent->Count(); ++i) {
    TMenuItem* item = Parent->Items(i);
    if (TopLevel) {
      // The platform's menu bar lays out its entries by their texts only
      // (an owner-drawn entry lands on top of the others), so the bar's
      // entries keep the platform's look; their handlers stay ready for a
      // bar that asks for them.
    } else {
      item->OnMeasureItem = [this](TObject* s, TCanvas* c, Integer& w, Integer& h) { UniversalMeasureItem(s, c, w, h); };
      item->OnDrawItem = [this](TObject* s, TCanvas* c, TRect r, bool sel) { UniversalDrawItem(s, c, r, sel); };
    }
    PaintMenuItems(item, false);
  }
}
