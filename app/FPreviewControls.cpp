// The 3-D preview's button panels, in a unit apart from the scene graph.
#include "app/FPreview.h"
#include "ui/controls/AdvGlowButton.h"
#include "ui/controls/AdvPanel.h"

// Must run before CreateComponents sets Edit2's OnChange. The form owns all the controls; the
// panels are merely their parents on screen.
void TFPreview::CreateButtons() {
  // Height 28 at top 6 leaves 6 pixels below as well in a panel 40 high. The callers give just the
  // left edge and the width.
  auto glow = [this](TWinControl* parent, const String& name, const String& caption, Integer l, Integer w) {
    auto* x = CreateObject<TAdvGlowButton>(this);
    x->SetName(name);
    x->SetParent(parent);
    x->SetCaption(caption);
    x->SetBounds(l, 6, w, 28);
    return x;
  };
  AdvPanel1 = CreateObject<TAdvPanel>(this);
  AdvPanel1->SetName(u"AdvPanel1");
  AdvPanel1->SetParent(this);
  AdvPanel1->SetAlign(alTop);
  AdvPanel1->SetHeight(40);
  AdvGlowButton2 = glow(AdvPanel1, u"AdvGlowButton2", u"+", 8, 40);
  AdvGlowButton5 = glow(AdvPanel1, u"AdvGlowButton5", u"-", 52, 40);
  AdvGlowButton6 = glow(AdvPanel1, u"AdvGlowButton6", u"Save preview", 100, 120);
  AdvGlowButton7 = glow(AdvPanel1, u"AdvGlowButton7", u"Copy to clipboard", 224, 140);
  Label2 = CreateObject<TLabel>(this);
  Label2->SetName(u"Label2");
  Label2->SetParent(AdvPanel1);
  Label2->SetCaption(u"Show layer no.");
  Label2->SetBounds(380, 12, 110, 18);
  Edit2 = CreateObject<TEdit>(this);
  Edit2->SetName(u"Edit2");
  Edit2->SetParent(AdvPanel1);
  Edit2->SetBounds(492, 9, 40, 22);
  Edit2->SetText(u"1");
  UpDown2 = CreateObject<TUpDown>(this);
  UpDown2->SetName(u"UpDown2");
  UpDown2->SetParent(AdvPanel1);
  // The range matches the layers LayerFromField accepts; with wrapping on, a step up from 10 leads
  // to 1.
  UpDown2->SetMin(1);
  UpDown2->SetMax(10);
  UpDown2->SetWrap(true);
  // The arrows write their number into Edit2, and the change of its text rebuilds the part.
  UpDown2->SetAssociate(Edit2);

  AdvPanel2 = CreateObject<TAdvPanel>(this);
  AdvPanel2->SetName(u"AdvPanel2");
  AdvPanel2->SetParent(this);
  AdvPanel2->SetAlign(alBottom);
  AdvPanel2->SetHeight(40);
  btnReload = glow(AdvPanel2, u"btnReload", u"Reload", 8, 100);
  btnSpinColor = glow(AdvPanel2, u"btnSpinColor", u"Workpiece colour", 112, 130);
  btnBackground = glow(AdvPanel2, u"btnBackground", u"Background colour", 246, 130);
  btnWired = glow(AdvPanel2, u"btnWired", u"Wired", 380, 100);
  btnTexture = glow(AdvPanel2, u"btnTexture", u"Texture", 484, 100);
  btnClose = glow(AdvPanel2, u"btnClose", u"Close", 588, 100);
  btnClose->SetHint(u" Close window ");
  btnClose->SetShowHint(true);

  // Button and handler numbers do not correspond: AdvGlowButton2 runs SpeedButton9Click and
  // btnWired runs SpeedButton4Click, so follow these lines rather than the names. The handlers
  // keep a bare pointer to the form, which owns the buttons.
  AdvGlowButton2->OnClick = [this](TObject*) { SpeedButton9Click(); };
  AdvGlowButton5->OnClick = [this](TObject*) { SpeedButton10Click(); };
  AdvGlowButton6->OnClick = [this](TObject*) { SpeedButton6Click(); };
  AdvGlowButton7->OnClick = [this](TObject*) { SpeedButton7Click(); };
  btnReload->OnClick = [this](TObject*) { SpeedButton1Click(); };
  btnSpinColor->OnClick = [this](TObject*) { SpeedButton8Click(); };
  btnBackground->OnClick = [this](TObject*) { SpeedButton5Click(); };
  btnWired->OnClick = [this](TObject*) { SpeedButton4Click(); };
  btnTexture->OnClick = [this](TObject*) { SpeedButton3Click(); };
  btnClose->OnClick = [this](TObject*) { SpeedButton2Click(); };
}
