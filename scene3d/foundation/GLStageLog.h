/*
 * Declares a log session that takes messages at six levels, and the argument type whose values it
 * can render as text. The shorthand methods and their Fmt variants all end in Log, which takes the
 * finished text and one level. A session can own two workers, one for flushing the buffer and one
 * for the size check, and has separate locks for the buffer and for file access. Init hands
 * ownership of a configured session to the caller, while SharedLogSession returns a plain pointer
 * to the common one.
 */
#pragma once
// Logging of the 3-D code. A log session configured with Init writes
// time-stamped, levelled lines to a text file, buffered or not, with
// per-level message limits, size-based rotation and back-up of old logs.
// The shared session is never configured: every report sent to it is
// discarded, no file is created and no thread starts.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <variant>
#include <vector>

#include "classlib/Lists.h"
#include "classlib/Set.h"

// The numeric value indexes FLogKindCount, so the levels must run from 0 to 5 without gaps:
// lkWarning is 3 and reads the fourth counter. A further level needs longer arrays and an entry in
// llAll.
enum TLogLevel : Byte { lkDebug, lkInfo, lkNotice, lkWarning, lkError, lkFatalError };
using TLogLevels = TSet<TLogLevel>;
enum TLogTimeFormat : Byte { lfNone, lfDate, lfTime, lfTimeExact, lfDateTime, lfElapsed };
enum TLogMessageLimitAction : Byte { mlaContinue, mlaStopLogging, mlaHalt };

inline constexpr TLogLevels llAll{lkDebug, lkInfo, lkNotice, lkWarning, lkError, lkFatalError};

// One value of an argument list rendered by LogAdv and LogException.
struct TLogArg {
  // Wrapping the pointer gives objects an alternative of their own, apart from plain addresses
  // held as const void*. The object is not owned.
  struct Object { const TObject* obj; };
  // A type distinct from String, so the variant can tell a class name from ordinary text.
  struct Class { String name; };
  std::variant<Int64, bool, Extended, String, const void*, Object, Class> v;
  // The separate overloads for int, long and long long give each of them an exact match; with
  // fewer, some calls would be ambiguous.
  TLogArg(int x) : v(Int64(x)) {}
  TLogArg(long x) : v(Int64(x)) {}
  TLogArg(long long x) : v(Int64(x)) {}
  // Widening keeps large unsigned values positive: 4294967295 stays as it is rather than turning
  // into -1.
  TLogArg(unsigned x) : v(Int64(x)) {}
  // Without this overload a bool would promote to int and be held as a number.
  TLogArg(bool x) : v(x) {}
  TLogArg(double x) : v(Extended(x)) {}
  TLogArg(long double x) : v(x) {}
  TLogArg(const String& x) : v(x) {}
  // Without this overload a text literal would convert to const void* and be held as an address.
  TLogArg(const char16_t* x) : v(String(x)) {}
  TLogArg(const void* p) : v(p) {}
  // Pointers to classes derived from TObject land here too, since C++ ranks a conversion to a base
  // class above one to const void*.
  TLogArg(const TObject* o) : v(Object{o}) {}
  // Passing the name straight to a constructor would pick the String overload, hence this named
  // maker and the private constructor behind it.
  static TLogArg ClassOf(const String& name) { return TLogArg(Class{name}); }

private:
  explicit TLogArg(Class c) : v(std::move(c)) {}
};

class TLogSession : public TPersistent {
  KESTRANE_CLASS(TLogSession, TPersistent)
public:
  // The bare session: not enabled, no levels, no file.
  TLogSession();
  // A configured session (the caller owns it).
  static std::unique_ptr<TLogSession> Init(const String& AFileName, TLogTimeFormat ATimeFormat, TLogLevels ALevels,
                                           bool ALogThreadId = true, bool ABuffered = false, Integer AMaxSize = 0,
                                           bool ABackUpOldLogs = false, bool AClearOldLogs = true,
                                           bool AWriteInternalMessages = true);
  // Must be defined where TWorker is complete, because destroying the two unique_ptr members needs
  // its full definition.
  ~TLogSession() override;

  void Log(const String& Desc, TLogLevel Level = lkInfo);
  void LogDebug(const String& Desc) { Log(Desc, lkDebug); }
  void LogInfo(const String& Desc) { Log(Desc, lkInfo); }
  void LogNotice(const String& Desc) { Log(Desc, lkNotice); }
  void LogWarning(const String& Desc) { Log(Desc, lkWarning); }
  void LogError(const String& Desc) { Log(Desc, lkError); }
  void LogFatalError(const String& Desc) { Log(Desc, lkFatalError); }
  // The Fmt variants run Format before Log is entered, so the formatting cost is paid even when
  // the session then discards the message.
  void LogDebugFmt(const String& Desc, std::initializer_list<FormatArg> Args) { Log(Format(Desc, Args), lkDebug); }
  void LogInfoFmt(const String& Desc, std::initializer_list<FormatArg> Args) { Log(Format(Desc, Args), lkInfo); }
  void LogNoticeFmt(const String& Desc, std::initializer_list<FormatArg> Args) { Log(Format(Desc, Args), lkNotice); }
  void LogWarningFmt(const String& Desc, std::initializer_list<FormatArg> Args) { Log(Format(Desc, Args), lkWarning); }
  void LogErrorFmt(const String& Desc, std::initializer_list<FormatArg> Args) { Log(Format(Desc, Args), lkError); }
  void LogFatalErrorFmt(const String& Desc, std::initializer_list<FormatArg> Args) {
    Log(Format(Desc, Args), lkFatalError);
  }
  void LogEmtryLine();
  // The default level here is lkError, whereas a plain Log call defaults to lkInfo.
  void LogAdv(std::initializer_list<TLogArg> args, TLogLevel ALevel = lkError);
  void LogException(const Exception& E, const String& aFunctionName, std::initializer_list<TLogArg> args,
                    TLogLevel ALevel = lkError);
  static String RenderArgs(std::initializer_list<TLogArg> args);

