#include "classlib/Collate.h"

#include <QCollator>
#include <QLocale>
#include <QString>

#include "classlib/SysUtils.h"

Integer AnsiCompareStr(const String& a, const String& b) {
  // A system without a language of its own (the C locale) orders by the
  // character codes, capitals first; it gets the common order of the Latin
  // script instead, as a user expects a list of names to read.
  static const QCollator collator = [] {
    QLocale locale = QLocale::system();
    if (locale.language() == QLocale::C) locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator c(locale);
    c.setCaseSensitivity(Qt::CaseSensitive);
    return c;
  }();
  const int r = collator.compare(QString::fromStdU16String(a), QString::fromStdU16String(b));
  if (r != 0) return r < 0 ? -1 : 1;
  return CompareStr(a, b);
}
