#pragma once
// Forms, the application object and the screen.
//
// A form builds its stored definition in code: AfterConstruction runs
// CreateComponents between BeginLoading and Loaded, then OnCreate. An MDI
// child form shows itself once created, as MDI children do.
#include <functional>
#include <memory>
#include <vector>

#include "classlib/Controls.h"
#include "classlib/Lists.h"

class TCustomActionList;
class TMainMenu;
class TMenuItem;

enum TFormStyle : Byte { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TBorderIcon : Byte { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = TSet<TBorderIcon>;
enum TWindowState : Byte { wsNormal, wsMinimized, wsMaximized };
enum TPosition : Byte {
  poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter, poMainFormCenter,
  poOwnerFormCenter
};
enum TCloseAction : Byte { caNone, caHide, caFree, caMinimize };
enum TFormStateItem : Byte { fsCreating, fsVisible, fsShowing, fsModal, fsCreatedMDIChild, fsActivated };
using TFormState = TSet<TFormStateItem>;

using TModalResult = Integer;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrAll = 8;
constexpr TModalResult mrNoToAll = 9;
constexpr TModalResult mrYesToAll = 10;
constexpr TModalResult mrClose = 11;

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;
using TShortCutEvent = std::function<void(TMessage& Msg, bool& Handled)>;

// ==== TCustomForm / TForm =====================================================================
class TCustomForm : public TWinControl {
  KESTRANE_CLASS(TCustomForm, TWinControl)
public:
  explicit TCustomForm(TComponent* AOwner);
  ~TCustomForm() override;
  void AfterConstruction() override;
  void BeforeDestruction() override;

  void Show();
  void Hide();
  // Asks (OnCloseQuery), then closes as OnClose decides: hide, free,
  // minimize or nothing. Closing the main form ends the application.
  void Close();
  virtual bool CloseQuery();
  // Shows the form modally and runs the loop until ModalResult is set.
  virtual TModalResult ShowModal();
  // After a modal window: the keyboard back to the MDI main form's child in front.
  static void KeepFocusInFrontChild();
  // The window a dialog opened while Active is active belongs to: Active,
  // except for a tool window, which only stands beside the main form; a
  // dialog its keys open (a shortcut typed in one of its fields) is the
  // main form's.
  static HWND DialogOwner(HWND Active);
  // Frees the form once the messages queued before have been handled.
  void Release();
  void SetFocus() override;

  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle Value);
  TBorderIcons BorderIcons() const { return FBorderIcons; }
  void SetBorderIcons(TBorderIcons Value);
  TFormStyle FormStyle() const { return FFormStyle; }
  void SetFormStyle(TFormStyle Value);
  TWindowState WindowState() const { return FWindowState; }
  void SetWindowState(TWindowState Value);
  TPosition Position() const { return FPosition; }
  void SetPosition(TPosition Value) { FPosition = Value; }
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult Value) { FModalResult = Value; }
  bool KeyPreview() const { return FKeyPreview; }
  void SetKeyPreview(bool Value) { FKeyPreview = Value; }
  TFormState FormState() const { return FFormState; }
  bool Active() const { return FActive; }

  TWinControl* ActiveControl() const { return FActiveControl; }
  void SetActiveControl(TWinControl* Control);
  // Called when a control of the form gets the focus.
  void SetFocusedControl(TWinControl* Control);
  void FocusControl(TWinControl* Control) { SetActiveControl(Control); }

  // MDI.
  HWND ClientHandle() const { return FClientHandle; }
  Integer MDIChildCount() const;
  TCustomForm* MDIChildren(Integer I) const;
  TCustomForm* ActiveMDIChild() const;
  void Cascade();
  void Tile();
  void Next();
  void Previous();
  void ArrangeIcons();

