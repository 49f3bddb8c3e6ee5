/*
 * Manages rendering contexts and the names of the GL objects living in them. A context counts
 * nested activations and, while active, is published through two globals that the handles and
 * CurrentGL read. A handle keeps one record per context with its own name and changed flag, and
 * can borrow a name from a context in the same sharing group. The manager lists contexts and
 * handles, which is how a context being destroyed reaches every handle first. Handles are
 * allocated, bound and filled with their context active, and names are deleted with a context that
 * knows them made current.
 */
#include "scene3d/foundation/GLContext.h"

#include <chrono>

#include <algorithm>
#include <exception>

#include "scene3d/foundation/GLAssert.h"
#include "scene3d/foundation/GLPipelineTransformation.h"
#include "scene3d/foundation/GLStageLog.h"
#include "scene3d/foundation/GLState.h"

namespace {

constexpr const char* Unit = "GLContext";

// Both globals belong to the whole process, not to a thread. They usually change together, but
// MakeGLCurrent can point the second at the table of a context that is not current.
TGLContext* vCurrentGLContext = nullptr;
TGLExtensionsAndEntryPoints* vCurrentGL = nullptr;

TGLExtensionsAndEntryPoints* ContextlessGL() {
  // Made and closed at once: every call without a context lands on the stub.
  static TGLExtensionsAndEntryPoints* gl = [] {
    auto* p = new TGLExtensionsAndEntryPoints();
    p->Close();
    return p;
  }();
  return gl;
}

// A function-local static, so that other units can register classes from their own static
// initialisers, whatever order those run in.
std::vector<TGLContextFactory>& ContextClasses() {
  static std::vector<TGLContextFactory> list;
  return list;
}

TMultitextureCoordinatorFactory& CoordinatorFactory() {
  static TMultitextureCoordinatorFactory f;
  return f;
}

// Made on first use and only once: after Terminate has cleared the slot it stays null, so no
// context or handle may be constructed from then on.
TGLContextManager*& ManagerSlot() {
  static TGLContextManager* m = new TGLContextManager();
  return m;
}

template <class T>
bool Contains(const std::vector<T*>& v, const T* x) {
  return std::find(v.begin(), v.end(), x) != v.end();
}

}  // namespace

TGLContext* CurrentGLContext() { return vCurrentGLContext; }

TGLExtensionsAndEntryPoints* CurrentGL() { return vCurrentGL ? vCurrentGL : ContextlessGL(); }

// Calls Abort when no context is current; the callers below use the result without testing it for
// null.
TGLContext* SafeCurrentGLContext() {
  if (!vCurrentGLContext) Abort();
  return vCurrentGLContext;
}

void RegisterGLContextClass(const TGLContextFactory& aClass) { ContextClasses().push_back(aClass); }

// There is one slot, so a later registration replaces the earlier one; coordinators already made
// stay.
void RegisterMultitextureCoordinatorClass(const TMultitextureCoordinatorFactory& aFactory) {
  CoordinatorFactory() = aFactory;
}

// Defined in another unit; reading it in CreateContext makes the linker bring in that unit.
extern const bool GLEGLContextRegistered;

TGLContextManager* GLContextManager() { return ManagerSlot(); }

// ---- TGLContext ---------------------------------------------------------------------

TGLContext::TGLContext() {
  // A context is the first member of its own sharing group, so loops over the group skip it where
  // only the others are meant.
  FSharedContexts.push_back(this);
  FGLStates = std::make_unique<TGLStateCache>();
  FGL = std::make_unique<TGLExtensionsAndEntryPoints>();
  FTransformation = std::make_unique<TGLTransformation>();
  FTransformation->SetLoadMatricesEnabled(true);
  FManager = GLContextManager();
  FManager->RegisterContext(this);
  FIsPraparationNeed = true;
}

TGLContext::~TGLContext() {
  if (vCurrentGLContext == this) {
    // Nothing may go on using a context that is being freed.
    vCurrentGLContext = nullptr;
    vCurrentGL = nullptr;
  }
  // Reached with a match when MakeGLCurrent had selected this table while another context, or
  // none, was current.
  if (vCurrentGL == FGL.get()) vCurrentGL = vCurrentGLContext ? vCurrentGLContext->FGL.get() : nullptr;
  for (TGLContext* c : FSharedContexts)
    if (c != this) c->FSharedContexts.erase(std::remove(c->FSharedContexts.begin(), c->FSharedContexts.end(), this),
                                            c->FSharedContexts.end());
  if (FManager) {
    try {
      // Throws when the context is not in the list; a destructor must not let that out.
      FManager->UnRegisterContext(this);
    } catch (const EGLContext&) {
    }
  }
}

