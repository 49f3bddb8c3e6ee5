// Menus over Qt menus.
#include "classlib/Menus.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QWidgetAction>

#include <algorithm>

#include "classlib/Forms.h"
#include "classlib/internal/NativeQt.h"
#include "platform/internal/GdiQt.h"
#include "platform/internal/WindowQt.h"

using namespace nativeqt;

// ==== Shortcuts ===================================================================================
namespace {
struct KeyName {
  Word vk;
  const char16_t* name;
};
const KeyName kKeyNames[] = {
    {VK_BACK, u"BkSp"},  {VK_TAB, u"Tab"},    {VK_RETURN, u"Enter"}, {VK_ESCAPE, u"Esc"}, {VK_SPACE, u"Space"},
    {VK_PRIOR, u"PgUp"}, {VK_NEXT, u"PgDn"},  {VK_END, u"End"},      {VK_HOME, u"Home"},  {VK_LEFT, u"Left"},
    {VK_UP, u"Up"},      {VK_RIGHT, u"Right"}, {VK_DOWN, u"Down"},   {VK_INSERT, u"Ins"}, {VK_DELETE, u"Del"},
};
String KeyText(Word vk) {
  for (const auto& k : kKeyNames)
    if (k.vk == vk) return k.name;
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return String(1, static_cast<Char>(vk));
  if (vk >= VK_F1 && vk < VK_F1 + 24) return u"F" + IntToStr(vk - VK_F1 + 1);
  return String();
}
}  // namespace

String ShortCutToText(TShortCut SC) {
  String name = KeyText(SC & 0xFF);
  if (name.empty()) return String();
  String r;
  if (SC & scShift) r += u"Shift+";
  if (SC & scCtrl) r += u"Ctrl+";
  if (SC & scAlt) r += u"Alt+";
  return r + name;
}
TShortCut TextToShortCut(const String& Text) {
  String rest = Text;
  TShortCut mods = 0;
  for (;;) {
    bool found = false;
    for (auto [prefix, bit] : {std::pair<const char16_t*, TShortCut>{u"Shift+", scShift}, {u"Ctrl+", scCtrl}, {u"Alt+", scAlt}}) {
      String p = prefix;
      if (rest.size() > p.size() && UpperCase(rest.substr(0, p.size())) == UpperCase(p)) {
        mods |= bit;
        rest = rest.substr(p.size());
        found = true;
      }
    }
    if (!found) break;
  }
  for (Word vk = 1; vk < 0x100; ++vk) {
    String n = KeyText(vk);
    if (!n.empty() && UpperCase(n) == UpperCase(rest)) return static_cast<TShortCut>(vk | mods);
  }
  return 0;
}
String StripHotkey(const String& Text) {
  String r;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] == u'&') {
      if (i + 1 < Text.size() && Text[i + 1] == u'&') {
        r += u'&';
        ++i;
      }
      continue;
    }
    r += Text[i];
  }
  return r;
}

// ==== Owner-drawn items in Qt menus ===================================================================
namespace {
// Measures and paints one owner-drawn item through its events; a click runs it.
class KOwnerItem : public QWidget {
public:
  KOwnerItem(TMenuItem* item, QMenu* menu) : Item(item), Alive(item->AliveToken()), Menu(menu) {
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
  }
  TMenuItem* Item;
  std::shared_ptr<bool> Alive;
  QPointer<QMenu> Menu;
  QAction* Action = nullptr;

