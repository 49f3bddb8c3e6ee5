#pragma once
// The element properties window: one inner element of the edited layer of
// the active drawing, its ends (and an arc's centre and radius), and the
// feed, spindle speed and 3-D value the NC generation reads. Choosing an
// element in its list also marks it in the drawing.
#include "app/ToolWindows.h"
#include "classlib/ComCtrls.h"
#include "classlib/ExtCtrls.h"
#include "classlib/Forms.h"
#include "classlib/StdCtrls.h"

struct oLCObjectR;

class TFProperties : public TForm {
  KESTRANE_CLASS(TFProperties, TForm)
public:
  TFProperties(TComponent* AOwner, TToolWindowHost* Host) : TForm(AOwner), FHost(Host) {}
  ~TFProperties() override;

  TComboBox* ComboBox1 = nullptr;
  TPageControl* PageControl1 = nullptr;
  TTabSheet* TabSheet1 = nullptr;
  TTabSheet* TabSheet2 = nullptr;
  TTabSheet* TabSheet3 = nullptr;
  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Radius = nullptr;
  TLabel* center = nullptr;
  TLabel* spx = nullptr;
  TLabel* spy = nullptr;
  TLabel* epx = nullptr;
  TLabel* epy = nullptr;
  TLabel* rad = nullptr;
  TLabel* cx = nullptr;
  TLabel* cy = nullptr;
  TRadioGroup* Feed = nullptr;
  TRadioGroup* Speed = nullptr;
  TEdit* FeedReal = nullptr;
  TEdit* SpeedReal = nullptr;
  TRadioButton* None3D = nullptr;
  TRadioButton* Custom3D = nullptr;
  TEdit* Real3D = nullptr;

  void ComboBox1Change();
  void FeedClick();
  void SpeedClick();
  void FeedRealChange();
  void SpeedRealChange();
  void None3DClick();
  void Custom3DClick();
  void Real3DChange();
  // Leaving a feed, speed or 3-D field whose text is no number: the field
  // shows the element's value again and a message names the field.
  void RefuseNoNumber(TEdit* Edit, const String& Field);
  // Takes what was typed into the feed, speed and 3-D fields since they
  // last showed the element: a field the element cannot take from its text
  // (no number, 0, or a feed or speed below 0 other than the default -1)
  // is refused with a message and shows again the value the element had
  // when the field was entered (false); a value taken that changed the
  // element is an undo step of the drawing.
  // Leaving a field, leaving the window, Confirm and the commands that
  // read the drawing apply it.
  bool ApplyTyped();
  // The same without a word (ApplyQuietly): autosave keeps what was typed.
  bool ApplyTypedQuietly() { return FTyped.ApplyQuietly(); }
  void HideAll(const String& astr);
  void SetEnableAll(bool jak);
  // The caption names the window and the edited layer whose elements it
  // lists ("Properties - Layer 2"); with Layer 0 only the window.
  void ShowLayer(Integer Layer);
  void FormShow();
  void FormClose(TCloseAction& Action);

  // The element the list's chosen item stands for, in the active drawing's
  // edited layer; nullptr without a drawing, without a chosen item, or for
  // an item outside the inner elements.
  oLCObjectR* Element();

protected:
  void CreateComponents() override;

private:
  void SetEditable(TEdit* Edit, bool On);
  // One typed field: false when it was refused.
  bool TakeTyped(TEdit* Edit);
  // Whether the element takes Value typed into Edit.
  bool Takes(const TEdit* Edit, double Value) const;
  // Stores a number typed into Edit that the element takes and that
  // changes it.
  void StoreTyped(TEdit* Edit);
  // Puts back the value, the drawing's modified mark and the undo step due
  // from when Edit was entered (when it was), and shows the value held.
  void TakeBack(TEdit* Edit, oLCObjectR& Element);
  // The element's value a field edits.
  Extended& Held(oLCObjectR& Element, const TEdit* Edit) const;
  void ShowHeld(TEdit* Edit, Extended Value);
  // Records the drawing as the next undo step.
  void RecordStep();
  TToolWindowHost* FHost;
  TTypedValues FTyped;
  // A typed value was stored in the element and is not yet an undo step.
  bool FStepDue = false;
  String FPlacementIni;
  // The window's own caption (its language file's) and the layer shown.
  String FTitle;
  Integer FLayer = 0;
  // Set while the window writes the shown element into its fields: those
  // writes are not the user's edits.
  bool FShowing = false;
  // The value and the drawing's modified mark when a feed, speed or 3-D field
  // was entered, and that field.
  Extended FEntered = 0;
  bool FEnteredModified = false;
  bool FEnteredStepDue = false;
  TEdit* FEnteredEdit = nullptr;
};

extern TFProperties* FProperties;
