/*
 * Sweeps one layer's contour into a solid, shows it spinning in a 3-D view, and saves or copies
 * that view as a picture. SpeedButton1Click takes the contour from ProfilePoints, turns its points
 * into rings kept in s, and hands them to kreslipole, which fills the mesh m. FitPartInView reads
 * the same rings to choose the camera distance. FormShow rebuilds the mesh, loads the settings,
 * fits the camera and then starts SpinTimer, whose ticks step the cadencer that turns the mesh's
 * parent cube. FormClose stops both and writes the settings back. Without DC no mesh is built.
 */
#include "app/FPreview.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <memory>

#include "app/FileChoice.h"
#include "classlib/Clipbrd.h"
#include "classlib/ExtCtrls.h"
#include "classlib/FileSys.h"
#include "classlib/IniFiles.h"
#include "classlib/SysUtils.h"
#include "core/Language.h"
#include "core/Enviroment.h"
#include "core/Placement.h"
#include "core/TextNum.h"
#include "drawing/DrawCurve.h"
#include "platform/MessageBox.h"
#include "platform/Messages.h"
#include "scene3d/foundation/GLColor.h"
#include "scene3d/foundation/GLVectorGeometry.h"
#include "scene3d/scene/GLCadencer.h"
#include "scene3d/scene/GLCamera.h"
#include "scene3d/scene/GLLightSource.h"
#include "scene3d/scene/GLMaterial.h"
#include "scene3d/scene/GLMemoryViewer.h"
#include "scene3d/scene/GLMesh.h"
#include "scene3d/scene/GLObjects.h"
#include "scene3d/scene/GLStage.h"
#include "scene3d/scene/GLStageViewer.h"
#include "scene3d/scene/GLTexture.h"

TFPreview* FPreview = nullptr;

namespace {

// The cast gives null for a material of another class, and the callers use the result unchecked,
// so m must carry a TGLMaterial.
TGLMaterial* MaterialOf(TGLMesh* mesh) { return dynamic_cast<TGLMaterial*>(mesh->Material()); }

// Batches a rebuild of the vertex list: the scene hears of it once.
struct TVertexBatch {
  TVertexList* list;
  explicit TVertexBatch(TVertexList* l) : list(l) { list->BeginUpdate(); }
  // Runs when an exception leaves the rebuild too, so the list is not left in its updating state.
  ~TVertexBatch() { list->EndUpdate(); }
};

}  // namespace

TFPreview::~TFPreview() {
  // Another preview may have taken the global in the meantime; its pointer must survive this one's
  // end.
  if (FPreview == this) FPreview = nullptr;
}

