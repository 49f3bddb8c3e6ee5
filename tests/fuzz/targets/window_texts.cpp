// A window's language file: any content applies to a window of the usual
// controls without a fault, and applying it twice gives what applying it
// once gave.
#include <memory>

#include "classlib/ComCtrls.h"
#include "classlib/Forms.h"
#include "classlib/StdCtrls.h"
#include "core/Language.h"
#include "fuzz/FuzzTargets.h"

namespace {

std::string Texts(TForm* form, TComboBox* combo, TListView* list) {
  std::string s = ToUtf8(form->Caption()) + "|";
  for (Integer i = 0; i < form->ComponentCount(); ++i)
    if (auto* c = dynamic_cast<TControl*>(form->Components(i)))
      s += ToUtf8(c->Name()) + "=" + ToUtf8(c->Caption()) + "/" + ToUtf8(c->Hint()) + (c->ShowHint() ? "+" : "-") + "|";
  for (Integer i = 0; i < combo->Items()->Count(); ++i) s += ToUtf8(combo->Items()->Strings(i)) + ";";
  s += std::to_string(combo->ItemIndex()) + "|";
  for (Integer i = 0; i < list->Items()->Count(); ++i) s += ToUtf8(list->Items()->Item(i)->Caption()) + ";";
  return s;
}

}  // namespace

void fuzz::CheckWindowTexts(const std::uint8_t* data, std::size_t size) {
  Application->Initialize();
  const String file = fuzz::Put("window.frm", data, size);
  std::unique_ptr<TForm, void (*)(TForm*)> form(CreateObject<TForm>(nullptr), [](TForm* f) {
    FreeObject(f);
    Application->ProcessMessages();
  });
  // Names as the program's windows use them, so the shipped files reach them.
  auto add = [&](auto* control, const char16_t* name) {
    control->SetName(name);
    control->SetParent(form.get());
    return control;
  };
  add(CreateObject<TLabel>(form.get()), u"Label1");
  add(CreateObject<TCheckBox>(form.get()), u"CheckBox1");
  add(CreateObject<TRadioButton>(form.get()), u"RadioButton1");
  add(CreateObject<TGroupBox>(form.get()), u"GroupBox1");
  add(CreateObject<TButton>(form.get()), u"Button1");
  TComboBox* combo = add(CreateObject<TComboBox>(form.get()), u"ComboBox1");
  combo->Items()->Add(u"one");
  TListView* list = add(CreateObject<TListView>(form.get()), u"ListView1");
  list->Items()->Add();
  list->Items()->Add();
  ImportFormTexts(form.get(), file);
  const std::string once = Texts(form.get(), combo, list);
  ImportFormTexts(form.get(), file);
  fuzz::Check(Texts(form.get(), combo, list) == once, "a window file applied twice gives other texts");
}
