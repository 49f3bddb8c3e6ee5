// What the Office pager does with whole pages: closing and reopening them,
// floating windows and the settings string with its file.
#include <algorithm>
#include <climits>
#include <vector>

#include "classlib/SysUtils.h"
#include "platform/AtomicFile.h"
#include "platform/Metrics.h"
#include "ui/controls/AdvGlowButton.h"
#include "ui/pager/AdvOfficePager.h"

namespace {

// Clears a flag when the scope ends, also by an exception.
struct FlagGuard {
  bool& Flag;
  // Sets the flag without keeping its earlier value, so a second guard on the same flag would
  // clear it too early. ClosePage therefore tests FIsClosing before it makes one.
  explicit FlagGuard(bool& F) : Flag(F) { Flag = true; }
  ~FlagGuard() { Flag = false; }
};

// The longest settings file read: far above any real pager's text.
constexpr size_t MaxSettingsFileSize = 64 * 1024;

}  // namespace

// ---- Closing -------------------------------------------------------------------------

bool TAdvOfficePager::CloseActivePage() {
  // The pointer is kept only for comparing afterwards, since the page may have been freed by then.
  // A close refused by OnClosePage leaves the same page active and gives false; having no active
  // page at all counts as success.
  TAdvOfficePage* Before = ActivePage();
  if (!Before) return true;
  // The pager itself is passed as sender: it matches no tab's close button, so ClosePage falls
  // back to the active page.
  ClosePage(this);
  return ActivePage() != Before;
}

// Closes one page by either freeing it or hiding it, depending on FFreeOnClose. OnClosePage may
// refuse before anything has changed; OnClosedPage follows once tabs and scroller are up to date.
void TAdvOfficePager::ClosePage(TObject* Sender) {
  // A close button on a tab names its page; anything else closes the active page.
  Integer Index = FActivePageIndex;
  if (FCloseOnTab && Sender)
    for (Integer i = 0; i < AdvPageCount(); ++i) {
      TAdvOfficePage* P = AdvPages(i);
      if ((P->FCloseButton && Sender == P->FCloseButton) || (P->FCloseButtonChrome && Sender == P->FCloseButtonChrome)) {
        Index = i;
        break;
      }
    }
  // FIsClosing stops a handler that closes a page from inside OnClosePage or OnClosedPage: the
  // nested call returns without doing anything.
  if (Index < 0 || Index >= AdvPageCount() || FIsClosing) return;
  FlagGuard Guard(FIsClosing);
  bool Allow = true;
  if (OnClosePage) OnClosePage(this, Index, Allow);
  if (!Allow) return;
  TAdvOfficePage* Page = AdvPages(Index);
  // The selection moves on while the page is still in the pager, because the step to the next page
  // starts from the active one.
  if (Index == FActivePageIndex) SelectNextPage(true);
  // Held as a pointer because positions shift when a page is freed: with pages A, B, C and C
  // active at 2, closing A leaves C at 1.
  TAdvOfficePage* Remembered = ActivePage();
  InvalidateTab(-1);
  if (FFreeOnClose) {
    Page->ReleaseCloseButton();
    FreeObject(Page);  // its destructor takes it out of the pager
    // The old index may now denote another page or none, so it is dropped and the remembered page
    // is selected afresh. If the closed page was itself still the active one, nothing is selected
    // and -1 stays.
    FActivePageIndex = -1;
    if (Remembered && Remembered != Page) SetActivePage(Remembered);
  } else {
    Page->SetTabVisible(false);
    Page->SetVisible(false);
    if (FCloseOnTab && Page->FCloseButton) Page->FCloseButton->SetVisible(false);
    if (FCloseOnTab && Page->FCloseButtonChrome) Page->FCloseButtonChrome->SetVisible(false);
    UpdateClosedListButton();
  }
  UpdateTabScroller();
  BuildTabRows();
  if (TAdvOfficePage* A = ActivePage())
    A->Invalidate();
  else
    Invalidate();
  // Index is the position the page had before closing. With FFreeOnClose the page is gone by now,
  // and that position may belong to its successor.
  if (OnClosedPage) OnClosedPage(this, Index);
}

