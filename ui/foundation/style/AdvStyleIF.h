#pragma once
// The style vocabulary every Office-style control and styler shares: the
// library-wide style, the interfaces through which a styler pushes a look
// into a control, colour tones, the system checks that choose between the
// older and the newer look, and the Office colour-theme detection with its
// change notifier.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "classlib/Controls.h"
#include "classlib/Graphics.h"
#include "classlib/Registry.h"

// ---- Styles and interfaces -------------------------------------------------------
enum TKSStyle : Byte {
  tsOffice2003Blue, tsOffice2003Silver, tsOffice2003Olive, tsOffice2003Classic, tsOffice2007Luna,
  tsOffice2007Obsidian, tsWindowsXP, tsWhidbey, tsCustom, tsOffice2007Silver, tsWindowsVista, tsWindows7,
  tsTerminal, tsOffice2010Blue, tsOffice2010Silver, tsOffice2010Black, tsWindows8, tsOffice2013White,
  tsOffice2013LightGray, tsOffice2013Gray
};

enum TMetroStyle : Byte { msLight, msDark };

struct TColorTone {
  TColor BrushColor = clNone;
  TColor BorderColor = clNone;
  TColor TextColor = clNone;
};

struct TColorTones {
  TColorTone Background;
  TColorTone Foreground;
  TColorTone Selected;
  TColorTone Hover;
  TColorTone Disabled;
};

// A control that restyles itself to a named style.
class IKSStyle {
public:
  static constexpr const char* IID = "{11AC2DDC-C087-4298-AB6E-EA1B5017511B}";
  virtual void SetComponentStyle(TKSStyle AStyle) = 0;

protected:
  virtual ~IKSStyle() = default;
};

// A control that paints with a tone set.
class IKSTones {
public:
  static constexpr const char* IID = "{1F492643-6699-4F25-8B34-3233FA735036}";
  virtual void SetColorTones(TColorTones ATones) = 0;

protected:
  virtual ~IKSTones() = default;
};

// Between the ribbon pager, its orb button and the application-menu styler.
class IWinStyle {
public:
  static constexpr const char* IID = "{41886CF9-1932-4DE4-A90B-6E3D0F181417}";
  // AStyle: the style ordinal of the pager's styler, -1 without one.
  virtual void ChangeStyle(bool AWin7, Integer AStyle) = 0;
  virtual void SetWinColor(TColor AColor) = 0;
  virtual void UpdateMenuPosition() = 0;
  virtual void HideMenu() = 0;
  // Key tips of a drop-down frame's controls.
  virtual void ShowShortCutHints() = 0;
  virtual void HideShortCutHints() = 0;

protected:
  virtual ~IWinStyle() = default;
};

// The interface I of an object, or nullptr when the object has none; an
// object without it is simply skipped by the callers.
template <class I>
I* SupportsInterface(TObject* AObject) {
  return dynamic_cast<I*>(AObject);
}

// ---- System checks and colour routines -------------------------------------------
bool IsVistaOrLater();
bool IsWinXPOrLater();
bool IsComCtl6OrLater();
// "Segoe UI" on version 6 systems and later, else "Tahoma".
String DefaultUIFontName();
// Each channel scaled by (100 - Percent) / 100, rounded half to even;
// system colours are resolved first and Percent is held to 0..100.
TColor DarkenColor(TColor Color, Integer Percent);
// The flat look's tones; TextColor is accepted and not applied.
TColorTones CreateMetroTones(bool Light, TColor BaseColor, TColor TextColor);
TColorTones CreateSystemTones();
TColorTones CreateEmptyTones();
// True when the Background tone carries no colour at all.
bool IsEmptyTones(const TColorTones& Tones);

// ---- Office theme detection -------------------------------------------------------
enum TOfficeTheme : Byte {
  ot2003Blue, ot2003Silver, ot2003Olive, ot2003Classic, ot2007Blue, ot2007Silver, ot2007Black, ot2010Blue,
  ot2010Silver, ot2010Black, ot2013White, ot2013Silver, ot2013Gray, otUnknown
};

