// Style interfaces, colour tones, system checks and Office theme detection.
#include "ui/foundation/style/AdvStyleIF.h"

#include <algorithm>
#include <chrono>

#include "classlib/Forms.h"
#include "platform/Modules.h"
#include "platform/Profile.h"
#include "platform/RegistryStore.h"
#include "platform/Window.h"

// ============================================================================
// System checks
bool IsVistaOrLater() {
  // GetLocaleInfoEx is exported by kernel32 from Windows Vista on, so its presence answers the
  // question without a version number. Without a module handle the answer is false.
  HMODULE kernel = GetModuleHandle(u"kernel32");
  return kernel && GetProcAddress(kernel, "GetLocaleInfoEx") != nullptr;
}

bool IsWinXPOrLater() {
  OSVERSIONINFO info;
  if (!GetVersionEx(&info)) return false;
  // Version 5.0 is Windows 2000, while 5.1 and 5.2 are XP and Server 2003. So 5.0 gives false, 5.1
  // gives true, and 6.0 passes on the major number alone.
  return info.dwMajorVersion > 5 || (info.dwMajorVersion == 5 && info.dwMinorVersion != 0);
}

// Only the part above the low 16 bits is compared: 0x00060000 gives 6 and passes, 0x0005FFFF gives
// 5 and fails.
bool IsComCtl6OrLater() { return (platform::CommonControlsVersion() >> 16) > 5; }

String DefaultUIFontName() { return IsVistaOrLater() ? u"Segoe UI" : u"Tahoma"; }

// ============================================================================
// Colour tones
TColor DarkenColor(TColor Color, Integer Percent) {
  // Percent outside 0..100 would turn channels negative or past 255.
  Percent = std::clamp<Integer>(Percent, 0, 100);
  // A system colour such as clWindow is an index, not channel values, so it must be resolved
  // before the shifts below mean anything.
  COLORREF c = ColorToRGB(Color);
  auto scale = [&](int shift) {
    Integer ch = Integer((c >> shift) & 0xFF);
    // The product is formed before the division, so no precision is lost early: 200 at 20 percent
    // gives 16000 / 100 = 160. A result cannot exceed the original channel, so the three shifted
    // parts do not overlap when they are combined.
    return TColor(Round(Extended(ch * (100 - Percent)) / 100.0L)) << shift;
  };
  return scale(0) | scale(8) | scale(16);
}

TColorTones CreateMetroTones(bool Light, TColor BaseColor, TColor) {
  TColorTones t;
  // Light swaps only the brush and text of the background; the border is BaseColor either way, and
  // the tones below do not depend on Light.
  t.Background = Light ? TColorTone{0xFFFFFF, BaseColor, 0x000000} : TColorTone{0x000000, BaseColor, 0xFFFFFF};
  t.Foreground = TColorTone{0xC0C0C0, 0xC0C0C0, 0x000000};
  t.Selected = TColorTone{BaseColor, BaseColor, 0xFFFFFF};
  // A BaseColor channel of 0xFF becomes 0xCC here, since 255 * 80 / 100 is 204.
  TColor hover = DarkenColor(BaseColor, 20);
  t.Hover = TColorTone{hover, hover, 0xFFFFFF};
  t.Disabled = TColorTone{0xC0C0C0, 0x808080, 0x000000};
  return t;
}

TColorTones CreateSystemTones() {
  TColorTones t;
  // Several of these entries are system colour constants rather than RGB values, so code that
  // needs channels has to resolve them first, as DarkenColor does.
  t.Background = TColorTone{clWindow, clHighlight, clWindowText};
  t.Foreground = TColorTone{0xC0C0C0, 0xC0C0C0, 0x000000};
  t.Selected = TColorTone{clHighlight, clHighlight, clHighlightText};
  t.Hover = TColorTone{0x808080, 0x808080, 0xFFFFFF};
  t.Disabled = TColorTone{clWindow, 0xC0C0C0, 0xC0C0C0};
  return t;
}

// Each TColorTone member defaults to clNone, so IsEmptyTones recognises this result.
TColorTones CreateEmptyTones() { return TColorTones{}; }

bool IsEmptyTones(const TColorTones& Tones) {
  // A set with only Selected or Hover filled in still counts as empty, while a single Background
  // colour is enough to make it non-empty.
  return Tones.Background.BrushColor == clNone && Tones.Background.BorderColor == clNone &&
         Tones.Background.TextColor == clNone;
}