// Gives false for a null page or one that is not in the closed list, and changes nothing then.
bool TAdvOfficePager::OpenClosedPage(TAdvOfficePage* APage) {
  if (!APage || FClosedPageList->IndexOfObject(APage) < 0) return false;
  APage->SetTabVisible(true);
  // A count of one means the reopened tab is the only one showing, so it becomes active; otherwise
  // the current selection is left alone.
  if (VisibleTabCount() == 1) SetActivePage(APage);
  UpdateClosedListButton();
  return true;
}

void TAdvOfficePager::OpenAllClosedPages() {
  // The first entry is taken each time instead of counting up, because the list shrinks as pages
  // are shown. The loop ends only because SetTabVisible takes the page out of the list.
  while (FClosedPageList->Count() > 0) {
    auto* Page = static_cast<TAdvOfficePage*>(FClosedPageList->Objects(0));
    Page->SetTabVisible(true);  // leaves the list
  }
  UpdateClosedListButton();
}

// ---- Floating pages ------------------------------------------------------------------

TAdvOfficePage* TAdvOfficePager::FloatingPages(Integer Index) const {
  // The list is created by the first FloatPage, so it can be null when no page has ever floated.
  if (!FFloatingPages || Index < 0 || Index >= FFloatingPages->Count()) return nullptr;
  return static_cast<TAdvOfficePage*>(FFloatingPages->Items(Index));
}

// A floating page sits in a second pager, which sits in the window, hence two steps up. For a
// docked page the cast fails and the result is null.
TFloatingPagerWindow* TAdvOfficePage::GetFloatingWindow() const {
  if (ComponentState().Contains(csDesigning) || !Parent()) return nullptr;
  return dynamic_cast<TFloatingPagerWindow*>(Parent()->Parent());
}

void TAdvOfficePage::SetFloating(Integer X, Integer Y, Integer W, Integer H) {
  if (ComponentState().Contains(csDesigning) || !FAdvOfficePager) return;
  FAdvOfficePager->FloatPage(this, X, Y, W, H);
}

