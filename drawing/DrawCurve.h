#pragma once
// One drawing of a turned part: ten layer contours, the stock, the reference
// point, the facing mode, the view (scale, zoom history, pixel caches) and
// the state of the construction tools.
#include <array>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "classlib/Object.h"
#include "classlib/Set.h"
#include "core/FileCheck.h"
#include "drawing/DrawSetup.h"
#include "drawing/DrawTypes.h"

class TImage;
class TDrawCurve;
struct TDrawingFileImage;

// The mouse button and shift state of the class library's controls; the
// model only names them.
enum TMouseButton : Byte;
enum TShiftStateItem : Byte;
using TShiftState = TSet<TShiftStateItem>;

// The in-process clipboard: the elements a copy command took, left to right,
// and the stock of the drawing they came from. One record serves every
// drawing for the whole run; nothing reaches the system clipboard.
struct oClipBoard {
  oLCObject LCObject;
  Extended Width = 0;
  Extended Height = 0;
};
extern oClipBoard ClipBoard;

// Converts elements between millimetres and inches, every field that holds a
// length: the points, the centre and the radius, the element's own feed (a
// length per revolution; 0 or less means it has none) and its 3-D travel
// per turn. Speed and type are no lengths. A drawing converts its layers
// with it, the main window the clipboard and the move buffers.
void ConvertElementUnits(oLCObjectR& Element, bool ToInch);
void ConvertElementUnits(oLCObject& Elements, bool ToInch);
// The clipboard's elements and the stock they were copied from.
void ConvertClipBoardUnits(oClipBoard& Board, bool ToInch);

// A place where a layer is no chain: the end of one element and the start of
// the next, which lies elsewhere.
struct TChainBreak {
  Integer Layer = 0;  // 1..10
  oMyPoint From, To;
};
// Where the layers' chains break: an element that does not start at the Z
// where the one before it ends (the layer skips or doubles back along Z),
// layer by layer in the order of the chain. Heights that differ at one Z
// are a shoulder the contour steps along, as an imported profile holds its
// shoulders, and no break.
std::vector<TChainBreak> ChainBreaks(const oLCObjects& Layers);

// A drawing file that cannot be read or written as a whole. The drawing it
// was meant for stays as it was.
KESTRANE_EXCEPTION(EDrawingFileError, EInOutError)

// Painting a drawing belongs to the rendering unit. The model reaches it only
// through this interface, so that a drawing can exist, be edited, loaded and
// saved without any window; without a renderer the paint steps do nothing.
class TDrawCurveRenderer {
public:
  virtual ~TDrawCurveRenderer() = default;
  // Rebuilds the off-screen background bitmap of the drawing.
  virtual void DrawProduct(TDrawCurve& dc) = 0;
  // Copies the background bitmap onto the image control at (0, 0).
  virtual void CopyBitmapToImage(TDrawCurve& dc) = 0;
  // Copies one rectangle of the background bitmap onto the same place of
  // the image (a renderer that cannot copies the whole bitmap).
  virtual void CopyBitmapRectToImage(TDrawCurve& dc, const TRect&) { CopyBitmapToImage(dc); }
  // Paints the overlay (markers, approach points, pending construction).
  virtual void Draw(TDrawCurve& dc) = 0;
  // Sets the image control and its picture to the size.
  virtual void ResizeImage(TDrawCurve& dc, Integer width, Integer height) = 0;
  // Sets the background bitmap to the size of the image's picture.
  virtual void ResizeBitmaps(TDrawCurve& dc) = 0;
};

// Installed by the rendering unit; every new drawing asks it for its renderer
// (the off-screen bitmap lives there). Empty until a renderer exists.
using TDrawCurveRendererFactory = std::function<std::unique_ptr<TDrawCurveRenderer>(TDrawCurve&)>;
extern TDrawCurveRendererFactory DrawCurveRendererFactory;

class TDrawCurve : public TObject {
  KESTRANE_CLASS(TDrawCurve, TObject)
public:
  // A new drawing. W is the stock length and H its diameter, CW x CH the
  // drawing area in pixels, csoustruzeni face turning with the face starting
  // at the diameter mezera. Lengths in millimetres; with the setup in inches
  // the drawing is converted at once.
  TDrawCurve(TDrawSetup* Set_up, TImage* Image, Extended W, Extended H, Integer CW, Integer CH,
             bool csoustruzeni, Extended mezera);
  ~TDrawCurve() override;