// ============================================================================
// Office theme detection
namespace {

const char16_t* const kOffice12 = u"Software\\Microsoft\\Office\\12.0\\Common";
const char16_t* const kOffice14 = u"Software\\Microsoft\\Office\\14.0\\Common";
const char16_t* const kOffice15 = u"Software\\Microsoft\\Office\\15.0\\Common";

// Returns -1 alike for a missing key, a key that will not open and a missing value.
// DetectOfficeTheme relies on that one marker to move on to the next older Office generation.
Integer ReadValue(const String& Key, const String& Name) {
  auto reg = std::make_unique<TRegistry>();
  reg->SetRootKey(HKEY_CURRENT_USER);
  if (!reg->KeyExists(Key)) return -1;
  if (!reg->OpenKey(Key, false)) return -1;
  Integer result = reg->ValueExists(Name) ? reg->ReadInteger(Name) : -1;
  reg->CloseKey();
  return result;
}

}  // namespace

Integer ReadOfficeTheme(const String& Key) { return ReadValue(Key, u"Theme"); }
Integer ReadOfficeUITheme(const String& Key) { return ReadValue(Key, u"UI Theme"); }

Byte GetOfficeVersion() {
  auto reg = std::make_unique<TRegistry>();
  reg->SetRootKey(HKEY_CURRENT_USER);
  const char16_t* keys[] = {u"Software\\Microsoft\\Office\\11.0\\Common\\General",
                            u"Software\\Microsoft\\Office\\12.0\\Common\\General",
                            u"Software\\Microsoft\\Office\\14.0\\Common\\General",
                            u"Software\\Microsoft\\Office\\15.0\\Common\\General"};
  Byte result = 0;
  // The keys run from oldest to newest and a later hit overwrites an earlier one, so the newest
  // generation wins: 12.0 and 15.0 together give 3. Index 0 is 11.0, which therefore reads the
  // same as no Office.
  for (Byte i = 0; i < 4; ++i)
    if (reg->KeyExists(keys[i])) result = i;
  return result;
}

Byte GetXPColorScheme() {
  if (!IsWinXPOrLater()) return 0;
  // Each path after a successful load runs down to FreeLibrary, which gives this reference back. A
  // return added in between would leave the library loaded.
  HMODULE lib = LoadLibrary(u"uxtheme.dll");
  if (!lib) return 0;
  Byte result = 0;
  using IsThemeActiveFn = BOOL (*)();
  using GetCurrentThemeNameFn = std::int32_t (*)(char16_t*, int, char16_t*, int, char16_t*, int);
  auto isActive = reinterpret_cast<IsThemeActiveFn>(GetProcAddress(lib, "IsThemeActive"));
  if (isActive && isActive() && IsComCtl6OrLater()) {
    auto getName = reinterpret_cast<GetCurrentThemeNameFn>(GetProcAddress(lib, "GetCurrentThemeName"));
    if (getName) {
      char16_t file[255] = {}, color[255] = {}, size[255] = {};
      getName(file, 255, color, 255, size, 255);
      // The forced terminator makes the String end inside the buffer even if the name fills it.
      // The buffers start zeroed, so an untouched one yields an empty scheme that matches no name
      // and leaves the result at 0.
      color[254] = 0;
      String scheme(color);
      if (Pos(u"NormalColor", scheme) > 0) result = 1;
      else if (Pos(u"HomeStead", scheme) > 0) result = 2;
      else if (Pos(u"Metallic", scheme) > 0) result = 3;
    }
  }
  FreeLibrary(lib);
  return result;
}

TOfficeTheme DetectOfficeTheme() {
  // Generations are asked from newest to oldest, and only -1 passes the question on. A value that
  // is present but not listed ends the search with ot2003Blue, even when an older Office has a
  // listed value.
  switch (ReadOfficeUITheme(kOffice15)) {
    case -1: break;
    case 0: return ot2013White;
    case 1: return ot2013Silver;
    case 2: return ot2013Gray;
    default: return ot2003Blue;
  }
  switch (ReadOfficeTheme(kOffice14)) {
    case -1: break;
    case 1: return ot2010Blue;
    case 2: return ot2010Silver;
    case 3: return ot2010Black;
    default: return ot2003Blue;
  }
  switch (ReadOfficeTheme(kOffice12)) {
    case -1: break;
    case 1: return ot2007Blue;
    case 2: return ot2007Silver;
    case 3: return ot2007Black;
    default: return ot2003Blue;
  }
  // No Office value was found, so the Windows colour scheme decides; 0, meaning no known scheme,
  // becomes ot2003Classic.
  switch (GetXPColorScheme()) {
    case 1: return ot2003Blue;
    case 2: return ot2003Olive;
    case 3: return ot2003Silver;
    default: return ot2003Classic;
  }
}