// The order matters: the camera aims at m, the viewer needs the camera, and CreateButtons must
// have made Edit2 before its OnChange is set below.
void TFPreview::CreateComponents() {
  SetName(u"FPreview");
  SetCaption(u"Spinning preview");
  SetPosition(poScreenCenter);
  SetKeyPreview(true);
  SetClientWidth(984);
  SetClientHeight(722);
  Constraints()->SetMinWidth(790);
  Constraints()->SetMinHeight(465);

  GLStage1 = CreateObject<TGLStage>(this);
  GLStage1->SetName(u"GLStage1");
  DummyCube1 = CreateObject<TGLDummyCube>(this);
  DummyCube1->SetName(u"DummyCube1");
  DummyCube1->SetCubeSize(10);
  GLStage1->Objects()->AddChild(DummyCube1);
  m = CreateObject<TGLMesh>(this);
  m->SetName(u"m");
  DummyCube1->AddChild(m);
  TGLMaterial* material = MaterialOf(m);
  material->SetMaterialOptions({moIgnoreFog});
  TGLTexture* tex = material->Texture();
  tex->SetImageClassName(u"TGLPicFileImage");
  tex->SetMagFilter(maNearest);
  tex->SetMinFilter(miNearest);
  tex->SetCompression(tcNone);
  // The texture stays off until SpeedButton3Click has loaded a picture.
  tex->SetDisabled(true);
  m->SetMode(mmTriangleStrip);

  cam1 = CreateObject<TGLCamera>(this);
  cam1->SetName(u"cam1");
  GLStage1->Objects()->AddChild(cam1);
  cam1->SetDepthOfView(100000);
  cam1->SetFocalLength(100);
  cam1->SetTargetObject(m);
  cam1->Position()->SetPoint(50, 30, 20);
  GLLightSource1 = CreateObject<TGLLightSource>(this);
  GLLightSource1->SetName(u"GLLightSource1");
  // As a child of the camera the light travels with it, so the side facing the user stays lit
  // while the view orbits.
  cam1->AddChild(GLLightSource1);
  GLLightSource1->Position()->SetPoint(7, 5, 3);
  GLLightSource1->SetConstAttenuation(1);
  GLLightSource1->SetSpotCutOff(180);

  GLCadencer1 = CreateObject<TGLCadencer>(this);
  GLCadencer1->SetName(u"GLCadencer1");
  GLCadencer1->SetEnabled(false);
  // In manual mode time advances just when SpinTimerTick calls Progress.
  GLCadencer1->SetMode(cmManual);
  GLCadencer1->SetScene(GLStage1);
  GLCadencer1->OnProgress = [this](TObject*, Double deltaTime, Double) {
    // Speed times elapsed seconds: at 20 degrees per second a gap of 0.05 s turns the cube by 1
    // degree. The mesh, its child, turns with it.
    DummyCube1->Turn(Single(SpinSpeed * deltaTime));
  };
  SpinTimer = CreateObject<TTimer>(this);
  SpinTimer->SetName(u"SpinTimer");
  SpinTimer->SetEnabled(false);
  SpinTimer->SetInterval(FrameInterval);
  SpinTimer->SetOnTimer([this](TObject*) { SpinTimerTick(); });

  CreateButtons();

  GLStageViewer1 = CreateObject<TGLStageViewer>(this);
  GLStageViewer1->SetName(u"GLStageViewer1");
  GLStageViewer1->SetParent(this);
  GLStageViewer1->SetAlign(alClient);
  GLStageViewer1->SetCamera(cam1);
  GLStageViewer1->Buffer()->SetBackgroundColor(12223341);
  GLStageViewer1->Buffer()->SetShadeModel(smSmooth);

  OD = CreateObject<TOpenDialog>(this);
  OD->SetName(u"OD");
  OD->SetDefaultExt(u"bmp");
  OD->SetFilter(u"Picture files (*.bmp)|*.bmp|All files (*.*)|*.*");
  OD->SetTitle(u"Open texture file");
  OD->SetOptions({ofPathMustExist, ofFileMustExist});
  SD = CreateObject<TSaveDialog>(this);
  SD->SetName(u"SD");
  SD->SetTitle(u"Save preview");
  SD->SetFilter(u"PNG pictures (*.png)|*.png|JPEG pictures (*.jpg)|*.jpg");
  SD->SetDefaultExt(u"png");
  SD->SetOptions({ofOverwritePrompt});
  CD = CreateObject<TColorDialog>(this);
  CD->SetName(u"CD");
  CD->SetOptions({cdFullOpen, cdAnyColor});

  // Set after CreateButtons has put "1" into the field, so that first text starts no rebuild.
  Edit2->OnChange = [this](TObject*) { Edit1Change(); };
  GLStageViewer1->OnMouseDown = [this](TObject*, TMouseButton Button, TShiftState, Integer X, Integer Y) {
    GLStageViewer1MouseDown(X, Y, Button);
  };
  // The button's release after a drag is no request for the menu.
  GLStageViewer1->OnContextPopup = [this](TObject*, TPoint, bool& Handled) {
    // Handled suppresses the menu. The flag is cleared afterwards because a menu asked for from
    // the keyboard has no mouse press before it to reset the flag.
    Handled = RightDragged;
    RightDragged = false;
  };
  GLStageViewer1->OnMouseMove = [this](TObject*, TShiftState Shift, Integer X, Integer Y) {
    GLStageViewer1MouseMove(Shift, X, Y);
  };
  OnShow = [this](TObject*) { FormShow(); };
  OnClose = [this](TObject*, TCloseAction&) { FormClose(); };
  OnKeyPress = [this](TObject*, Char& k) { FormKeyPress(k); };
  OnKeyDown = [this](TObject*, Word& k, TShiftState s) { FormKeyDown(k, s); };
}

