#pragma once
// The owner-drawn menus: painting primitives shared by the item painter and
// the menu window (gradients drawn line by line, gradient boxes, fading
// separator lines, the background composed with its picture).
#include <vector>

#include "classlib/Graphics.h"
#include "ui/foundation/menus/AdvMenuStylers.h"

// Fills R from Color (start) toward ColorTo (end, never reached), one line
// per row (gdVertical) or column (gdHorizontal). ColorTo clNone: a flat fill.
// With a bitmap the pixels of its rows are written instead (32 bits a pixel).
void DrawGradient(TBitmap* Bitmap, TCanvas* Canvas, const TRect& R, AdvMenu::TGradientDirection Direction, TColor ColorTo,
                  TColor Color);
// Fills the part of Clip inside Full with exactly the rows (or columns) that a
// gradient over all of Full would have there, so items painted one at a time
// join into one gradient.
void DrawGradientPart(TBitmap* Bitmap, TCanvas* Canvas, const TRect& Full, const TRect& Clip,
                      AdvMenu::TGradientDirection Direction, TColor ColorTo, TColor Color);
// A gradient fill (when Fill and Color is not clNone), then a one-pixel frame
// in BorderColor (unless clNone).
void DrawGradientBox(TBitmap* Bitmap, TCanvas* Canvas, const TRect& R, TColor Color, TColor ColorTo,
                     AdvMenu::TGradientDirection Direction, TColor BorderColor, bool Fill);
// As DrawGradientBox; with a mirror colour the lower half (from top + H div 2)
// takes the mirror gradient.
void DrawMirrorGradientBox(TBitmap* Bitmap, TCanvas* Canvas, const TRect& R, TColor Color, TColor ColorTo,
                           TColor MirrorColor, TColor MirrorColorTo, AdvMenu::TGradientDirection Direction,
                           TColor BorderColor, bool Fill);
// A bar whose one or both ends fade from Color to ColorTo over GradientWidth.
void DrawGradientLine(TBitmap* Bitmap, TCanvas* Canvas, TRect R, TColor Color, TColor ColorTo,
                      AdvMenu::TGradientDirection Direction, TGradientType GradientType, Integer GradientWidth,
                      Integer Margin);
// Composes the background's gradient and picture in its work bitmap and draws
// that at R less the background's margins.
void DrawMenuBackground(TCanvas* Canvas, const TRect& R, TBackground* Background, bool PaintGradient);

// ---- Shortcut texts ------------------------------------------------------------
// This library's Win-key flag in a shortcut word.
constexpr TShortCut scWin = 0x0200;
// The name of a key as the class library's shortcut texts spell it (the
// modifier keys by their shortcut words); empty for a key without a name.
String KeyDisplayName(Word Key);
// The first character kept, the rest lower case, the character after the
// first "(" upper case: "NUM 1 (NUMPAD)" reads "Num 1 (Numpad)".
String CapitalizeKeyName(const String& Name);
// The text of a shortcut: the international form reads Alt+Ctrl+Shift+key
// in display case (F1 to F24 as they are, the Win flag ignored); the
// standard form is the class library's text, with "Win+" in front for the
// Win flag.
String MenuShortCutText(TShortCut ShortCut, bool International);

// ---- Item queries ---------------------------------------------------------------
// The menu an item belongs to (a root item's owner menu when it has no parent).
TMenu* GetItemMenu(TMenuItem* Item);
IAdvMenu* GetItemAdvMenu(TMenuItem* Item);
// An item on the bar of a main menu.
bool IsMenuBarItem(TMenuItem* Item);
TMenuItem* FirstVisibleItem(TMenuItem* Parent);
bool IsFirstVisibleItem(TMenuItem* Item);
// -1 for a hidden item, else its place among the visible siblings.
Integer VisibleItemIndex(TMenuItem* Item);
// 0 directly under the menu's root, 1 a level deeper, ...
Integer MenuItemLevel(TMenuItem* Item);
// A visible item at the item's place or before it starts a new column.
bool HasColumnBreakBefore(TMenuItem* Item);
// Whether the styler's side bar applies to the item.
bool IsSideBarShown(TMenuItem* Item);
// The caption's title and notes lines (one line without notes).
std::vector<String> SplitMenuCaption(const String& Caption, bool ShowNotes);