  QSize sizeHint() const override {
    if (!*Alive) return QSize(0, 0);
    TCanvas canvas;
    HDC dc = CreateCompatibleDC(nullptr);
    canvas.SetHandle(dc);
    Integer w = 0, h = 0;
    Item->MeasureItem(&canvas, w, h);
    canvas.SetHandle(nullptr);
    DeleteDC(dc);
    return QSize(std::max<Integer>(w, 0), std::max<Integer>(h, 0));
  }

protected:
  bool Selected() const { return underMouse() || (Menu && Action && Menu->activeAction() == Action); }
  void paintEvent(QPaintEvent*) override {
    if (!*Alive) return;
    QPainter p(this);
    TOwnerDrawState st;
    if (Selected()) st.Include(odSelected);
    if (!Item->Enabled()) st.Include(odDisabled), st.Include(odGrayed);
    if (Item->Checked()) st.Include(odChecked);
    if (Item->Default()) st.Include(odDefault);
    TCanvas canvas;
    gdiqt::PainterSurface surface;
    surface.width = surface.physicalWidth = width();
    surface.height = surface.physicalHeight = height();
    HDC dc = gdiqt::CreatePainterDC(&p, surface);
    if (!dc) return;
    canvas.SetHandle(dc);
    Item->DrawItem(&canvas, Rect(0, 0, width(), height()), st);
    canvas.SetHandle(nullptr);
    DeleteDC(dc);
  }
  void enterEvent(QEnterEvent*) override { update(); }
  void leaveEvent(QEvent*) override { update(); }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton || !*Alive || Item->IsLine() || !Item->Enabled()) return;
    // The menus close first; then the item runs.
    for (QWidget* w = Menu; w; w = w->parentWidget())
      if (auto* m = qobject_cast<QMenu*>(w)) m->hide();
    if (Action) Action->trigger();
  }
};

// An item in a native menu or menu bar: a sub-menu, filled as it opens,
// or an action that clicks the item.
template <class Host>
QAction* AddNativeItem(Host* host, TMenuItem* item, const QString& text) {
  auto alive = item->AliveToken();
  if (item->Count() > 0) {
    QMenu* sub = host->addMenu(text);
    QPointer<QMenu> guard(sub);
    QObject::connect(sub, &QMenu::aboutToShow, sub, [item, alive, guard] {
      if (!*alive || !guard) return;
      // Opening a sub-menu is a click of its item.
      Fire(item->OnClick, item);
      if (*alive && guard) item->FillNativeMenu(guard);
    });
    item->FillNativeMenu(sub);
    return sub->menuAction();
  }
  QAction* a = host->addAction(text);
  QObject::connect(a, &QAction::triggered, host, [item, alive] {
    if (*alive) item->Click();
  });
  return a;
}

}  // namespace

