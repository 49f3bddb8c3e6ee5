/*
 * Writes levelled log lines to a file, either at once or through a memory buffer that a worker
 * thread empties, and moves on to a numbered file when the current one grows too big. Init sets a
 * session up; the setters and FlushBuffer do nothing on one that is not configured. Log filters by
 * level, builds the line, passes it to FBuffer or the file, then counts it and acts on the limit
 * of its level. Where FFileAccessLock and FBufferLock are both held, the file lock is taken first,
 * and neither may be held when calling Log.
 */
#include "scene3d/foundation/GLStageLog.h"

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "classlib/FileSys.h"
#include "platform/MessageBox.h"
#include "platform/Shell.h"

namespace fs = std::filesystem;

namespace {

// Indexed by TLogLevel value, debug first and fatal last, so the order of these three tables must
// follow the enum.
const char16_t* const kPrefixes[6] = {u" (D)  ", u" (i)  ", u" (M)  ", u" (W)  ", u" (Er)  ", u" (!!)  "};
const char16_t* const kTitles[6] = {u"debug info", u"info", u"notices", u"warnings", u"errors", u"fatal errors"};
// The action fires when the count exceeds the entry, so the 101st error triggers it. Levels set to
// INT_MAX have no limit in practice, which lets Log report a reached limit at lkInfo without
// triggering itself again.
const Integer kLimits[6] = {INT_MAX, INT_MAX, INT_MAX, 500, 100, 10};

String Two(int v) { return (v < 10 ? u"0" : u"") + IntToStr(v); }

struct TLocalNow {
  std::tm tm;
  int ms;
};
TLocalNow LocalNow() {
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  TLocalNow r{};
  localtime_r(&t, &r.tm);
  r.ms = static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  return r;
}
String DateText(const std::tm& tm) {
  return IntToStr(tm.tm_year + 1900) + u"-" + Two(tm.tm_mon + 1) + u"-" + Two(tm.tm_mday);
}
String TimeText(const std::tm& tm) { return Two(tm.tm_hour) + u":" + Two(tm.tm_min) + u":" + Two(tm.tm_sec); }

std::string Utf8Line(const String& s) { return ToUtf8(s) + "\r\n"; }

// Opens and closes the file per batch, so nothing stays in a stdio buffer between calls and the
// session can switch to another file without a handle to hand over.
bool AppendLines(const String& fileName, const std::vector<std::string>& lines) {
  std::FILE* f = std::fopen(ToUtf8(fileName).c_str(), "ab");
  if (!f) return false;
  bool ok = true;
  for (const std::string& l : lines) ok = ok && std::fwrite(l.data(), 1, l.size(), f) == l.size();
  // fclose stands first so that it runs even after a failed write; it also reports errors from
  // flushing the last data.
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}

// Base name and extension split at the last full stop of the file name.
void SplitName(const String& path, String& folder, String& base, String& ext) {
  folder = ExtractFilePath(path);
  String name = ExtractFileName(path);
  ext = ExtractFileExt(name);
  base = name.substr(0, name.size() - ext.size());
}

bool MatchesLogFamily(const String& fileName, const String& base, const String& ext) {
  // The length test keeps prefix and suffix from overlapping and the subtraction below from
  // wrapping. With base app and extension .log, app_1.log matches.
  return fileName.size() >= base.size() + ext.size() && fileName.compare(0, base.size(), base) == 0 &&
         fileName.compare(fileName.size() - ext.size(), ext.size(), ext) == 0;
}

}  // namespace

// A worker thread that runs a step every period until asked to stop.
struct TLogSession::TWorker {
  std::thread thread;
  std::mutex m;
  std::condition_variable cv;
  bool stop = false;

  template <class Step, class Done>
  TWorker(Step step, Done done, const Cardinal& period) {
    // period is held by reference, so the worker reads its present value before a wait; the field
    // behind it must outlive the thread.
    thread = std::thread([this, step, done, &period] {
      std::unique_lock<std::mutex> lock(m);
      for (;;) {
        if (done(stop)) break;
        // The step runs unlocked, so the destructor can set stop while a long write is under way.
        lock.unlock();
        step();
        lock.lock();
        if (done(stop)) break;
        // The predicate ends the wait at once when stop is set, so stopping is not delayed by the
        // period and a worker with work left loops without pausing.
        cv.wait_for(lock, std::chrono::milliseconds(period), [this] { return stop; });
      }
    });
  }
  ~TWorker() {
    {
      std::lock_guard<std::mutex> lock(m);
      stop = true;
    }
    cv.notify_all();
    // Because of the join, a worker must not be destroyed from its own thread or by a caller
    // holding a lock the step needs.
    if (thread.joinable()) thread.join();
  }
};

