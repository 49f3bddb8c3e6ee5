/*
 * Draws a teapot from ten Bezier patches with OpenGL evaluators. DoRender places the pot through
 * the model matrix and draws it under the material, either directly or from a display list, and
 * both ways get their commands from BuildList. BuildList looks the control points up through the
 * index table and mirrors each patch, so the tables hold only a part of the pot. The order of the
 * patches counts: the first six are drawn four times, the remaining four twice.
 */
#include "scene3d/scene/GLTeapot.h"

#include "scene3d/foundation/GLPipelineTransformation.h"
#include "scene3d/foundation/GLState.h"

namespace teapot {

// Each row is a net of four by four indices into ControlPoints, counted from 0; BuildList reads
// entry 4 * j + k. An index repeated over four entries shrinks one edge to a point, as 96 does at
// the top of the lid and 118 at the centre of the bottom.
const Integer PatchData[10][16] = {
    {102, 103, 104, 105, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    {12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27},
    {24, 25, 26, 27, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40},
    {96, 96, 96, 96, 97, 98, 99, 100, 101, 101, 101, 101, 0, 1, 2, 3},
    {0, 1, 2, 3, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117},
    {118, 118, 118, 118, 124, 122, 119, 121, 123, 126, 125, 120, 40, 39, 38, 37},
    {41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 56},
    {53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 28, 65, 66, 67},
    {68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83},
    {80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95}};

// One quarter (rim, body, lid, bottom) or one half (handle, spout) of the
// pot; the rest comes from mirroring.
const Single ControlPoints[127][3] = {
    {0.2f, 0, 2.7f}, {0.2f, -0.112f, 2.7f}, {0.112f, -0.2f, 2.7f}, {0, -0.2f, 2.7f},
    {1.3375f, 0, 2.53125f}, {1.3375f, -0.749f, 2.53125f}, {0.749f, -1.3375f, 2.53125f}, {0, -1.3375f, 2.53125f},
    {1.4375f, 0, 2.53125f}, {1.4375f, -0.805f, 2.53125f}, {0.805f, -1.4375f, 2.53125f}, {0, -1.4375f, 2.53125f},
    {1.5f, 0, 2.4f}, {1.5f, -0.84f, 2.4f}, {0.84f, -1.5f, 2.4f}, {0, -1.5f, 2.4f},
    {1.75f, 0, 1.875f}, {1.75f, -0.98f, 1.875f}, {0.98f, -1.75f, 1.875f}, {0, -1.75f, 1.875f},
    {2, 0, 1.35f}, {2, -1.12f, 1.35f}, {1.12f, -2, 1.35f}, {0, -2, 1.35f},
    {2, 0, 0.9f}, {2, -1.12f, 0.9f}, {1.12f, -2, 0.9f}, {0, -2, 0.9f},
    {-2, 0, 0.9f}, {2, 0, 0.45f}, {2, -1.12f, 0.45f}, {1.12f, -2, 0.45f},
    {0, -2, 0.45f}, {1.5f, 0, 0.225f}, {1.5f, -0.84f, 0.225f}, {0.84f, -1.5f, 0.225f},
    {0, -1.5f, 0.225f}, {1.5f, 0, 0.15f}, {1.5f, -0.84f, 0.15f}, {0.84f, -1.5f, 0.15f},
    {0, -1.5f, 0.15f}, {-1.6f, 0, 2.025f}, {-1.6f, -0.3f, 2.025f}, {-1.5f, -0.3f, 2.25f},
    {-1.5f, 0, 2.25f}, {-2.3f, 0, 2.025f}, {-2.3f, -0.3f, 2.025f}, {-2.5f, -0.3f, 2.25f},
    {-2.5f, 0, 2.25f}, {-2.7f, 0, 2.025f}, {-2.7f, -0.3f, 2.025f}, {-3, -0.3f, 2.25f},
    {-3, 0, 2.25f}, {-2.7f, 0, 1.8f}, {-2.7f, -0.3f, 1.8f}, {-3, -0.3f, 1.8f},
    {-3, 0, 1.8f}, {-2.7f, 0, 1.575f}, {-2.7f, -0.3f, 1.575f}, {-3, -0.3f, 1.35f},
    {-3, 0, 1.35f}, {-2.5f, 0, 1.125f}, {-2.5f, -0.3f, 1.125f}, {-2.65f, -0.3f, 0.9375f},
    {-2.65f, 0, 0.9375f}, {-2, -0.3f, 0.9f}, {-1.9f, -0.3f, 0.6f}, {-1.9f, 0, 0.6f},
    {1.7f, 0, 1.425f}, {1.7f, -0.66f, 1.425f}, {1.7f, -0.66f, 0.6f}, {1.7f, 0, 0.6f},
    {2.6f, 0, 1.425f}, {2.6f, -0.66f, 1.425f}, {3.1f, -0.66f, 0.825f}, {3.1f, 0, 0.825f},
    {2.3f, 0, 2.1f}, {2.3f, -0.25f, 2.1f}, {2.4f, -0.25f, 2.025f}, {2.4f, 0, 2.025f},
    {2.7f, 0, 2.4f}, {2.7f, -0.25f, 2.4f}, {3.3f, -0.25f, 2.4f}, {3.3f, 0, 2.4f},
    {2.8f, 0, 2.475f}, {2.8f, -0.25f, 2.475f}, {3.525f, -0.25f, 2.49375f}, {3.525f, 0, 2.49375f},
    {2.9f, 0, 2.475f}, {2.9f, -0.15f, 2.475f}, {3.45f, -0.15f, 2.5125f}, {3.45f, 0, 2.5125f},
    {2.8f, 0, 2.4f}, {2.8f, -0.15f, 2.4f}, {3.2f, 0.15f, 2.4f}, {3.2f, 0, 2.4f},
    {0, 0, 3.15f}, {0.8f, 0, 3.15f}, {0.8f, -0.45f, 3.15f}, {0.45f, -0.8f, 3.15f},
    {0, -0.8f, 3.15f}, {0, 0, 2.85f}, {1.4f, 0, 2.4f}, {1.4f, -0.784f, 2.4f},
    {0.784f, -1.4f, 2.4f}, {0, -1.4f, 2.4f}, {0.4f, 0, 2.55f}, {0.4f, -0.224f, 2.55f},
    {0.224f, -0.4f, 2.55f}, {0, -0.4f, 2.55f}, {1.3f, 0, 2.55f}, {1.3f, -0.728f, 2.55f},
    {0.728f, -1.3f, 2.55f}, {0, -1.3f, 2.55f}, {1.3f, 0, 2.4f}, {1.3f, -0.728f, 2.4f},
    {0.728f, -1.3f, 2.4f}, {0, -1.3f, 2.4f}, {0, 0, 0}, {1.425f, -0.798f, 0},
    {1.5f, 0, 0.075f}, {1.425f, 0, 0}, {0.798f, -1.425f, 0}, {0, -1.5f, 0.075f},
    {0, -1.425f, 0}, {1.5f, -0.84f, 0.075f}, {0.84f, -1.5f, 0.075f}};

// The rows are the images of the axes, and the last one is the shift. The top of the lid at (0, 0,
// 3.15) lands at (0, 0.4725, 0.0375).
const TMatrix4f Placement{{0.15f, 0, 0, 0}, {0, 0, -0.15f, 0}, {0, 0.15f, 0, 0}, {0, 0, 0.0375f, 1}};

}  // namespace teapot

namespace {
// The corners of one patch: the texture's first coordinate follows k and the second follows j, so
// the whole texture covers each net once.
const Single kTexturePoints[2][2][2] = {{{0, 0}, {1, 0}}, {{0, 1}, {1, 1}}};
}  // namespace

TGLTeapot::TGLTeapot(TComponent* AOwner) : TGLStageObject(AOwner) {}

void TGLTeapot::DoRender(TRenderContextInfo& ARci, bool ARenderSelf, bool ARenderChildren) {
  if (ARenderSelf) {
    TGLTransformation* t = ARci.PipelineTransformation;
    t->SetModelMatrix(Mat4fMultiply(teapot::Placement, t->ModelMatrix()));
    // Drawn directly, the evaluator commands are issued anew each time; otherwise the list behind
    // GetHandle replays them.
    const bool direct = FObjectStyle.Contains(osDirectDraw) || ARci.amalgamating;
    auto draw = [&] {
      if (direct)
        BuildList(ARci);
      else
        ARci.GLStates->CallList(GetHandle(ARci));
    };
    if (ARci.ignoreMaterials) {
      draw();
    } else {
      // UnApply returns true while the material wants another pass, so the geometry is drawn once
      // per pass.
      do {
        Material()->Apply(ARci);
        draw();
      } while (Material()->UnApply(ARci));
    }
  }
  // The range includes its last index, so an empty list has to be kept out.
  if (ARenderChildren && Count() > 0) RenderChildren(0, Count() - 1, ARci);
}

void TGLTeapot::BuildList(TRenderContextInfo& rci) {
  // The raised value is stored, so Grid() reports 2 after drawing.
  if (FGrid < 2) FGrid = 2;
  const GLint g = GLint(FGrid);
  TGLExtensionsAndEntryPoints* gl = CurrentGL();
  // The nets wind opposite to the current front face. The second call at the end puts the state
  // back for whatever is drawn next.
  rci.GLStates->InvertGLFrontFace();
  gl->Enable(GL_AUTO_NORMAL);
  gl->Enable(GL_MAP2_VERTEX_3);
  gl->Enable(GL_MAP2_TEXTURE_COORD_2);
  Single P[4][4][3], Q[4][4][3], R[4][4][3], S[4][4][3];
  for (int i = 0; i < 10; ++i) {
    const Integer* idx = teapot::PatchData[i];
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k)
        for (int l = 0; l < 3; ++l) {
          const Single a = teapot::ControlPoints[idx[4 * j + k]][l];
          // The same row of the net read backwards: for j = 1 and k = 0, a comes from entry 4 and
          // b from entry 7. A mirror image reverses the winding, and the reversed order turns it
          // back, so Q and R face the same way as P.
          const Single b = teapot::ControlPoints[idx[4 * j + 3 - k]][l];
          P[j][k][l] = a;
          Q[j][k][l] = l == 1 ? -b : b;
          // The handle and the spout cross the plane Y = 0 and need only that mirror. The round
          // parts need all four quarters; S negates X and Y, which is a half turn and keeps the
          // winding, so it takes the points in their own order.
          if (i < 6) {
            R[j][k][l] = l == 0 ? -b : b;
            S[j][k][l] = l == 2 ? a : -a;
          }
        }
    // With g steps a net gives g * g quads: at 5 that is 25, and the 6 * 4 + 4 * 2 = 32 nets give
    // 800.
    gl->MapGrid2f(g, 0, 1, g, 0, 1);
    gl->Map2f(GL_MAP2_TEXTURE_COORD_2, 0, 1, 2, 2, 0, 1, 4, 2, &kTexturePoints[0][0][0]);
    auto mesh = [&](Single (*net)[4][3]) {
      // The strides count floats: 3 to the next point in a row, 12 to the next row. Order 4 in
      // both directions makes the patch bicubic.
      gl->Map2f(GL_MAP2_VERTEX_3, 0, 1, 3, 4, 0, 1, 12, 4, &net[0][0][0]);
      gl->EvalMesh2(GL_FILL, 0, g, 0, g);
    };
    mesh(P);
    mesh(Q);
    if (i < 6) {
      mesh(R);
      mesh(S);
    }
  }
  gl->Disable(GL_AUTO_NORMAL);
  gl->Disable(GL_MAP2_VERTEX_3);
  gl->Disable(GL_MAP2_TEXTURE_COORD_2);
  rci.GLStates->InvertGLFrontFace();
}

void RegisterTeapotClass() {
  // The test lets the function be called again after the start-up registration without registering
  // the class twice.
  if (!GetClass(u"TGLTeapot")) RegisterClass<TGLTeapot>();
}

namespace {
const bool kTeapotRegistered = (RegisterTeapotClass(), true);
}  // namespace
