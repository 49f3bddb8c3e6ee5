#pragma once
// Rendering contexts, the per-context OpenGL object names of the scene graph
// and the context manager.
//
// A context carries the requested pixel-format properties and owns its entry
// points, state cache and transformation stack. While active it is the one
// current context: CurrentGL() hands out its entry points, or, with no
// context active, a closed object whose every entry point raises EAbort.
// The platform side (creating, sharing, making current) is a subclass.
#include <functional>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <type_traits>
#include <vector>

#include "classlib/Object.h"
#include "classlib/Set.h"
#include "classlib/SysUtils.h"
#include "scene3d/foundation/GLTextureTarget.h"
#include "scene3d/foundation/OpenGLAdapter.h"

class TGLStateCache;
class TGLTransformation;
class TGLContextManager;
class TGLContext;

KESTRANE_EXCEPTION(EGLContext, Exception)
KESTRANE_EXCEPTION(EPBuffer, Exception)
// The platform could not make a context current (a lost context, among
// others): the context cannot be drawn with until it is made anew.
KESTRANE_EXCEPTION(EGLContextActivation, EGLContext)

enum TGLRCOption : Byte { rcoDoubleBuffered, rcoStereo, rcoDebug, rcoOGL_ES };
using TGLRCOptions = TSet<TGLRCOption>;
enum TGLContextLayer : Byte { clUnderlay2, clUnderlay1, clMainPlane, clOverlay1, clOverlay2 };
enum TGLContextAcceleration : Byte { chaUnknown, chaHardware, chaSoftware };
enum TGLAntiAliasing : Byte {
  aaDefault, aaNone, aa2x, aa2xHQ, aa4x, aa4xHQ, aa6x, aa8x, aa16x, csa8x, csa8xHQ, csa16x, csa16xHQ
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

class TAbstractMultitextureCoordinator : public TObject {
  KESTRANE_CLASS(TAbstractMultitextureCoordinator, TObject)
public:
  explicit TAbstractMultitextureCoordinator(TGLContext* AOwner) : FOwner(AOwner) {}
  TGLContext* Owner() const { return FOwner; }

protected:
  TGLContext* FOwner;
};
using TMultitextureCoordinatorFactory = std::function<TAbstractMultitextureCoordinator*(TGLContext*)>;

class TGLContext : public TObject {
  KESTRANE_CLASS(TGLContext, TObject)
public:
  TGLContext();
  // A subclass whose OS context may still exist must call DestroyContext in
  // its own destructor: IsValid no longer reaches it from here.
  ~TGLContext() override;

  void CreateContext(void* ADeviceHandle);
  void CreateMemoryContext(void* OutputDevice, Integer Width, Integer Height, Integer BufferCount);
  void ShareLists(TGLContext* aContext);
  void DestroyContext();
  void Activate();
  void Deactivate();
  void PrepareHandlesData();
  TGLContext* FindCompatibleContext();
  void DestroyAllHandles();
  // The entry points become the current ones (after the platform made the
  // OS context current).
  void MakeGLCurrent();
  static TGLContext* ServiceContext();

  virtual bool IsValid() = 0;
  virtual void SwapBuffers() = 0;
  // The swap interval of the context's drawing surface where the context
  // offers one (vertical sync); contexts that offer none answer false and
  // change nothing.
  virtual bool GetSwapInterval(Integer& Interval) { return false; }
  virtual bool SetSwapInterval(Integer Interval) { return false; }
  virtual void* RenderOutputDevice() = 0;

