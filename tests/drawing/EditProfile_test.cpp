// A realistic shaft built only through the editing operations a user has:
// marked points placed with the mouse, drawing tools, drags of construction
// points, confirm, copy and paste; then saved and read back.
#include <gtest/gtest.h>

#include "DrawEditSupport.h"

using namespace drawing_test;

namespace {

void ExpectElement(const oLCObjectR& e, int type, Extended x1, Extended y1, Extended x2,
                   Extended y2, const char* what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(e.ObjType, type);
  EXPECT_NEAR(double(e.StartPoint.x), double(x1), 1e-9);
  EXPECT_NEAR(double(e.StartPoint.y), double(y1), 1e-9);
  EXPECT_NEAR(double(e.EndPoint.x), double(x2), 1e-9);
  EXPECT_NEAR(double(e.EndPoint.y), double(y2), 1e-9);
}

}  // namespace

TEST(EditProfile, ShaftWithChamferGrooveFilletAndFaceIsBuiltAndSaved) {
  TDrawSetup setup;  // grid 0.5: every press and drag lands on exact values
  auto dc = NewDrawing(setup, 100, 40);

  // Chamfer 2 x 45 degrees at the left end: a line whose left end is
  // dragged down by 2.
  MarkSpan(*dc, 0, 2);
  StartTool(*dc, 1);
  DragPoint(*dc, 0, 0, 18);
  Confirm(*dc);
  ASSERT_TRUE(ContourInvariants(*dc)) << Describe(dc->EditedLayer());

  // Shoulder face at Z 60: the span from 60 to the end is moved down to
  // radius 12.
  MarkSpan(*dc, 60, 100);
  StartTool(*dc, 7);
  DragPoint(*dc, 0, 60, 12);
  Confirm(*dc);
  ASSERT_TRUE(ContourInvariants(*dc)) << Describe(dc->EditedLayer());

  // Fillet R4 at the root of the face: an arc from the face at height 16
  // to the small diameter at Z 64, its centre dragged to (64, 16).
  MarkSpan(*dc, 60, 64);
  StartTool(*dc, 2);
  DragPoint(*dc, 0, 60, 16);
  DragPoint(*dc, 2, 64, 16);
  Confirm(*dc);
  ASSERT_TRUE(ContourInvariants(*dc)) << Describe(dc->EditedLayer());

  // Groove 4 wide and 3 deep at Z 30 drawn with the line tool, copied and
  // pasted again, with its lands, at Z 45.
  MarkSpan(*dc, 30, 34);
  StartTool(*dc, 1);
  DragPoint(*dc, 0, 30, 17);
  DragPoint(*dc, 1, 34, 17);
  Confirm(*dc);
  ASSERT_TRUE(ContourInvariants(*dc)) << Describe(dc->EditedLayer());
  MarkSpan(*dc, 27, 37);
  dc->ClipBoard_Init(ClipBoard.LCObject, true);
  MarkSpan(*dc, 45, 50);
  dc->ClipBoard_SetUpArray(ClipBoard.LCObject, true);
  ASSERT_TRUE(ContourInvariants(*dc)) << Describe(dc->EditedLayer());

  const oLCObject& o = dc->EditedLayer();
  ASSERT_EQ(o.size(), 17u) << Describe(o);
  ExpectElement(o[0], 0, -5, 40, 0, 18, "lead-in re-attached to the chamfer");
  ExpectElement(o[1], 0, 0, 18, 2, 20, "chamfer");
  ExpectElement(o[2], 0, 2, 20, 30, 20, "");
  ExpectElement(o[3], 0, 30, 20, 30, 17, "groove wall");
  ExpectElement(o[4], 0, 30, 17, 34, 17, "groove bottom");
  ExpectElement(o[5], 0, 34, 17, 34, 20, "groove wall");
  ExpectElement(o[6], 0, 34, 20, 45, 20, "");
  ExpectElement(o[7], 0, 45, 20, 48, 20, "pasted land");
  ExpectElement(o[8], 0, 48, 20, 48, 17, "pasted groove wall");
  ExpectElement(o[9], 0, 48, 17, 52, 17, "pasted groove bottom");
  ExpectElement(o[10], 0, 52, 17, 52, 20, "pasted groove wall");
  ExpectElement(o[11], 0, 52, 20, 55, 20, "pasted land");
  ExpectElement(o[12], 0, 55, 20, 60, 20, "");
  ExpectElement(o[13], 0, 60, 20, 60, 16, "face");
  ExpectElement(o[14], 1, 60, 16, 64, 12, "fillet");
  EXPECT_NEAR(double(o[14].Center.x), 64, 1e-9);
  EXPECT_NEAR(double(o[14].Center.y), 16, 1e-9);
  EXPECT_NEAR(double(o[14].Radius), -4, 1e-9);
  ExpectElement(o[15], 0, 64, 12, 100, 12, "small diameter");
  ExpectElement(o[16], 0, 100, 12, 105, 40, "lead-out re-attached");
  for (const oLCObjectR& e : o) {
    EXPECT_EQ(e.Speed, -1);
    EXPECT_EQ(e.Feed, -1);
    EXPECT_EQ(e.ThreeD, 0);
  }

  TempDir dir;
  dc->SaveToFile(dir.File("shaft.dw1"));
  auto back = NewDrawing(setup, 300, 100);
  bool inch = true;
  back->LoadFromFile(dir.File("shaft.dw1"), inch);
  EXPECT_FALSE(inch);
  EXPECT_EQ(back->LayerObjects(1).size(), o.size());
  for (size_t k = 0; k < o.size() && k < back->LayerObjects(1).size(); ++k) {
    const oLCObjectR& a = o[k];
    const oLCObjectR& b = back->LayerObjects(1)[k];
    EXPECT_EQ(a.ObjType, b.ObjType);
    EXPECT_NEAR(double(a.StartPoint.x), double(b.StartPoint.x), 1e-9);
    EXPECT_NEAR(double(a.EndPoint.y), double(b.EndPoint.y), 1e-9);
    EXPECT_NEAR(double(a.Radius), double(b.Radius), 1e-9);
  }
  EXPECT_TRUE(ContourInvariants(*back));
}