// ---- Item text and measuring ----------------------------------------------------
// Draws Text of the item in R with the DT_ flags, font and colour chosen by
// the item's kind and State; with DT_CALCRECT measures into R instead.
void DrawMenuItemText(TMenuItem* Item, TCanvas* Canvas, String Text, UINT Flags, TOwnerDrawState State, TRect& R);
// The size of an item: Width and Height come in as the system's request
// and are changed in place.
void MeasureMenuItem(TMenuItem* Item, TCanvas* Canvas, Integer& Width, Integer& Height, bool SideBarShown);

// ---- Item painting --------------------------------------------------------------
// The union of the screen rectangles of the item's siblings in Window.
TRect MenuItemsBounds(TMenuItem* Item, HWND Window);
// The separator line across R right of the icon bar.
void DrawMenuSeparator(TCustomAdvMenuStyler* Styler, TCanvas* Canvas, TRect R);
// Paints the item on Canvas within R0 (a drop-down item's rectangle comes
// 17 pixels narrower) in State: for drop-down items also the icon bar,
// background and side bar slices behind it.
void DrawMenuItem(TMenuItem* Item, TCanvas* Canvas, const TRect& R0, bool SideBarShown, TOwnerDrawState State);

// ---- Menu windows ---------------------------------------------------------------
// The level of the window that shows an item: 1 for the drop-down of a bar
// item or a popup menu's own window, 2 and more for sub-menus.
Integer MenuWindowLevel(TMenuItem* Item);
// Whether the sub-menu that shows Item opened to the right of its parent
// item (a bar item: always).
bool SubMenuOpensRight(TMenuItem* Item, HWND Window);
// The window that shows the menu: its window handle, for a menu owned by an
// MDI child form the MDI frame (nullptr when there is none).
HWND MenuOwnerWindow(TMenu* Menu);
// Whether Item is the last item of its row on the menu bar (it then also
// paints the empty bar right of it).
bool IsLastBarItemInRow(TMenuItem* Item);
// The menu window Canvas draws into, the first time: subclassed, clipped to
// its inside less a 17-pixel column at the right and moved toward its parent
// item; every time: framed in the styler's colours.
void PrepareMenuWindow(TMenuItem* Item, TCanvas* Canvas);
// The window procedure of prepared menu windows (registered on first use);
// the previous one is kept in the window's user data.
WNDPROC MenuWindowProcedure();
// The MDI client the window list of a main menu belongs to (nullptr: none).
HWND MDIClientOfMenu(IAdvMenu* Menu);
// The first of the screen's forms with this window handle.
TCustomForm* FindFormByHandle(HWND Handle);
// The menu unit switches the system's menu animation off while it is loaded
// and gives it back as it was; run once each at start and end.
void DisableMenuAnimation();
void RestoreMenuAnimation();
// The marker that opens the window list in an MDI frame's Window menu.
constexpr TShortCut WindowListMarkerShortCut = 0xABCD;

// ---- The advanced menus ---------------------------------------------------------
// What the two advanced menus share: the styler link, notes and shortcut
// options, the update bracket and the item handlers.
template <class Base>
class TAdvMenuBase : public Base, public IAdvMenu {
public:
  explicit TAdvMenuBase(TComponent* AOwner);
  ~TAdvMenuBase() override;

  // nullptr while the menu's internal styler is used.
  TCustomAdvMenuStyler* MenuStyler() const { return FMenuStyler; }
  void SetMenuStyler(TCustomAdvMenuStyler* Value) override;
  TCustomAdvMenuStyler* InternalMenuStyler() const { return FInternalMenuStyler; }
  bool ShowNotes() const { return FShowNotes; }
  void SetShowNotes(bool Value) override { FShowNotes = Value; }
  bool IntlKeybShortCuts() const { return FIntlKeybShortCuts; }
  void SetIntlKeybShortCuts(bool Value) override { FIntlKeybShortCuts = Value; }
  Byte Opacity() const { return FOpacity; }
  void SetOpacity(Byte Value) override { FOpacity = Value; }
  // Gives every item its handlers and lets go of an internal styler that a
  // loaded one replaced.
  void Loaded() override;
  TImageList* DisabledImages() const { return FDisabledImages; }
  void SetDisabledImages(TImageList* Value);
  String Version() const { return u"2.5.7.0"; }
  void SetVersion(const String&) {}
  virtual Integer GetVersionNr() const { return 0x02050700; }