  // The main menu shown across the top of the client area; its shortcuts
  // work while the form (or, for the frame, an MDI child) has the keys.
  TMainMenu* Menu() const { return FMenu; }
  void SetMenu(TMainMenu* Value);
  // The menu item under which an MDI frame lists its children.
  TMenuItem* WindowMenu() const { return FWindowMenu; }
  void SetWindowMenu(TMenuItem* Value);
  // Stored, with no effect: the form neither scrolls nor scales here.
  bool AutoScroll() const { return FAutoScroll; }
  void SetAutoScroll(bool Value) { FAutoScroll = Value; }
  bool Scaled() const { return FScaled; }
  void SetScaled(bool Value) { FScaled = Value; }

  // Keys: key preview, the shortcuts of the form's main menu and action lists.
  bool IsShortCut(TMessage& Message);
  using TWinControl::DoKeyDown;
  using TWinControl::DoKeyPress;
  using TWinControl::DoKeyUp;

  TCanvas* Canvas() const { return FCanvas; }

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;
  TNotifyEvent OnPaint;
  TShortCutEvent OnShortCut;

  void WMPaint(TMessage& Message) override;
  void WMActivate(TMessage& Message) override;
  void WMMDIActivate(TMessage& Message) override;
  void WMClose(TMessage& Message) override;
  void WMSize(TMessage& Message) override;
  void WMGetMinMaxInfo(TMessage& Message) override;
  void WMDestroy(TMessage& Message) override;
  void CMVisibleChanged(TMessage& Message) override;
  void CMDialogKey(TMessage& Message) override;
  void CMRelease(TMessage& Message) override;
  void CMTextChanged(TMessage& Message) override;
  void AlignControls(TControl* AControl, TRect& Rect) override;
  // The main menu's messages (commands, sub-menus opening, owner-drawn
  // items) go to the menu first.
  void WndProc(TMessage& Message) override;

protected:
  // Where a form class builds its stored definition (called while loading).
  virtual void CreateComponents() {}
  virtual void DoCreate();
  virtual void DoDestroy();
  virtual void DoShow();
  virtual void DoHide();
  virtual void DoClose(TCloseAction& Action);
  virtual void Activate();
  virtual void Deactivate();
  virtual void Paint();
  void PaintWindow(HDC DC) override;
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void CloseModal();
  void PlaceOnFirstShow();
  bool OwnedToolWindow() const;
  void OwnByMainForm();
  void PlaceMDIChild();

  TFormBorderStyle FBorderStyle = bsSizeable;
  TBorderIcons FBorderIcons{biSystemMenu, biMinimize, biMaximize};
  TFormStyle FFormStyle = fsNormal;
  TWindowState FWindowState = wsNormal;
  TPosition FPosition = poDesigned;
  TModalResult FModalResult = mrNone;
  bool FKeyPreview = false;
  TFormState FFormState;
  bool FActive = false;
  bool FPlaced = false;
  TWinControl* FActiveControl = nullptr;
  TWinControl* FFocusedControl = nullptr;
  HWND FClientHandle = nullptr;
  TCanvas* FCanvas = nullptr;
  TMainMenu* FMenu = nullptr;
  TMenuItem* FWindowMenu = nullptr;
  bool FAutoScroll = true;
  bool FScaled = true;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  friend class TScreen;
  friend void ApplicationControlDestroyed(TControl* Control);
};

class TForm : public TCustomForm {
  KESTRANE_CLASS(TForm, TCustomForm)
public:
  explicit TForm(TComponent* AOwner) : TCustomForm(AOwner) {}
};

// ==== TScreen ====================================================================================
class TScreen : public TComponent {
  KESTRANE_CLASS(TScreen, TComponent)
public:
  explicit TScreen(TComponent* AOwner);
  ~TScreen() override;

  Integer Width() const;
  Integer Height() const;
  TRect WorkAreaRect() const;
  Integer WorkAreaLeft() const { return WorkAreaRect().Left; }
  Integer WorkAreaTop() const { return WorkAreaRect().Top; }
  Integer WorkAreaWidth() const { return WorkAreaRect().Width(); }
  Integer WorkAreaHeight() const { return WorkAreaRect().Height(); }
  TRect DesktopRect() const;
  Integer PixelsPerInch() const { return 96; }