// ==== TMenuItem =======================================================================================
TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}
TMenuItem::~TMenuItem() {
  *FAlive = false;
  for (TMenuItem* c : FItems) c->FParent = nullptr;
  if (FParent) {
    auto& v = FParent->FItems;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
}
void TMenuItem::BeforeDestruction() {
  // Sub-items owned by nobody else go with the item.
  std::vector<TMenuItem*> kids = FItems;
  for (TMenuItem* c : kids)
    if (!c->Owner()) FreeObject(c);
  if (FParent) {
    TMenuItem* p = FParent;
    p->Remove(this);
  }
  TComponent::BeforeDestruction();
}
void TMenuItem::Changed() {
  if (TMenu* m = GetParentMenu()) m->MenuChanged(this);
}
void TMenuItem::SetCaption(const String& Value) {
  if (FCaption == Value) return;
  FCaption = Value;
  Changed();
}
void TMenuItem::SetChecked(bool Value) {
  if (FChecked == Value) return;
  FChecked = Value;
  if (Value && FRadioItem && FParent) {
    for (TMenuItem* o : FParent->FItems)
      if (o != this && o->FRadioItem && o->FGroupIndex == FGroupIndex) o->FChecked = false;
  }
  Changed();
}
void TMenuItem::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  Changed();
}
void TMenuItem::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  Changed();
}
TMenuItem* TMenuItem::Items(Integer Index) const {
  if (Index < 0 || Index >= Count()) throw EMenuError(u"Menu index out of range");
  return FItems[Index];
}
void TMenuItem::Add(TMenuItem* Item) { Insert(Count(), Item); }
void TMenuItem::Insert(Integer Index, TMenuItem* Item) {
  if (!Item) return;
  if (Item->FParent) throw EMenuError(u"Menu inserted twice");
  if (Index < 0 || Index > Count()) throw EMenuError(u"Menu index out of range");
  FItems.insert(FItems.begin() + Index, Item);
  Item->FParent = this;
  Changed();
}
void TMenuItem::Remove(TMenuItem* Item) {
  auto it = std::find(FItems.begin(), FItems.end(), Item);
  if (it == FItems.end()) throw EMenuError(u"Sub-menu is not in menu");
  FItems.erase(it);
  Item->FParent = nullptr;
  Changed();
}
void TMenuItem::Delete(Integer Index) {
  TMenuItem* item = Items(Index);
  Remove(item);
  FreeObject(item);
}
void TMenuItem::Clear() {
  while (!FItems.empty()) Delete(Count() - 1);
}
Integer TMenuItem::IndexOf(const TMenuItem* Item) const {
  auto it = std::find(FItems.begin(), FItems.end(), Item);
  return it == FItems.end() ? -1 : static_cast<Integer>(it - FItems.begin());
}
TMenuItem* TMenuItem::Find(const String& ACaption) const {
  String want = UpperCase(StripHotkey(ACaption));
  for (TMenuItem* i : FItems)
    if (UpperCase(StripHotkey(i->FCaption)) == want) return i;
  return nullptr;
}
void TMenuItem::SetMenuIndex(Integer Value) {
  if (!FParent) return;
  TMenuItem* p = FParent;
  Value = std::clamp<Integer>(Value, 0, p->Count() - 1);
  p->Remove(this);
  p->Insert(Value, this);
}
TMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* i = this;
  while (i->FParent) i = i->FParent;
  return i->FMenu;
}
TComponent* TMenuItem::GetParentComponent() const {
  if (FParent && FParent->FMenu) return FParent->FMenu;
  return FParent;
}
void TMenuItem::Click() {
  if (!FEnabled) return;
  auto alive = FAlive;
  if (FAutoCheck) SetChecked(!FChecked);
  if (!*alive) return;
  Fire(OnClick, this);
}
void TMenuItem::InitiateAction() {}
bool TMenuItem::HasOwnerDraw() const {
  TMenu* m = GetParentMenu();
  return m && m->OwnerDraw() && (OnDrawItem || OnAdvancedDrawItem);
}
void TMenuItem::MeasureItem(TCanvas* ACanvas, Integer& Width, Integer& Height) {
  // The standard size first: the caption and shortcut text, a line's height.
  TFont font;
  ACanvas->SetFont(&font);
  String text = StripHotkey(FCaption);
  if (FShortCut) text += u"    " + ShortCutToText(FShortCut);
  Width = IsLine() ? 0 : ACanvas->TextWidth(text) + 30;
  Height = IsLine() ? 8 : ACanvas->TextHeight(u"W") + 6;
  Fire(OnMeasureItem, this, ACanvas, Width, Height);
}
void TMenuItem::DrawItem(TCanvas* ACanvas, const TRect& ARect, TOwnerDrawState State) {
  TFont font;
  ACanvas->SetFont(&font);
  if (State.Contains(odSelected)) {
    ACanvas->Brush()->SetColor(clHighlight);
    ACanvas->Font()->SetColor(clHighlightText);
  } else {
    ACanvas->Brush()->SetColor(clMenu);
  }
  if (OnAdvancedDrawItem) Fire(OnAdvancedDrawItem, this, ACanvas, ARect, State);
  else if (OnDrawItem) Fire(OnDrawItem, this, ACanvas, ARect, State.Contains(odSelected));
}

void TMenuItem::FillNativeMenu(QMenu* Menu) {
  Menu->clear();
  TMenu* root = GetParentMenu();
  TCustomImageList* images = root ? root->Images() : nullptr;
  bool anyChecks = false;
  for (TMenuItem* item : FItems) {
    if (!item->FVisible) continue;
    if (item->HasOwnerDraw()) {
      auto* wa = new QWidgetAction(Menu);
      auto* w = new KOwnerItem(item, Menu);
      w->Action = wa;
      wa->setDefaultWidget(w);
      wa->setEnabled(item->FEnabled);
      auto alive = item->AliveToken();
      QObject::connect(wa, &QAction::triggered, Menu, [item, alive] {
        if (*alive) item->Click();
      });
      Menu->addAction(wa);
      continue;
    }
    if (item->IsLine()) {
      Menu->addSeparator();
      continue;
    }
    QString text = Q(item->FCaption);
    if (item->FShortCut) text += QChar(u'\t') + Q(ShortCutToText(item->FShortCut));
    QAction* a = AddNativeItem(Menu, item, text);
    a->setEnabled(item->FEnabled);
    if (item->FChecked || item->FAutoCheck || item->FRadioItem) {
      a->setCheckable(true);
      a->setChecked(item->FChecked);
      anyChecks = true;
    }
    if (item->FDefault) {
      QFont f = a->font();
      f.setBold(true);
      a->setFont(f);
    }
    QIcon icon = IconOf(images, item->FImageIndex);
    if (!icon.isNull()) a->setIcon(icon);
    if (!item->FHint.empty()) a->setStatusTip(Q(item->FHint));
  }
  (void)anyChecks;
}

