#pragma once
// The busy window the print window shows while it prepares or prints.
#include "classlib/Forms.h"
#include "classlib/StdCtrls.h"

class TFWorking : public TForm {
  KESTRANE_CLASS(TFWorking, TForm)
public:
  explicit TFWorking(TComponent* AOwner) : TForm(AOwner) {}
  TLabel* Label1 = nullptr;
  void FormShow();

protected:
  void CreateComponents() override;
};

extern TFWorking* FWorking;