  void BeginUpdate();
  void EndUpdate();
  bool Updating() const { return FUpdateRef > 0; }
  // The measure and draw handlers the menu gives its items.
  void ExpandItemWidth(TObject* Sender, TCanvas* ACanvas, Integer& Width, Integer& Height);
  virtual void AdvancedDrawItem(TObject* Sender, TCanvas* ACanvas, TRect ARect, TOwnerDrawState State);
  // Gives Item (every item for nullptr, sub-items too) the menu's handlers
  // where it has none of its own.
  void SetMenuItemHandlers(TMenuItem* Item);

  // IAdvMenu
  void UpdateItems() override;
  void RefreshMenu() override;
  TMenu* GetMenuObject() override { return this; }
  TCustomAdvMenuStyler* GetCurrentMenuStyler() override { return FCurrentMenuStyler; }
  bool GetShowNotes() override { return FShowNotes; }
  bool GetIntlKeybShortCuts() override { return FIntlKeybShortCuts; }
  TCustomAdvMenuStyler* GetMenuStyler() override { return FMenuStyler; }
  Byte GetOpacity() override { return FOpacity; }

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void MenuChanged(TMenuItem* Source) override;
  virtual TCustomAdvMenuStyler* NewInternalStyler() = 0;
  void CreateInternalStyler();
  // The current styler is taken (On) or left: a main menu follows the
  // changes of its font.
  virtual void FollowStylerFont(TCustomAdvMenuStyler* Styler, bool On) {}

  TCustomAdvMenuStyler* FMenuStyler = nullptr;
  TCustomAdvMenuStyler* FInternalMenuStyler = nullptr;
  TCustomAdvMenuStyler* FCurrentMenuStyler = nullptr;
  Byte FOpacity = 255;
  bool FShowNotes = true;
  bool FMenuUpdating = false;
  Integer FUpdateRef = 0;
  TImageList* FDisabledImages = nullptr;
  bool FIntlKeybShortCuts = false;
};

class TAdvPopupMenu : public TAdvMenuBase<TPopupMenu> {
  KESTRANE_CLASS(TAdvPopupMenu, TPopupMenu)
public:
  explicit TAdvPopupMenu(TComponent* AOwner);
  // Shows the menu moved by the item width rule and calls OnClose after it
  // closed (not for a menu without items).
  void Popup(Integer X, Integer Y) override;
  virtual void Popup(const TPoint& P) { Popup(P.X, P.Y); }
  void PopupAtCursor();
  TNotifyEvent OnClose;

protected:
  TCustomAdvMenuStyler* NewInternalStyler() override;
};

class TAdvMainMenu : public TAdvMenuBase<TMainMenu> {
  KESTRANE_CLASS(TAdvMainMenu, TMainMenu)
public:
  explicit TAdvMainMenu(TComponent* AOwner);
  ~TAdvMainMenu() override;
  void Loaded() override;
  void AdvancedDrawItem(TObject* Sender, TCanvas* ACanvas, TRect ARect, TOwnerDrawState State) override;
  // Items measured again and repainted.
  void Refresh() { UpdateAdvMenu(this, true, true); }
  // Activates the MDI child whose window handle is the clicked item's Tag.
  void WindowListItemClick(TObject* Sender);
  // The small icon of the active maximised MDI child left of the first bar item.
  void DrawMDIChildIcon(TMenuItem* Item, const TRect& R);
  // Subclasses the MDI client of the menu's form (once per client window),
  // so that the menu builds the frame's window list itself.
  void HookMDIClient();
  HWND HookedMDIClient() const { return FOldWndHandle; }

protected:
  TCustomAdvMenuStyler* NewInternalStyler() override;
  void FollowStylerFont(TCustomAdvMenuStyler* Styler, bool On) override;

private:
  void UnhookMDIClient();
  HWND FOldWndHandle = nullptr;
  WNDPROC FOldWndProcPtr = nullptr;
  std::shared_ptr<bool> FFontAlive = std::make_shared<bool>(true);
};