  // The cursor table: the standard shapes at their negative indices, cursors
  // of the program at 1 and up. Storing nullptr removes a slot.
  HCURSOR Cursors(Integer Index) const;
  void SetCursors(Integer Index, HCURSOR Handle);
  // The application-wide cursor; crDefault lets each control choose.
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor Value);

  TCustomForm* ActiveForm() const { return FActiveForm; }
  TWinControl* ActiveControl() const { return FActiveControl; }
  Integer FormCount() const { return static_cast<Integer>(FForms.size()); }
  TCustomForm* Forms(Integer Index) const;

  // The families of the installed fonts, sorted.
  TStrings* Fonts();
  // The fonts of hints and menus, as the system's metrics give them.
  TFont* HintFont();
  TFont* MenuFont();
  void SetHintFont(const TFont* Value) { HintFont()->Assign(Value); }
  void SetMenuFont(const TFont* Value) { MenuFont()->Assign(Value); }

  TNotifyEvent OnActiveFormChange;
  TNotifyEvent OnActiveControlChange;

private:
  friend class TCustomForm;
  friend class TApplication;
  friend void ApplicationControlDestroyed(TControl* Control);
  void AddForm(TCustomForm* Form);
  void RemoveForm(TCustomForm* Form);
  void SetActiveForm(TCustomForm* Form);
  void SetFocusedControl(TWinControl* Control);
  std::vector<TCustomForm*> FForms;
  std::vector<std::pair<Integer, HCURSOR>> FCursorTable;  // program cursors
  TCursor FCursor = crDefault;
  TCustomForm* FActiveForm = nullptr;
  TWinControl* FActiveControl = nullptr;
  std::unique_ptr<TStringList> FFonts;
  std::unique_ptr<TFont> FHintFont;
  std::unique_ptr<TFont> FMenuFont;
};

// ==== TApplication ===================================================================================
using TIdleEvent = std::function<void(TObject* Sender, bool& Done)>;
using TExceptionEvent = std::function<void(TObject* Sender, Exception& E)>;
using TMessageEvent = std::function<void(MSG& Msg, bool& Handled)>;
// Before a hint shows: the handler may change the text and the record, or
// set CanShow to false to show nothing.
using TShowHintEvent = std::function<void(String& HintStr, bool& CanShow, THintInfo& HintInfo)>;
class TApplicationEvents;

class TApplication : public TComponent {
  KESTRANE_CLASS(TApplication, TComponent)
public:
  explicit TApplication(TComponent* AOwner);
  ~TApplication() override;

  // Starts the window system.
  void Initialize();
  // Creates a form owned by the application; the first one is the main form.
  template <class T>
  void CreateForm(T*& Reference) {
    Reference = CreateObject<T>(this);
    if (!FMainForm) FMainForm = Reference;
  }
  // Shows the main form and runs the loop until Terminate.
  void Run();
  void Terminate();
  bool Terminated() const { return FTerminated; }
  // Handles every message that is waiting, then returns.
  void ProcessMessages();
  // Waits for the next message and handles it (idle processing first when
  // nothing is waiting).
  void HandleMessage();
  // Handles the exception being caught: OnException, else the message is shown.
  void HandleException(TObject* Sender);
  void ShowException(const Exception& E);

  TCustomForm* MainForm() const { return FMainForm; }
  const String& Title() const { return FTitle; }
  void SetTitle(const String& Value) { FTitle = Value; }
  bool ShowMainForm() const { return FShowMainForm; }
  void SetShowMainForm(bool Value) { FShowMainForm = Value; }
  String ExeName() const;
  Integer ModalLevel() const { return FModalLevel; }