// Takes a docked page out of this pager and shows it in a window of its own, inside a second pager
// that copies this one's look. A page that is already floating or belongs to another pager is
// ignored. W or H of -1 keeps the window's own size.
void TAdvOfficePager::FloatPage(TAdvOfficePage* Page, Integer X, Integer Y, Integer W, Integer H) {
  if (Designing() || !Page || Page->AdvOfficePager() != this || Page->Floating()) return;
  // Only the first pager that is not itself a floating clone is recorded, so a page dragged on
  // from a clone keeps its original home.
  if (!Page->FParentPager && !IsFloatingClone()) Page->FParentPager = this;
  RemoveAdvPage(Page);
  if (!FFloatingPages) FFloatingPages = std::make_unique<AdvOfficePager::TDbgList>();
  FFloatingPages->Add(Page);
  Page->FFloating = true;

  auto* Window = CreateObject<TFloatingPagerWindow>(Owner());
  Window->SetBorderIcons(FFloatingBorderIcons);
  Window->SetBorderStyle(FFloatingBorderStyle);
  // The second pager goes with its window (freed by the window's release).
  auto* Clone = CreateObject<TAdvOfficePager>(Window);
  Clone->FClonedOfPager = this;
  Clone->SetParent(Window);
  Window->SetAdvPager(Clone);
  // The clone takes this pager's size first, the window's client area is then fitted to it, and
  // only after that is the clone aligned to fill the window.
  Clone->SetBounds(0, 0, Width(), Height());
  Clone->SetTransparent(FTransparent);
  Clone->SetAdvOfficePagerStyler(FOfficePagerStyler);
  Clone->SetButtonSettings(FButtonSettings.get());
  Clone->SetTabSettings(FTabSettings.get());
  Clone->SetAntiAlias(FAntiAlias);
  Clone->SetCloseOnTab(FCloseOnTab);
  Clone->FCloseOnTabPosition = FCloseOnTabPosition;
  Clone->SetFreeOnClose(FFreeOnClose);
  Clone->SetGlow(FGlow);
  Clone->SetPageMargin(FPageMargin);
  Clone->SetImages(FImages);
  Clone->SetDisabledImages(FDisabledImages);
  Clone->SetShowTabHint(FShowTabHint);
  if (FItones) Clone->SetColorTones(FTones);
  Clone->SetTabPosition(tpTop);
  // The clone was given this pager's button settings above, so these buttons have to be switched
  // off after that copy.
  TPageButtonSettings* B = Clone->ButtonSettings();
  B->SetCloseButton(false);
  B->SetPageListButton(false);
  B->SetClosedListButton(false);
  B->SetFirstButton(false);
  B->SetLastButton(false);
  B->SetShowInsertButton(false);
  Clone->AddAdvPage(Page);
  Clone->SetActivePage(Page);
  Clone->SetAllowTabUndock(true);
  Window->SetClientSize(Clone->Width(), Clone->Height());
  Clone->SetAlign(alClient);

  TRect R;
  // A position counts only if X or Y is above zero; otherwise the window starts from the clone's
  // current place on the screen.
  if (X > 0 || Y > 0) {
    R = Rect(X, Y, X, Y);
  } else {
    const TPoint Origin = Clone->ClientOrigin();
    R = Rect(Origin.X, Origin.Y, Origin.X, Origin.Y);
  }
  R.Right = R.Left + (W != -1 ? W : Window->Width());
  R.Bottom = R.Top + (H != -1 ? H : Window->Height());
  // A window that does not fit the monitor's work area is pulled into it.
  RECT Probe{R.Left, R.Top, R.Right, R.Bottom};
  MONITORINFO Info;
  if (GetMonitorInfo(MonitorFromRect(&Probe, MONITOR_DEFAULTTONEAREST), &Info)) {
    const RECT& A = Info.rcWork;
    // Size is limited before position, so the upper bound for Left cannot fall below the lower
    // one, which std::clamp requires. In a work area from 0 to 1920, a window 300 wide at 1800
    // moves to 1620.
    const Integer Wd = std::clamp(R.Right - R.Left, Integer(1), Integer(A.right - A.left));
    const Integer Ht = std::clamp(R.Bottom - R.Top, Integer(1), Integer(A.bottom - A.top));
    R.Left = std::clamp(R.Left, Integer(A.left), Integer(A.right - Wd));
    R.Top = std::clamp(R.Top, Integer(A.top), Integer(A.bottom - Ht));
    R.Right = R.Left + Wd;
    R.Bottom = R.Top + Ht;
  }
  // The close box brings the page home instead of losing it with the window.
  Window->OnClose = [this, Page](TObject*, TCloseAction& Action) {
    Action = caNone;
    // Page is only compared by address here, so it is not touched unless the list still holds it.
    if (!FFloatingPages || FFloatingPages->IndexOf(Page) < 0) {
      Action = caFree;  // the page went some other way; only the window is left
      return;
    }
    AddAdvPage(Page);  // releases the window later
    SetActivePage(Page);
    if (OnTabDock) OnTabDock(this, Page);
  };
  Window->Show();
  // Placed once shown: the window system then has its frame and keeps the
  // rectangle as given, so the settings text reads back what it set.
  Window->SetBounds(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top);
  if (OnTabUnDock) OnTabUnDock(this, Page);
}

// ---- Settings string -----------------------------------------------------------------

Integer TAdvOfficePager::NextTabIndex(const TAdvOfficePage* Except) const {
  Integer Max = -1;
  for (Integer i = 0; i < AdvPageCount(); ++i)
    if (AdvPages(i) != Except) Max = std::max(Max, AdvPages(i)->TabIndex());
  for (Integer i = 0; i < FloatingPageCount(); ++i)
    if (FloatingPages(i) != Except) Max = std::max(Max, FloatingPages(i)->TabIndex());
  return Max + 1;
}

void TAdvOfficePager::InitOrder() {
  for (Integer i = 0; i < AdvPageCount(); ++i) AdvPages(i)->SetTabIndex(i + 1);
}