void TGLContext::CheckInactive() const {
  if (Active()) throw EGLContext(u"Cannot alter an active context");
}

// Going inactive undoes every nested activation: with a count of 3, Deactivate runs three times.
void TGLContext::SetActive(bool v) {
  while (Active() != v) {
    if (v)
      Activate();
    else
      Deactivate();
  }
}

void TGLContext::CreateContext(void* ADeviceHandle) {
  if (IsValid()) throw EGLContext(u"Context already created");
  DoCreateContext(ADeviceHandle);
  // Counted only after the creation has succeeded, so a creation that throws leaves the manager's
  // count of live contexts untouched.
  FManager->ContextCreatedBy(this);
}

void TGLContext::CreateMemoryContext(void* OutputDevice, Integer Width, Integer Height, Integer BufferCount) {
  if (IsValid()) throw EGLContext(u"Context already created");
  DoCreateMemoryContext(OutputDevice, Width, Height, BufferCount);
  FManager->ContextCreatedBy(this);
}

// Takes in the groups of the members, then enters this context in each of theirs. With A alone and
// B sharing with C, adding B to A's group makes A's list A, B, C, and both B and C gain A.
void TGLContext::PropagateSharedContext() {
  // A copy is walked because the loop appends to FSharedContexts, which would invalidate its
  // iterators.
  std::vector<TGLContext*> members(FSharedContexts.begin(), FSharedContexts.end());
  for (TGLContext* m : members) {
    if (m == this) continue;
    for (TGLContext* other : m->FSharedContexts)
      if (!Contains(FSharedContexts, other)) FSharedContexts.push_back(other);
  }
  for (TGLContext* m : FSharedContexts)
    if (m != this && !Contains(m->FSharedContexts, this)) m->FSharedContexts.push_back(this);
}

void TGLContext::AddToSharingGroup(TGLContext* aContext) {
  if (!Contains(FSharedContexts, aContext)) FSharedContexts.push_back(aContext);
  PropagateSharedContext();
}

void TGLContext::ShareLists(TGLContext* aContext) {
  // A context already in the group is not shared again, and the group grows only when DoShareLists
  // reports success.
  if (!Contains(FSharedContexts, aContext) && DoShareLists(aContext)) AddToSharingGroup(aContext);
}