TLogSession::TLogSession() = default;

std::unique_ptr<TLogSession> TLogSession::Init(const String& AFileName, TLogTimeFormat ATimeFormat,
                                               TLogLevels ALevels, bool ALogThreadId, bool ABuffered,
                                               Integer AMaxSize, bool ABackUpOldLogs, bool AClearOldLogs,
                                               bool AWriteInternalMessages) {
  std::unique_ptr<TLogSession> s(new TLogSession);
  s->FConfigured = true;
  s->FFlushBufferPeriod = 5000;
  s->FCheckFileSizePeriod = 4000;
  s->FLogThreadId = ALogThreadId;
  s->FBuffered = false;  // switched on at the end, with its thread
  s->FTimeFormat = ATimeFormat;
  s->FLogLevels = ALevels;
  s->FStartedMs = GetTickCount();
  s->FMessageLimitAction = mlaHalt;
  s->FDisplayErrorDialogs = true;
  s->FDisplayLogOnExitIfItContains = {lkError, lkFatalError};
  s->FWriteInternalMessages = AWriteInternalMessages;
  for (int i = 0; i < 6; ++i) s->FModeTitles[i] = kTitles[i];
  s->FOriginalLogFileName = AFileName;

  // Done before the new file is opened, or that file would be moved away with the old ones.
  // FDisplayErrorDialogs must be set by now, as the move reads it.
  if (ABackUpOldLogs) s->BackUpOldLogs(AFileName);
  s->FEnabled = s->OpenLogFile(AFileName, AClearOldLogs);

  if (AMaxSize > 0) {
    String folder, base, ext;
    SplitName(s->FCurrentLogFileName, folder, base, ext);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(ToUtf8(folder), ec)) {
      String name = FromUtf8(entry.path().filename().string());
      // Removes files of the same family left in the folder but spares the one just opened.
      if (entry.is_regular_file(ec) && MatchesLogFamily(name, base, ext) &&
          FromUtf8(entry.path().string()) != s->FCurrentLogFileName)
        fs::remove(entry.path(), ec);
    }
    s->SetLogFileMaxSize(AMaxSize);
  }
  for (Integer& c : s->FLogKindCount) c = 0;
  if (s->FWriteInternalMessages) {
    static const char16_t* const kModes[6] = {u"no timestamp mode.",           u"date only mode.",
                                              u"time only mode.",              u"time mode with milliseconds.",
                                              u"date and time mode.",          u"elapsed time mode."};
    s->Log(String(u"Log subsystem started in ") + kModes[ATimeFormat], lkInfo);
    s->Log(s->LevelDescription(), lkInfo);
    s->Log(String(u"Buffered mode: ") + (ABuffered ? u"True" : u"False"), lkInfo);
  }
  if (ABuffered) s->SetBuffered(true);
  return s;
}

TLogSession::~TLogSession() {
  if (!FConfigured) return;
  FDestroying = true;
  if (FWriteInternalMessages) {
    Log(u"Logged fatal_errors: " + IntToStr(FLogKindCount[lkFatalError]) + u", errors: " +
            IntToStr(FLogKindCount[lkError]) + u", warnings: " + IntToStr(FLogKindCount[lkWarning]) +
            u", notices: " + IntToStr(FLogKindCount[lkNotice]) + u", info: " + IntToStr(FLogKindCount[lkInfo]) +
            u", debug: " + IntToStr(FLogKindCount[lkDebug]),
        lkInfo);
    Log(u"Log session shutdown", lkInfo);
  }
  // In buffered mode the closing messages are still in memory, so the buffer is drained after
  // them. Both threads are joined before the members they use go away.
  SetBuffered(false);
  FlushBuffer();
  SetLogFileMaxSize(0);
  for (int level = lkDebug; level <= lkFatalError; ++level) {
    if (FDisplayLogOnExitIfItContains.Contains(static_cast<TLogLevel>(level)) && FLogKindCount[level] > 0) {
      DisplayLog();
      break;
    }
  }
}

