// The CAM programming centre's Office pager: three pages, "Macros",
// "CNC program" and "Simulation", in this order.
#include "app/FCAMC.h"
#include "ui/pager/AdvOfficePager.h"

namespace cam_pager {

// Builds the pager and its pages into the form's own fields, then offers free functions that reach
// them through plain pointers. Create must run before those fields are used; the index and handler
// functions accept a null pager.
void Create(TFCAMC* F) {
  F->AdvOfficePager1 = CreateObject<TAdvOfficePager>(F);
  F->AdvOfficePager1->SetName(u"AdvOfficePager1");
  F->AdvOfficePager1->SetParent(F);
  F->AdvOfficePager1->SetAlign(alClient);
  auto page = [F](const String& name, const String& caption) {
    auto* p = CreateObject<TAdvOfficePage>(F);
    p->SetName(name);
    p->SetCaption(caption);
    F->AdvOfficePager1->AddAdvPage(p);
    return p;
  };
  F->AdvOfficePager11 = page(u"AdvOfficePager11", u"Macros");
  F->AdvOfficePager12 = page(u"AdvOfficePager12", u"CNC program");
  F->AdvOfficePager13 = page(u"AdvOfficePager13", u"Simulation");
}

TWinControl* PageControl(TAdvOfficePage* Page) { return Page; }
TControl* PagerControl(TAdvOfficePager* Pager) { return Pager; }
// A null pager gives -1, which SetActivePageIndex would pass on unchecked to a real pager.
Integer ActivePageIndex(const TAdvOfficePager* Pager) { return Pager ? Pager->ActivePageIndex() : -1; }
void SetActivePageIndex(TAdvOfficePager* Pager, Integer Index) {
  if (Pager) Pager->SetActivePageIndex(Index);
}
void SetOnChange(TAdvOfficePager* Pager, std::function<void()> Handler) {
  if (!Pager) return;
  // An empty handler must clear OnChange: wrapped in the lambda, it would look assigned and throw
  // std::bad_function_call when called.
  if (Handler)
    Pager->OnChange = [Handler = std::move(Handler)](TObject*) { Handler(); };
  else
    Pager->OnChange = nullptr;
}

}  // namespace cam_pager
