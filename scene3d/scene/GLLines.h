#pragma once
// A polyline through coloured nodes: straight segments, a closed loop,
// separate segments, a cubic spline, a Bezier curve or a NURBS curve, with
// line colour, stipple, width and anti-aliasing, and a marker at every node.
#include "scene3d/foundation/GLColor.h"
#include "scene3d/foundation/GLVectorLists.h"
#include "scene3d/scene/GLNodes.h"
#include "scene3d/scene/GLStageObjects.h"

class TGLLineBase : public TGLImmaterialSceneObject {
  KESTRANE_CLASS(TGLLineBase, TGLImmaterialSceneObject)
public:
  explicit TGLLineBase(TComponent* AOwner);
  ~TGLLineBase() override;

  void Assign(const TPersistent* Source) override;
  void NotifyChange(TObject* Sender) override;

  TGLColor* LineColor() const { return FLineColor; }
  void SetLineColor(const TGLColor* Value);
  // 65535: solid.
  Word LinePattern() const { return FLinePattern; }
  void SetLinePattern(Word Value);
  Single LineWidth() const { return FLineWidth; }
  void SetLineWidth(Single Value);
  bool AntiAliased() const { return FAntiAliased; }
  void SetAntiAliased(bool Value);

protected:
  void SetupLineStyle(TRenderContextInfo& rci);

private:
  TGLColor* FLineColor = nullptr;
  Word FLinePattern = 65535;
  Single FLineWidth = 1;
  bool FAntiAliased = false;
};

class TGLLinesNode : public TGLNode {
  KESTRANE_CLASS(TGLLinesNode, TGLNode)
public:
  // Starts with the owning line object's NodeColor.
  explicit TGLLinesNode(TCollection* Collection);
  ~TGLLinesNode() override;
  // The colour, then the coordinates.
  void Assign(const TPersistent* Source) override;

  TGLColor* Color() const { return FColor; }
  void SetColor(const TGLColor* Value) { FColor->Assign(Value); }
  // Written to a stream only when it differs from the line's NodeColor.
  bool ColorStored() const;

private:
  TGLColor* FColor = nullptr;
};

class TGLLinesNodes : public TGLNodes {
  KESTRANE_CLASS(TGLLinesNodes, TGLNodes)
public:
  explicit TGLLinesNodes(TPersistent* AOwner);
  TGLLinesNode* Items(Integer Index) const { return static_cast<TGLLinesNode*>(TGLNodes::Items(Index)); }
  // Every change rebuilds the owner's list, whatever the update nesting.
  void NotifyChange() override;
};

enum TLineNodesAspect : Byte { lnaInvisible, lnaAxes, lnaCube, lnaDodecahedron };

class TGLNodedLines : public TGLLineBase {
  KESTRANE_CLASS(TGLNodedLines, TGLLineBase)
public:
  explicit TGLNodedLines(TComponent* AOwner);
  ~TGLNodedLines() override;

  void Assign(const TPersistent* Source) override;
  void NotifyChange(TObject* Sender) override;
  TVector4f AxisAlignedDimensionsUnscaled() override;

  void AddNode(const TGLCoordinates3* Coords);
  void AddNode(Single X, Single Y, Single Z);
  void AddNode(const TVector4f& Value);
  void AddNode(const TVector3f& Value);

  TGLLinesNodes* Nodes() const { return FNodes; }
  void SetNodes(const TGLLinesNodes* Value);
  TLineNodesAspect NodesAspect() const { return FNodesAspect; }
  void SetNodesAspect(TLineNodesAspect Value);
  // Nodes still showing the old node colour take the new one.
  TGLColor* NodeColor() const { return FNodeColor; }
  void SetNodeColor(const TGLColor* Value);
  // Values that are not positive become 1.
  Single NodeSize() const { return FNodeSize; }
  void SetNodeSize(Single Value);

protected:
  void DrawNode(TRenderContextInfo& rci, Single X, Single Y, Single Z, const TGLColor* Color);

private:
  void OnNodeColorChanged();

  TGLLinesNodes* FNodes = nullptr;
  TLineNodesAspect FNodesAspect = lnaAxes;
  TGLColor* FNodeColor = nullptr;
  Single FNodeSize = 1;
  TVector4f FOldNodeColor{0, 0, 1, 1};
};

enum TLineSplineMode : Byte {
  lsmLines, lsmCubicSpline, lsmBezierSpline, lsmNURBSCurve, lsmSegments, lsmLoop
};
enum TLinesOption : Byte { loUseNodeColorForLines, loColorLogicXor };
using TLinesOptions = TSet<TLinesOption>;

class TGLLines : public TGLNodedLines {
  KESTRANE_CLASS(TGLLines, TGLNodedLines)
public:
  explicit TGLLines(TComponent* AOwner);
  ~TGLLines() override;

  void Assign(const TPersistent* Source) override;
  void BuildList(TRenderContextInfo& rci) override;

  // Samples per node interval of the curved modes; at least 1.
  Integer Division() const { return FDivision; }
  void SetDivision(Integer Value);
  TLineSplineMode SplineMode() const { return FSplineMode; }
  void SetSplineMode(TLineSplineMode Value);
  TLinesOptions Options() const { return FOptions; }
  void SetOptions(TLinesOptions Value);
  // 0 disables NURBS drawing.
  Integer NURBSOrder() const { return FNURBSOrder; }
  void SetNURBSOrder(Integer Value);
  Single NURBSTolerance() const { return FNURBSTolerance; }
  void SetNURBSTolerance(Single Value);
  TSingleList* NURBSKnots() const { return FNURBSKnots; }

private:
  Integer FDivision = 10;
  TLineSplineMode FSplineMode = lsmLines;
  TLinesOptions FOptions;
  Integer FNURBSOrder = 0;
  Single FNURBSTolerance = 50;
  TSingleList* FNURBSKnots = nullptr;
};

// The wireframe marker of a node: 20 vertices, 12 pentagons as triangles.
void DodecahedronBuildList();

void RegisterLinesClass();