String TLogSession::BuildLine(const String& Desc, TLogLevel Level) const {
  String prefix = kPrefixes[Level];
  if (FTimeFormat == lfNone) return prefix + Desc;
  if (FTimeFormat == lfElapsed) return IntToStr(Int64(GetTickCount() - FStartedMs)) + u"\t" + prefix + Desc;
  TLocalNow now = LocalNow();
  String stamp;
  switch (FTimeFormat) {
    case lfDate: stamp = DateText(now.tm); break;
    case lfTime: stamp = TimeText(now.tm); break;
    case lfTimeExact:
      stamp = TimeText(now.tm) + u" " + (now.ms < 100 ? (now.ms < 10 ? u"00" : u"0") : u"") + IntToStr(now.ms) +
              u" ms";
      break;
    default: stamp = DateText(now.tm) + u" " + TimeText(now.tm); break;
  }
  return stamp + u"\t" + prefix + Desc;
}

void TLogSession::WriteLineDirect(const std::string& line) {
  std::lock_guard<std::mutex> lock(FFileAccessLock);
  AppendLines(FCurrentLogFileName, {line});  // a failure loses the line, nothing more
}

void TLogSession::Log(const String& Desc, TLogLevel Level) {
  if (!FLogLevels.Contains(Level) || !FEnabled) return;
  String line = BuildLine(Desc, Level);
  if (FBuffered) {
    std::lock_guard<std::mutex> lock(FBufferLock);
    FBuffer.push_back(line);
  } else {
    WriteLineDirect(Utf8Line(line));
  }
  Integer count;
  {
    // The lock ends before the limit is handled, because the nested Log and FlushBuffer take it
    // again and std::mutex is not recursive.
    std::lock_guard<std::mutex> lock(FBufferLock);
    count = ++FLogKindCount[Level];
  }
  if (count > kLimits[Level]) {
    String detail = u"(" + FModeTitles[Level] + u" = " + IntToStr(count) + u")";
    switch (FMessageLimitAction) {
      case mlaStopLogging:
        // Logged before FEnabled goes false, since a disabled session drops messages.
        Log(u"Logging stopped due to reaching message limit " + detail, lkInfo);
        FEnabled = false;
        break;
      case mlaHalt:
        Log(u"Application halted due to reaching log message limit " + detail, lkInfo);
        // _Exit runs no destructors, so buffered lines must reach the file here.
        SetBuffered(false);
        FlushBuffer();
        std::_Exit(0);
      default: break;
    }
  }
}

void TLogSession::LogEmtryLine() {
  // An empty line has no level, so it is neither filtered by level nor counted.
  if (!FEnabled) return;
  if (FBuffered) {
    std::lock_guard<std::mutex> lock(FBufferLock);
    FBuffer.push_back(String());
  } else {
    WriteLineDirect("\r\n");
  }
}

String TLogSession::RenderArgs(std::initializer_list<TLogArg> args) {
  if (args.size() == 0) return String();
  String out = u"(";
  for (const TLogArg& a : args) {
    String text;
    bool textKind = false;
    if (auto* i = std::get_if<Int64>(&a.v)) text = IntToStr(*i);
    else if (auto* b = std::get_if<bool>(&a.v)) text = *b ? u"True" : u"False";
    else if (auto* x = std::get_if<Extended>(&a.v)) text = FloatToStr(*x);
    else if (auto* s = std::get_if<String>(&a.v)) {
      text = *s;
      textKind = true;
    } else if (auto* p = std::get_if<const void*>(&a.v))
      text = u"^(" + IntToHex(static_cast<Int64>(reinterpret_cast<std::uintptr_t>(*p)), 16) + u")";
    else if (auto* o = std::get_if<TLogArg::Object>(&a.v)) text = o->obj ? o->obj->ClassName() : u"^(NIL)";
    else if (auto* c = std::get_if<TLogArg::Class>(&a.v)) text = c->name;
    if (Pos(u"$_H_", text) > 0) text = Copy(text, 20, INT_MAX);
    if (!textKind || Pos(u"$_H_TObject", text) > 0) {
      Integer blank = Pos(u" ", text);
      if (blank > 0 && blank < Length(text)) text = Copy(text, blank + 1, INT_MAX);
    }
    out += text + u"; ";
  }
  // The loop leaves a separator of two characters at the end; arguments 5 and true come out as (5;
  // True);. The early return for an empty list guarantees there is something to cut.
  out.resize(out.size() - 2);
  return out + u");";
}

