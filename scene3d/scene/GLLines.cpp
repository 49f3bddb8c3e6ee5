/*
 * Draws a sequence of nodes as straight lines, a loop, separate segments or a curve, with an
 * optional marker at each node. Property changes end in StructureChanged; changes inside the
 * colour objects arrive through NotifyChange, and those inside nodes through their collection.
 * BuildList then sets the line style, emits the line or curve and finally calls DrawNode for the
 * markers. The shared node colour is also the starting colour of new nodes, and nodes that still
 * carry it follow when it changes.
 */
#include "scene3d/scene/GLLines.h"

#include <memory>
#include <vector>

#include "scene3d/foundation/GLAssert.h"
#include "scene3d/foundation/GLState.h"
#include "scene3d/scene/GLObjects.h"
#include "scene3d/scene/GLUEntryPoints.h"

namespace {

// Unit name handed to glassert::Fail by DrawNode.
constexpr const char* Unit = "GLObjects";

const auto kPublishedBase =
    TPublished<TGLLineBase>()
        .Object(u"LineColor", &TGLLineBase::LineColor, &TGLLineBase::SetLineColor)
        .Int(u"LinePattern", &TGLLineBase::LinePattern, &TGLLineBase::SetLinePattern)
        .Real(u"LineWidth", &TGLLineBase::LineWidth, &TGLLineBase::SetLineWidth)
        .Bool(u"AntiAliased", &TGLLineBase::AntiAliased, &TGLLineBase::SetAntiAliased);

const auto kPublishedNode =
    TPublished<TGLLinesNode>().Object(u"Color", &TGLLinesNode::Color, &TGLLinesNode::SetColor);

// The aspect names stand in enumerator order, as do the mode and option names of TGLLines below.
const auto kPublishedNoded =
    TPublished<TGLNodedLines>()
        .Object(u"Nodes", &TGLNodedLines::Nodes, &TGLNodedLines::SetNodes)
        .Enum(u"NodesAspect", &TGLNodedLines::NodesAspect, &TGLNodedLines::SetNodesAspect,
              {u"lnaInvisible", u"lnaAxes", u"lnaCube", u"lnaDodecahedron"})
        .Object(u"NodeColor", &TGLNodedLines::NodeColor, &TGLNodedLines::SetNodeColor)
        .Real(u"NodeSize", &TGLNodedLines::NodeSize, &TGLNodedLines::SetNodeSize);

const auto kPublishedLines =
    TPublished<TGLLines>()
        .Int(u"Division", &TGLLines::Division, &TGLLines::SetDivision)
        .Enum(u"SplineMode", &TGLLines::SplineMode, &TGLLines::SetSplineMode,
              {u"lsmLines", u"lsmCubicSpline", u"lsmBezierSpline", u"lsmNURBSCurve", u"lsmSegments", u"lsmLoop"})
        .Set(u"Options", &TGLLines::Options, &TGLLines::SetOptions, {u"loUseNodeColorForLines", u"loColorLogicXor"});

}  // namespace

// The lookup makes repeated calls harmless: the class is registered once, whether the first call
// comes from the static initialiser below or from elsewhere.
void RegisterLinesClass() {
  if (!GetClass(u"TGLLines")) RegisterClass<TGLLines>();
}

namespace {
const bool kLinesRegistered = (RegisterLinesClass(), true);
}  // namespace

// ---- TGLLineBase -------------------------------------------------------------------------

TGLLineBase::TGLLineBase(TComponent* AOwner) : TGLImmaterialSceneObject(AOwner) {
  FLineColor = TGLColor::CreateInitialized(this, ColorVecWhite);
}

TGLLineBase::~TGLLineBase() { FreeObject(FLineColor); }

// A change inside the line colour object arrives here with that object as Sender. It is turned
// into a structure change because the colour is emitted by SetupLineStyle as part of the build.
void TGLLineBase::NotifyChange(TObject* Sender) {
  if (Sender && Sender == FLineColor) StructureChanged();
  TGLImmaterialSceneObject::NotifyChange(Sender);
}

void TGLLineBase::SetLineColor(const TGLColor* Value) {
  // A null Value keeps the present colour; the structure is marked as changed all the same.
  if (Value) FLineColor->SetColorVector(Value->Color());
  StructureChanged();
}