// Gives text such as "P:0,V:1,H:2,F:3[10:20:300:200]": the active position, then a visible, a
// hidden and a floating page. P holds a position among the docked pages, while the other items
// hold tab indexes, and their order records the page order.
String TAdvOfficePager::Settings() {
  String S = u"P:" + IntToStr(FActivePageIndex);
  for (Integer i = 0; i < AdvPageCount(); ++i)
    S += String(AdvPages(i)->TabVisible() ? u",V:" : u",H:") + IntToStr(AdvPages(i)->TabIndex());
  for (Integer i = 0; i < FloatingPageCount(); ++i) {
    TAdvOfficePage* P = FloatingPages(i);
    TRect R = Rect(0, 0, 0, 0);
    // Right and Bottom carry width and height here, not edges, matching what SetSettings reads
    // back.
    if (TFloatingPagerWindow* W = P->GetFloatingWindow()) R = Rect(W->Left(), W->Top(), W->Width(), W->Height());
    S += u",F:" + IntToStr(P->TabIndex()) + u"[" + IntToStr(R.Left) + u":" + IntToStr(R.Top) + u":" +
         IntToStr(R.Right) + u":" + IntToStr(R.Bottom) + u"]";
  }
  return S;
}

namespace {

// A whole decimal integer with an optional sign that fits 32 bits.
bool ReadInteger(const String& Text, Integer& Value) {
  size_t i = 0;
  bool Negative = false;
  if (i < Text.size() && (Text[i] == u'-' || Text[i] == u'+')) Negative = Text[i++] == u'-';
  if (i >= Text.size()) return false;
  long long V = 0;
  for (; i < Text.size(); ++i) {
    if (Text[i] < u'0' || Text[i] > u'9') return false;
    V = V * 10 + (Text[i] - u'0');
    // Checked at every digit, so V cannot overflow however long the text is. The limit is one
    // above INT_MAX to let -2147483648 through; the same number without a minus is turned down by
    // the range check below.
    if (V > 2147483648LL) return false;
  }
  if (Negative) V = -V;
  if (V < INT_MIN || V > INT_MAX) return false;
  Value = Integer(V);
  return true;
}

// Items as the comma-text rules split them: commas, blanks and control
// characters outside double quotes separate; empty items are skipped.
std::vector<String> SplitItems(const String& Text) {
  std::vector<String> Items;
  String Cur;
  bool Quoted = false, Any = false;
  for (char16_t C : Text) {
    if (C == u'"') {
      Quoted = !Quoted;
      Any = true;
    } else if (!Quoted && (C == u',' || C <= u' ')) {
      if (!Cur.empty()) Items.push_back(Cur);
      Cur.clear();
      Any = false;
    } else {
      Cur += C;
    }
  }
  (void)Any;
  if (!Cur.empty()) Items.push_back(Cur);
  return Items;
}

[[noreturn]] void Malformed(const String& Item) {
  throw EConvertError(u"Invalid pager settings item \"" + Item + u"\"");
}

struct SettingsItem {
  char16_t Kind;
  Integer TabIndex;
  TRect Bounds;  // left, top, width, height for 'F'
};

}  // namespace