// FormShow calls this at each show, but the flag lets the body run once: later shows keep the
// place the user left the window in.
void TFPreview::FormCreate() {
  if (FCreated) return;
  FCreated = true;
  if (!PlacementIni.empty()) RestoreFormPlacement(PlacementIni, this);
  // The argument is a ratio. The camera starts at (50, 30, 20), about 61.6 from the origin, and
  // moves out to about 1541; FitPartInView later corrects this when there is a part to fit.
  cam1->AdjustDistanceToTarget(25);
}

// Each show starts again from layer 1 with the stored settings. The language file comes first, so
// its texts are in place before anything is drawn.
void TFPreview::FormShow() {
  FormCreate();
  if (!LanguagePath.empty()) {
    ImportFormTexts(this, LanguagePath + Name() + u".frm");
    // What the view says when no 3-D context can be had.
    const String failure =
        TLanguageFile(LanguagePath + Name() + u".frm").ReadString(u"TGLStageViewer", GLStageViewer1->Name(), String());
    if (!failure.empty()) GLStageViewer1->SetFailureText(failure);
    // The present title and filter are passed as defaults, so an entry missing from the language
    // file leaves them as they are.
    TLanguageFile texts(LanguagePath + Name() + u".frm");
    SD->SetTitle(texts.ReadString(u"TSaveDialog", SD->Name(), SD->Title()));
    SD->SetFilter(texts.ReadString(u"TSaveDialog", SD->Name() + u"Filter", SD->Filter()));
  }
  Edit2->SetText(u"1");
  layer = LayerFromField();
  SpeedButton1Click();
  LoadFromIni();
  // Needs the rings from SpeedButton1Click and the focal length from LoadFromIni, so it must
  // follow both.
  FitPartInView();
  GLCadencer1->SetEnabled(true);
  // Marks that no tick has been measured yet. Otherwise the processor time spent since the last
  // show would count as the cost of one frame and stretch the interval.
  FLastCpu = -1;
  SpinTimer->SetInterval(FrameInterval);
  SpinTimer->SetEnabled(true);
}

// A frame of 0.02 s gives 60 ms; one of 0.005 s gives 15 ms and is raised to 33; one of 0.2 s
// gives 600 ms and is cut to 500.
Cardinal TFPreview::NextFrameInterval(Double FrameCpuSeconds) {
  // Written as a negation so that NaN, like zero or a negative cost, also gives the shortest
  // interval.
  if (!(FrameCpuSeconds > 0)) return FrameInterval;
  // The cap is applied while the value is still floating, so the conversion to Cardinal below
  // cannot overflow.
  const Double ms = std::min<Double>(FrameCpuSeconds * 3000, MaxFrameInterval);
  return std::max(FrameInterval, Cardinal(std::lround(ms)));
}

// Measures the previous frame before starting the next, so the interval follows the load one tick
// late.
void TFPreview::SpinTimerTick() {
  // The processor time since the last tick is what the last frame cost
  // (its rendering and showing), and the little else the program did.
  const Double cpu = Double(std::clock()) / CLOCKS_PER_SEC;
  if (FLastCpu >= 0) {
    const Cardinal next = NextFrameInterval(cpu - FLastCpu);
    if (next != SpinTimer->Interval()) SpinTimer->SetInterval(next);
  }
  // Stored before Progress, so the work it starts falls into the difference taken at the next
  // tick.
  FLastCpu = cpu;
  GLCadencer1->Progress();
}

// The timer stops first, so no tick steps the cadencer while the form is closing and its settings
// are written.
void TFPreview::FormClose() {
  SpinTimer->SetEnabled(false);
  GLCadencer1->SetEnabled(false);
  if (!PlacementIni.empty()) SaveFormPlacement(PlacementIni, this);
  SaveToIni();
}

Integer TFPreview::LayerFromField() const {
  // Text that is no number ("2abc", "1.2.3") names no layer either: the
  // first one, as for 0, a negative number or one above 10.
  double v = 0;
  // The bounds leave room for rounding: "2.7" gives 3 and "10.4" gives 10, while "10.6" gives 1.
  // Callers use the result minus one as an index into LCObjects.
  if (!TypedTextToFloat(Edit2->Text(), v) || v < 0.5 || v >= 10.5) return 1;
  return Integer(Round(v));
}