void TGLLineBase::SetLinePattern(Word Value) {
  if (FLinePattern == Value) return;
  FLinePattern = Value;
  StructureChanged();
}

void TGLLineBase::SetLineWidth(Single Value) {
  if (FLineWidth == Value) return;
  FLineWidth = Value;
  StructureChanged();
}

void TGLLineBase::SetAntiAliased(bool Value) {
  if (FAntiAliased == Value) return;
  FAntiAliased = Value;
  StructureChanged();
}

void TGLLineBase::Assign(const TPersistent* Source) {
  // A source of another class skips this block and is left to the base Assign. The setters are
  // used so that a differing value also marks the structure.
  if (auto* l = dynamic_cast<const TGLLineBase*>(Source)) {
    SetLineColor(l->FLineColor);
    SetLinePattern(l->FLinePattern);
    SetLineWidth(l->FLineWidth);
    SetAntiAliased(l->FAntiAliased);
  }
  TGLImmaterialSceneObject::Assign(Source);
}

// Sets the state for the line and leaves the current colour at the line colour, which holds for
// vertices that bring no colour of their own. Lighting is turned off because it would replace that
// colour.
void TGLLineBase::SetupLineStyle(TRenderContextInfo& rci) {
  TGLStateCache* st = rci.GLStates;
  st->Disable(stLighting);
  bool blending = false;
  auto blend = [&] {
    st->Enable(stBlend);
    st->SetBlendFunc(bfSrcAlpha, bfOneMinusSrcAlpha);
    blending = true;
  };
  // 65535 has all 16 bits set, which is a solid line, so stippling is not needed. With factor 1
  // each bit covers one pixel: 0x00FF gives 8 pixels drawn and 8 skipped.
  if (FLinePattern == 65535) {
    st->Disable(stLineStipple);
  } else {
    st->Enable(stLineStipple);
    blend();
    st->SetLineStippleFactor(1);
    st->SetLineStipplePattern(FLinePattern);
  }
  if (FAntiAliased) {
    st->Enable(stLineSmooth);
    // Smoothed lines express edge coverage as alpha, which has no effect without blending.
    blend();
  } else {
    st->Disable(stLineSmooth);
  }
  st->SetLineWidth(FLineWidth);
  if (FLineColor->Alpha() != 1) {
    // The antialiased branch has already turned blending on, so it is requested here for the other
    // case. An opaque colour takes the three-component call instead, for which OpenGL sets alpha
    // to 1.
    if (!FAntiAliased) blend();
    CurrentGL()->Color4fv(FLineColor->AsAddress());
  } else {
    CurrentGL()->Color3fv(FLineColor->AsAddress());
  }
  (void)blending;
}

// ---- Nodes -----------------------------------------------------------------------------------

TGLLinesNode::TGLLinesNode(TCollection* Collection) : TGLNode(Collection) {
  // A new node takes over the node colour of the lines object that owns its collection. Blue
  // remains for a node without a collection, with another kind of owner, or with an owner whose
  // node colour does not exist yet.
  TVector4f start = ColorVecBlue;
  if (Collection)
    if (auto* lines = dynamic_cast<TGLNodedLines*>(Collection->Owner()))
      if (lines->NodeColor()) start = lines->NodeColor()->Color();
  // A colour change is passed to the collection, whose NotifyChange marks the owning scene object.
  // A node outside a collection has nobody to tell.
  FColor = TGLColor::CreateInitialized(this, start, [this](TObject*) {
    if (auto* n = Nodes()) n->NotifyChange();
  });
}

TGLLinesNode::~TGLLinesNode() { FreeObject(FColor); }

void TGLLinesNode::Assign(const TPersistent* Source) {
  if (auto* n = dynamic_cast<const TGLLinesNode*>(Source)) FColor->Assign(n->FColor);
  TGLNode::Assign(Source);
}

// False when the colour equals the owner's node colour, since a new node would start with that
// value anyway. Without a TGLNodedLines owner there is nothing to compare with and the result is
// true.
bool TGLLinesNode::ColorStored() const {
  if (Collection())
    if (auto* lines = dynamic_cast<TGLNodedLines*>(Collection()->Owner()))
      return !Vec4fEquals(FColor->Color(), lines->NodeColor()->Color());
  return true;
}