  Integer ColorBits() const { return FColorBits; }
  void SetColorBits(Integer v) { CheckInactive(); FColorBits = v; }
  Integer AlphaBits() const { return FAlphaBits; }
  void SetAlphaBits(Integer v) { CheckInactive(); FAlphaBits = v; }
  Integer DepthBits() const { return FDepthBits; }
  void SetDepthBits(Integer v) { CheckInactive(); FDepthBits = v; }
  Integer StencilBits() const { return FStencilBits; }
  void SetStencilBits(Integer v) { CheckInactive(); FStencilBits = v; }
  Integer AccumBits() const { return FAccumBits; }
  void SetAccumBits(Integer v) { CheckInactive(); FAccumBits = v; }
  Integer AuxBuffers() const { return FAuxBuffers; }
  void SetAuxBuffers(Integer v) { CheckInactive(); FAuxBuffers = v; }
  TGLAntiAliasing AntiAliasing() const { return FAntiAliasing; }
  void SetAntiAliasing(TGLAntiAliasing v) { CheckInactive(); FAntiAliasing = v; }
  TGLContextLayer Layer() const { return FLayer; }
  void SetLayer(TGLContextLayer v) { CheckInactive(); FLayer = v; }
  TGLRCOptions Options() const { return FOptions; }
  void SetOptions(TGLRCOptions v) { CheckInactive(); FOptions = v; }
  TGLContextAcceleration Acceleration() const { return FAcceleration; }
  void SetAcceleration(TGLContextAcceleration v) { CheckInactive(); FAcceleration = v; }

  bool Active() const { return FActivationCount > 0; }
  void SetActive(bool v);
  Integer ActivationCount() const { return FActivationCount; }
  Integer OwnedHandlesCount() const { return FOwnedHandlesCount; }
  TGLContextManager* Manager() const { return FManager; }
  TGLStateCache* GLStates() const { return FGLStates.get(); }
  TGLTransformation* PipelineTransformation() const { return FTransformation.get(); }
  TAbstractMultitextureCoordinator* MultitextureCoordinator();
  TGLExtensionsAndEntryPoints* GL() const { return FGL.get(); }
  bool IsPraparationNeed() const { return FIsPraparationNeed; }
  const std::vector<TGLContext*>& SharedContexts() const { return FSharedContexts; }
  TNotifyEvent OnDestroyContext;

protected:
  virtual void DoCreateContext(void* ADeviceHandle) = 0;
  virtual void DoCreateMemoryContext(void* OutputDevice, Integer Width, Integer Height, Integer BufferCount) = 0;
  virtual bool DoShareLists(TGLContext* aContext) = 0;
  virtual void DoDestroyContext() = 0;
  virtual void DoActivate() = 0;
  virtual void DoDeactivate() = 0;

  // Adds a context to the sharing group and spreads the group.
  void AddToSharingGroup(TGLContext* aContext);
  // CurrentGL() follows the active context again (after a platform call
  // made another context current for a while).
  static void RestoreCurrentGL();
  void CheckInactive() const;

  Integer FColorBits = 32;
  Integer FAlphaBits = 0;
  Integer FDepthBits = 0;
  Integer FStencilBits = 0;
  Integer FAccumBits = 0;
  Integer FAuxBuffers = 0;
  TGLAntiAliasing FAntiAliasing = aaDefault;
  TGLRCOptions FOptions;
  TGLContextManager* FManager = nullptr;
  Integer FActivationCount = 0;
  Integer FOwnedHandlesCount = 0;
  bool FIsPraparationNeed = true;
  std::unique_ptr<TGLExtensionsAndEntryPoints> FGL;
  std::unique_ptr<TAbstractMultitextureCoordinator> FXGL;
  std::unique_ptr<TGLStateCache> FGLStates;
  std::unique_ptr<TGLTransformation> FTransformation;
  TGLContextAcceleration FAcceleration = chaUnknown;
  TGLContextLayer FLayer = clMainPlane;
  std::vector<TGLContext*> FSharedContexts;

private:
  void PropagateSharedContext();
  friend class TGLContextHandle;
  friend class TGLContextManager;
};

// ---- Per-context object names ---------------------------------------------------

struct TGLRCHandle {
  TGLContext* FRenderingContext = nullptr;
  Cardinal FHandle = 0;
  bool FChanged = false;
};

using TOnPrepareHandleData = std::function<void(TGLContext* AContext)>;

// Every concrete handle class drops its names in its own destructor
// (DestroyHandle): from here the virtual operations no longer reach it.
// A manual-reset event, not signalled when made. No operation of the
// rendering contexts waits on it; it is what a background upload would signal.
class TFinishTaskEvent : public TObject {
  KESTRANE_CLASS(TFinishTaskEvent, TObject)
public:
  enum TWaitResult : Byte { wrSignaled, wrTimeout };
  void SetEvent();
  void ResetEvent();
  bool Signaled() const;
  // Waits until the event is signalled or Timeout milliseconds have passed
  // (a negative Timeout waits without limit).
  TWaitResult WaitFor(Integer Timeout);

private:
  mutable std::mutex FLock;
  std::condition_variable FCondition;
  bool FSignaled = false;
};

class TGLContextHandle : public TObject {
  KESTRANE_CLASS(TGLContextHandle, TObject)
public:
  TGLContextHandle();
  ~TGLContextHandle() override;
  // Second construction step: allocates at once; with the flag, a missing
  // name raises EGLContext "Auto-allocation failed".
  void CreateAndAllocate(bool failIfAllocationFailed = true);