  void FlushBuffer();
  // Opens the current log file with the desktop's text editor.
  void DisplayLog();

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  bool Buffered() const { return FBuffered; }
  void SetBuffered(bool Value);
  TLogLevels LogLevels() const { return FLogLevels; }
  void SetLogLevels(TLogLevels Value);
  Integer LogFileMaxSize() const { return FLogFileMaxSize; }
  void SetLogFileMaxSize(Integer Value);
  Cardinal FlushBufferPeriod() const { return FFlushBufferPeriod; }
  // Stores the number and nothing else: no lock is taken and no worker is restarted here.
  void SetFlushBufferPeriod(Cardinal Value) { FFlushBufferPeriod = Value; }
  Cardinal CheckFileSizePeriod() const { return FCheckFileSizePeriod; }
  void SetCheckFileSizePeriod(Cardinal Value) { FCheckFileSizePeriod = Value; }
  TLogMessageLimitAction MessageLimitAction() const { return FMessageLimitAction; }
  void SetMessageLimitAction(TLogMessageLimitAction Value) { FMessageLimitAction = Value; }
  bool LogThreadId() const { return FLogThreadId; }
  void SetLogThreadId(bool Value) { FLogThreadId = Value; }
  bool DisplayErrorDialogs() const { return FDisplayErrorDialogs; }
  void SetDisplayErrorDialogs(bool Value) { FDisplayErrorDialogs = Value; }
  TLogLevels DisplayLogOnExitIfItContains() const { return FDisplayLogOnExitIfItContains; }
  void SetDisplayLogOnExitIfItContains(TLogLevels Value) { FDisplayLogOnExitIfItContains = Value; }
  bool WriteInternalMessages() const { return FWriteInternalMessages; }
  void SetWriteInternalMessages(bool Value) { FWriteInternalMessages = Value; }
  const String& CurrentLogFileName() const { return FCurrentLogFileName; }
  Integer MessageCount(TLogLevel Level) const { return FLogKindCount[Level]; }
  // Tells whether the session holds a check worker object; the thread itself is not asked.
  bool SizeCheckThreadRunning() const { return FCheckThread != nullptr; }

  // Runs one size check now (the size-check thread calls it periodically).
  void CheckLogFileSize();

private:
  struct TWorker;
  bool OpenLogFile(const String& AFileName, bool ADoClear);
  void BackUpOldLogs(const String& ACurrentLogFileName);
  void CreateNewLogFileIfNeeded();
  String LevelDescription() const;
  String BuildLine(const String& Desc, TLogLevel Level) const;
  // Takes a std::string whereas BuildLine returns a String, so the text must be converted in
  // between.
  void WriteLineDirect(const std::string& line);
  void StopFlushThread();
  void StopCheckThread();
  void StartFlushThread();
  void StartCheckThread();

  bool FConfigured = false;
  std::vector<String> FBuffer;
  bool FBuffered = false;
  std::unique_ptr<TWorker> FFlushThread;
  std::unique_ptr<TWorker> FCheckThread;
  Cardinal FFlushBufferPeriod = 0;
  // Atomic, so threads can read and write it without holding either lock.
  std::atomic<bool> FDestroying{false};
  String FOriginalLogFileName;
  String FCurrentLogFileName;
  std::vector<String> FUsedLogFileNames;
  TLogLevels FLogLevels;
  bool FEnabled = false;
  // Mutable, so that const methods can take the locks as well.
  mutable std::mutex FBufferLock;
  mutable std::mutex FFileAccessLock;
  String FModeTitles[6];
  Integer FLogKindCount[6] = {};
  bool FLogThreadId = false;
  TLogMessageLimitAction FMessageLimitAction = mlaContinue;
  TLogTimeFormat FTimeFormat = lfNone;
  Cardinal FStartedMs = 0;
  Integer FLogFileMaxSize = 0;
  Cardinal FCheckFileSizePeriod = 0;
  TLogLevels FDisplayLogOnExitIfItContains;
  bool FWriteInternalMessages = false;
  bool FDisplayErrorDialogs = false;
};

// The session every 3-D unit reports to: created bare on first use and
// never configured, so it discards every report.
TLogSession* SharedLogSession();
