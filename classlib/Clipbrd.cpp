/*
 * Moves pictures between graphics objects and the system clipboard through the platform layer,
 * with one clipboard object created on first use. Assign turns its source into a bitmap and hands
 * that over; AssignTo goes the other way and copies the clipboard's bitmap into the target. Other
 * kinds of source and target are left to the base class.
 */
#include "classlib/Clipbrd.h"

#include <memory>

#include "platform/Clipboard.h"

TClipboard* Clipboard() {
  static std::unique_ptr<TClipboard> clipboard(CreateObject<TClipboard>());
  return clipboard.get();
}

void TClipboard::Assign(const TPersistent* Source) {
  const TGraphic* graphic = dynamic_cast<const TGraphic*>(Source);
  if (auto* p = dynamic_cast<const TPicture*>(Source)) graphic = p->Graphic();
  if (!graphic) {
    TPersistent::Assign(Source);
    return;
  }
  // Any graphic travels as the pixels of a bitmap.
  TBitmap bmp;
  bmp.Assign(graphic);
  if (bmp.Empty() || !platform::SetClipboardBitmap(bmp.Handle()))
    throw EClipboardException(u"Cannot copy the picture to the clipboard");
}

bool TClipboard::HasPicture() const { return platform::ClipboardHasBitmap(); }

void TClipboard::AssignTo(TPersistent* Dest) const {
  TBitmap* bmp = dynamic_cast<TBitmap*>(Dest);
  auto* picture = dynamic_cast<TPicture*>(Dest);
  if (picture) bmp = picture->Bitmap();
  if (!bmp) {
    TPersistent::AssignTo(Dest);
    return;
  }
  bmp->SetSize(0, 0);
  HBITMAP shot = platform::GetClipboardBitmap();
  if (!shot) return;
  SIZE size{0, 0};
  GetBitmapSize(shot, &size);
  bmp->SetSize(size.cx, size.cy);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, shot);
  BitBlt(bmp->Canvas()->Handle(), 0, 0, size.cx, size.cy, dc, 0, 0, SRCCOPY);
  // The bitmap has to leave the device context before it is deleted, because GDI does not delete a
  // selected bitmap.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(shot);
}