void TGLContext::DestroyContext() {
  // Whatever context is current is set aside for the while, with all its
  // activations, and given back as it was, whatever goes wrong here.
  TGLContext* oldContext = vCurrentGLContext;
  Integer oldCount = 0;
  // When this context is itself the current one, nothing is given back at the end.
  if (oldContext == this) {
    oldContext = nullptr;
  } else if (oldContext) {
    // SetActive(false) brings the count to zero, so it is remembered here and replayed by the loop
    // at the end.
    oldCount = oldContext->FActivationCount;
    oldContext->SetActive(false);
  }
  std::exception_ptr failure;
  bool destroyed = false;
  try {
    bool current = false;
    try {
      Activate();
      current = true;
    } catch (...) {
      // A context that can no longer be made current is still freed: its
      // names cannot be deleted one by one, they go with the OS context.
      failure = std::current_exception();
    }
    // Runs backwards and tests the index again, since releasing one handle may remove others from
    // the list.
    for (size_t i = FManager->FHandles.size(); i-- > 0;) {
      if (i >= FManager->FHandles.size()) continue;
      if (current)
        FManager->FHandles[i]->ContextDestroying();
      else
        FManager->FHandles[i]->ForgetContext(this);
    }
    // When this was the last created context, the waiting notifications fire here, after the
    // handles have let go but before the context is deactivated and destroyed.
    FManager->DestroyingContextBy(this);
    // Must come after the handles: ContextDestroying reads the sharing group to see whether
    // another context still uses a name, and would otherwise delete names still in use there.
    for (TGLContext* c : FSharedContexts)
      if (c != this)
        c->FSharedContexts.erase(std::remove(c->FSharedContexts.begin(), c->FSharedContexts.end(), this),
                                 c->FSharedContexts.end());
    FSharedContexts.clear();
    FSharedContexts.push_back(this);
    SetActive(false);
    // Set before the call, so that a DoDestroyContext that throws is not called a second time by
    // the catch block.
    destroyed = true;
    DoDestroyContext();
  } catch (...) {
    if (!failure) failure = std::current_exception();
    if (vCurrentGLContext == this) {
      vCurrentGLContext = nullptr;
      vCurrentGL = nullptr;
    }
    // The failure may have struck with activations still open, so the count is forced to zero
    // instead of being unwound.
    FActivationCount = 0;
    if (!destroyed) {
      try {
        DoDestroyContext();
      } catch (const Exception& E) {
        SharedLogSession()->LogErrorFmt(u"Delete context failed: %s", {E.Message()});
      }
    }
  }
  FAcceleration = chaUnknown;
  FGL->Close();
  if (oldContext) {
    try {
      for (Integer i = 0; i < oldCount; ++i) oldContext->Activate();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  // The first failure is sent on only now, after the table is closed and the previous context has
  // its activations back.
  if (failure) std::rethrow_exception(failure);
}

// Only the first activation touches the window system; nested ones just count and require that
// this context is still the current one. DestroyContext and DestroyHandle set aside whatever is
// current before they activate another.
void TGLContext::Activate() {
  if (FActivationCount == 0) {
    if (!IsValid()) throw EGLContext(u"Context not created");
    // A context that could not be made current must not be drawn with: the
    // failure is reported and the activation does not happen.
    try {
      DoActivate();
    } catch (const Exception& E) {
      SharedLogSession()->LogErrorFmt(u"Context activation failed: %s", {E.Message()});
      throw EGLContextActivation(u"Context activation failed: " + E.Message());
    }
    // Published only after DoActivate has succeeded, so a failed activation leaves both globals
    // and the count as they were.
    vCurrentGL = FGL.get();
    vCurrentGLContext = this;
  } else {
    glassert::Check(vCurrentGLContext == this, u"vCurrentGLContext <> Self", Unit, __LINE__);
  }
  ++FActivationCount;
}

// Each call balances one Activate; the context is released when the count reaches zero.
void TGLContext::Deactivate() {
  glassert::Check(vCurrentGLContext == this, String(), Unit, __LINE__);
  --FActivationCount;
  if (FActivationCount == 0) {
    if (!IsValid()) throw EGLContext(u"Context not created");
    try {
      DoDeactivate();
    } catch (...) {
      // The count is already zero, so the globals are cleared on failure too; otherwise the
      // context would be inactive and yet still published.
      vCurrentGLContext = nullptr;
      vCurrentGL = nullptr;
      throw;
    }
    vCurrentGLContext = nullptr;
    vCurrentGL = nullptr;
  } else if (FActivationCount < 0) {
    throw EGLContext(u"Unbalanced context activations");
  }
}

void TGLContext::PrepareHandlesData() {
  // Returns with the flag still set, so the preparation remains due until the context is current.
  if (vCurrentGLContext != this) return;
  for (size_t i = FManager->FHandles.size(); i-- > 0;) {
    TGLContextHandle* h = FManager->FHandles[i];
    if (h->OnPrapare) h->OnPrapare(this);
  }
  FIsPraparationNeed = false;
}

// Returns the first other member of the sharing group, or null when the context shares with none.
TGLContext* TGLContext::FindCompatibleContext() {
  for (TGLContext* c : FSharedContexts)
    if (c != this) return c;
  return nullptr;
}

void TGLContext::DestroyAllHandles() {
  Activate();
  try {
    // Each handle drops its record for this context only, since ContextDestroying works on the
    // current one.
    for (size_t i = FManager->FHandles.size(); i-- > 0;)
      if (i < FManager->FHandles.size()) FManager->FHandles[i]->ContextDestroying();
  } catch (...) {
    Deactivate();
    throw;
  }
  Deactivate();
}

TAbstractMultitextureCoordinator* TGLContext::MultitextureCoordinator() {
  // Made on first request. Without a registered factory the result is null, and the next call
  // tries again.
  if (!FXGL && CoordinatorFactory()) FXGL.reset(CoordinatorFactory()(this));
  return FXGL.get();
}

// Switches only the entry points that CurrentGL returns; the current context and its activation
// count stay as they are. RestoreCurrentGL undoes it.
void TGLContext::MakeGLCurrent() { vCurrentGL = FGL.get(); }

void TGLContext::RestoreCurrentGL() { vCurrentGL = vCurrentGLContext ? vCurrentGLContext->FGL.get() : nullptr; }

TGLContext* TGLContext::ServiceContext() { return GLContextManager()->FServiceContext; }

// ---- TGLContextHandle -------------------------------------------------------------

TGLContextHandle::TGLContextHandle() {
  // Record 0 is a placeholder that gets neither context nor name here. It lets SearchRC and
  // FLastHandle always point at a record, and it is why loops over real records start at 1.
  FHandles.push_back(std::make_unique<TGLRCHandle>());
  FLastHandle = FHandles[0].get();
  GLContextManager()->FHandles.push_back(this);
}

// Logs a failure instead of passing it on, so that cleanup can call it. It needs the complete
// object, because the deletion goes through DoDestroyHandle of the derived class.
void TGLContextHandle::DropNames() {
  try {
    DestroyHandle();
  } catch (const Exception& E) {
    SharedLogSession()->LogError(E.Message());
  }
}

TGLContextHandle::~TGLContextHandle() {
  // The derived part is already gone, so no name can be deleted here; names still held must have
  // been dropped before.
  FHandles.clear();
  // The manager may already have terminated, which leaves nothing to unregister from.
  TGLContextManager* m = GLContextManager();
  if (m) m->FHandles.erase(std::remove(m->FHandles.begin(), m->FHandles.end(), this), m->FHandles.end());
}

void TGLContextHandle::CreateAndAllocate(bool failIfAllocationFailed) {
  AllocateHandle();
  if (failIfAllocationFailed && Handle() == 0) throw EGLContext(u"Auto-allocation failed");
}

TGLRCHandle* TGLContextHandle::SearchRC(TGLContext* AContext) {
  for (size_t i = 1; i < FHandles.size(); ++i)
    if (FHandles[i]->FRenderingContext == AContext) return FHandles[i].get();
  return FHandles[0].get();
}

// Remembers the last record found, because most calls in a row come from the same context. Whoever
// erases a record must first reset FLastHandle if it points there; growing the vector is harmless,
// since the records are held by pointer.
TGLRCHandle* TGLContextHandle::GetHandle() {
  TGLContext* ctx = vCurrentGLContext;
  if (FLastHandle->FRenderingContext == ctx) return FLastHandle;
  FLastHandle = SearchRC(ctx);
  return FLastHandle;
}

Cardinal TGLContextHandle::Handle() {
  if (!vCurrentGLContext) return 0;
  return GetHandle()->FHandle;
}

// Prefers the current context when it holds a name, else gives the first that does, or null.
TGLContext* TGLContextHandle::RenderingContext() {
  TGLContext* first = nullptr;
  for (size_t i = 1; i < FHandles.size(); ++i) {
    const TGLRCHandle& r = *FHandles[i];
    if (r.FRenderingContext && r.FHandle) {
      if (r.FRenderingContext == vCurrentGLContext) return vCurrentGLContext;
      if (!first) first = r.FRenderingContext;
    }
  }
  return first;
}

// Returns the existing name if the current context has one. Otherwise it adds a record and fills
// it with a borrowed or a new name; 0 means failure, which is logged, not thrown.
Cardinal TGLContextHandle::AllocateHandle() {
  if (Cardinal h = Handle()) return h;
  TGLContext* ctx = vCurrentGLContext;
  if (!ctx) {
    SharedLogSession()->LogError(u"Failed to allocate OpenGL identifier - no active rendering context!");
    return 0;
  }
  FHandles.push_back(std::make_unique<TGLRCHandle>());
  TGLRCHandle* rec = FHandles.back().get();
  rec->FRenderingContext = ctx;
  FLastHandle = rec;
  bool borrowed = false;
  // Contexts in a sharing group see the same objects: if A holds name 7, allocating in B records 7
  // again and generates nothing. The changed flag comes along, so data already uploaded through A
  // is not reported as missing in B.
  if (Transferable()) {
    for (size_t i = ctx->FSharedContexts.size(); i-- > 0 && !borrowed;) {
      TGLContext* member = ctx->FSharedContexts[i];
      if (member == ctx) continue;
      TGLRCHandle* other = SearchRC(member);
      if (other != FHandles[0].get() && other->FHandle) {
        rec->FHandle = other->FHandle;
        rec->FChanged = other->FChanged;
        ++ctx->FOwnedHandlesCount;
        borrowed = true;
      }
    }
  }
  if (!borrowed) {
    rec->FHandle = DoAllocateHandle();
    // A new name has no content yet, so it starts out as needing an upload.
    rec->FChanged = rec->FHandle != 0;
    if (rec->FHandle) ++ctx->FOwnedHandlesCount;
  }
  if (rec->FHandle == 0)
    SharedLogSession()->LogError(u"No active rendering context");
  else if (OnPrapare)
    GLContextManager()->NotifyPreparationNeed();
  return rec->FHandle;
}

// Deletes the name in every context that holds one, activating each in turn, and then gives the
// previously current context its activations back.
void TGLContextHandle::DestroyHandle() {
  TGLContext* oldContext = vCurrentGLContext;
  Integer oldCount = oldContext ? oldContext->FActivationCount : 0;
  if (oldContext) oldContext->SetActive(false);
  auto restore = [&] {
    // Leaves just the placeholder, on success and failure alike, and FLastHandle must follow
    // because its record may be gone.
    FHandles.resize(1);
    FLastHandle = FHandles[0].get();
    if (vCurrentGLContext) vCurrentGLContext->SetActive(false);
    if (oldContext)
      for (Integer i = 0; i < oldCount; ++i) oldContext->Activate();
  };
  try {
    for (size_t i = FHandles.size(); i-- > 1;) {
      TGLRCHandle& r = *FHandles[i];
      if (r.FHandle && r.FRenderingContext) {
        TGLContext* c = r.FRenderingContext;
        c->Activate();
        try {
          // A shared name appears in several records but can be deleted once: after the first
          // deletion IsValid answers false in the other contexts of the group.
          if (IsValid(r.FHandle)) DoDestroyHandle(r.FHandle);
        } catch (...) {
          --c->FOwnedHandlesCount;
          c->Deactivate();
          throw;
        }
        --c->FOwnedHandlesCount;
        c->Deactivate();
      }
      FHandles.erase(FHandles.begin() + i);
    }
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

// For a context that can no longer be activated: drops its record without any GL call.
void TGLContextHandle::ForgetContext(TGLContext* AContext) {
  for (size_t i = 1; i < FHandles.size(); ++i) {
    TGLRCHandle* r = FHandles[i].get();
    if (r->FRenderingContext != AContext) continue;
    if (r->FHandle) --AContext->FOwnedHandlesCount;
    if (FLastHandle == r) FLastHandle = FHandles[0].get();
    FHandles.erase(FHandles.begin() + i);
    break;
  }
}

void TGLContextHandle::ContextDestroying() {
  TGLContext* ctx = vCurrentGLContext;
  if (!ctx) return;
  // A name that another member of the group still holds must survive; then only this context's
  // record goes, and the last holder deletes the name.
  bool usedElsewhere = false;
  if (Transferable()) {
    for (size_t i = 1; i < FHandles.size(); ++i) {
      const TGLRCHandle& r = *FHandles[i];
      if (r.FRenderingContext != ctx && r.FHandle && Contains(ctx->FSharedContexts, r.FRenderingContext)) {
        usedElsewhere = true;
        break;
      }
    }
  }
  for (size_t i = 1; i < FHandles.size(); ++i) {
    TGLRCHandle* r = FHandles[i].get();
    if (r->FRenderingContext != ctx) continue;
    if (r->FHandle) {
      if (!usedElsewhere && IsValid(r->FHandle)) DoDestroyHandle(r->FHandle);
      --ctx->FOwnedHandlesCount;
    }
    if (FLastHandle == r) FLastHandle = FHandles[0].get();
    FHandles.erase(FHandles.begin() + i);
    break;
  }
}

bool TGLContextHandle::IsAllocatedForContext(TGLContext* AContext) {
  if (!AContext) AContext = vCurrentGLContext;
  if (!AContext) return false;
  // Without a record the search yields the placeholder, whose name is 0, so the answer is false.
  return SearchRC(AContext)->FHandle != 0;
}

bool TGLContextHandle::IsDataNeedUpdate() {
  if (Handle() == 0) return true;
  return GetHandle()->FChanged;
}

// True also when no context holds a name, as there is nothing left to update.
bool TGLContextHandle::IsDataComplitelyUpdated() {
  for (size_t i = 1; i < FHandles.size(); ++i)
    if (FHandles[i]->FHandle && FHandles[i]->FChanged) return false;
  return true;
}

void TGLContextHandle::NotifyDataUpdated() {
  TGLContext* ctx = vCurrentGLContext;
  if (!ctx) {
    SharedLogSession()->LogError(u"No active rendering context");
    return;
  }
  if (Transferable()) {
    // One upload serves the whole sharing group. The group contains the current context too, so
    // its own record is cleared in the same loop.
    for (TGLContext* member : ctx->FSharedContexts) {
      TGLRCHandle* r = SearchRC(member);
      if (r != FHandles[0].get() && r->FHandle) r->FChanged = false;
    }
  } else {
    TGLRCHandle* r = GetHandle();
    if (r->FHandle) r->FChanged = false;
  }
}

void TGLContextHandle::NotifyChangesOfData() {
  // Contexts outside the sharing group have their own copy of the data, so every record is marked.
  for (size_t i = 1; i < FHandles.size(); ++i) FHandles[i]->FChanged = true;
  if (OnPrapare) GLContextManager()->NotifyPreparationNeed();
}

bool TGLContextHandle::IsShared() {
  TGLContext* ctx = SafeCurrentGLContext();
  if (!Transferable()) return false;
  for (TGLContext* member : ctx->FSharedContexts) {
    if (member == ctx) continue;
    TGLRCHandle* r = SearchRC(member);
    if (r != FHandles[0].get() && r->FHandle) return true;
  }
  return false;
}

// ---- Handle kinds --------------------------------------------------------------------

Cardinal TGLVirtualHandle::DoAllocateHandle() {
  Cardinal name = 0;
  // Without a handler the name stays 0, which AllocateHandle treats as a failed allocation.
  if (OnAllocate) OnAllocate(this, name);
  return name;
}

void TGLVirtualHandle::DoDestroyHandle(Cardinal& AHandle) {
  TGLExtensionsAndEntryPoints* gl = CurrentGL();
  // Drops errors left by earlier calls, so that CheckError reports only what the handler caused.
  gl->ClearError();
  if (OnDestroy) OnDestroy(this, AHandle);
  gl->CheckError();
}

bool TGLListHandle::IsValid(Cardinal AHandle) const { return CurrentGL()->IsList(AHandle) != GL_FALSE; }

Cardinal TGLListHandle::DoAllocateHandle() { return CurrentGL()->GenLists(1); }

void TGLListHandle::DoDestroyHandle(Cardinal& AHandle) {
  TGLExtensionsAndEntryPoints* gl = CurrentGL();
  gl->ClearError();
  gl->DeleteLists(AHandle, 1);
  gl->CheckError();
}

void TGLListHandle::NewList(Cardinal mode) {
  Cardinal name = Handle();
  if (name == 0) throw EGLContext(u"No display list name in the current rendering context");
  // Goes through the context's state cache rather than straight to GL, so the cache knows that a
  // list is being recorded.
  SafeCurrentGLContext()->GLStates()->NewList(name, mode);
}

void TGLListHandle::EndList() { SafeCurrentGLContext()->GLStates()->EndList(); }

void TGLListHandle::CallList() {
  Cardinal name = Handle();
  if (name == 0) throw EGLContext(u"No display list name in the current rendering context");
  SafeCurrentGLContext()->GLStates()->CallList(name);
}

bool TGLTextureHandle::IsValid(Cardinal AHandle) const { return CurrentGL()->IsTexture(AHandle) != GL_FALSE; }

Cardinal TGLTextureHandle::DoAllocateHandle() {
  GLuint name = 0;
  CurrentGL()->GenTextures(1, &name);
  // A fresh texture name has no target until it is first bound.
  FTarget = ttNoShape;
  return name;
}

void TGLTextureHandle::DoDestroyHandle(Cardinal& AHandle) {
  TGLExtensionsAndEntryPoints* gl = CurrentGL();
  gl->GetError();
  TGLContext* holder = nullptr;
  for (size_t i = 1; i < FHandles.size(); ++i)
    if (FHandles[i]->FHandle == AHandle) {
      holder = FHandles[i]->FRenderingContext;
      break;
    }
  if (!holder) holder = vCurrentGLContext;
  if (holder) {
    TGLStateCache* cache = holder->GLStates();
    // Without multitexture there is only one unit to look at.
    Cardinal units = gl->ARB_multitexture ? cache->MaxTextureImageUnits() : 1;
    for (Cardinal u = 0; u < units && u < 48; ++u)
      for (int t = 0; t < TextureTargetCount; ++t)
        if (cache->TextureBinding(u, TGLTextureTarget(t)) == AHandle) cache->ClearTextureBinding(u, TGLTextureTarget(t));
  }
  gl->DeleteTextures(1, &AHandle);
  gl->CheckError();
}

bool TGLBufferObjectHandle::IsValid(Cardinal AHandle) const { return CurrentGL()->IsBuffer(AHandle) != GL_FALSE; }
bool TGLBufferObjectHandle::IsSupported() const { return CurrentGL()->ARB_vertex_buffer_object; }

Cardinal TGLBufferObjectHandle::DoAllocateHandle() {
  GLuint name = 0;
  CurrentGL()->GenBuffers(1, &name);
  return name;
}

void TGLBufferObjectHandle::DoDestroyHandle(Cardinal& AHandle) {
  TGLExtensionsAndEntryPoints* gl = CurrentGL();
  gl->GetError();
  // Unbound first, so that no binding is left naming a buffer that no longer exists.
  UnBind();
  gl->DeleteBuffers(1, &AHandle);
  gl->CheckError();
}

// Indexed binding exists only for some buffer kinds; this base version refuses, and a kind that
// supports it must override it.
void TGLBufferObjectHandle::BindRange(Cardinal, GLintptr, GLsizeiptr) {
  glassert::Fail(u"BindRange only XBO and UBO", Unit, __LINE__);
}
void TGLBufferObjectHandle::BindBase(Cardinal) { glassert::Fail(u"BindRange only XBO and UBO", Unit, __LINE__); }
void TGLBufferObjectHandle::UnBindBase(Cardinal) { glassert::Fail(u"BindRange only XBO and UBO", Unit, __LINE__); }

// The event stays signalled until ResetEvent, so all waiters wake and a later WaitFor returns at
// once. The notice goes out after the lock is released, so a woken thread need not block on it.
void TFinishTaskEvent::SetEvent() {
  {
    std::lock_guard<std::mutex> lock(FLock);
    FSignaled = true;
  }
  FCondition.notify_all();
}

void TFinishTaskEvent::ResetEvent() {
  std::lock_guard<std::mutex> lock(FLock);
  FSignaled = false;
}

bool TFinishTaskEvent::Signaled() const {
  std::lock_guard<std::mutex> lock(FLock);
  return FSignaled;
}

// A negative timeout waits without limit, and 0 just asks for the present state. The condition is
// tested under the lock, so a signal set before the wait is not missed and a spurious wake-up does
// not count.
TFinishTaskEvent::TWaitResult TFinishTaskEvent::WaitFor(Integer Timeout) {
  std::unique_lock<std::mutex> lock(FLock);
  if (Timeout < 0) {
    FCondition.wait(lock, [this] { return FSignaled; });
    return wrSignaled;
  }
  return FCondition.wait_for(lock, std::chrono::milliseconds(Timeout), [this] { return FSignaled; }) ? wrSignaled
                                                                                                     : wrTimeout;
}

// Acts on whatever buffer is bound to the target, so Bind must come first, as in BindBufferData.
// The size kept here is the limit BufferSubData checks against.
void TGLBufferObjectHandle::BufferData(const void* p, Integer size, Cardinal bufferUsage) {
  FSize = size;
  CurrentGL()->BufferData(GetTarget(), size, p, bufferUsage);
}

void TGLBufferObjectHandle::BindBufferData(const void* p, Integer size, Cardinal bufferUsage) {
  Bind();
  BufferData(p, size, bufferUsage);
}

void TGLBufferObjectHandle::BufferSubData(Integer offset, Integer size, const void* p) {
  // Added in 64 bits, since a large offset plus size could overflow Integer and slip past the
  // check.
  glassert::Check(Int64(offset) + size <= FSize, String(), Unit, __LINE__);
  CurrentGL()->BufferSubData(GetTarget(), offset, size, p);
}

void* TGLBufferObjectHandle::MapBuffer(Cardinal access) { return CurrentGL()->MapBuffer(GetTarget(), access); }

void* TGLBufferObjectHandle::MapBufferRange(Integer offset, Integer len, Cardinal access) {
  return CurrentGL()->MapBufferRange(GetTarget(), offset, len, access);
}

// The offset counts from the start of the mapped range, not of the buffer: after mapping from byte
// 256, offset 0 means byte 256.
void TGLBufferObjectHandle::Flush(Integer offset, Integer len) {
  CurrentGL()->FlushMappedBufferRange(GetTarget(), offset, len);
}

// False means the content was lost while mapped and has to be written again.
bool TGLBufferObjectHandle::UnmapBuffer() { return CurrentGL()->UnmapBuffer(GetTarget()) != GL_FALSE; }

bool TGLUnpackPBOHandle::IsSupported() const { return CurrentGL()->ARB_pixel_buffer_object; }
void TGLUnpackPBOHandle::Bind() { SafeCurrentGLContext()->GLStates()->SetPixelUnpackBufferBinding(Handle()); }
void TGLUnpackPBOHandle::UnBind() { SafeCurrentGLContext()->GLStates()->SetPixelUnpackBufferBinding(0); }

// ---- TGLContextManager ----------------------------------------------------------------

TGLContext* TGLContextManager::CreateContext(const TGLContextFactory& AClass) {
  TGLContext* c = nullptr;
  if (AClass)
    c = AClass();
  else if (GLEGLContextRegistered && !ContextClasses().empty())
    c = ContextClasses().back()();
  if (c) c->FManager = this;
  return c;
}

void TGLContextManager::RegisterContext(TGLContext* aContext) {
  // The lock is recursive because some methods call out while holding it, and that code may come
  // back to the manager on the same thread.
  std::lock_guard<std::recursive_mutex> lock(FLock);
  if (Contains(FList, aContext)) throw EGLContext(u"Invalid context registration");
  FList.push_back(aContext);
}

void TGLContextManager::UnRegisterContext(TGLContext* aContext) {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  auto it = std::find(FList.begin(), FList.end(), aContext);
  if (it == FList.end()) throw EGLContext(u"Invalid context registration");
  FList.erase(it);
}

void TGLContextManager::ContextCreatedBy(TGLContext*) {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  ++FCreatedRCCount;
}

void TGLContextManager::DestroyingContextBy(TGLContext*) {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  --FCreatedRCCount;
  // With two created contexts the first destruction leaves 1 and nothing happens; the second
  // reaches 0 and the notifications run, the newest first.
  if (FCreatedRCCount == 0) {
    while (!FNotifications.empty()) {
      TGLContextNotification n = FNotifications.back();
      // Taken off the list before the call, so the handler may add or remove entries itself.
      FNotifications.pop_back();
      if (n.event) n.event(n.obj);
    }
  }
}

// The object is kept as a bare pointer: if it dies before the last context, it must call
// RemoveNotification first.
void TGLContextManager::LastContextDestroyNotification(TObject* anObject, const TNotifyEvent& anEvent) {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  FNotifications.push_back({anObject, anEvent});
}

void TGLContextManager::RemoveNotification(TObject* anObject) {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  // Removes one entry per call. An entry that has already fired is gone, so removing it afterwards
  // throws.
  for (size_t i = 0; i < FNotifications.size(); ++i)
    if (FNotifications[i].obj == anObject) {
      FNotifications.erase(FNotifications.begin() + i);
      return;
    }
  throw EGLContext(u"Invalid notification removal");
}

Integer TGLContextManager::ContextCount() {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  return Integer(FList.size());
}

Integer TGLContextManager::CreatedRCCount() {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  return FCreatedRCCount;
}

// Only sets the flag on every registered context; the work is done when PrepareHandlesData runs
// for each with that context current.
void TGLContextManager::NotifyPreparationNeed() {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  for (TGLContext* c : FList) c->FIsPraparationNeed = true;
}

void TGLContextManager::DestroyAllHandles() {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  for (size_t i = FList.size(); i-- > 0;) FList[i]->DestroyAllHandles();
}

// Frees the manager only when no context is registered; otherwise only the flag is set, and it
// takes another call once they are gone. The caller must not use the manager afterwards.
void TGLContextManager::Terminate() {
  FTerminated = true;
  if (ContextCount() == 0 && ManagerSlot() == this) {
    // Cleared before the deletion, so that handles destroyed later find null and leave the list
    // alone.
    ManagerSlot() = nullptr;
    delete this;
  }
}