void TLogSession::LogAdv(std::initializer_list<TLogArg> args, TLogLevel ALevel) { Log(RenderArgs(args), ALevel); }

void TLogSession::LogException(const Exception& E, const String& aFunctionName, std::initializer_list<TLogArg> args,
                               TLogLevel ALevel) {
  Log(u"Exception in " + aFunctionName + u": " + E.Message() + u"\r\nInput parameters:\r\n" + RenderArgs(args),
      ALevel);
}

void TLogSession::FlushBuffer() {
  if (!FConfigured) return;
  // The file lock is held across both swap and write, so two flushes cannot put their batches into
  // the file out of order. Swapping keeps the hold on FBufferLock short, so threads that log do
  // not wait for the disk.
  std::lock_guard<std::mutex> fileLock(FFileAccessLock);
  std::vector<String> lines;
  {
    std::lock_guard<std::mutex> lock(FBufferLock);
    lines.swap(FBuffer);
  }
  if (lines.empty()) return;
  std::vector<std::string> out;
  for (const String& l : lines) out.push_back(Utf8Line(l));
  AppendLines(FCurrentLogFileName, out);
}

void TLogSession::DisplayLog() {
  if (FCurrentLogFileName.empty()) return;
  platform::ShellExecuteOpen(ToUtf8(FCurrentLogFileName), std::string(), std::string(), platform::SW_SHOWNORMAL);
}

void TLogSession::SetEnabled(bool Value) {
  if (!FConfigured || Value == FEnabled) return;
  if (Value) {
    FEnabled = true;
    Log(u"Logging session resumed", lkInfo);
  } else {
    // Announced first, as Log drops messages once FEnabled is false; resuming needs the reverse
    // order.
    Log(u"Logging session paused", lkInfo);
    FEnabled = false;
  }
}

void TLogSession::StartFlushThread() {
  if (FFlushThread) return;
  FFlushThread = std::make_unique<TWorker>(
      [this] { FlushBuffer(); },
      [this](bool stop) {
        // Without a stop request the loop goes on; with one it ends when the buffer is empty, so
        // pending lines are written before the join.
        if (!stop) return false;
        std::lock_guard<std::mutex> lock(FBufferLock);
        return FBuffer.empty();
      },
      FFlushBufferPeriod);
}

void TLogSession::StopFlushThread() { FFlushThread.reset(); }

void TLogSession::SetBuffered(bool Value) {
  if (!FConfigured || Value == FBuffered) return;
  if (Value) {
    FBuffered = true;
    StartFlushThread();
  } else {
    StopFlushThread();  // writes out what is buffered
    // Still true while the thread drained, so lines logged meanwhile went to the buffer; the flush
    // below picks up those that came after the thread's last look.
    FBuffered = false;
    FlushBuffer();
  }
}

String TLogSession::LevelDescription() const {
  String s = u"Logging ";
  String items;
  for (int i = lkDebug; i <= lkFatalError; ++i) {
    if (!FLogLevels.Contains(static_cast<TLogLevel>(i))) continue;
    if (!items.empty()) items += u", ";
    // Warnings and errors enabled give: Logging [warnings (W), errors (Er)].
    items += FModeTitles[i] + u" " + Trim(kPrefixes[i]);
  }
  return items.empty() ? s + u"nothing" : s + u"[" + items + u"]";
}

void TLogSession::SetLogLevels(TLogLevels Value) {
  if (!FConfigured) return;
  FLogLevels = Value;
  Log(LevelDescription(), lkInfo);
}

void TLogSession::StartCheckThread() {
  if (FCheckThread) return;
  FCheckThread = std::make_unique<TWorker>([this] { CheckLogFileSize(); },
                                           [this](bool stop) { return stop || FDestroying.load(); },
                                           FCheckFileSizePeriod);
}

void TLogSession::StopCheckThread() { FCheckThread.reset(); }

void TLogSession::SetLogFileMaxSize(Integer Value) {
  if (!FConfigured) return;
  // Set before the thread starts, so its first check sees the limit. A thread already running is
  // kept and uses the new value at its next check.
  FLogFileMaxSize = Value;
  if (Value > 0)
    StartCheckThread();
  else
    StopCheckThread();
}

