#pragma once
// The points window: the exact coordinates of the two tool-approach points
// (written into all ten layers at once) and of the reference point of the
// active drawing.
#include <vector>

#include "app/ToolWindows.h"
#include "classlib/ComCtrls.h"
#include "classlib/Forms.h"
#include "classlib/StdCtrls.h"
#include "ui/controls/AdvGlowButton.h"

class TFPoints : public TForm {
  KESTRANE_CLASS(TFPoints, TForm)
public:
  TFPoints(TComponent* AOwner, TToolWindowHost* Host) : TForm(AOwner), FHost(Host) {}
  ~TFPoints() override;

  TPageControl* PageControl1 = nullptr;
  TTabSheet* TabSheet1 = nullptr;
  TTabSheet* TabSheet2 = nullptr;
  TEdit* KnifePointLeftx = nullptr;
  TEdit* KnifePointLefty = nullptr;
  TEdit* KnifePointRightx = nullptr;
  TEdit* KnifePointRighty = nullptr;
  TEdit* RefPointx = nullptr;
  TEdit* RefPointy = nullptr;
  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label3 = nullptr;
  TLabel* Label4 = nullptr;
  TLabel* Label5 = nullptr;
  TLabel* Label6 = nullptr;
  TAdvGlowButton* SetKnife = nullptr;
  TAdvGlowButton* SetRef = nullptr;
  // Below the pages: which value is a radius.
  TLabel* RadiusNote = nullptr;

  void ShowPoints();
  // OK of each page: false when a value was refused (the user was told and
  // the fields show the drawing's points again). Each change of the drawing
  // is a step of its undo history.
  bool SetKnifeClick();
  bool SetRefClick();
  // Applies what was typed into the fields since they last showed the
  // drawing, as OK of its page does; true when nothing was typed or all of
  // it was taken. Leaving a field, leaving the window, Confirm and the
  // commands that read the drawing apply it.
  bool ApplyTyped();
  // The same without a word (ApplyQuietly): autosave keeps what was typed.
  bool ApplyTypedQuietly() { return FTyped.ApplyQuietly(); }
  void PrehodLabely();
  // The key filter of the six edits: Key becomes 0 when it is discarded.
  void KnifePointLeftxKeyPress(Char& Key);
  void HideAll(const String& astr);
  void SetEnableAll(bool jak);
  void FormShow();
  void FormClose(TCloseAction& Action);

protected:
  void CreateComponents() override;

private:
  // The value an edit stands for: the exact value shown by ShowPoints while
  // the text is still the one shown, else what the user typed. A typed text
  // that is no number is refused with a message naming the field (its
  // caption): false, and Into stays as it was.
  bool Value(const TEdit* Edit, const TLabel* Caption, Extended& Into) const;
  void Show(TEdit* Edit, Extended Value, bool Inch);
  // Whether a field of the approach points, of the reference point, was typed.
  bool TypedKnife() const;
  bool TypedRef() const;
  // Takes the approach points, the reference point or both from their
  // fields as their OKs do, then shows the drawing's points again; one step
  // of the undo history for all of it. False when a value was refused.
  bool SetPoints(bool Knife, bool Ref);
  // The end of SetKnifeClick and SetRefClick: the fields show the drawing's
  // points again and a change is a step of its own, unless SetPoints runs
  // them, which does both once for all.
  void Refreshed(TFCADMain* w, bool Changed);
  bool FTogether = false;
  bool FStepDue = false;

  TToolWindowHost* FHost;
  String FPlacementIni;
  TTypedValues FTyped;
  struct TShown {
    const TEdit* Edit = nullptr;
    String Text;
    Extended Value = 0;
  };
  std::vector<TShown> FShown;
};

extern TFPoints* FPoints;