// Applies a string in the form Settings writes. A malformed item, or a tab index that no docked or
// floating page has, raises EConvertError with the pager still as it was.
void TAdvOfficePager::SetSettings(const String& Value) {
  // Everything is read and checked before anything changes.
  std::vector<Integer> Known;
  for (Integer i = 0; i < AdvPageCount(); ++i) Known.push_back(AdvPages(i)->TabIndex());
  for (Integer i = 0; i < FloatingPageCount(); ++i) Known.push_back(FloatingPages(i)->TabIndex());
  auto IsKnown = [&](Integer N) { return std::find(Known.begin(), Known.end(), N) != Known.end(); };

  Integer Active = 0;
  std::vector<SettingsItem> Items;
  for (const String& Item : SplitItems(Value)) {
    const char16_t Kind = Item[0];
    if (Kind != u'P' && Kind != u'V' && Kind != u'H' && Kind != u'F') continue;  // other kinds are ignored
    if (Item.size() < 2 || Item[1] != u':') Malformed(Item);
    const String Rest = Item.substr(2);
    if (Kind == u'P') {
      if (!ReadInteger(Rest, Active)) Malformed(Item);
      continue;
    }
    SettingsItem S{Kind, 0, Rect(0, 0, 0, 0)};
    if (Kind == u'F') {
      const size_t Open = Rest.find(u'[');
      if (Open == String::npos || Rest.back() != u']') Malformed(Item);
      if (!ReadInteger(Rest.substr(0, Open), S.TabIndex)) Malformed(Item);
      // The closing bracket is last and the opening one comes before it, so the length cannot go
      // below zero; "3[]" gives an empty text, which fails on its first field.
      const String Inner = Rest.substr(Open + 1, Rest.size() - Open - 2);
      Integer Fields[4];
      size_t Start = 0;
      for (int f = 0; f < 4; ++f) {
        // For "10:20:300:200" the fields end at 2, 5, 9 and 13. The last one takes all that
        // remains, so a fifth number leaves a colon in it and ReadInteger refuses it; too few
        // numbers fail on the missing colon.
        const size_t End = f < 3 ? Inner.find(u':', Start) : Inner.size();
        if (End == String::npos || !ReadInteger(Inner.substr(Start, End - Start), Fields[f])) Malformed(Item);
        Start = End + 1;
      }
      if (Fields[2] <= 0 || Fields[3] <= 0) Malformed(Item);
      S.Bounds = Rect(Fields[0], Fields[1], Fields[2], Fields[3]);
    } else if (!ReadInteger(Rest, S.TabIndex)) {
      Malformed(Item);
    }
    if (!IsKnown(S.TabIndex)) Malformed(Item);
    Items.push_back(S);
  }

  ResetPages();
  std::vector<TAdvOfficePage*> Order;
  for (const SettingsItem& S : Items) {
    TAdvOfficePage* Page = FindPageByTabIndex(S.TabIndex);
    if (!Page) continue;
    if (S.Kind == u'F') {
      FloatPage(Page, S.Bounds.Left, S.Bounds.Top, S.Bounds.Right, S.Bounds.Bottom);
      continue;
    }
    Page->SetTabVisible(S.Kind == u'V');
    // Hidden pages keep their place too, so the order survives a round trip.
    if (std::find(Order.begin(), Order.end(), Page) == Order.end()) Order.push_back(Page);
  }
  Integer K = 0;
  for (TAdvOfficePage* Page : Order) {
    const Integer Cur = IndexOfPage(Page);
    // A page that was also named by an F item may have left the pager by now; it is skipped
    // without using up a position.
    if (Cur < 0) continue;
    // Positions below K are already settled. For pages A, B, C and the order C, A, B, C moves from
    // 2 to 0, and then A and B already stand at 1 and 2.
    if (Cur != K) MoveAdvPage(Cur, K);
    ++K;
  }
  // Comes last because P is a position, which means the right page only after floating and
  // reordering are done.
  SetActivePageIndex(Active);
}

void TAdvOfficePager::SaveToFile(const String& FileName) {
  std::string Error;
  if (!platform::WriteFileAtomically(ToUtf8(FileName), ToUtf8(Settings()) + "\r\n", Error))
    throw EFCreateError(u"Cannot create file \"" + FileName + u"\". " + FromUtf8(Error));
}

void TAdvOfficePager::LoadFromFile(const String& FileName) {
  std::string Bytes, Error;
  if (!platform::ReadWholeFile(ToUtf8(FileName), Bytes, Error))
    throw EFOpenError(u"Cannot open file \"" + FileName + u"\". " + FromUtf8(Error));
  if (Bytes.size() > MaxSettingsFileSize) throw EFOpenError(u"The file \"" + FileName + u"\" is too large.");
  // Lines as a text file holds them: CR LF or LF, the last break optional.
  std::vector<std::string> Lines;
  std::string Cur;
  for (size_t i = 0; i < Bytes.size(); ++i) {
    if (Bytes[i] == '\n') {
      // Only a CR directly before the LF belongs to the line break; any other stays in the line.
      if (!Cur.empty() && Cur.back() == '\r') Cur.pop_back();
      Lines.push_back(Cur);
      Cur.clear();
    } else {
      Cur += Bytes[i];
    }
  }
  if (!Cur.empty()) Lines.push_back(Cur);
  // The string is applied only from a file of exactly one line, which is what SaveToFile writes.
  // An empty file or one with several lines leaves the pager unchanged, without an error.
  if (Lines.size() == 1) SetSettings(FromUtf8(Lines[0]));
}