// Integer values of the current user's key, or -1 when the key or the value
// is missing. A value that is no integer raises the registry's error.
Integer ReadOfficeTheme(const String& Key);
Integer ReadOfficeUITheme(const String& Key);
// 0 none (or only the 11.0 generation), 1 = 12.0, 2 = 14.0, 3 = 15.0.
Byte GetOfficeVersion();
// 0 none, 1 "NormalColor", 2 "HomeStead", 3 "Metallic".
Byte GetXPColorScheme();
// Never otUnknown.
TOfficeTheme DetectOfficeTheme();

// The message that tells registered windows the Office theme changed:
// wParam the root key, lParam the watched key's path (UTF-16, valid during
// the send only).
constexpr UINT WM_OFFICETHEMECHANGED = 2993;

// A plain list of window handles.
class THandleList {
public:
  Integer Count() const { return Integer(FItems.size()); }
  HWND Items(Integer Index) const;
  void SetItems(Integer Index, HWND Value);
  void Add(HWND Value) { FItems.push_back(Value); }
  void Insert(Integer Index, HWND Value);
  void Delete(Integer Index);
  bool HasValue(HWND Value) const;
  // Removes the first occurrence; nothing when absent.
  void DeleteValue(HWND Value);

private:
  std::vector<HWND> FItems;
};

// Watches a registry key of the current user and its sub-keys. The watch
// runs on a thread of its own, which only notes changes; the notifier's
// window hands them out on the user-interface thread (DeliverChanges), to
// the notifier's window first and then to every registered window.
class TRegMonitorThread : public TObject {
  KESTRANE_CLASS(TRegMonitorThread, TObject)
public:
  TRegMonitorThread();
  ~TRegMonitorThread() override;

  // What changes count (bits: 1 names, 2 attributes, 4 values, 8 security);
  // 0 is read as all four.
  Integer Filter() const { return FFilter == 0 ? 15 : FFilter; }
  void SetFilter(Integer Value) { FFilter = Value; }
  String FKey;
  HKEY FRootKey = HKEY_CURRENT_USER;
  bool FWatchSub = true;
  HWND FWnd = nullptr;

  // Opens the key and starts watching. False, and no thread, when the key
  // cannot be opened: the watch is then simply not available.
  bool Start();
  // Tells the thread to end; it ends at once.
  void Stop();
  bool Running() const { return FRunning; }
  // Sends the change message for every change seen since the last call.
  void DeliverChanges();
  // The registered windows (guarded: the thread and the interface share it).
  void Register(HWND Wnd);
  void Unregister(HWND Wnd);
  THandleList WinList() const;

  // How often the thread looks at the key, in milliseconds.
  static constexpr int PollInterval = 200;

private:
  void Execute(std::string last);
  std::string Snapshot() const;

  Integer FFilter = 0;
  THandleList FWinList;
  mutable std::mutex FLock;
  std::condition_variable FWake;
  bool FTerminated = false;
  std::atomic<bool> FRunning{false};
  std::atomic<int> FPending{0};
  std::thread FThread;
};

class TThemeNotifierWindow : public TWinControl {
  KESTRANE_CLASS(TThemeNotifierWindow, TWinControl)
public:
  using TWinControl::TWinControl;
  void WndProc(TMessage& Message) override;
  TNotifyEvent OnOfficeThemeChange;
  TRegMonitorThread* Monitor = nullptr;  // whose changes the window's timer hands out
  static constexpr UINT_PTR DeliverTimer = 1;
};

class TThemeNotifier : public TComponent {
  KESTRANE_CLASS(TThemeNotifier, TComponent)
public:
  // Without an Office generation of 12.0 or later the notifier has neither
  // window nor watch.
  explicit TThemeNotifier(TWinControl* AOwner);
  ~TThemeNotifier() override;
  void RegisterWindow(HWND Hwnd);
  void UnRegisterWindow(HWND Hwnd);
  TRegMonitorThread* RegMonitorThread() const { return FMonitor.get(); }
  TThemeNotifierWindow* Notifier() const { return FNotifier; }
  TNotifyEvent OnOfficeThemeChange;

protected:
  // The hidden window may go first, with the control it sits on.
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void DoOfficeThemeChange(TObject* Sender);
  std::unique_ptr<TRegMonitorThread> FMonitor;
  TThemeNotifierWindow* FNotifier = nullptr;
};

// The process-wide notifier, made on first use: owned by the application's
// main form when that has a window, else by AOwner.
TThemeNotifier* GetThemeNotifier(TWinControl* AOwner);
