#pragma once
// Qt helpers shared by the .cpp files of the standard controls, menus and
// dialogs. Included by classlib .cpp files only.
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QKeyEvent>
#include <QString>
#include <QStyledItemDelegate>

#include <functional>

#include "classlib/Graphics.h"
#include "classlib/StdCtrls.h"

class QPainter;
class TCustomImageList;

namespace nativeqt {

inline QString Q(const String& s) { return QString::fromStdU16String(s); }
inline String S(const QString& s) { return s.toStdU16String(); }
QColor QtColor(TColor c);
QFont QtFont(TFont* f);
// The Qt key of a virtual key (0 when there is none).
int QtKeyOfVK(Word vk);
// The virtual key of a Qt key (0 when there is none).
Word VKOfQtKey(int key);
Qt::KeyboardModifiers CurrentModifiers();
// Image Index of an image list as an icon (a null icon when there is none).
QIcon IconOf(TCustomImageList* Images, Integer Index);

// Paints an owner-drawn item through a GDI context on the painter: the
// canvas is set up as for a standard item (brush and font colours of the
// state), the event draws, and a focused item gets its focus rectangle.
void DrawOwnerItem(TCanvas* Canvas, TFont* Font, TColor Color, QPainter* Painter, const TRect& Rect,
                   TOwnerDrawState State, const std::function<void()>& Draw);

// An item delegate that hands drawing and measuring to the control.
class OwnerDrawDelegate : public QStyledItemDelegate {
public:
  using PaintFn = std::function<void(QPainter*, int index, const QRect&, TOwnerDrawState)>;
  using SizeFn = std::function<int(int index)>;
  OwnerDrawDelegate(QObject* parent, PaintFn paint, SizeFn size)
      : QStyledItemDelegate(parent), FPaint(std::move(paint)), FSize(std::move(size)) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
  PaintFn FPaint;
  SizeFn FSize;
};

}  // namespace nativeqt
