#pragma once
// The coordinate window: the exact values of the construction that the
// active drawing tool is building, the free ones editable. OK recomputes the
// construction from the typed values; "L" and "R" snap its ends to the
// drawing's border points. One panel per tool; only the current one shows.
#include <vector>

#include "app/ToolWindows.h"
#include "classlib/Buttons.h"
#include "classlib/ExtCtrls.h"
#include "classlib/Forms.h"
#include "classlib/StdCtrls.h"
#include "ui/controls/AdvGlowButton.h"

class TFProportions : public TForm {
  KESTRANE_CLASS(TFProportions, TForm)
public:
  TFProportions(TComponent* AOwner, TToolWindowHost* Host) : TForm(AOwner), FHost(Host) {}
  ~TFProportions() override;

  // The panel kind 0..7: Select, Line, Curve, LCL, Curve2x, curve3x, CLC, Move.
  Integer PanelKind = 0;

  TAdvGlowButton* BOK = nullptr;
  TSpeedButton* FindLeft = nullptr;
  TSpeedButton* FindRight = nullptr;

  void ShowPanel(bool Bool);
  void ShowCoordinates();
  // False when the values could not be applied (the user was told why).
  bool SetCoordinates(Integer testfind);
  // Applies what was typed into the current panel since its last refresh,
  // as OK does; true when nothing was typed or the construction took it.
  // Leaving a field, leaving the window and Confirm apply it, so that the
  // value a field shows is the value the construction has.
  bool ApplyTyped();
  // The same without a word (ApplyQuietly): autosave keeps what was typed.
  bool ApplyTypedQuietly() { return FTyped.ApplyQuietly(); }
  void ProportionsLabels(bool celni);
  void HideAll(const String& astr);
  void SetEnableAll(bool jak);

  void BOKClick();
  // What OK does: the construction from the fields, then the fields from
  // the construction; false when the values were refused (the user was told).
  bool Ok();
  void FindLeftClick();
  void FindRightClick();
  void FormKeyUp(Word Key, TShiftState Shift);
  void FormShow();
  void FormClose(TCloseAction& Action);

  // The panel of a kind (nullptr outside 0..7).
  TPanel* Panel(Integer Kind) const;
  // A value field by name: an edit or a label.
  TEdit* Edit(const String& Name) const;
  TLabel* ValueLabel(const String& Name) const;
  // The caption label in front of a value field.
  TLabel* CaptionLabel(const String& Name) const;
  // The line below a panel's fields that says X is a radius.
  TLabel* RadiusNote(Integer Kind) const;
  // The text a value field shows.
  String FieldText(const String& Name) const;
  // The edited mark of an edit field (false for fields without one).
  bool Edited(const String& Name) const;
  void SetEdited(const String& Name, bool Value);
  // The move tool starts with neither move mark set.
  void ClearMoveMarks();

protected:
  void CreateComponents() override;

private:
  struct TField {
    String name;
    TControl* value = nullptr;  // TEdit or TLabel
    TEdit* edit = nullptr;
    TLabel* caption = nullptr;
    Integer src = 0;   // what it shows, see the source
    Integer k = 0;     // point or radius number
    Integer role = 0;  // caption message
    Integer num = 0;   // number in the caption (0 none)
    Char axis = 0;     // 'H', 'V', 'R' (radius) or 'D' (distance)
    bool marked = false;
    bool hasMark = false;
  };
  struct TPanelFields {
    TPanel* panel = nullptr;
    std::vector<TField> fields;
    // Below the fields: which value is a radius.
    TLabel* note = nullptr;
  };
  const TField* Find(const String& Name) const;
  TField* Find(const String& Name);
  // A typed field's number; a text that is no number is refused with a
  // message naming the field, and the construction that asked ends there.
  Extended Read(const String& Name) const;
  bool Marked(const String& Name) const { return Edited(Name); }
  void ClearMarks();
  void PlaceButtons();
  TToolWindowHost* FHost;
  std::vector<TPanelFields> FPanels;
  String FPlacementIni;
  // The fields typed into since the last refresh.
  TTypedValues FTyped;
  bool InchUnits() const;
};

extern TFProportions* FProportions;