  virtual bool Transferable() const { return true; }
  virtual bool IsValid(Cardinal AHandle) const { return true; }
  virtual bool IsSupported() const { return true; }

  Cardinal Handle();
  TGLContext* RenderingContext();
  Cardinal AllocateHandle();
  void DestroyHandle();
  bool IsAllocatedForContext(TGLContext* AContext = nullptr);
  bool IsDataNeedUpdate();
  bool IsDataComplitelyUpdated();
  void NotifyDataUpdated();
  void NotifyChangesOfData();
  bool IsShared();
  TOnPrepareHandleData OnPrapare;

  // Number of records (entry 0 included); for tests and diagnostics.
  int RecordCount() const { return int(FHandles.size()); }

protected:
  virtual Cardinal DoAllocateHandle() = 0;
  virtual void DoDestroyHandle(Cardinal& AHandle) = 0;

  TGLRCHandle* SearchRC(TGLContext* AContext);
  // DestroyHandle for a destructor: failures are logged, not thrown.
  void DropNames();
  TGLRCHandle* GetHandle();
  void ContextDestroying();
  // Drops the record of a context that cannot be made current any more,
  // without a GL call: its names end with the OS context.
  void ForgetContext(TGLContext* AContext);
  std::vector<std::unique_ptr<TGLRCHandle>> FHandles;
  TGLRCHandle* FLastHandle = nullptr;
  friend class TGLContext;
};

using TGLVirtualHandleEvent = std::function<void(TGLContextHandle* Sender, Cardinal& handle)>;

class TGLVirtualHandle : public TGLContextHandle {
  KESTRANE_CLASS(TGLVirtualHandle, TGLContextHandle)
public:
  ~TGLVirtualHandle() override { DropNames(); }
  bool Transferable() const override { return false; }
  TGLVirtualHandleEvent OnAllocate;
  TGLVirtualHandleEvent OnDestroy;
  Integer Tag = 0;

protected:
  Cardinal DoAllocateHandle() override;
  void DoDestroyHandle(Cardinal& AHandle) override;
};

class TGLListHandle : public TGLContextHandle {
  KESTRANE_CLASS(TGLListHandle, TGLContextHandle)
public:
  ~TGLListHandle() override { DropNames(); }
  bool IsValid(Cardinal AHandle) const override;
  // Recording a list needs a name in the current context: without one
  // these raise EGLContext instead of handing 0 to the state cache.
  void NewList(Cardinal mode);
  void EndList();
  void CallList();

protected:
  Cardinal DoAllocateHandle() override;
  void DoDestroyHandle(Cardinal& AHandle) override;
};

class TGLTextureHandle : public TGLContextHandle {
  KESTRANE_CLASS(TGLTextureHandle, TGLContextHandle)
public:
  ~TGLTextureHandle() override { DropNames(); }
  bool IsValid(Cardinal AHandle) const override;
  TGLTextureTarget Target() const { return FTarget; }
  void SetTarget(TGLTextureTarget v) {
    if (FTarget == ttNoShape) FTarget = v;
  }

protected:
  Cardinal DoAllocateHandle() override;
  void DoDestroyHandle(Cardinal& AHandle) override;

private:
  TGLTextureTarget FTarget = ttNoShape;
};

class TGLBufferObjectHandle : public TGLContextHandle {
  KESTRANE_CLASS(TGLBufferObjectHandle, TGLContextHandle)
public:
  bool IsValid(Cardinal AHandle) const override;
  bool IsSupported() const override;