TGLLinesNodes::TGLLinesNodes(TPersistent* AOwner) : TGLNodes(AOwner, ItemClassOf<TGLLinesNode>()) {}

void TGLLinesNodes::NotifyChange() {
  // An owner that is not a scene object is passed over.
  if (auto* o = dynamic_cast<TGLBaseSceneObject*>(GetOwner())) o->StructureChanged();
}

// ---- TGLNodedLines ------------------------------------------------------------------------------

TGLNodedLines::TGLNodedLines(TComponent* AOwner) : TGLLineBase(AOwner) {
  FNodes = CreateObject<TGLLinesNodes>(this);
  FNodeColor = TGLColor::CreateInitialized(this, ColorVecBlue);
  // Has to match the initial node colour, because OnNodeColorChanged recognises the nodes to
  // recolour by this value.
  FOldNodeColor = ColorVecBlue;
}

TGLNodedLines::~TGLNodedLines() {
  FreeObject(FNodes);
  FreeObject(FNodeColor);
}

void TGLNodedLines::NotifyChange(TObject* Sender) {
  // The nodes are recoloured before the base class passes the notice on, so later receivers find
  // them up to date.
  if (Sender && Sender == FNodeColor) OnNodeColorChanged();
  TGLLineBase::NotifyChange(Sender);
}

// Nodes whose colour equals the previous shared colour follow the new one, the others keep theirs.
// With blue as the old colour and nodes blue, red, blue, a change to green gives green, red,
// green. A node that was set to the shared colour by hand cannot be told apart and follows too.
void TGLNodedLines::OnNodeColorChanged() {
  const TVector4f c = FNodeColor->Color();
  for (Integer i = 0; i < FNodes->Count(); ++i) {
    TGLColor* nc = FNodes->Items(i)->Color();
    if (Vec4fEquals(nc->Color(), FOldNodeColor)) nc->SetDirectColor(c);
  }
  // Updated after the loop, which still compares with the old value.
  FOldNodeColor = c;
}

void TGLNodedLines::SetNodes(const TGLLinesNodes* Value) {
  FNodes->Assign(Value);
  StructureChanged();
}

void TGLNodedLines::SetNodesAspect(TLineNodesAspect Value) {
  if (FNodesAspect == Value) return;
  FNodesAspect = Value;
  StructureChanged();
}

void TGLNodedLines::SetNodeColor(const TGLColor* Value) {
  if (Value) FNodeColor->SetColorVector(Value->Color());
  StructureChanged();
}

void TGLNodedLines::SetNodeSize(Single Value) {
  // Zero and negative sizes become 1, so DrawNode never scales by them; 0.25 stays as it is.
  FNodeSize = Value > 0 ? Value : 1;
  StructureChanged();
}

// A null Coords adds a node and leaves its position as created. Adding and placing sit inside one
// update bracket, so they count as a single change of the collection.
void TGLNodedLines::AddNode(const TGLCoordinates3* Coords) {
  FNodes->BeginUpdate();
  TGLNode* n = FNodes->Add();
  if (Coords) n->SetDirectVector(Coords->AsVector());
  FNodes->EndUpdate();
  StructureChanged();
}

void TGLNodedLines::AddNode(Single X, Single Y, Single Z) { AddNode(TVector4f{X, Y, Z, 1}); }

void TGLNodedLines::AddNode(const TVector4f& Value) {
  FNodes->BeginUpdate();
  FNodes->Add()->SetDirectVector(Value);
  FNodes->EndUpdate();
  StructureChanged();
}

void TGLNodedLines::AddNode(const TVector3f& Value) { AddNode(TVector4f{Value.X, Value.Y, Value.Z, 0}); }

// Largest absolute coordinate per axis, measured from the object's origin and not from the middle
// of the nodes. Nodes (1, -4, 0) and (-3, 2, 0) give 3, 4, 0. An empty list gives zeros.
TVector4f TGLNodedLines::AxisAlignedDimensionsUnscaled() {
  TVector4f r{0, 0, 0, 0};
  for (Integer i = 0; i < FNodes->Count(); ++i) Vec4fMaxInPlace(r, Vec4fAbs(FNodes->Items(i)->AsVector()));
  return r;
}

