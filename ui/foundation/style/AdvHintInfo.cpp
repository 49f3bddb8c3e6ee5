/*
 * Holds a hint's content and copies it by value, with the notes and picture objects made once in
 * the constructor and only refilled later, so pointers from Notes and Picture stay valid as long
 * as the hint lives.
 */
#include "ui/foundation/style/AdvHintInfo.h"

TAdvHintInfo::TAdvHintInfo() : FNotes(std::make_unique<TStringList>()), FPicture(std::make_unique<TGDIPPicture>()) {}

TAdvHintInfo::~TAdvHintInfo() = default;

void TAdvHintInfo::SetNotes(const TStrings* Value) { FNotes->Assign(Value); }

void TAdvHintInfo::SetPicture(const TGDIPPicture* Value) { FPicture->Assign(Value); }

void TAdvHintInfo::Assign(const TPersistent* Source) {
  auto* src = dynamic_cast<const TAdvHintInfo*>(Source);
  // The cast gives null for a null source as well as for another class, and both leave the hint
  // unchanged.
  if (!src || src == this) return;
  FTitle = src->FTitle;
  FNotes->Assign(src->FNotes.get());
  FShowHelp = src->FShowHelp;
  FPicture->Assign(src->FPicture.get());
  FWideTitle = src->FWideTitle;
  FWideNotes = src->FWideNotes;
}

// Notes count as empty by their joined text, not by their number of lines.
bool TAdvHintInfo::IsEmpty() const { return FTitle.empty() && FNotes->Text().empty(); }

namespace {
// The stored form: the owning control writes these by name.
const auto hintInfoProps = TPublished<TAdvHintInfo>()
                               .Str(u"Title", &TAdvHintInfo::Title, &TAdvHintInfo::SetTitle)
                               .Object(u"Notes", &TAdvHintInfo::Notes)
                               .Object(u"Picture", &TAdvHintInfo::Picture)
                               .Bool(u"ShowHelp", &TAdvHintInfo::ShowHelp, &TAdvHintInfo::SetShowHelp);
}  // namespace