  // Hints.
  const String& Hint() const { return FHint; }
  void SetHint(const String& Value);
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool Value);
  TColor HintColor() const { return FHintColor; }
  void SetHintColor(TColor Value) { FHintColor = Value; }
  Integer HintPause() const { return FHintPause; }
  void SetHintPause(Integer Value) { FHintPause = Value; }
  Integer HintHidePause() const { return FHintHidePause; }
  void SetHintHidePause(Integer Value) { FHintHidePause = Value; }
  const THintWindowClass& HintWindowClass() const { return FHintWindowClass; }
  void SetHintWindowClass(THintWindowClass Value);
  void CancelHint();
  void HideHint();
  void ActivateHint(const TPoint& CursorPos);
  THintWindow* HintWindow() const { return FHintWindow; }
  // The hint's cursor rectangle (screen coordinates) while a hint shows:
  // leaving it hides the hint and starts a new one.
  TRect HintCursorRect() const { return FHintCursorRect; }
  TControl* HintControl() const { return FHintControl; }
  // The control under the cursor, as enter and leave were last told.
  TControl* MouseControl() const { return FMouseControl; }

  // The application's own hidden window. It hears WM_ACTIVATEAPP and posts
  // itself CM_ACTIVATE or CM_DEACTIVATE, which fire OnActivate and
  // OnDeactivate (hooks on the queue see them as on the original platform).
  HWND Handle();
  // Whether one of the application's windows is active, as WM_ACTIVATEAPP said.
  bool Active() const { return FActive; }
  // Minimizes the main form (OnMinimize follows); Restore brings it back.
  void Minimize();
  void Restore();

  TIdleEvent OnIdle;
  TExceptionEvent OnException;
  TMessageEvent OnMessage;
  TNotifyEvent OnHint;
  TShowHintEvent OnShowHint;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnMinimize;
  TNotifyEvent OnRestore;

  // Application-events objects hear every event of the application after
  // its own handler, the newest first (TApplicationEvents registers itself).
  void AddApplicationEvents(TApplicationEvents* Events);
  void RemoveApplicationEvents(TApplicationEvents* Events);

  // Runs for every retrieved message before its window sees it.
  bool ProcessMessage(MSG& Msg);
  // What the loop does when nothing is waiting.
  void Idle();
  void DoMouseIdle();
  void HintMouseMessage(TControl* Control, TMessage& Message);
  void ModalStarted() { ++FModalLevel; }
  void ModalFinished() { --FModalLevel; }

private:
  friend void ApplicationControlDestroyed(TControl* Control);
  void UpdateMouseControl(TControl* Target);
  void StartHintTimer(UINT ms, bool hide);
  void StopHintTimer();
  void HintTimerExpired();
  TCustomForm* FMainForm = nullptr;
  String FTitle;
  bool FShowMainForm = true;
  bool FTerminated = false;
  bool FInitialized = false;
  Integer FModalLevel = 0;
  String FHint;
  bool FShowHint = true;
  TColor FHintColor = clInfoBk;
  Integer FHintPause = 500;
  Integer FHintHidePause = 2500;
  THintWindowClass FHintWindowClass;
  THintWindow* FHintWindow = nullptr;
  TControl* FHintControl = nullptr;
  TControl* FMouseControl = nullptr;
  UINT_PTR FHintTimer = 0;
  bool FHintTimerHides = false;
  bool FHintActive = false;
  TRect FHintCursorRect{};
  HWND FHandle = nullptr;
  bool FActive = false;
  std::vector<TApplicationEvents*> FEvents;
  void AppWndProc(UINT Msg, WPARAM WParam);
  bool DoException(TObject* Sender, Exception& E);
};

// Whether VK is the accelerator of a caption (the character after a single
// '&', compared without case).
bool IsAccel(Word VK, const String& Str);
// The accelerator character of a caption (0 when it has none).
Char GetHotkeyChar(const String& Text);

extern TApplication* Application;
extern TScreen* Screen;