// ============================================================================
// THandleList
HWND THandleList::Items(Integer Index) const {
  if (Index < 0 || Index >= Count()) throw EListError(Format(u"List index out of bounds (%d)", {Index}));
  return FItems[size_t(Index)];
}
void THandleList::SetItems(Integer Index, HWND Value) {
  if (Index < 0 || Index >= Count()) throw EListError(Format(u"List index out of bounds (%d)", {Index}));
  FItems[size_t(Index)] = Value;
}
void THandleList::Insert(Integer Index, HWND Value) {
  // Index may equal Count here, unlike in the other methods, and then the handle is appended: with
  // two entries 2 is valid and 3 throws.
  if (Index < 0 || Index > Count()) throw EListError(Format(u"List index out of bounds (%d)", {Index}));
  FItems.insert(FItems.begin() + Index, Value);
}
void THandleList::Delete(Integer Index) {
  if (Index < 0 || Index >= Count()) throw EListError(Format(u"List index out of bounds (%d)", {Index}));
  FItems.erase(FItems.begin() + Index);
}
bool THandleList::HasValue(HWND Value) const { return std::find(FItems.begin(), FItems.end(), Value) != FItems.end(); }
void THandleList::DeleteValue(HWND Value) {
  auto it = std::find(FItems.begin(), FItems.end(), Value);
  if (it != FItems.end()) FItems.erase(it);
}

// ============================================================================
// TRegMonitorThread
namespace {
std::string RootName(HKEY root) {
  switch (root) {
    case HKEY_CLASSES_ROOT: return "HKCR";
    case HKEY_LOCAL_MACHINE: return "HKLM";
    case HKEY_USERS: return "HKU";
    case HKEY_CURRENT_CONFIG: return "HKCC";
    default: return "HKCU";
  }
}
}  // namespace

TRegMonitorThread::TRegMonitorThread() = default;

TRegMonitorThread::~TRegMonitorThread() {
  // The thread uses this object's members, so it must have ended before they go. Destroying a
  // std::thread that is still joinable would also terminate the program.
  Stop();
  if (FThread.joinable()) FThread.join();
}

std::string TRegMonitorThread::Snapshot() const {
  platform::RegistryStore store;
  const Integer filter = Filter();
  std::string out;
  std::vector<std::string> keys{RootName(FRootKey) + "\\" + ToUtf8(FKey)};
  for (size_t i = 0; i < keys.size(); ++i) {
    const std::string& key = keys[i];
    if (!store.KeyExists(key)) {
      // A missing key gets a line of its own, so its deletion or return changes the text just as
      // an edited value does.
      out += "-" + key + "\n";
      continue;
    }
    std::vector<std::string> subs = store.KeyNames(key);
    // With filter 4, which TThemeNotifier sets, only value lines are written, so a new sub-key
    // without values goes unnoticed. Filter 0 is read as 15 and records both kinds.
    if (filter & 1) {
      out += "K" + key + "\n";
      for (const std::string& s : subs) out += " " + s + "\n";
    }
    if (filter & 4)
      for (const std::string& name : store.ValueNames(key)) {
        platform::RegValue v;
        store.ReadValue(key, name, v);
        // Type, text and number all enter the line, so a value that changes only its type is
        // noticed as well.
        out += "V" + key + "\\" + name + "=" + std::to_string(int(v.Type)) + ":" + v.Str + ":" +
               std::to_string(v.Int) + "\n";
      }
    if (FWatchSub)
      for (const std::string& s : subs) keys.push_back(key + "\\" + s);
  }
  return out;
}

bool TRegMonitorThread::Start() {
  // A thread that has ended but was not joined still blocks a new start, because assigning to a
  // joinable std::thread would terminate the program. The result is then false.
  if (FRunning || FThread.joinable()) return FRunning;
  TRegistry reg;
  reg.SetRootKey(FRootKey);
  if (!reg.OpenKeyReadOnly(FKey)) return false;
  reg.CloseKey();
  {
    std::lock_guard<std::mutex> lock(FLock);
    FTerminated = false;
  }
  // The state to compare with is taken now, so that a change made right
  // after the start is seen.
  FRunning = true;
  FThread = std::thread([this, first = Snapshot()] { Execute(first); });
  return true;
}

void TRegMonitorThread::Stop() {
  {
    // Execute holds this lock from testing the flag until it waits, so the wake-up cannot slip in
    // between and cost another full poll interval.
    std::lock_guard<std::mutex> lock(FLock);
    FTerminated = true;
  }
  FWake.notify_all();
}

void TRegMonitorThread::Execute(std::string last) {
  std::unique_lock<std::mutex> lock(FLock);
  while (!FTerminated) {
    FWake.wait_for(lock, std::chrono::milliseconds(PollInterval));
    if (FTerminated) break;
    // Snapshot runs without the lock so that Register, Unregister, WinList and Stop need not wait
    // for the registry. The lock is taken again before the loop reads FTerminated.
    lock.unlock();
    std::string now = Snapshot();
    if (now != last) {
      last = now;
      ++FPending;
    }
    lock.lock();
  }
  FRunning = false;
}