// ==== TMenu ==========================================================================================
TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner) {
  FItems = CreateObject<TMenuItem>(nullptr);
  FItems->FMenu = this;
}
TMenu::~TMenu() {
  if (FItems) {
    FItems->FMenu = nullptr;
    FreeObject(FItems);
  }
}
void TMenu::BeforeDestruction() { TComponent::BeforeDestruction(); }
void TMenu::SetImages(TCustomImageList* Value) {
  if (FImages == Value) return;
  if (FImages) FImages->RemoveFreeNotification(this);
  FImages = Value;
  if (Value) Value->FreeNotification(this);
  MenuChanged(FItems);
}
void TMenu::SetOwnerDraw(bool Value) {
  FOwnerDraw = Value;
  MenuChanged(FItems);
}
void TMenu::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FImages) FImages = nullptr;
}
namespace {
TMenuItem* FindSC(TMenuItem* item, TShortCut sc, bool enabledOnly) {
  for (Integer i = 0; i < item->Count(); ++i) {
    TMenuItem* c = item->Items(i);
    if (c->ShortCut() == sc && (!enabledOnly || c->Enabled())) return c;
    if (TMenuItem* f = FindSC(c, sc, enabledOnly)) return f;
  }
  return nullptr;
}
}  // namespace
TMenuItem* TMenu::FindShortCut(TShortCut SC) const { return SC ? FindSC(FItems, SC, false) : nullptr; }
bool TMenu::IsShortCut(TMessage& Message) {
  TShiftState shift = KeyDataToShiftState(Message.KeyData());
  if (GetKeyState(VK_SHIFT) < 0) shift.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) shift.Include(ssCtrl);
  TShortCut sc = ShortCut(Message.CharCode(), shift);
  if (!sc) return false;
  // A disabled item with the same shortcut does not hide an enabled one.
  TMenuItem* item = FindSC(FItems, sc, true);
  if (!item) return false;
  // The parents hear of it first, as when the menus open.
  std::vector<TMenuItem*> chain;
  for (TMenuItem* p = item->Parent(); p && p != FItems; p = p->Parent()) chain.insert(chain.begin(), p);
  auto alive = item->AliveToken();
  for (TMenuItem* p : chain) {
    Fire(p->OnClick, p);
    if (!*alive) return true;
  }
  if (!item->Enabled()) return true;
  item->Click();
  return true;
}