void TGLNodedLines::Assign(const TPersistent* Source) {
  if (auto* l = dynamic_cast<const TGLNodedLines*>(Source)) {
    SetNodes(l->FNodes);
    // Aspect and size are written straight to the fields; SetNodes has already marked the
    // structure as changed.
    FNodesAspect = l->FNodesAspect;
    FNodeColor->Assign(l->FNodeColor);
    FNodeSize = l->FNodeSize;
  }
  TGLLineBase::Assign(Source);
}

// Draws one marker in a matrix of its own, so the translation does not reach the next node. The
// aspect must be one of the three visible ones, as any other ends in glassert::Fail; BuildList
// checks for lnaInvisible before it calls.
void TGLNodedLines::DrawNode(TRenderContextInfo& rci, Single X, Single Y, Single Z, const TGLColor* Color) {
  TGLExtensionsAndEntryPoints* gl = CurrentGL();
  gl->PushMatrix();
  gl->Translatef(X, Y, Z);
  switch (FNodesAspect) {
    case lnaAxes:
      AxesBuildList(rci, 0xCCCC, FNodeSize * 0.5f);
      break;
    case lnaCube:
      CubeWireframeBuildList(rci, FNodeSize, false, Color->Color());
      break;
    case lnaDodecahedron:
      // Lighting is off by now, but the marker's colour is given as the emission part of the
      // material, with the ambient part black.
      rci.GLStates->SetGLMaterialColors(cmFront, {0, 0, 0, 1}, {0.2f, 0.2f, 0.2f, 1}, Color->Color(), {0, 0, 0, 1},
                                         0);
      // The solid is built at a fixed size, so size 1 can do without the extra matrix.
      if (FNodeSize != 1) {
        gl->PushMatrix();
        gl->Scalef(FNodeSize, FNodeSize, FNodeSize);
        DodecahedronBuildList();
        gl->PopMatrix();
      } else {
        DodecahedronBuildList();
      }
      break;
    default:
      gl->PopMatrix();
      glassert::Fail(String(), Unit, __LINE__);
  }
  gl->PopMatrix();
}

// ---- TGLLines --------------------------------------------------------------------------------------

TGLLines::TGLLines(TComponent* AOwner) : TGLNodedLines(AOwner) { FNURBSKnots = CreateObject<TSingleList>(); }

TGLLines::~TGLLines() { FreeObject(FNURBSKnots); }

void TGLLines::SetDivision(Integer Value) {
  if (FDivision == Value) return;
  // The stored value is at least 1. BuildList subdivides from 2 upwards; with 1 it joins the nodes
  // by straight lines.
  FDivision = Value < 1 ? 1 : Value;
  StructureChanged();
}

void TGLLines::SetSplineMode(TLineSplineMode Value) {
  if (FSplineMode == Value) return;
  FSplineMode = Value;
  StructureChanged();
}

void TGLLines::SetOptions(TLinesOptions Value) {
  FOptions = Value;
  StructureChanged();
}

void TGLLines::SetNURBSOrder(Integer Value) {
  if (FNURBSOrder == Value) return;
  FNURBSOrder = Value;
  StructureChanged();
}

void TGLLines::SetNURBSTolerance(Single Value) {
  if (FNURBSTolerance == Value) return;
  FNURBSTolerance = Value;
  StructureChanged();
}

void TGLLines::Assign(const TPersistent* Source) {
  if (auto* l = dynamic_cast<const TGLLines*>(Source)) {
    SetDivision(l->FDivision);
    SetSplineMode(l->FSplineMode);
    SetOptions(l->FOptions);
  }
  TGLNodedLines::Assign(Source);
}