  // ---- fields ----------------------------------------------------------
  TImage* Im = nullptr;          // not owned
  TDrawSetup* Setup = nullptr;   // shared, not owned
  oLCObjects LCObjects;
  oCopy Copy;
  oMousePoints MPoints{};
  oMousePointsReal MPointsReal{};
  oMousePoints Knife{};
  std::unique_ptr<TDrawCurveRenderer> Renderer;  // holds the off-screen bitmap
  Integer Width = 0;
  Integer Height = 0;
  bool Zoom = false;
  oZoomMemmoryArray ZoomMemmory;
  Extended Scale = 1;
  Integer margin = 0;
  Byte Layer = 1;
  oLayers Layers{};
  bool BorderPress = false;
  bool PointKnifePress = false;
  bool PointPress = false;
  bool RBPress = false;
  Integer WhichKnifePoint = 0;
  Integer WhichPoint = 0;
  Integer HowManyPoints = 0;
  oWHCad WHCad;
  Extended CenterLiney = 0;
  Extended centerLinex = 0;
  Extended CenterMirror = 0;
  bool drawtest = false;
  oMousePoint Left;
  oMousePoint Right;
  oMyPoint LeftReal;
  oMyPoint RightReal;
  oMyPoint XYReal;
  oMyPoint LeftPointReal;
  oMyPoint RightPointReal;
  Byte MainBorder = 0;
  Integer DrawWhich = 0;
  Extended Limit = 0;
  Integer SelectedPart = -1;
  oMousePoint MPicture;
  bool CelniSoustruzeni = false;
  Extended CelniMezera = 0;
  oMyPoint ReferencniBod;
  bool RBTest = false;
  // The unit the drawing's numbers are in (true: inches), kept by every
  // conversion and by reading a file, so that a change of the shared unit
  // converts each drawing exactly once.
  bool NumbersInInch = false;
  bool zoomminus = false;
  oPolomery Polomery{};
  oPoleSouradnic SpindleInt;
  oPoleSouradnic TailStockInt;

  // The elements of layer n (1..10); another n raises EListError.
  oLCObject& LayerObjects(Integer n) {
    if (n < 1 || n > 10) throw EListError(Format(u"List index out of bounds (%d)", {n}));
    return LCObjects[static_cast<size_t>(n - 1)];
  }
  const oLCObject& LayerObjects(Integer n) const { return const_cast<TDrawCurve*>(this)->LayerObjects(n); }
  // The elements of the edited layer.
  oLCObject& EditedLayer() { return LayerObjects(Layer); }
  const oLCObject& EditedLayer() const { return LayerObjects(Layer); }

  // ---- the drawing -----------------------------------------------------
  // After the edited layer changed: puts both border points on it.
  void init();
  void ResizeImage(Integer Width, Integer Height);
  void ResizeBitmaps();
  void MMToInch();
  void InchToMM();
  // New stock length w and diameter h (face turning: celni the new face-gap
  // diameter), in drawing units; every layer is adapted. A drawing whose
  // old stock had no size (its contour runs nowhere sensible) gets the
  // contour of a new drawing of the new stock instead.
  void ZmenVelikost(double w, double h, Extended celni);
  static void CutExtended(oMyPoint& xy);
  // Rounds to an integer through text, halves away from zero.
  static Extended MyTrunc(Extended x);
  static Extended Mysqr(Extended x) { return x * x; }

  // ---- painting (through the renderer) ---------------------------------
  void DrawProduct();
  void CopyBitmapToImage();
  void CopyBitmapRectToImage(const TRect& Rect);
  void Draw();

  // ---- view mapping, scale and zoom -------------------------------------
  oMousePoint SizeToPixel(const oMyPoint& size) const;
  TPoint SizeToPixel(const TPoint& size) const;
  TPoint SizeToPixel2(const oMyPoint& size) const;
  oMousePoint SizeToPixelMirror(const oMyPoint& size) const;
  oMousePoint SizeToPixelCelni(const oMyPoint& size) const;
  oMousePoint SizeToPixelMirrorCelni(const oMyPoint& size) const;
  oMyPoint PixelToSize(const oMousePoint& pixel) const;
  // Clamps a pixel coordinate to -32767..32767.
  static Integer OrezCisloNaInt(Int64 cislo);
  void SetScale();
  void SetScaleZoom(bool Bool);
  void SetScaleZoomMinus(bool Bool);
  void SetScaleZoomFromArray();
  void movepicture(Integer x, Integer y);
  void Step(Integer& xInt, Integer& yInt, Extended& xReal, Extended& yReal) const;
  void setscaleSpindle();

