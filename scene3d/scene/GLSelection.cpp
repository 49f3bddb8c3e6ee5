/*
 * Runs a picking pass and turns its raw hit buffer into a list of scene objects. PickObjects
 * activates the buffer's context, narrows the projection to the rectangle, then repeats Start,
 * scene drawing and Stop until the hits fit; FillPickingList then decodes them. During the
 * drawing, SetCurrentObject hands out names that index FObjectStack, so that vector must stay
 * untouched until the decoding is done. The list owns its records but not the objects they point
 * to.
 */
#include "scene3d/scene/GLSelection.h"

#include <cstdlib>

#include "scene3d/foundation/GLAssert.h"
#include "scene3d/foundation/GLContext.h"
#include "scene3d/foundation/GLPipelineTransformation.h"
#include "scene3d/foundation/XOpenGL.h"
#include "scene3d/scene/GLBaseSceneObject.h"
#include "scene3d/scene/GLCamera.h"
#include "scene3d/scene/GLStageBuffer.h"

// ---- TGLPickList -------------------------------------------------------------

TGLPickList::TGLPickList(TPickSortType aSortType) : FSortType(aSortType) {}

// Inside a destructor the call resolves to this class's Clear, so the records are freed while the
// list still holds their pointers.
TGLPickList::~TGLPickList() { Clear(); }

void TGLPickList::AddHit(TGLUpdateAbleComponent* obj, const TPickSubObjects& subObj, Single zMin, Single zMax) {
  auto* rec = CreateObject<TPickRecord>();
  rec->AObject = obj;
  rec->SubObjects = subObj;
  rec->ZMin = zMin;
  rec->ZMax = zMax;
  Add(rec);
  // With psDefault the records keep the order in which they were added. Otherwise the whole list
  // is sorted after each addition, so it is in order between calls and index 0 is the smallest by
  // the chosen key.
  if (FSortType == psDefault) return;
  const TPickSortType sortType = FSortType;
  Sort([sortType](TObject* item1, TObject* item2) -> Integer {
    auto* a = static_cast<TPickRecord*>(item1);
    auto* b = static_cast<TPickRecord*>(item2);
    switch (sortType) {
      case psName: {
        // A record may carry no object; it compares as an empty name instead of being
        // dereferenced.
        const String na = a->AObject ? a->AObject->Name() : String();
        const String nb = b->AObject ? b->AObject->Name() : String();
        return CompareText(na, nb);
      }
      case psMinDepth:
        return a->ZMin < b->ZMin ? -1 : a->ZMin > b->ZMin ? 1 : 0;
      case psMaxDepth:
        return a->ZMax < b->ZMax ? -1 : a->ZMax > b->ZMax ? 1 : 0;
      default:
        return 0;
    }
  });
}

void TGLPickList::Clear() {
  for (Integer i = 0; i < Count(); ++i) FreeObject(Items(i));
  TPersistentObjectList::Clear();
}

Integer TGLPickList::FindObject(const TObject* AObject) const {
  if (!AObject) return -1;
  for (Integer i = 0; i < Count(); ++i)
    if (Record(i)->AObject == AObject) return i;
  return -1;
}

// ---- TGLSelectRenderModeTechnique ------------------------------------------------

bool TGLSelectRenderModeTechnique::IsSupported() { return CurrentGL()->VERSION_1_1; }

TGLUpdateAbleComponent* TGLSelectRenderModeTechnique::GetCurrentObject() const {
  // FCurrentName is the next name to hand out, so the current object sits one below it. Zero means
  // no object has been named in this pass.
  if (FCurrentName == 0 || FCurrentName > FObjectStack.size()) return nullptr;
  return FObjectStack[FCurrentName - 1];
}