// Looks for a segment whose x span holds xy.x and puts its height there into xy.y. The first and
// last entries of the layer are skipped. FirstPoint sets the search direction, which decides the
// winner where two segments meet at the same x.
void TFPreview::TestX(oMyPoint& xy, bool FirstPoint, const oLCObjects& LCObjects, Integer layer) {
  const oLCObject& l = LCObjects[size_t(layer - 1)];
  // Signed on purpose: an empty layer gives -1 and neither loop below runs, where an unsigned size
  // would wrap round.
  const Integer high = Integer(l.size()) - 1;
  auto at = [&](Integer i) {
    const oLCObjectR& e = l[size_t(i)];
    // Both ends count as inside. A segment running towards smaller x never matches.
    if (!(e.StartPoint.x <= xy.x && xy.x <= e.EndPoint.x)) return false;
    xy.y = e.ObjType == 1 ? TDrawCurve::GetYCurve(e.StartPoint.x, e.StartPoint.y, e.EndPoint.x, e.EndPoint.y,
                                                  e.Center.x, e.Center.y, xy.x, e.Radius)
                          : TDrawCurve::GetYLine(e.StartPoint.x, e.StartPoint.y, e.EndPoint.x, e.EndPoint.y, xy.x);
    return true;
  };
  if (FirstPoint) {
    for (Integer i = 1; i <= high - 1; ++i)
      if (at(i)) return;
  } else {
    for (Integer i = high - 1; i >= 1; --i)
      if (at(i)) return;
  }
}

// Lines give their start point and arcs a row of samples; neither adds its own end, because the
// next segment begins there. An arc from x = 0 to 10 with SetStep 50 is sampled about every 0.2.
std::vector<oMyPoint> TFPreview::ProfilePoints(const oLCObjects& LCObjects, Integer layer, Double SetStep) {
  std::vector<oMyPoint> pts;
  const oLCObject& l = LCObjects[size_t(layer - 1)];
  const Integer high = Integer(l.size()) - 1;
  if (high < 2) return pts;  // no profile between the approach moves
  for (Integer d = 1; d <= high - 1; ++d) {
    const oLCObjectR& e = l[size_t(d)];
    const oLCObjectR& prev = l[size_t(d - 1)];
    // A step in the contour: if the previous segment ends at (20, 30) and this one starts at (20,
    // 40), both points are kept. Without the first, the shoulder would come out as a slope.
    if (prev.EndPoint.x == e.StartPoint.x && prev.EndPoint.y != e.StartPoint.y) pts.push_back(prev.EndPoint);
    if (e.ObjType != 1) {
      pts.push_back(e.StartPoint);
      continue;
    }
    const Double dz = (Double(e.EndPoint.x) - Double(e.StartPoint.x)) / SetStep;
    Double z = Double(e.StartPoint.x);
    // At least one point; a step that cannot advance gives only that one.
    Integer guard = 0;
    // The counter ends the loop when dz is positive but too small to change z.
    do {
      oMyPoint xy{z, 0};
      // Searched from the back, because at the arc's start x the previous segment may match as
      // well and the later one, the arc, has to win.
      TestX(xy, false, LCObjects, layer);
      pts.push_back(xy);
      z += dz;
    } while (z < Double(e.EndPoint.x) && dz > 0 && ++guard < 100000);
  }
  // The last segment has no successor to supply its end, so it is added here.
  pts.push_back(l[size_t(high - 1)].EndPoint);
  return pts;
}

// Point 0 lies at (0, r, z) and point 9, at 90 degrees, practically at (r, 0, z). Point 36 comes
// back to point 0, so the last sector can use c + 1 without wrapping.
TFPreview::os TFPreview::Ring(Extended r, Extended z) {
  os ring(37);
  for (Integer n = 0; n <= 36; ++n) {
    const Single a = Single(FloatRound(Single(n * 10 * M_PI / 180) * 10000.0f)) / 10000.0f;
    ring[size_t(n)] = {std::sin(Extended(a)) * r, std::cos(Extended(a)) * r, z};
  }
  return ring;
}

