#pragma once
// The filter combo box of file dialogs: a drop-down list of the filter's
// descriptions whose Mask is the pattern of the chosen one.
#include "classlib/StdCtrls.h"

class TFilterComboBox : public TCustomComboBox {
  KESTRANE_CLASS(TFilterComboBox, TCustomComboBox)
public:
  explicit TFilterComboBox(TComponent* AOwner);
  // "Drawings (*.dw1)|*.dw1|All files (*.*)|*.*"; setting it chooses the first.
  const String& Filter() const { return FFilter; }
  void SetFilter(const String& Value);
  // The pattern of the chosen description ("*.*" when there is none).
  String Mask() const;

private:
  String FFilter;
  std::vector<String> FMasks;
};