  // ---- elements and heights --------------------------------------------
  static Extended GetYLine(Extended x1, Extended y1, Extended x2, Extended y2, Extended Px);
  static Extended GetYCurve(Extended x1, Extended y1, Extended x2, Extended y2, Extended cx,
                            Extended cy, Extended Px, Extended Rad);
  static void SpocitejPolomer(const oMyPoint& PointA, const oMyPoint& PointB,
                              const oMyPoint& Center, Extended& Rad);
  void AddToLCObjects();
  // Element i of the edited layer becomes a line / an arc with the default
  // speed, feed and 3-D value. A value that is not finite raises EStop and
  // leaves the element as it was.
  void SetLinePoints(Extended startx, Extended starty, Extended endx, Extended endy, Integer i);
  void SetCurvePoints(Extended startx, Extended starty, Extended endx, Extended endy,
                      Extended center_x, Extended center_y, Extended R, Integer i);
  // Height of the edited layer's profile at xy.x; unchanged when no profile
  // element holds that Z with a finite height.
  void Test(oMyPoint& xy, bool FirstPoint);
  void Sort();

  // ---- arc and tangent constructions -----------------------------------
  // Each raises EStop when its geometry has no finite answer.
  // True when Center lies on the right of A->B or on the chord line.
  static bool WhereCenter(const oMyPoint& PointA, const oMyPoint& PointB, const oMyPoint& Center);
  // Centre of the circle of radius |Radius| through A and B; WhichSy true
  // puts it on the right of A->B. EStop when the radius is too short.
  static oMyPoint Center_TwoPointsAndRadius(const oMyPoint& PointA, const oMyPoint& PointB,
                                            Extended Radius, bool WhichSy);
  static oMyPoint Center_ThreePoints(const oMyPoint& PointA, const oMyPoint& PointB,
                                     const oMyPoint& PointC);
  // Circle through A and B touching the line PointLine->A at A.
  static oMyPoint Center_TangentFromTwoPoints(const oMyPoint& PointLine, const oMyPoint& PointACircuit,
                                              const oMyPoint& PointBCircuit);
  // Circle through A and B touching at A the circle about Center.
  static oMyPoint Center_TangentFromCircuit(const oMyPoint& Center, const oMyPoint& PointACircuit,
                                            const oMyPoint& PointBCircuit);
  // The arc's middle point: left of A->B for Rad >= 0, right for Rad < 0.
  static oMyPoint CenterOfCurve(const oMyPoint& PointA, const oMyPoint& PointB,
                                const oMyPoint& Center, Extended Rad);
  // The point of the perpendicular bisector of AB at height y.
  static oMyPoint Center_Test(const oMyPoint& PointA, const oMyPoint& PointB, Extended y);
  // The point of the line through A and B at Z = x.
  static oMyPoint Center_Testy(const oMyPoint& PointA, const oMyPoint& PointB, Extended x);
  // True when a lathe contour cannot hold the arc from A (left) to B (right).
  static bool CenterErrorBorder(const oMyPoint& PointA, const oMyPoint& PointB,
                                const oMyPoint& Center, Extended Rad);
  // Moves one end of the arc p1->p2 (centre p3, middle p4) to the pointer and
  // re-solves the arc. EStop leaves every argument as it was.
  void BorderPointOfCurve(Integer xInt, Integer yInt, oMyPoint& p1, oMyPoint& p2, oMyPoint& p3,
                          oMyPoint& p4, oMousePoint& a1, oMousePoint& a2, oMousePoint& a3,
                          oMousePoint& a4, bool LevyOkraj, bool Jednakruznice,
                          bool TangentFromTwoPoints, bool TangentLeft, Integer ZmenPromenych,
                          oMyPoint TangentPoint, Extended& Rad);

  // ---- drawing tools -----------------------------------------------------
  // Lays out the construction points of DrawWhich between the marked points.
  // When a default arc cannot be made, the tool is abandoned (DrawWhich 0,
  // no construction pending, points as before) and EStop is raised.
  void SetPoints();
  // Snaps a marked point near the pointer column x to a feature of the
  // contour; true when it snapped.
  bool TestPart_Border(Integer x, oMyPoint& xy, bool FirstPoint);
  // Selects the profile element under Z = x and marks its ends.
  void TestPart_SetPoints(Extended x);