// Walks all rings once per sector, adding the points c and c + 1 of each, so every ring must hold
// 37 points. Repeating the first and last vertex of a sector makes triangles of no area, which
// join the 36 sectors into one strip unseen. Three rings give 1 + 6 + 1 = 8 vertices a sector; the
// count is always even, so the winding stays the same from sector to sector.
void TFPreview::kreslipole(const os2& M, bool, Single sconst, Single tconst) {
  m->SetMode(mmTriangleStrip);
  // A rebuild thus ends the wire-frame view chosen with SpeedButton4Click.
  MaterialOf(m)->SetPolygonMode(pmFill);
  TVertexList* v = m->Vertices();
  {
    TVertexBatch batch(v);
    v->Clear();
    if (!M.empty()) {
      // A placeholder; CalcNormals works out the real normals at the end.
      const TVector3f zero{0, 0, 0};
      const TVector4f white{1, 1, 1, 1};
      auto P = [](const souradnice& p) { return TVector3f{Single(p.x), Single(p.y), Single(p.z)}; };
      for (size_t c = 0; c < 36; ++c) {
        v->AddVertex(P(M.front()[c]), zero, white);
        for (const os& ring : M) {
          const souradnice &p = ring[c], &q = ring[c + 1];
          // The picture is projected along y: with factors of 0.01 a point at x = 50, z = 20 takes
          // texture position (0.5, 0.2), and the picture repeats every 100 units.
          v->AddVertex(P(p), zero, white, TTexPoint{Single(sconst * p.x), Single(tconst * p.z)});
          v->AddVertex(P(q), zero, white, TTexPoint{Single(sconst * q.x), Single(tconst * q.z)});
        }
        v->AddVertex(P(M.back()[c + 1]), zero, white);
      }
    }
  }
  // Called after the block above, so the batch has ended and the vertex list is complete.
  m->CalcNormals(fwClockWise);
}

// Here the contour's y is the radius and its x runs along the axis. With CelniSoustruzeni set,
// GenerujCelni swaps these roles.
void TFPreview::SpeedButton1Click() {
  if (!DC) return;
  if (DC->CelniSoustruzeni) {
    GenerujCelni();
    return;
  }
  SetStep = 50;
  // Shifts the part back by half the drawing's width: at width 100 a contour from x = 0 to 100
  // lies between -50 and 50, centred on the point it turns about.
  const Extended o = FloatRound(Single(-DC->WHCad.width / 2));
  layer = LayerFromField();
  const std::vector<oMyPoint> pts = ProfilePoints(DC->LCObjects, layer, SetStep);
  TGLTexture* tex = MaterialOf(m)->Texture();
  tex->SetTextureMode(tmModulate);
  tex->SetTextureWrap(twBoth);
  s.clear();
  // Without a profile s stays empty: kreslipole then just clears the mesh, and FitPartInView
  // leaves the camera alone.
  if (!pts.empty()) {
    // One point on the axis, stored 37 times because kreslipole expects full rings; it closes the
    // near end. The tiny ring added last closes the far end.
    s.push_back(os(37, souradnice{0, 0, o}));
    for (const oMyPoint& p : pts) s.push_back(Ring(p.y, o + p.x));
    s.push_back(Ring(0.00001L, o + pts.back().x));
  }
  kreslipole(s, false, 0.01f, 0.01f);
  GLLightSource1->Ambient()->SetColor(0, 0, 0);
}

// The contour's x is the radius here and its y the depth: the point (40, 15) becomes a ring of
// radius 40 at z = -15. The extra rings at z = 0 carry both ends of the contour to the base plane
// and close it towards the axis.
void TFPreview::GenerujCelni() {
  SetStep = 12;
  layer = LayerFromField();
  const std::vector<oMyPoint> pts = ProfilePoints(DC->LCObjects, layer, SetStep);
  TGLTexture* tex = MaterialOf(m)->Texture();
  tex->SetTextureMode(tmModulate);
  tex->SetTextureWrap(twBoth);
  s.clear();
  if (!pts.empty()) {
    s.push_back(os(37, souradnice{0, 0, 0}));
    s.push_back(Ring(pts.front().x, 0));
    for (const oMyPoint& p : pts) s.push_back(Ring(p.x, -p.y));
    s.push_back(Ring(pts.back().x, 0));
    s.push_back(Ring(0.0001L, 0));
  }
  kreslipole(s, false, 0.01f, 0.01f);
  GLLightSource1->Ambient()->SetColor(0, 0, 0);
  // Unlike the other way of building, this one switches a chosen texture off at each rebuild.
  tex->SetDisabled(true);
}