// ==== TMainMenu ======================================================================================
TMainMenu::TMainMenu(TComponent* AOwner) : TMenu(AOwner) {}
TMainMenu::~TMainMenu() {
  *FAlive = false;
  if (FForm && FForm->Menu() == this) FForm->SetMenu(nullptr);
  delete FBar;
}
void TMainMenu::Notification(TComponent* AComponent, TOperation Operation) {
  TMenu::Notification(AComponent, Operation);
  // The bar lives in the form's window and goes with it.
  if (Operation == opRemove && AComponent == FForm) FForm = nullptr;
}
void TMainMenu::MenuChanged(TMenuItem* Source) {
  // Only the top line lives in the bar; the menus fill themselves as they open.
  if (!FBar || (Source && Source != FItems && Source->Parent() != FItems)) return;
  auto alive = FAlive;
  QTimer::singleShot(0, FBar, [this, alive] {
    if (*alive) RebuildBar();
  });
}
void TMainMenu::AttachToForm(TCustomForm* Form) {
  if (FForm == Form && FBar) return;
  FForm = Form;
  delete FBar;
  FBar = nullptr;
  if (!Form) return;
  QWidget* host = platform::internal::WidgetOf(Form->Handle());
  if (!host) return;
  FBar = new QMenuBar(host);
  FBar->setNativeMenuBar(false);
  auto alive = FAlive;
  QObject::connect(FBar, &QObject::destroyed, [this, alive] {
    if (*alive) FBar = nullptr;
  });
  RebuildBar();
}
void TMainMenu::RebuildBar() {
  if (!FBar) return;
  FBar->clear();
  TCustomImageList* images = Images();
  for (Integer i = 0; i < FItems->Count(); ++i) {
    TMenuItem* item = FItems->Items(i);
    if (!item->Visible()) continue;
    QAction* a = AddNativeItem(FBar, item, Q(item->Caption()));
    a->setEnabled(item->Enabled());
    QIcon icon = IconOf(images, item->ImageIndex());
    if (!icon.isNull()) a->setIcon(icon);
  }
  QWidget* host = FBar->parentWidget();
  FBar->setGeometry(0, 0, host ? host->width() : FBar->sizeHint().width(), FBar->sizeHint().height());
  FBar->show();
  FBar->raise();
}
Integer TMainMenu::BarHeight() const { return FBar ? FBar->sizeHint().height() : 0; }
QMenuBar* TMainMenu::NativeBar() const { return FBar; }

// ==== TPopupMenu =====================================================================================
TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}
void TPopupMenu::SetPopupComponent(TComponent* Value) {
  if (FPopupComponent == Value) return;
  if (FPopupComponent) FPopupComponent->RemoveFreeNotification(this);
  FPopupComponent = Value;
  if (Value) Value->FreeNotification(this);
}
void TPopupMenu::Notification(TComponent* AComponent, TOperation Operation) {
  TMenu::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FPopupComponent) FPopupComponent = nullptr;
}
void TPopupMenu::Popup(Integer X, Integer Y) {
  platform::InitializeApplication();
  auto alive = FAlive;
  Fire(OnPopup, this);
  if (!*alive) return;
  delete FShown;
  FShown = new QMenu;
  FShown->setAttribute(Qt::WA_DeleteOnClose, false);
  QObject::connect(FShown, &QObject::destroyed, [this, alive] {
    if (*alive) FShown = nullptr;
  });
  FItems->FillNativeMenu(FShown);
  QPoint at(X, Y);
  QSize size = FShown->sizeHint();
  if (FAlignment == paRight) at.rx() -= size.width();
  else if (FAlignment == paCenter) at.rx() -= size.width() / 2;
  FShown->popup(at);
}
QMenu* TPopupMenu::NativeMenu() const { return FShown; }

// ==== Building menus in code ==========================================================================
TMenuItem* NewItem(TComponent* AOwner, const String& ACaption, TShortCut AShortCut, bool AChecked, bool AEnabled,
                   TNotifyEvent AOnClick, const String& AName) {
  auto* item = CreateObject<TMenuItem>(AOwner);
  item->SetName(AName);
  item->SetCaption(ACaption);
  item->SetShortCut(AShortCut);
  item->SetChecked(AChecked);
  item->SetEnabled(AEnabled);
  item->OnClick = std::move(AOnClick);
  return item;
}
TMenuItem* NewLine(TComponent* AOwner) { return NewItem(AOwner, u"-", 0, false, true, nullptr, String()); }

namespace {
const auto menuItemProps = TPublished<TMenuItem>()
                               .Str(u"Caption", &TMenuItem::Caption, &TMenuItem::SetCaption)
                               .Str(u"Hint", &TMenuItem::Hint, &TMenuItem::SetHint)
                               .Bool(u"Checked", &TMenuItem::Checked, &TMenuItem::SetChecked)
                               .Bool(u"Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled)
                               .Bool(u"Visible", &TMenuItem::Visible, &TMenuItem::SetVisible)
                               .Int(u"ImageIndex", &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex);
}  // namespace
