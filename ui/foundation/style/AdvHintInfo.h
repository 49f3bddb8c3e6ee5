#pragma once
// The content of an Office-style hint: a title, lines of notes, a picture
// and whether the help line shows.
#include "classlib/Lists.h"
#include "classlib/Object.h"
#include "ui/foundation/pictures/GDIPicture.h"

class TAdvHintInfo : public TPersistent {
  KESTRANE_CLASS(TAdvHintInfo, TPersistent)
public:
  TAdvHintInfo();
  ~TAdvHintInfo() override;
  // Copies another hint's content; any other source is ignored.
  void Assign(const TPersistent* Source) override;
  // True when the title and the notes are empty (picture, help flag and the
  // wide texts are not looked at).
  bool IsEmpty() const;

  const String& Title() const { return FTitle; }
  void SetTitle(const String& Value) { FTitle = Value; }
  TStringList* Notes() const { return FNotes.get(); }
  void SetNotes(const TStrings* Value);
  TGDIPPicture* Picture() const { return FPicture.get(); }
  void SetPicture(const TGDIPPicture* Value);
  bool ShowHelp() const { return FShowHelp; }
  void SetShowHelp(bool Value) { FShowHelp = Value; }
  const String& WideTitle() const { return FWideTitle; }
  void SetWideTitle(const String& Value) { FWideTitle = Value; }
  const String& WideNotes() const { return FWideNotes; }
  void SetWideNotes(const String& Value) { FWideNotes = Value; }

private:
  String FTitle;
  std::unique_ptr<TStringList> FNotes;
  std::unique_ptr<TGDIPPicture> FPicture;
  bool FShowHelp = false;
  String FWideTitle;
  String FWideNotes;
};

// A control that chooses its hint by the cursor position (client
// coordinates); the result belongs to the control.
class IKSOfficeHint {
public:
  static constexpr const char* IID = "{B7E98AA5-9E7A-4036-BF26-AB2F557A5CDD}";
  virtual void GetOfficeHint(TPoint Pos, TAdvHintInfo*& HintInfo) = 0;

protected:
  virtual ~IKSOfficeHint() = default;
};