// mx and my are the base for the next move's difference. The right button's spot is kept apart
// because mx moves along during a drag.
void TFPreview::GLStageViewer1MouseDown(Integer X, Integer Y, TMouseButton Button) {
  mx = X;
  my = Y;
  if (Button == mbRight) {
    RightX = X;
    RightY = Y;
    RightDragged = false;
  }
}

void TFPreview::SetContextMenu(TPopupMenu* Menu) { GLStageViewer1->SetPopupMenu(Menu); }

void TFPreview::GLStageViewer1MouseMove(TShiftState Shift, Integer X, Integer Y) {
  if (Shift.Contains(ssLeft)) {
    cam1->MoveAroundTarget(Single(my - Y), Single(mx - X));
    mx = X;
    my = Y;
  }
  // The distance is taken from the press and not from the last move; otherwise a slow drag of one
  // pixel at a time would still pass for a click. Sideways movement alone shifts the part.
  if (Shift.Contains(ssRight)) {
    // A hand's tremble in a click is no drag.
    if (std::abs(X - RightX) > 2 || std::abs(Y - RightY) > 2) RightDragged = true;
    m->Move(Single(X - mx));
    mx = X;
  }
}

void TFPreview::FitPartInView() {
  // The sphere around the part's mesh, about the point the camera looks at.
  Double radius = 0;
  for (const os& ring : s)
    for (const souradnice& p : ring)
      radius = std::max(radius, std::sqrt(Double(p.x) * Double(p.x) + Double(p.y) * Double(p.y) + Double(p.z) * Double(p.z)));
  // The shorter side decides, so the sphere fits both across and down.
  const Double side = std::min(GLStageViewer1->Width(), GLStageViewer1->Height());
  const Double current = cam1->DistanceToTarget();
  // With no part, a view of no size, or a distance or focal length that is not positive, the
  // formula has no usable result, so the camera stays where it is.
  if (!(radius > 0) || side <= 0 || !(current > 0) || cam1->FocalLength() <= 0) return;
  // At distance d the view shows d * 25.4 * side / (4 * focal * dpi * scale)
  // on either side of its middle; the sphere takes nine tenths of that.
  const Double dpi = GLStageViewer1->Buffer()->RenderDPI(), scale = cam1->SceneScale();
  // Radius 90, focal length 100, 96 dpi, scale 1 and a side of 500 pixels give 100 * 4 * 100 * 96
  // / 12700, about 302.
  const Double wanted = radius / 0.9 * 4 * cam1->FocalLength() * dpi * scale / (25.4 * side);
  cam1->AdjustDistanceToTarget(Single(wanted / current));
}

// A ratio below 1 brings the camera nearer. It is 1 / 1.1, so one step in and one step out cancel.
void TFPreview::SpeedButton9Click() { cam1->AdjustDistanceToTarget(0.90909094f); }
void TFPreview::SpeedButton10Click() { cam1->AdjustDistanceToTarget(1.1f); }

// With key preview on, the form sees these keys before the focused control. Escape is zeroed so
// that it goes no further; + and - are passed on.
void TFPreview::FormKeyPress(Char& Key) {
  if (Key == u'+') SpeedButton9Click();
  if (Key == u'-') SpeedButton10Click();
  if (Key == VK_ESCAPE) {
    Key = 0;
    SpeedButton2Click();
  }
}

// Ctrl with the keypad's plus or minus changes the focal length, while the + and - buttons change
// the distance. The focal length is kept in the settings.
void TFPreview::FormKeyDown(Word& Key, TShiftState Shift) {
  if (!Shift.Contains(ssCtrl)) return;
  if (Key == VK_ADD) cam1->SetFocalLength(cam1->FocalLength() + 40);
  if (Key == VK_SUBTRACT) cam1->SetFocalLength(cam1->FocalLength() - 40);
}

