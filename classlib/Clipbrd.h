#pragma once
// The clipboard of the class library: pictures go on it by Assign and come
// back by assigning it to a bitmap or a picture.
#include "classlib/Graphics.h"

KESTRANE_EXCEPTION(EClipboardException, Exception)

class TClipboard : public TPersistent {
  KESTRANE_CLASS(TClipboard, TPersistent)
public:
  // A bitmap, any other graphic or a picture: its picture replaces what the
  // clipboard held. Raises EClipboardException "Cannot copy the picture to
  // the clipboard" when the clipboard takes none (an empty picture).
  void Assign(const TPersistent* Source) override;
  // Whether the clipboard holds a picture.
  bool HasPicture() const;
  // Into a bitmap or a picture; one left empty when the clipboard holds no
  // picture.
  void AssignTo(TPersistent* Dest) const override;
};

// The one clipboard of the program.
TClipboard* Clipboard();