// ---- Other controls docked as pages ------------------------------------------------------

void TAdvOfficePager::DockOver(TDragObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) {
  // The whole pager is the place a docked control goes to.
  if (auto* Dock = dynamic_cast<TDragDockObject*>(Source)) {
    const TPoint O = ClientToScreen(Point(0, 0));
    Dock->SetDockRect(Rect(O.X, O.Y, O.X + Width(), O.Y + Height()));
  }
  TCustomControl::DockOver(Source, X, Y, State, Accept);
}

void TAdvOfficePager::DockDrop(TDragObject* Source, Integer X, Integer Y) {
  // The control gets its page before the inherited drop handling runs.
  if (Source && Source->Control()) AdoptDockClient(Source->Control());
  TCustomControl::DockDrop(Source, X, Y);
}

// Both tests are needed: FDockClient names the control the page was made for, and the parent check
// confirms that it still sits there.
TAdvOfficePage* TAdvOfficePager::GetDockClientPage(const TControl* Control) const {
  if (!Control) return nullptr;
  for (Integer i = 0; i < AdvPageCount(); ++i)
    if (AdvPages(i)->FDockClient == Control && Control->Parent() == AdvPages(i)) return AdvPages(i);
  return nullptr;
}

TControl* TAdvOfficePager::GetDockClientAt(Integer X, Integer Y) {
  if (!DockSite()) return nullptr;
  const Integer Tab = IndexOfTabAt(X, Y);
  if (Tab < 0) return nullptr;
  TAdvOfficePage* Page = AdvPages(Tab);
  if (Page->ControlCount() == 0) return nullptr;
  TControl* C = Page->Controls(0);
  // A page may also hold ordinary controls, so the first one counts only if this pager is its dock
  // site.
  return C->HostDockSite() == this ? C : nullptr;
}

// Wraps a docked control in a new page. A control that already has one here gets no second page;
// its page just moves to the end.
void TAdvOfficePager::AdoptDockClient(TControl* Control) {
  if (!Control || Destroying()) return;
  if (TAdvOfficePage* Existing = GetDockClientPage(Control)) {
    MoveAdvPage(IndexOfPage(Existing), AdvPageCount() - 1);
    return;
  }
  auto* Page = CreateObject<TAdvOfficePage>(this);
  AddAdvPage(Page);
  Page->FDockClient = Control;
  Control->SetParent(Page);
  // A control docked while hidden gets a hidden tab and does not take the selection.
  Page->SetTabVisible(Control->Visible());
  if (Control->Visible()) SetActivePage(Page);
  Control->SetAlign(alClient);
  if (auto* Form = dynamic_cast<TCustomForm*>(Control)) Page->SetCaption(Form->Caption());
}

void TAdvOfficePager::DockClientLeft(TAdvOfficePage* Page) {
  if (Destroying() || IndexOfPage(Page) < 0) return;
  // Selection moves on before the page is removed, while its position still tells which page comes
  // next.
  if (Page == ActivePage()) SelectNextPage(true);
  RemoveAdvPage(Page);
  // Freed after the current event: the control is still on its way out of it.
  ReleaseControl(Page);
}

void TAdvOfficePage::CMControlChange(TMessage& Message) {
  TCustomControl::CMControlChange(Message);
  auto* Control = reinterpret_cast<TControl*>(Message.WParam);
  // LParam is zero when a control is being removed, so insertions are passed over, as are controls
  // other than the docked one.
  if (Message.LParam != 0 || !Control || Control != FDockClient) return;
  // Cleared before the pager is told, so a further message about the same control has no effect.
  FDockClient = nullptr;
  // A page that is itself being destroyed must not be handed to the pager for release a second
  // time.
  if (ComponentState().Contains(csDestroying) || !FAdvOfficePager) return;
  FAdvOfficePager->DockClientLeft(this);
}