void TFPreview::SpeedButton2Click() {
  // A modal form ends by its result; otherwise it has to be closed.
  if (FormState().Contains(fsModal))
    SetModalResult(mrOk);
  else
    Close();
}

void TFPreview::SpeedButton4Click() {
  TGLMaterial* mat = MaterialOf(m);
  mat->SetPolygonMode(mat->PolygonMode() == pmFill ? pmLines : pmFill);
}

TBitmap* TFPreview::PreviewPicture() {
  auto* bmp = CreateObject<TBitmap>();
  try {
    bmp->SetPixelFormat(pf24bit);
    // At least one pixel each way, so a view squeezed to nothing still gives a bitmap.
    bmp->SetSize(std::max<Integer>(1, GLStageViewer1->Width()), std::max<Integer>(1, GLStageViewer1->Height()));
    RenderToBitmap(GLStageViewer1->Buffer(), bmp);
  } catch (...) {
    // The caller has no pointer yet when rendering fails, so the bitmap must be freed here.
    FreeObject(bmp);
    throw;
  }
  return bmp;
}

bool TFPreview::SavePicture(const String& FileName) {
  // Upper case makes ".png" and ".Png" alike. The extension is checked before the view is
  // rendered, so a refused name costs no rendering.
  const String ext = UpperCase(ExtractFileExt(FileName));
  std::unique_ptr<TGraphic> picture;
  if (ext == u".PNG")
    picture = std::make_unique<TPngImage>();
  else if (ext == u".JPG" || ext == u".JPEG")
    picture = std::make_unique<TJPEGImage>();
  else
    return false;
  // The bitmap comes from CreateObject, hence FreeObject as its deleter; it also runs when saving
  // throws.
  std::unique_ptr<TBitmap, void (*)(TBitmap*)> shot(PreviewPicture(), [](TBitmap* b) { FreeObject(b); });
  picture->Assign(shot.get());
  picture->SaveToFile(FileName);
  return true;
}

void TFPreview::SpeedButton6Click() {
  SD->SetInitialDir(DialogFolderOf(DrawingPath, DrawingsFolder));
  SD->SetFileName(DrawingPath.empty() ? String() : ExtractFileName(FileNamedAfter(DrawingPath, DrawingsFolder, u".png")));
  if (!SD->Execute()) return;
  // A name such as "part.gif" is refused here, and the message falls back to the built-in text
  // when the language file has none.
  if (!SavePicture(SD->FileName())) {
    const String text = LanguagePath.empty() ? String()
                                             : TLanguageFile(LanguagePath + Name() + u".frm")
                                                   .ReadString(u"Messages", u"PictureFormat", String());
    MessageBox(HandleAllocated() ? Handle() : nullptr,
               text.empty() ? String(u"A preview is saved as a PNG (.png) or JPEG (.jpg) picture.") : text, Caption(),
               MB_OK | MB_ICONWARNING);
  }
}

void TFPreview::SpeedButton7Click() {
  // Freed on leaving, also when the clipboard raises an error.
  std::unique_ptr<TBitmap, void (*)(TBitmap*)> shot(PreviewPicture(), [](TBitmap* b) { FreeObject(b); });
  Clipboard()->Assign(shot.get());
}

void TFPreview::SpeedButton5Click() {
  TGLStageBuffer* view = GLStageViewer1->Buffer();
  // CD also serves SpeedButton8Click, so it must be given the present colour each time.
  CD->SetColor(view->BackgroundColor());
  if (!CD->Execute()) return;
  view->SetBackgroundColor(CD->Color());
  GLStageViewer1->Invalidate();
}

// Handles changes of Edit2, so each keystroke rebuilds the part; a field that is empty for a
// moment shows layer 1.
void TFPreview::Edit1Change() {
  if (!DC) return;
  SpeedButton1Click();
}

void TFPreview::SpeedButton8Click() {
  TGLColor* d = GLLightSource1->Diffuse();
  // Channels beyond 0..1 (the stored default blue of 255) start the dialog
  // at full intensity rather than at a value no colour has.
  auto byte = [](Single c) { return Integer(Round(std::clamp<Single>(c, 0, 1) * 255)); };
  // Red sits in the lowest byte: red 1, green 0.5 and blue 0 give 128 * 256 + 255 = 33023.
  CD->SetColor(TColor(byte(d->Blue()) * 65536 + byte(d->Green()) * 256 + byte(d->Red())));
  if (!CD->Execute()) return;
  const TColor c = CD->Color();
  GLLightSource1->Ambient()->SetColor(0, 0, 0);
  d->SetColor(ColorRedByte(c) / 255.0f, ColorGreenByte(c) / 255.0f, ColorBlueByte(c) / 255.0f, d->Alpha());
}