void TGLSelectRenderModeTechnique::SetCurrentObject(TGLUpdateAbleComponent* Value) {
  // The table doubles when full, for example from 512 to 1024 entries, so the store below stays
  // within bounds however many objects are drawn.
  if (FCurrentName >= FObjectStack.size()) FObjectStack.resize(FObjectStack.empty() ? 512 : FObjectStack.size() * 2);
  FObjectStack[FCurrentName] = Value;
  // LoadName replaces the top of GL's name stack, so what is drawn from here on is reported under
  // this index. The third object of a pass gets name 2 and sits in FObjectStack[2].
  CurrentGL()->LoadName(FCurrentName);
  ++FCurrentName;
}

void TGLSelectRenderModeTechnique::SetObjectCountGuess(Integer Value) { FObjectCountGuess = Value < 8 ? 8 : Value; }

void TGLSelectRenderModeTechnique::PushObject(TGLUpdateAbleComponent*) { throw Exception(u"Abstract Error"); }
void TGLSelectRenderModeTechnique::PopObject() { throw Exception(u"Abstract Error"); }
void TGLSelectRenderModeTechnique::LoadObject(TGLUpdateAbleComponent*) { throw Exception(u"Abstract Error"); }

void TGLSelectRenderModeTechnique::Start() {
  TGLExtensionsAndEntryPoints* gl = CurrentGL();
  // GL is told of four entries per guessed object, the size of a hit record with one name: a
  // count, two depths and the name. A guess of 64 gives it 256 entries; the 32 extra ones are
  // allocated but not offered to GL.
  FBuffer.assign(size_t(FObjectCountGuess) * 4 + 32, 0);
  // GL requires the selection buffer to be set before selection mode is entered.
  gl->SelectBuffer(FObjectCountGuess * 4, FBuffer.data());
  gl->RenderMode(GL_SELECT);
  gl->InitNames();
  FCurrentName = 0;
  if (FObjectStack.size() < 512) FObjectStack.resize(512);
  FStackPosition = 0;
  // LoadName is an error on an empty name stack, so one entry is pushed for SetCurrentObject to
  // overwrite.
  gl->PushName(0);
}

bool TGLSelectRenderModeTechnique::Stop() {
  TGLExtensionsAndEntryPoints* gl = CurrentGL();
  gl->Flush();
  // Leaving selection mode returns the number of hit records, or a negative value when they did
  // not fit. The latter makes PickObjects draw again with four more entries, for example 260
  // instead of 256.
  FHits = gl->RenderMode(GL_RENDER);
  if (FHits < 0) ++FObjectCountGuess;
  return FHits >= 0;
}

void TGLSelectRenderModeTechnique::FillPickingList(TGLPickList*& AList) {
  if (!AList)
    AList = CreateObject<TGLPickList>(psDefault);
  else
    AList->Clear();
  // The records are read within the part of the buffer GL was given.
  const size_t limit = std::min(FBuffer.size(), size_t(FObjectCountGuess) * 4);
  size_t next = 0;
  for (Integer h = 0; h < FHits; ++h) {
    // Records vary in length, so both the three-entry head and the names that follow are checked
    // against the limit before they are read.
    if (next + 3 > limit) break;
    const Cardinal n = FBuffer[next];
    if (next + 3 + n > limit) break;
    // The unsigned depth is halved to fit 31 bits and scaled to 0..1: 0xFFFFFFFF becomes
    // 2147483647 and then 1.0.
    const Single zMin = Single(FBuffer[next + 1] >> 1) / 2147483647.0f;
    const Single zMax = Single(FBuffer[next + 2] >> 1) / 2147483647.0f;
    TGLUpdateAbleComponent* obj = nullptr;
    TPickSubObjects subs;
    if (n >= 1) {
      const Cardinal name = FBuffer[next + 3];
      if (name < FCurrentName && name < FObjectStack.size()) obj = FObjectStack[name];
      // The first name identifies the object; deeper names on the stack are passed on as its
      // sub-objects.
      for (Cardinal k = 1; k < n; ++k) subs.push_back(Integer(FBuffer[next + 3 + k]));
    }
    AList->AddHit(obj, subs, zMin, zMax);
    next += 3 + n;
  }
  // Brings the table back to its base size after a large pass. The names of this pass may no
  // longer resolve afterwards, so the list must be filled first.
  FObjectStack.resize(512);
}

