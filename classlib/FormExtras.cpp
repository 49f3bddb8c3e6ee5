// Smaller members of forms and the screen: the window menu of an MDI
// frame, the installed font families and the fonts of hints and menus.
#include <QFontDatabase>
#include <QStringList>

#include "classlib/Forms.h"
#include "classlib/Menus.h"
#include "platform/Metrics.h"

void TCustomForm::SetWindowMenu(TMenuItem* Value) {
  if (FWindowMenu == Value) return;
  FWindowMenu = Value;
  if (Value) Value->FreeNotification(this);
}

TStrings* TScreen::Fonts() {
  if (!FFonts) {
    platform::InitializeApplication();
    FFonts = std::make_unique<TStringList>();
    FFonts->SetSorted(true);
    FFonts->SetDuplicates(dupIgnore);
    for (const QString& family : QFontDatabase::families()) FFonts->Add(family.toStdU16String());
  }
  return FFonts.get();
}

namespace {
// A font as the non-client metrics describe it.
void FromLogFont(TFont* Font, const LOGFONT& lf) {
  Font->SetName(String(lf.lfFaceName));
  Font->SetHeight(lf.lfHeight);
  TFontStyles st;
  if (lf.lfWeight >= FW_BOLD) st.Include(fsBold);
  if (lf.lfItalic) st.Include(fsItalic);
  Font->SetStyle(st);
}
}  // namespace

TFont* TScreen::HintFont() {
  if (!FHintFont) {
    FHintFont = std::make_unique<TFont>();
    NONCLIENTMETRICS m;
    if (SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0)) FromLogFont(FHintFont.get(), m.lfStatusFont);
    FHintFont->SetColor(clInfoText);
  }
  return FHintFont.get();
}

TFont* TScreen::MenuFont() {
  if (!FMenuFont) {
    FMenuFont = std::make_unique<TFont>();
    NONCLIENTMETRICS m;
    if (SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0)) FromLogFont(FMenuFont.get(), m.lfMenuFont);
  }
  return FMenuFont.get();
}