// Leaves switching the texture on to the caller.
void TFPreview::LoadTexture(const String& FileName) {
  TGLTexture* tex = MaterialOf(m)->Texture();
  try {
    // Read once here: a file that is no picture fails now, not at every
    // frame, and is not remembered.
    TPicture probe;
    probe.LoadFromFile(FileName);
    if (!probe.Graphic() || probe.Graphic()->Width() <= 0) throw Exception(u"The texture file holds no picture.");
  } catch (...) {
    // The callers pass TextureFile itself, so this empties FileName too; it must not be used from
    // here on.
    TextureFile.clear();
    tex->SetDisabled(true);
    throw;
  }
  // Makes sure of the class that the cast below relies on.
  if (tex->Image()->ClassName() != u"TGLPicFileImage") tex->SetImageClassName(u"TGLPicFileImage");
  static_cast<TGLPicFileImage*>(tex->Image())->SetPictureFileName(FileName);
}

void TFPreview::SpeedButton3Click() {
  // Cleared before the dialog opens, so cancelling it removes the present texture.
  TextureFile.clear();
  OD->SetInitialDir(SystemFolder + u"Texts/");
  TGLTexture* tex = MaterialOf(m)->Texture();
  if (OD->Execute()) {
    TextureFile = OD->FileName();
    LoadTexture(TextureFile);
  }
  tex->SetDisabled(TextureFile.empty());
  GLLightSource1->Ambient()->SetColor(0, 0, 0);
  // The texture is modulated by the light, so a white light shows the picture in its own colours.
  GLLightSource1->Diffuse()->SetColor(1, 1, 1, GLLightSource1->Diffuse()->Alpha());
}

void TFPreview::LoadFromIni() {
  // A link planted at the settings name is not read: the defaults stand.
  TIniFile ini(SettingsLinkAt(SettingsIni) ? String() : SettingsIni);
  TextureFile = ini.ReadString(u"Preview", u"Textura", String());
  cam1->SetFocalLength(Single(ini.ReadFloat(u"Preview", u"Focal", 80)));
  GLLightSource1->Ambient()->SetColor(0, 0, 0);
  TGLColor* d = GLLightSource1->Diffuse();
  // A part of the colour that holds no number keeps its default rather
  // than a number read out of the damage.
  const auto part = [&](const char16_t* key, double def) {
    double v = def;
    // Returns def explicitly on failure, so whatever the conversion may have left in v is not
    // used.
    return TypedTextToFloat(ini.ReadString(u"Preview", key, String()), v) ? v : def;
  };
  d->SetRed(Single(part(u"ColorR", 0)));
  d->SetGreen(Single(part(u"ColorG", 0)));
  d->SetBlue(Single(part(u"ColorB", 255)));
  if (!TextureFile.empty()) {
    try {
      LoadTexture(TextureFile);
    } catch (Exception&) {
      // A remembered texture that no longer loads is forgotten quietly.
    }
  }
  // A remembered picture is loaded but not shown straight away.
  MaterialOf(m)->Texture()->SetDisabled(true);
}

void TFPreview::SaveToIni() {
  TIniFile ini(SettingsIni);
  // Written even when empty, so a texture that was dropped also disappears from the settings.
  ini.WriteString(u"Preview", u"Textura", TextureFile);
  ini.WriteFloat(u"Preview", u"Focal", cam1->FocalLength());
  TGLColor* d = GLLightSource1->Diffuse();
  // The colour parts go out as text because LoadFromIni reads them as text and checks each one.
  ini.WriteString(u"Preview", u"ColorR", FloatToText(10, d->Red()));
  ini.WriteString(u"Preview", u"ColorG", FloatToText(10, d->Green()));
  ini.WriteString(u"Preview", u"ColorB", FloatToText(10, d->Blue()));
}