void TRegMonitorThread::DeliverChanges() {
  // Reading and clearing are one atomic step, so a change counted during the sends stays for the
  // next call. Three changes counted before this call lead to one round of messages.
  if (FPending.exchange(0) == 0) return;
  std::u16string path = FKey;
  LPARAM lp = reinterpret_cast<LPARAM>(path.c_str());
  if (FWnd) SendMessage(FWnd, WM_OFFICETHEMECHANGED, WPARAM(FRootKey), lp);
  // The sends go through a copy with the lock released. A window that calls Register or Unregister
  // while handling the message would otherwise lock the same non-recursive mutex again.
  THandleList list = WinList();
  for (Integer i = 0; i < list.Count(); ++i) SendMessage(list.Items(i), WM_OFFICETHEMECHANGED, WPARAM(FRootKey), lp);
}

void TRegMonitorThread::Register(HWND Wnd) {
  std::lock_guard<std::mutex> lock(FLock);
  if (!FWinList.HasValue(Wnd)) FWinList.Add(Wnd);
}

void TRegMonitorThread::Unregister(HWND Wnd) {
  std::lock_guard<std::mutex> lock(FLock);
  FWinList.DeleteValue(Wnd);
}

THandleList TRegMonitorThread::WinList() const {
  std::lock_guard<std::mutex> lock(FLock);
  return FWinList;
}

// ============================================================================
// TThemeNotifierWindow and TThemeNotifier
void TThemeNotifierWindow::WndProc(TMessage& Message) {
  if (Message.Msg == WM_TIMER && Message.WParam == DeliverTimer) {
    if (Monitor) Monitor->DeliverChanges();
    return;
  }
  if (Message.Msg == WM_OFFICETHEMECHANGED) {
    if (OnOfficeThemeChange) OnOfficeThemeChange(this);
    return;
  }
  TWinControl::WndProc(Message);
}

namespace {
TThemeNotifier* gNotifier = nullptr;
}

TThemeNotifier::TThemeNotifier(TWinControl* AOwner) : TComponent(AOwner) {
  if (ComponentState().Contains(csDesigning)) return;
  Byte version = GetOfficeVersion();
  if (version == 0) return;
  FNotifier = CreateObject<TThemeNotifierWindow>(this);
  if (AOwner) FNotifier->SetParent(AOwner);
  FNotifier->SetVisible(false);
  FNotifier->OnOfficeThemeChange = [this](TObject* Sender) { DoOfficeThemeChange(Sender); };
  auto monitor = std::make_unique<TRegMonitorThread>();
  monitor->FWnd = FNotifier->Handle();
  monitor->SetFilter(4);
  monitor->FKey = version == 1 ? kOffice12 : version == 2 ? kOffice14 : kOffice15;
  monitor->FRootKey = HKEY_CURRENT_USER;
  monitor->FWatchSub = true;
  // A key that cannot be opened leaves the notifier without a watch, quietly.
  if (monitor->Start()) {
    FMonitor = std::move(monitor);
    FNotifier->Monitor = FMonitor.get();
    SetTimer(FNotifier->Handle(), TThemeNotifierWindow::DeliverTimer, TRegMonitorThread::PollInterval);
  }
}

TThemeNotifier::~TThemeNotifier() {
  if (FNotifier) {
    // The window loses its pointer before the monitor is freed, so a late timer message cannot
    // reach a dead object.
    FNotifier->Monitor = nullptr;
    if (FNotifier->HandleAllocated()) KillTimer(FNotifier->Handle(), TThemeNotifierWindow::DeliverTimer);
  }
  FMonitor.reset();  // stops the watch, which ends at once
  if (gNotifier == this) gNotifier = nullptr;
}

void TThemeNotifier::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FNotifier) {
    FNotifier = nullptr;
    // The window handle goes with the window. DeliverChanges skips a null FWnd but still serves
    // the registered windows.
    if (FMonitor) FMonitor->FWnd = nullptr;
  }
}

void TThemeNotifier::RegisterWindow(HWND Hwnd) {
  if (FMonitor) FMonitor->Register(Hwnd);
}

void TThemeNotifier::UnRegisterWindow(HWND Hwnd) {
  if (FMonitor) FMonitor->Unregister(Hwnd);
}

void TThemeNotifier::DoOfficeThemeChange(TObject*) {
  if (OnOfficeThemeChange) OnOfficeThemeChange(this);
}

TThemeNotifier* GetThemeNotifier(TWinControl* AOwner) {
  // The first call settles the owner; AOwner is ignored for as long as that notifier lives.
  if (gNotifier) return gNotifier;
  TWinControl* owner = AOwner;
  if (Application && Application->MainForm() && Application->MainForm()->HandleAllocated())
    owner = Application->MainForm();
  gNotifier = CreateObject<TThemeNotifier>(owner);
  return gNotifier;
}