void TLogSession::CheckLogFileSize() {
  if (FLogFileMaxSize <= 0) return;
  Int64 size;
  {
    std::lock_guard<std::mutex> lock(FFileAccessLock);
    std::error_code ec;
    auto sz = fs::file_size(ToUtf8(FCurrentLogFileName), ec);
    // An unreadable size becomes -1, which is below a positive limit, so no new file is started.
    size = ec ? -1 : static_cast<Int64>(sz);
  }
  if (size < FLogFileMaxSize) return;
  String name;
  // The number goes before the last full stop of the file name, or in front
  // of the name when it has none.
  size_t slash = FOriginalLogFileName.rfind(u'/');
  size_t nameStart = slash == String::npos ? 0 : slash + 1;
  size_t dot = FOriginalLogFileName.rfind(u'.');
  // For logs/app.log the name starts at 5 and the stop is at 8, giving logs/app_1.log. A stop
  // inside a folder name lies before nameStart and is ignored.
  size_t at = (dot == String::npos || dot < nameStart) ? nameStart : dot;
  // Numbers are added to the original name, so the file after app_1.log is app_2.log and not
  // app_1_2.log.
  for (Integer n = 1;; ++n) {
    String candidate = FOriginalLogFileName;
    candidate.insert(at, u"_" + IntToStr(n));
    if (!FileExists(candidate)) {
      name = candidate;
      break;
    }
  }
  if (FWriteInternalMessages)
    Log(u"Creating new log file \"" + name + u"\" because old one became too big (" + IntToStr(size) + u" bytes)",
        lkInfo);
  OpenLogFile(name, true);
}

bool TLogSession::OpenLogFile(const String& AFileName, bool ADoClear) {
  String name = AFileName;
  std::error_code ec;
  if (ExtractFilePath(name).empty())
    name = IncludeTrailingPathDelimiter(GetCurrentDir()) + name;
  else if (!ForceDirectories(ExtractFileDir(name)))
    return false;
  // Writers read the name under this lock, so the switch falls between two writes.
  std::lock_guard<std::mutex> lock(FFileAccessLock);
  FCurrentLogFileName = name;
  FUsedLogFileNames.push_back(name);
  std::string path = ToUtf8(name);
  std::FILE* f = nullptr;
  // Opening and closing creates or empties the file and shows whether it can be written; lines are
  // added later by reopening it.
  if (!fs::exists(path, ec) || ADoClear)
    f = std::fopen(path.c_str(), "wb");
  else
    f = std::fopen(path.c_str(), "ab");
  if (!f) return false;
  return std::fclose(f) == 0;
}

void TLogSession::BackUpOldLogs(const String& ACurrentLogFileName) {
  String full = ExtractFilePath(ACurrentLogFileName).empty()
                    ? IncludeTrailingPathDelimiter(GetCurrentDir()) + ACurrentLogFileName
                    : ACurrentLogFileName;
  String folder, base, ext;
  SplitName(full, folder, base, ext);
  TLocalNow now = LocalNow();
  const std::tm& tm = now.tm;
  String stamp = DateText(tm) + u"  " + Two(tm.tm_hour) + u"-" + Two(tm.tm_min) + u"-" + Two(tm.tm_sec);
  String backup = folder + stamp;
  std::error_code ec;
  if (!fs::create_directories(ToUtf8(backup), ec) && !fs::is_directory(ToUtf8(backup), ec)) return;
  for (const auto& entry : fs::directory_iterator(ToUtf8(folder), ec)) {
    // This also skips the backup folder, which lies in the folder being read.
    if (!entry.is_regular_file(ec)) continue;
    String name = FromUtf8(entry.path().filename().string());
    if (!MatchesLogFamily(name, base, ext)) continue;
    std::error_code moveError;
    fs::rename(entry.path(), fs::path(ToUtf8(backup)) / entry.path().filename(), moveError);
    if (moveError && FDisplayErrorDialogs)
      platform::ShowMessageBox(ToUtf8(u"Renaming of \"" + FromUtf8(entry.path().string()) +
                                      u"\" failed with error : " + IntToStr(moveError.value()) + u". Try again?"),
                               std::string(), platform::mbkWarning);
  }
}

// Built on the first call, with concurrent first calls serialized by the language. It comes from
// the plain constructor rather than Init, which is where FConfigured is set, so the FConfigured
// tests decide what calls on it do.
TLogSession* SharedLogSession() {
  static TLogSession shared;
  return &shared;
}
