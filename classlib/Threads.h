#pragma once
// Threads of the class library: TThread runs Execute on a real thread of
// its own. Synchronize runs a method on the main (user-interface) thread
// and waits for it; WaitFor waits for the end of Execute (run from the main
// thread, it keeps handling Synchronize calls meanwhile, so a thread that
// synchronizes while it is waited for does not dead-lock).
//
// The thread starts after construction (CreateObject), unless it was
// created suspended; then Start starts it. Freeing a running thread
// terminates it and waits for it first.
#include <functional>
#include <memory>

#include "classlib/Object.h"
#include "classlib/SysUtils.h"

using TThreadMethod = std::function<void()>;
using TNotifyEvent = std::function<void(TObject* Sender)>;

class TThread : public TObject {
  KESTRANE_CLASS(TThread, TObject)
public:
  explicit TThread(bool CreateSuspended);
  ~TThread() override;
  void AfterConstruction() override;
  void BeforeDestruction() override;

  void Start();
  void Resume() { Start(); }
  // Asks Execute to stop (it reads Terminated).
  void Terminate();
  bool Terminated() const;
  bool Suspended() const { return FSuspended; }
  bool Finished() const;
  // Waits for Execute to end; answers ReturnValue. Raises EThread when a
  // thread waits for itself.
  Cardinal WaitFor();
  // Runs Method on the main thread and waits until it has run; an exception
  // it raises is raised again here. Called on the main thread it runs at once.
  void Synchronize(const TThreadMethod& Method);
  // The same for code that has no thread object.
  static void Synchronize(TThread* Thread, const TThreadMethod& Method);
  // Runs the waiting Synchronize calls (the application loop calls it);
  // true when one ran.
  static bool CheckSynchronize();
  static bool IsMainThread();

  bool FreeOnTerminate() const { return FFreeOnTerminate; }
  void SetFreeOnTerminate(bool Value) { FFreeOnTerminate = Value; }
  Integer ReturnValue() const { return FReturnValue; }
  void SetReturnValue(Integer Value) { FReturnValue = Value; }
  // The exception Execute let out, as a message (empty: none).
  const String& FatalException() const { return FFatalException; }

  // Runs on the main thread after Execute ended.
  TNotifyEvent OnTerminate;

protected:
  virtual void Execute() = 0;
  virtual void DoTerminate();

private:
  struct Impl;
  void Run();
  std::unique_ptr<Impl> FImpl;
  bool FSuspended = false;
  bool FFreeOnTerminate = false;
  Integer FReturnValue = 0;
  String FFatalException;
};

KESTRANE_EXCEPTION(EThread, Exception)