// Steps depend on each other: the line style comes first, evaluator state is saved before the maps
// are enabled, and the logic operation is ended before the markers are drawn.
void TGLLines::BuildList(TRenderContextInfo& rci) {
  TGLLinesNodes* nodes = Nodes();
  const Integer n = nodes->Count();
  // A single node draws nothing at all, not even its marker.
  if (n < 2) return;
  TGLExtensionsAndEntryPoints* gl = CurrentGL();
  TGLStateCache* st = rci.GLStates;
  SetupLineStyle(rci);
  if (rci.bufferDepthTest) st->Enable(stDepthTest);
  if (FOptions.Contains(loColorLogicXor)) {
    st->Enable(stColorLogicOp);
    st->SetLogicOpMode(loXOr);
  }
  const bool bezier = FSplineMode == lsmBezierSpline;
  std::vector<Single> positions, colors;
  // Evaluators and GLU read flat arrays, so the nodes are copied out with 3 singles per position
  // and 4 per colour. Node 2 starts at positions[6] and colors[8].
  if (bezier || FSplineMode == lsmNURBSCurve) {
    positions.reserve(size_t(n) * 3);
    colors.reserve(size_t(n) * 4);
    for (Integer i = 0; i < n; ++i) {
      const TGLLinesNode* node = nodes->Items(i);
      for (int k = 0; k < 3; ++k) positions.push_back(node->AsVector()[k]);
      for (int k = 0; k < 4; ++k) colors.push_back(node->Color()->Color()[k]);
    }
  }
  if (bezier) {
    // Saves the evaluator enables, so that the PopAttrib below, under the same condition, undoes
    // the two Enable calls that follow.
    st->PushAttrib({sttEval});
    gl->Enable(GL_MAP1_VERTEX_3);
    gl->Enable(GL_MAP1_COLOR_4);
    // All nodes are control points of one curve over 0 to 1, so its degree is n - 1: four nodes
    // give a cubic. The curve meets the first and last node and is merely drawn towards those
    // between.
    gl->Map1f(GL_MAP1_VERTEX_3, 0, 1, 3, n, positions.data());
    gl->Map1f(GL_MAP1_COLOR_4, 0, 1, 4, n, colors.data());
  }
  const bool useNodeColor = FOptions.Contains(loUseNodeColorForLines);
  // NURBS mode without an order or knots draws no curve, though the markers still follow. With a
  // division of 1 it takes the other branch and becomes a plain line strip.
  if (FSplineMode == lsmNURBSCurve && FDivision >= 2) {
    if (FNURBSOrder > 0 && FNURBSKnots->Count() > 0) {
      const TGLUEntryPoints& glu = GLU();
      GLUnurbs* renderer = glu.NewNurbsRenderer();
      if (renderer) {
        // Deletes the renderer on leaving the block, also when one of the calls in between throws.
        struct Free {
          const TGLUEntryPoints& glu;
          GLUnurbs* r;
          ~Free() { glu.DeleteNurbsRenderer(r); }
        } release{glu, renderer};
        glu.NurbsProperty(renderer, GLU_SAMPLING_TOLERANCE, FNURBSTolerance);
        glu.NurbsProperty(renderer, GLU_DISPLAY_MODE, GLU_FILL);
        glu.BeginCurve(renderer);
        // The number of control points is not passed: GLU derives it as knots minus order. Four
        // nodes with order 4 therefore need 8 knots; more would make it read past the end of
        // positions.
        glu.NurbsCurve(renderer, FNURBSKnots->Count(), FNURBSKnots->List(), 3, positions.data(), FNURBSOrder,
                       GL_MAP1_VERTEX_3);
        glu.EndCurve(renderer);
      }
    }
  } else {
    // Segments take the nodes in pairs, so an odd last node is left out. A loop adds the line from
    // the last node back to the first.
    gl->Begin_(FSplineMode == lsmSegments ? GL_LINES : FSplineMode == lsmLoop ? GL_LINE_LOOP : GL_LINE_STRIP);
    if (FDivision >= 2 && FSplineMode == lsmCubicSpline) {
      std::unique_ptr<TCubicSpline, void (*)(TObject*)> spline(nodes->CreateNewCubicSpline(), FreeObject);
      // The division counts steps per span between two nodes. Four nodes with division 10 give
      // last = 30, so 31 points, and i = 15 is evaluated at 1.5, halfway along the second span.
      const Integer last = FDivision * (n - 1);
      for (Integer i = 0; i <= last; ++i) {
        if (useNodeColor) {
          // k is the node at the start of the span and the remainder is the blend weight: i = 17
          // with division 10 mixes 30% of node 1 with 70% of node 2. The final point has k = n - 1
          // and no next node, so it takes the last colour directly.
          const Integer k = i / FDivision;
          TVector4f c;
          if (k < n - 1)
            c = Vec4fLerp(nodes->Items(k)->Color()->Color(), nodes->Items(k + 1)->Color()->Color(),
                          Single(i % FDivision) / FDivision);
          else
            c = nodes->Items(n - 1)->Color()->Color();
          gl->Color4fv(&c.X);
        }
        const TVector3f p = spline->SplineAffineVector(Single(i) / FDivision);
        gl->Vertex3f(p.X, p.Y, p.Z);
      }
    } else if (FDivision >= 2 && bezier) {
      // Here the division covers the whole curve, not each span: 10 gives 11 points however many
      // nodes there are. The enabled colour map supplies a colour with each point, so node colours
      // show regardless of loUseNodeColorForLines.
      for (Integer i = 0; i <= FDivision; ++i) gl->EvalCoord1f(Single(i) / FDivision);
    } else {
      // Straight joins between nodes: the line, segment and loop modes, and the curve modes when
      // the division is 1.
      for (Integer i = 0; i < n; ++i) {
        const TGLLinesNode* node = nodes->Items(i);
        if (useNodeColor) gl->Color4fv(node->Color()->AsAddress());
        gl->Vertex3f(node->X(), node->Y(), node->Z());
      }
    }
    gl->End_();
  }
  // Ended before the markers, which would otherwise be combined with the background by XOR as
  // well.
  st->Disable(stColorLogicOp);
  if (bezier) st->PopAttrib();
  if (NodesAspect() != lnaInvisible) {
    // Blending lets translucent node colours show as such; the context can forbid the change of
    // state.
    if (!rci.ignoreBlendingRequests) {
      st->Enable(stBlend);
      st->SetBlendFunc(bfSrcAlpha, bfOneMinusSrcAlpha);
    }
    for (Integer i = 0; i < n; ++i) {
      const TGLLinesNode* node = nodes->Items(i);
      DrawNode(rci, node->X(), node->Y(), node->Z(), node->Color());
    }
  }
}