  virtual Cardinal GetTarget() const = 0;
  virtual void Bind() = 0;
  virtual void UnBind() = 0;
  virtual void BindRange(Cardinal index, GLintptr offset, GLsizeiptr size);
  virtual void BindBase(Cardinal index);
  virtual void UnBindBase(Cardinal index);

  // A new handle of class T (a concrete buffer handle) with a name in the
  // current context holding size bytes from p (bound, filled, unbound). The
  // caller owns it; on failure nothing is left behind.
  template <class T>
  static std::unique_ptr<T> CreateFromData(const void* p, Integer size, Cardinal bufferUsage) {
    static_assert(std::is_base_of_v<TGLBufferObjectHandle, T>);
    auto h = std::make_unique<T>();
    h->AllocateHandle();
    h->Bind();
    h->BufferData(p, size, bufferUsage);
    h->UnBind();
    return h;
  }

  void BufferData(const void* p, Integer size, Cardinal bufferUsage);
  void BindBufferData(const void* p, Integer size, Cardinal bufferUsage);
  void BufferSubData(Integer offset, Integer size, const void* p);
  void* MapBuffer(Cardinal access);
  void* MapBufferRange(Integer offset, Integer len, Cardinal access);
  void Flush(Integer offset, Integer len);
  bool UnmapBuffer();
  Integer BufferSize() const { return FSize; }

protected:
  Cardinal DoAllocateHandle() override;
  void DoDestroyHandle(Cardinal& AHandle) override;
  Integer FSize = 0;
};

class TGLUnpackPBOHandle : public TGLBufferObjectHandle {
  KESTRANE_CLASS(TGLUnpackPBOHandle, TGLBufferObjectHandle)
public:
  ~TGLUnpackPBOHandle() override { DropNames(); }
  bool IsSupported() const override;
  Cardinal GetTarget() const override { return GL_PIXEL_UNPACK_BUFFER; }
  void Bind() override;
  void UnBind() override;
};

// ---- The manager ------------------------------------------------------------------

struct TGLContextNotification {
  TObject* obj = nullptr;
  TNotifyEvent event;
};

using TGLContextFactory = std::function<TGLContext*()>;

class TGLContextManager : public TObject {
  KESTRANE_CLASS(TGLContextManager, TObject)
public:
  TGLContextManager() = default;
  ~TGLContextManager() override = default;

  // A new context made by the factory, or, without one, by the factory
  // registered last; nullptr when none is registered. The caller owns it.
  TGLContext* CreateContext(const TGLContextFactory& AClass = nullptr);
  void RegisterContext(TGLContext* aContext);
  void UnRegisterContext(TGLContext* aContext);
  void ContextCreatedBy(TGLContext* aContext);
  void DestroyingContextBy(TGLContext* aContext);
  void LastContextDestroyNotification(TObject* anObject, const TNotifyEvent& anEvent);
  void RemoveNotification(TObject* anObject);
  Integer ContextCount();
  Integer CreatedRCCount();
  void NotifyPreparationNeed();
  void DestroyAllHandles();
  void Terminate();
  bool Terminated() const { return FTerminated; }
  TGLContext* FServiceContext = nullptr;

private:
  friend class TGLContextHandle;
  friend class TGLContext;
  std::recursive_mutex FLock;
  std::vector<TGLContext*> FList;
  bool FTerminated = false;
  std::vector<TGLContextNotification> FNotifications;
  Integer FCreatedRCCount = 0;
  std::vector<TGLContextHandle*> FHandles;
};

// The context that is active on this program's rendering thread, or nullptr.
TGLContext* CurrentGLContext();
// The entry points in use: the active context's, else the closed context-less ones.
TGLExtensionsAndEntryPoints* CurrentGL();
// The current context; EAbort when none is active.
TGLContext* SafeCurrentGLContext();
// Registers a way to make contexts; the last one is what CreateContext with
// no class makes.
void RegisterGLContextClass(const TGLContextFactory& aClass);
// The coordinator every context makes on first request (set by the
// multitexture unit).
void RegisterMultitextureCoordinatorClass(const TMultitextureCoordinatorFactory& aFactory);
TGLContextManager* GLContextManager();
