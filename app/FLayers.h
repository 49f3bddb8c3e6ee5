#pragma once
// The layers window: which of the ten contour layers of the active drawing
// are shown (the ticks) and which one is edited (the selected entry). At
// least one entry stays ticked, and the edited layer is a ticked one.
#include <array>

#include "app/ToolWindows.h"
#include "classlib/CheckLst.h"
#include "classlib/Forms.h"
#include "classlib/StdCtrls.h"

class TFLayers : public TForm {
  KESTRANE_CLASS(TFLayers, TForm)
public:
  TFLayers(TComponent* AOwner, TToolWindowHost* Host) : TForm(AOwner), FHost(Host) {}
  ~TFLayers() override;

  TCheckListBox* CheckLB = nullptr;
  TLabel* Label1 = nullptr;
  // The ticks and the selected entry, kept while the entry texts are rebuilt.
  std::array<bool, 10> state{};
  Integer idx = 0;

  void SetAll(bool jak);
  void Unlock();
  void CheckLBClick();
  void CheckLBClickCheck();
  void FormShow();
  void FormClose(TCloseAction& Action);
  // The ticks follow the drawing's shown layers and the selection its
  // edited layer (a drawing window becoming active).
  void ShowDrawing(const class TDrawCurve& DC);

protected:
  void CreateComponents() override;

private:
  // Steps 2 to 5 of the selection: the edited layer follows the selected
  // entry, the drawing is redrawn and the element list rebuilt.
  void TakeSelection();
  TToolWindowHost* FHost;
  String FPlacementIni;
};

extern TFLayers* FLayers;