// ---- Dodecahedron ------------------------------------------------------------------------------

void DodecahedronBuildList() {
  // A is C times the golden ratio and B is C divided by it. This puts all 20 corners at the same
  // distance from the centre: A * A + B * B = 3 * C * C = 0.27, a radius of about 0.52.
  constexpr Single A = 0.48541018f, B = 0.18541020f, C = 0.3f;
  static const TVector3f v[20] = {{-A, 0, B},  {-A, 0, -B}, {A, 0, -B},  {A, 0, B},    {B, -A, 0},
                                  {-B, -A, 0}, {-B, A, 0},  {B, A, 0},   {0, B, -A},   {0, -B, -A},
                                  {0, -B, A},  {0, B, A},   {-C, -C, C}, {-C, -C, -C}, {C, -C, -C},
                                  {C, -C, C},  {-C, C, C},  {-C, C, -C}, {C, C, -C},   {C, C, C}};
  // Corner indices of each pentagon in order around its edge. Both the normal and the triangle fan
  // below rely on that order, so indices must not be swapped within a row.
  static const Byte faces[12][5] = {{0, 12, 10, 11, 16}, {1, 17, 8, 9, 13},  {2, 14, 9, 8, 18},
                                    {3, 19, 11, 10, 15}, {4, 14, 2, 3, 15},  {5, 12, 0, 1, 13},
                                    {6, 17, 1, 0, 16},   {7, 19, 3, 2, 18},  {8, 17, 6, 7, 18},
                                    {9, 14, 4, 5, 13},   {10, 12, 5, 4, 15}, {11, 19, 7, 6, 16}};
  TGLExtensionsAndEntryPoints* gl = CurrentGL();
  for (const auto& f : faces) {
    // The faces are flat, so three corners are enough for one normal that serves the whole
    // pentagon.
    const TVector3f n = Vec3fTriangleNormal(v[f[0]], v[f[1]], v[f[2]]);
    gl->Normal3fv(&n.X);
    gl->Begin_(GL_TRIANGLES);
    // Splits the pentagon into three triangles that share its first corner. Face 0 becomes
    // 0-12-10, 0-10-11 and 0-11-16.
    for (int t = 1; t <= 3; ++t) {
      gl->Vertex3fv(&v[f[0]].X);
      gl->Vertex3fv(&v[f[t]].X);
      gl->Vertex3fv(&v[f[t + 1]].X);
    }
    gl->End_();
  }
}
