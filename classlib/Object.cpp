/*
 * Assignment falls to the source's AssignTo; the base version only raises, and Dest equal to this
 * stands for a nil source.
 */
#include "classlib/Object.h"

void TPersistent::Assign(const TPersistent* Source) {
  if (Source) {
    Source->AssignTo(this);
    return;
  }
  AssignTo(this);  // nil source: let the class report it
}

void TPersistent::AssignTo(TPersistent* Dest) const {
  String src = u"nil";
  if (this != Dest) src = ClassName();
  throw EConvertError(u"Cannot assign a " + src + u" to a " + Dest->ClassName());
}