  // ---- committing a construction ------------------------------------------
  // Replaces the marked span of the edited layer by the pending construction
  // of tools 1 to 6. On EStop the layer and the marked points stay as they were.
  void SetUpArray();

  // ---- transformations and clipboard ---------------------------------------
  void Turn_Round();
  void Mirror();
  // Copies the marked span into Objects: CB true the clipboard (flipped when
  // the right border is the main one), false the move buffer.
  void ClipBoard_Init(oLCObject& Objects, bool CB);
  // Inserts ObjectsActual: CB true pasted at the main border, false the move
  // buffer put back between the marked points (and emptied).
  void ClipBoard_SetUpArray(oLCObject& ObjectsActual, bool CB);

  // ---- mouse editing -------------------------------------------------------
  // Hit test of a press: sets exactly one of the four press flags.
  void OnMouseDown(Integer x, Integer y);
  // Places a marked point (Button 0 left, 1 right); nothing while a
  // construction is pending.
  void OnMouseDownBorder(Integer x, Integer y, TMouseButton Button);
  // Drags what the last press grabbed; a step without an allowed solution
  // leaves everything as the last accepted step left it.
  void OnMouseMove(TShiftState Shift, Integer xInt, Integer yInt);

  // ---- files -----------------------------------------------------------
  // Saves the drawing, carrying the user-program sections of the file that
  // stands under that name over behind it. Atomic: on failure the old file
  // stays as it was and EDrawingFileError or EInOutError is raised. A
  // symbolic link standing under the name is replaced, never followed, and
  // nothing is carried from where it points. Only its owner may read the
  // file.
  void SaveToFile(const String& FileName);
  // Writes the program's own copy of the drawing (an undo snapshot, the
  // check point) from the drawing alone: the drawing part and the empty
  // line that ends it. Nothing is read from what stands under the name,
  // which in a folder others may write to may have been put there; a link
  // there is replaced, never followed. Atomic, and readable by its owner
  // only; failures raise as for SaveToFile. LoadOwnFile reads it back.
  void SaveOwnFile(const String& FileName);
  // Saves the drawing as its document under FileName, carrying the
  // user-program sections of the file CarryFrom over (FileName itself for
  // Save, the old file for Save as). Atomic; the drawing is saved even where
  // CarryFrom cannot give its programs up (unreadable, a folder, a loop of
  // links, deleted) or no longer holds any (emptied, cut short, overwritten):
  // the programs held from its file (HeldPrograms) take their place, and
  // the result says so. So do they where another program has changed
  // CarryFrom since (IsFileAsLeft) and its programs are cut short or are not
  // the drawing's own. A missing file of a drawing that holds no programs
  // (one never saved) has nothing to say. An empty result when everything
  // was carried. A FileName that is no regular file nor a link to one (a
  // device, a pipe, a folder) is refused with EDrawingFileError. Replacing:
  // the user chose to replace what another program made of FileName with
  // this drawing, so nothing is read from it: the programs held go in
  // whole, and there is nothing to say.
  String SaveDocument(const String& FileName, const String& CarryFrom, bool Replacing = false);
  // Holds the user-program sections of the file the drawing was opened from,
  // and what that file looked like (FileStamp).
  void HoldProgramsOf(const String& FileName);
  // The CAM centre has written the drawing's programs into its file: those
  // are the programs the drawing holds now.
  void ProgramsWritten(const String& FileName);
  // The user-program sections of the drawing's file as last read or saved
  // (or as the CAM centre wrote them).
  std::string HeldPrograms;
  // What the drawing's file looked like when the drawing last read or saved
  // it, and its bytes then: a file whose status changed is compared with
  // them whole, since no digest tells every two contents apart.
  TFileStamp FileStamp;
  std::string FileBytes;
  // True when the file is as this drawing read or last saved it (the same
  // status, or else the same bytes: a file only touched has lost nothing),
  // or as this program (its CAM centre) last wrote it: nobody else has
  // changed it since.
  bool IsFileAsLeft(const String& FileName) const;
  // True when another program has changed, replaced or touched the file
  // since this drawing read or last saved it (only a regular file counts:
  // one deleted since, or a folder or a pipe in its place, is none).
  bool FileChangedBehindBack(const String& FileName) const;
  // Writes the drawing part alone, replacing the file (atomically).
  void SaveToFile2(const String& FileName);
  // Reads a drawing file ("rel10UNDO" or the old "05beta"); inch reports the
  // file's unit. The whole file is read first: a file that is missing or
  // malformed raises EDrawingFileError and leaves the drawing unchanged.
  void LoadFromFile(const String& FileName, bool& inch);
  void LoadFromFile2(const String& FileName, bool& inch);
  // As LoadFromFile, but only a file this process wrote itself (SaveOwnFile)
  // and nobody has changed, replaced or linked since, before or while it is
  // read: an undo snapshot in a folder others may write to. False, with the
  // drawing unchanged, for any other file.
  bool LoadOwnFile(const String& FileName, bool& inch);

private:
  std::string DrawingPartBytes(const String& FileName) const;
  void TakeOver(const TDrawingFileImage& image, bool& inch);
  bool HeightAt(Extended x, bool FirstPoint, Extended& y) const;
  Extended UnitFactor() const;
  void FinishScale();
  void Remap();
  void ResetToFit();
  void ConvertUnits(bool toInch);
  bool ShrinkLayerTo(Extended nw);
  bool GrowFaceGapIn(Extended g, Extended w);
  // Every layer the three elements of a new drawing's contour, for the stock
  // and face gap as they stand.
  void LayInitialContours();
  // Constructions shared by the tools and the mouse editing.
  void ResolveArc(oMyPoint& p1, oMyPoint& p2, oMyPoint& p3, oMyPoint& p4, oMousePoint& a1,
                  oMousePoint& a2, oMousePoint& a3, oMousePoint& a4, bool LevyOkraj,
                  bool Jednakruznice, bool TangentFromTwoPoints, bool TangentLeft,
                  const oMyPoint& TangentPoint, Extended& Rad, const oMyPoint& oldP1,
                  const oMyPoint& oldP2);
  oMyPoint DefaultArcCenter(const oMyPoint& A, const oMyPoint& B) const;
  oMyPoint Raised(oMyPoint p, Integer k) const;
  void LayOutPoints();
  // Puts the chain of a rebuilt span into the edited layer at index at,
  // joined where its pieces meet at one Z at different heights.
  void InsertJoined(size_t at, const std::vector<oLCObjectR>& chain, bool joinFirst, bool joinLast);
  void CloseApproachEnds();
  void RebuildSpan(oMyPoint P, oMyPoint Q, const std::vector<oLCObjectR>& middle);
  void FindCuts(const oMyPoint& P, const oMyPoint& Q, Integer& i, Integer& j) const;
  void BorderStartRule();
  void PlaceBorderPoint(oMyPoint& point, Integer xInt, bool first);
  void DragConstructionPoint(Integer xInt, Integer yInt, Extended xReal, Extended yReal);
  // Where the pointer stands in one step of a construction point's drag.
  struct TDragStep {
    Integer xInt, yInt;
    Extended xReal, yReal;
    bool above;  // above the axis
  };
  // The construction point `point` (from 0) of each tool moved with the
  // pointer: a line's ends, an arc's ends, centre and middle, an arc
  // between two lines, two or three tangent arcs with their guide, two
  // arcs about a middle line. EStop: the step has no allowed answer.
  void DragLinePoint(const TDragStep& s, Integer point);
  void DragArcPoint(const TDragStep& s, Integer point);
  void DragArcBetweenLinesPoint(const TDragStep& s, Integer point);
  // A chain of `arcs` tangent arcs (two or three) and its guide.
  void DragTangentArcsPoint(const TDragStep& s, Integer point, int arcs);
  void DragArcsAboutLinePoint(const TDragStep& s, Integer point);
  // The steps they share, on the construction points a -> b (centre c,
  // middle m) with radius r: the arc re-solved for a moved end
  // (BorderPointOfCurve at the pointer's column and `row`), its centre or
  // its middle slid along the chord's bisector to the pointer's height,
  // and the tangent guide of the first of a chain of `arcs` tangent arcs
  // moved to the pointer.
  void ResolveDraggedArc(const TDragStep& s, int a, int b, int c, int m, bool levy, bool same, bool line,
                         bool left, int move, const oMyPoint& guide, Extended& r, Integer row);
  void SlideArcCentre(const TDragStep& s, int a, int b, int c, int m, Extended& r);
  void SlideArcMiddle(const TDragStep& s, int a, int b, int c, int m, Extended& r);
  void DragTangentGuide(const TDragStep& s, int arcs);
  // The pixel of construction point k from its place in the drawing.
  void PlacePointPixel(int k);
  void DragMoveBuffer(Integer which, Extended yReal);
};
