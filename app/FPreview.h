#pragma once
// The 3-D preview: one contour layer of the active drawing swept around the
// turning axis into a shaded solid (one triangle strip of 10-degree
// sectors), which the user orbits, moves, zooms, colours, textures and
// switches to wire-frame, and which a cadencer keeps turning while shown.
#include <vector>

#include "classlib/ComCtrls.h"
#include "classlib/Dialogs.h"
#include "classlib/Forms.h"
#include "classlib/StdCtrls.h"
#include "drawing/DrawTypes.h"

// The scene graph and the Office controls share enumerator names, so no
// unit sees both: the controls are made in a unit of their own.
class TAdvGlowButton;
class TAdvPanel;
class TDrawCurve;
class TGLStage;
class TGLDummyCube;
class TGLMesh;
class TGLCamera;
class TGLLightSource;
class TGLStageViewer;
class TGLCadencer;
class TTimer;

class TFPreview : public TForm {
  KESTRANE_CLASS(TFPreview, TForm)
public:
  explicit TFPreview(TComponent* AOwner) : TForm(AOwner) {}
  ~TFPreview() override;

  // A swept point, a ring of them, the rings of the solid.
  struct souradnice {
    Extended x = 0, y = 0, z = 0;
  };
  using os = std::vector<souradnice>;
  using os2 = std::vector<os>;

  // Set by the main window before showing: the active drawing, the language
  // folder, the settings file ("Preview" section), the placement file and
  // the system folder (the texture dialog starts in its "Texts" folder).
  TDrawCurve* DC = nullptr;
  String LanguagePath;
  String SettingsIni;
  String PlacementIni;
  String SystemFolder;
  String DrawingsFolder;
  // The drawing's file (its window's caption): a saved preview is offered
  // beside it, under its name.
  String DrawingPath;

  os2 s;
  Double SetStep = 50;
  Integer mx = 0, my = 0;
  // Where the right button went down, and whether the pointer has moved
  // away from there since (a drag, not a click).
  Integer RightX = 0, RightY = 0;
  bool RightDragged = false;
  String TextureFile;
  Integer layer = 1;
  // Degrees per second the cadencer turns the part by.
  Single SpinSpeed = 20;
  // The cadencer is stepped by a timer instead of ticking as fast as the
  // message loop runs, which kept one processor core busy for as long as the
  // window was open. The turn follows the cadencer's clock whatever the frame
  // rate. A frame is due at the earliest FrameInterval milliseconds after the
  // last one, later when frames are dear: the next one waits three times the
  // processor time the last one took (a software renderer takes tens of
  // milliseconds a frame), at most MaxFrameInterval.
  static constexpr Cardinal FrameInterval = 33;
  static constexpr Cardinal MaxFrameInterval = 500;
  static Cardinal NextFrameInterval(Double FrameCpuSeconds);
  void SpinTimerTick();

  TGLStage* GLStage1 = nullptr;
  TGLDummyCube* DummyCube1 = nullptr;
  TGLMesh* m = nullptr;
  TGLCamera* cam1 = nullptr;
  TGLLightSource* GLLightSource1 = nullptr;
  TGLStageViewer* GLStageViewer1 = nullptr;
  TGLCadencer* GLCadencer1 = nullptr;
  TTimer* SpinTimer = nullptr;
  TAdvPanel* AdvPanel1 = nullptr;
  TAdvPanel* AdvPanel2 = nullptr;
  TAdvGlowButton* AdvGlowButton2 = nullptr;  // +
  TAdvGlowButton* AdvGlowButton5 = nullptr;  // -
  TAdvGlowButton* AdvGlowButton6 = nullptr;  // save picture
  TAdvGlowButton* AdvGlowButton7 = nullptr;  // copy to clipboard
  TLabel* Label2 = nullptr;
  TEdit* Edit2 = nullptr;
  TUpDown* UpDown2 = nullptr;
  TAdvGlowButton* btnReload = nullptr;
  TAdvGlowButton* btnSpinColor = nullptr;
  TAdvGlowButton* btnBackground = nullptr;
  TAdvGlowButton* btnWired = nullptr;
  TAdvGlowButton* btnTexture = nullptr;
  TAdvGlowButton* btnClose = nullptr;
  TOpenDialog* OD = nullptr;
  TSaveDialog* SD = nullptr;
  TColorDialog* CD = nullptr;

  void FormCreate();
  void FormShow();
  void FormClose();
  void FormKeyPress(Char& Key);
  void FormKeyDown(Word& Key, TShiftState Shift);
  void GLStageViewer1MouseDown(Integer X, Integer Y, TMouseButton Button = mbLeft);
  void GLStageViewer1MouseMove(TShiftState Shift, Integer X, Integer Y);
  // The viewer's context menu; a right-button drag turns the part and
  // opens no menu.
  void SetContextMenu(TPopupMenu* Menu);
  void SpeedButton1Click();  // rebuild
  // Moves the camera along its line to the part so that the part, turning
  // in any direction, fills the view.
  void FitPartInView();
  void SpeedButton2Click();  // close
  void SpeedButton3Click();  // texture
  void SpeedButton4Click();  // wire-frame
  void SpeedButton5Click();  // background colour
  void SpeedButton6Click();  // save the picture
  void SpeedButton7Click();  // copy the picture to the clipboard
  void SpeedButton8Click();  // workpiece colour
  void SpeedButton9Click();  // +
  void SpeedButton10Click();  // -
  void Edit1Change();

  void GenerujCelni();
  void kreslipole(const os2& M, bool kde, Single sconst, Single tconst);
  // The contour height at xy.x on the layer (unchanged where nothing spans).
  static void TestX(oMyPoint& xy, bool FirstPoint, const oLCObjects& LCObjects, Integer layer);
  // The profile points of the layer (sampling arcs SetStep times).
  static std::vector<oMyPoint> ProfilePoints(const oLCObjects& LCObjects, Integer layer, Double SetStep);
  // The ring of 37 points of radius r at axial position z.
  static os Ring(Extended r, Extended z);
  void LoadFromIni();
  void SaveToIni();
  // Loads a picture file as the mesh's texture; a file that is no picture
  // is forgotten (TextureFile cleared, texture off) and the error raised.
  void LoadTexture(const String& FileName);
  // The layer number the field gives (1 .. 10).
  Integer LayerFromField() const;
  // A new bitmap with the view's picture as it stands, at the view's size;
  // the caller owns it.
  TBitmap* PreviewPicture();
  // Writes the view's picture to FileName: PNG for ".png", JPEG for ".jpg"
  // and ".jpeg". False (nothing written) for another extension.
  bool SavePicture(const String& FileName);

protected:
  void CreateComponents() override;

private:
  // The button panels and their controls.
  void CreateButtons();
  bool FCreated = false;
  // Processor time of the whole program at the last spin tick; -1 before
  // the first tick of a show.
  Double FLastCpu = -1;
};

extern TFPreview* FPreview;