// ---- Picking through a scene buffer --------------------------------------------------

void PickObjects(TGLStageBuffer* buffer, const TRect& rect, TGLPickList* pickList, Integer objectCountGuess) {
  TGLCamera* camera = buffer->Camera();
  if (!camera) return;
  glassert::Check(!buffer->Rendering(), u"Already rendering", "GLStage", __LINE__);
  glassert::Check(pickList != nullptr, String(), "GLStage", __LINE__);
  TGLContext* ctx = buffer->RenderingContext();
  if (!ctx) return;
  ctx->Activate();
  // A local destructor releases the context on each way out, including an exception thrown while
  // drawing or from an OnPicked handler.
  struct Deactivate {
    TGLContext* c;
    ~Deactivate() { c->Deactivate(); }
  } deactivate{ctx};

  TGLBaseSelectTechnique* selector = buffer->Selector();
  CurrentMultitextureCoordinator()->MapTexCoordToNull();
  // The camera's projection, narrowed by the pick matrix around the
  // rectangle's centre (window coordinates: Y from the bottom).
  const TRectangle& vp = buffer->ViewPort();
  // Must come before the pick matrix is applied, because that step reads the projection and
  // multiplies it.
  buffer->PrepareRenderingMatrices(vp, 96);
  TGLTransformation* t = ctx->PipelineTransformation();
  const TMatrix4f pick = Mat4fPickRegion(Single((rect.Left + rect.Right) / 2),
                                         Single(vp.Height - (rect.Top + rect.Bottom) / 2),
                                         Single(std::abs(rect.Right - rect.Left)),
                                         Single(std::abs(rect.Bottom - rect.Top)), vp);
  t->SetProjectionMatrix(Mat4fMultiply(t->ProjectionMatrix(), pick));

  selector->SetHits(-1);
  // Zero or a negative guess keeps the one the selector already has, including growth from earlier
  // passes.
  if (objectCountGuess > 0) selector->SetObjectCountGuess(objectCountGuess);
  do {
    selector->Start();
    if (camera->Scene()) buffer->RenderScene(camera->Scene(), vp.Width, vp.Height, dsPicking, nullptr);
  } while (!selector->Stop());
  selector->FillPickingList(pickList);
  for (Integer i = 0; i < pickList->Count(); ++i) {
    // Hits without an object, or whose object is not a scene object, yield nullptr here and are
    // skipped.
    auto* obj = dynamic_cast<TGLBaseSceneObject*>(pickList->Hit(i));
    if (obj && obj->OnPicked) obj->OnPicked(obj);
  }
}

TGLPickList* GetPickedObjects(TGLStageBuffer* buffer, const TRect& rect, Integer objectCountGuess) {
  auto* list = CreateObject<TGLPickList>(psMinDepth);
  try {
    PickObjects(buffer, rect, list, objectCountGuess);
  } catch (...) {
    // The caller has not received the pointer yet, so the list is freed here before the exception
    // travels on.
    FreeObject(list);
    throw;
  }
  return list;
}

TGLBaseSceneObject* GetPickedObject(TGLStageBuffer* buffer, Integer x, Integer y) {
  TRect r{};
  // The region reaches one pixel to either side, because a rectangle of zero width or height would
  // leave nothing to pick. For x = 10 it spans 9 to 11, centred on 10.
  r.Left = x - 1;
  r.Top = y - 1;
  r.Right = x + 1;
  r.Bottom = y + 1;
  TGLPickList* list = GetPickedObjects(buffer, r, 64);
  // The list is sorted by ZMin, so index 0 is the nearest hit. Freeing the list leaves the object
  // alive, since records hold plain pointers.
  TGLBaseSceneObject* result = list->Count() > 0 ? dynamic_cast<TGLBaseSceneObject*>(list->Hit(0)) : nullptr;
  FreeObject(list);
  return result;
}
