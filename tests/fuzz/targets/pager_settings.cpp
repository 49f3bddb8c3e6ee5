// The Office pager's settings file (page order, hidden tabs, floating
// pages): a text that is refused raises and changes nothing; a text that is
// taken gives settings that apply again to the same settings.
#include <memory>

#include "classlib/Forms.h"
#include "fuzz/FuzzTargets.h"
#include "ui/pager/AdvOfficePager.h"

void fuzz::CheckPagerSettings(const std::uint8_t* data, std::size_t size) {
  Application->Initialize();
  const String file = fuzz::Put("pager.txt", data, size);
  std::unique_ptr<TForm, void (*)(TForm*)> form(CreateObject<TForm>(nullptr), [](TForm* f) {
    FreeObject(f);
    Application->ProcessMessages();
  });
  auto* pager = CreateObject<TAdvOfficePager>(form.get());
  pager->SetParent(form.get());
  for (const char16_t* caption : {u"A", u"B", u"C"}) pager->AddAdvPage(String(caption));
  pager->SetActivePageIndex(0);
  const String before = pager->Settings();
  try {
    pager->LoadFromFile(file);
  } catch (const Exception&) {
    fuzz::Check(pager->Settings() == before, "a refused settings file changed the pager");
    return;
  }
  fuzz::Check(pager->AdvPageCount() + pager->FloatingPageCount() == 3, "a page was lost or made");
  const String taken = pager->Settings();
  pager->SetSettings(taken);
  fuzz::Check(pager->Settings() == taken, "the pager's settings applied again differ");
}
