// A dock panel's toolbar layout, kept in an ini file or in the registry
// store (the first byte chooses): any stored layout loads without a fault,
// and the layout saved after it loads back to the same.
#include <filesystem>
#include <memory>

#include "classlib/Forms.h"
#include "fuzz/FuzzTargets.h"
#include "platform/RegistryStore.h"
#include "ui/toolbars/AdvDockPanel.h"
#include "ui/toolbars/AdvToolBar.h"

namespace {

// What the user sees: where each shown toolbar sits, and which are hidden (a
// hidden toolbar takes a free place when it is shown again, so where it
// waits is not part of the layout).
std::string Layout(TAdvDockPanel* dock, const std::vector<TAdvToolBar*>& bars) {
  std::string s;
  for (TAdvToolBar* t : bars) {
    s += ToUtf8(t->Name()) + (t->Parent() == dock ? "" : " elsewhere");
    if (t->Visible())
      s += ":" + std::to_string(t->Row()) + "@" + std::to_string(t->Left()) + "," + std::to_string(t->Top()) + "," +
           std::to_string(t->Width()) + " ";
    else
      s += " hidden ";
  }
  return s + "rows " + std::to_string(dock->GetRowCount());
}

}  // namespace

void fuzz::CheckToolBarLayout(const std::uint8_t* data, std::size_t size) {
  Application->Initialize();
  const bool registry = size > 0 && (data[0] & 1);
  if (size > 0) {
    ++data;
    --size;
  }
  std::unique_ptr<TWinControl, void (*)(TWinControl*)> form(CreateObject<TWinControl>(nullptr), [](TWinControl* f) {
    FreeObject(f);
    Application->ProcessMessages();
  });
  form->SetBounds(0, 0, 800, 300);
  auto* dock = CreateObject<TAdvDockPanel>(form.get());
  dock->SetName(u"Dock");
  dock->SetParent(form.get());
  // The store file of this process stands in for the user's registry; it
  // goes when the check ends.
  const std::string store = platform::RegistryFilePath();
  std::unique_ptr<const std::string, void (*)(const std::string*)> removeStore(
      registry ? &store : nullptr, [](const std::string* file) {
        std::error_code ignored;
        std::filesystem::remove(*file, ignored);
      });
  if (registry) {
    const String written = fuzz::Put("registry.ini", data, size);
    // The copy may be cut short by a signal the fuzzer's own timers send:
    // that is no finding, so it is made again.
    std::error_code copied;
    do {
      copied.clear();
      std::filesystem::copy_file(ToUtf8(written), store, std::filesystem::copy_options::overwrite_existing, copied);
    } while (copied == std::errc::interrupted);
    if (copied) throw std::filesystem::filesystem_error("cannot copy the store", copied);
    dock->Persistence()->SetLocation(plRegistry);
    dock->Persistence()->SetKey(u"Software\\Fuzz");
  } else {
    dock->Persistence()->SetLocation(plIniFile);
    dock->Persistence()->SetKey(fuzz::Put("layout.ini", data, size));
  }
  dock->Persistence()->SetSection(u"Layout");
  std::vector<TAdvToolBar*> bars;
  for (const char16_t* name : {u"A", u"B", u"C"}) {
    auto* t = CreateObject<TAdvToolBar>(form.get());
    t->SetName(name);
    t->SetParent(form.get());
    t->SetAutoSize(false);
    t->Constraints() = TToolBarConstraints{100, 100, 0, 0};
    t->SetBounds(0, 0, 100, 26);
    t->SetParent(dock);
    bars.push_back(t);
  }
  dock->LoadToolBarsPosition();
  try {
    dock->SaveToolBarsPosition();
  } catch (const Exception&) {
    return;  // a store that cannot be written (a folder named as the file)
  }
  const std::string saved = Layout(dock, bars);
  dock->LoadToolBarsPosition();
  const std::string loaded = Layout(dock, bars);
  fuzz::Check(loaded == saved, "a saved layout loads back to another: " + saved + " | " + loaded);
}
