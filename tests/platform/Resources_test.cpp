// The program's resource table: named bitmaps by LoadBitmap and as raw data,
// the system check-box bitmap, and what a missing name gives.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/Gdi.h"
#include "platform/Resources.h"

namespace {

// Owns the handle it is given and deletes it at the end of the scope, so keep one object per
// handle. A null handle is accepted, which lets a test wrap a failed load first and assert on h
// afterwards.
struct Bitmap {
  explicit Bitmap(HBITMAP b) : h(b) {}
  ~Bitmap() {
    if (h) DeleteObject(h);
  }
  SIZE Size() const {
    SIZE s{0, 0};
    GetBitmapSize(h, &s);
    return s;
  }
  // GetPixel reads through a context, so the bitmap is selected into a temporary one for each
  // probe. The old object goes back before the context is deleted, which leaves the bitmap free
  // for the next probe and for DeleteObject.
  COLORREF Px(int x, int y) const {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, h);
    COLORREF c = GetPixel(dc, x, y);
    SelectObject(dc, old);
    DeleteDC(dc);
    return c;
  }
  HBITMAP h;
};

}  // namespace

TEST(Resources, NamedBitmapsHaveTheirSizesWhateverTheCase) {
  const struct {
    const char16_t* name;
    LONG cx, cy;
  } cases[] = {
      {u"ADVSUBMENUITEM", 4, 7}, {u"ADVCHECKITEM", 16, 16}, {u"advradioitem", 16, 16}, {u"ATBECCLOSE", 11, 11},
      {u"ATBECMAX", 12, 12},     {u"ATBECMIN", 11, 11},     {u"ATBHELP_BTN", 16, 16},  {u"ATBHELP_BTN2", 16, 16},
      {u"ATBECUP_BTN", 16, 16},  {u"ATBECNCHF_BTN", 16, 16}, {u"KSAONEXT", 9, 9},      {u"KSAOFIRST", 16, 9},
      {u"KSAOUPFIRST", 9, 16},   {u"KSAOCLOSE", 9, 9},      {u"OPTIONIND_PIC", 8, 8},
  };
  for (const auto& c : cases) {
    Bitmap b(LoadBitmap(HInstance, c.name));
    // The name is narrowed one character at a time for the message, which works because the names
    // in the table are plain ASCII.
    ASSERT_NE(b.h, nullptr) << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)).c_str();
    EXPECT_EQ(b.Size().cx, c.cx);
    EXPECT_EQ(b.Size().cy, c.cy);
  }
}

TEST(Resources, MenuGlyphsAreBlackOnWhite) {
  Bitmap check(LoadBitmap(HInstance, u"ADVCHECKITEM"));
  EXPECT_EQ(check.Px(11, 4), RGB(0, 0, 0));
  EXPECT_EQ(check.Px(6, 11), RGB(0, 0, 0));
  EXPECT_EQ(check.Px(0, 15), RGB(255, 255, 255));  // the key colour
  Bitmap arrow(LoadBitmap(HInstance, u"ADVSUBMENUITEM"));
  EXPECT_EQ(arrow.Px(3, 3), RGB(0, 0, 0));
  EXPECT_EQ(arrow.Px(3, 2), RGB(255, 255, 255));
  Bitmap next(LoadBitmap(HInstance, u"KSAONEXT"));
  // Row 8 is the last of this 9 x 9 picture, so the probe reads the bottom left corner.
  EXPECT_EQ(next.Px(0, 8), RGB(239, 239, 222));
}

TEST(Resources, SystemCheckBoxesOnlyWithoutInstance) {
  Bitmap boxes(LoadBitmap(nullptr, MAKEINTRESOURCE(OBM_CHECKBOXES)));
  ASSERT_NE(boxes.h, nullptr);
  // Four columns and three rows of boxes.
  EXPECT_EQ(boxes.Size().cx % 4, 0);
  EXPECT_EQ(boxes.Size().cy % 3, 0);
  // Cells 13 pixels wide make the sheet 52 wide. The probe below depends on this: x = 13 + 6 = 19
  // is pixel 6 of column 1, compared with pixel 6 of column 0 in the same row.
  EXPECT_EQ(boxes.Size().cx / 4, 13);
  // The checked box (column 1) has a mark where the unchecked one is empty.
  EXPECT_NE(boxes.Px(13 + 6, 7), boxes.Px(6, 7));
  // The two sources stay apart: the system number fails with the program's instance, a program
  // name fails without it, and the number's spelling is not a resource name.
  EXPECT_EQ(LoadBitmap(HInstance, MAKEINTRESOURCE(OBM_CHECKBOXES)), nullptr);
  EXPECT_EQ(LoadBitmap(nullptr, u"ADVCHECKITEM"), nullptr);
  EXPECT_EQ(LoadBitmap(HInstance, u"OBM_CHECKBOXES"), nullptr);
}

TEST(Resources, RawDataIsABitmapFileAndBitmapDataItsPackedForm) {
  HRSRC data = FindResource(HInstance, u"KSAONEXT", RT_RCDATA);
  ASSERT_NE(data, nullptr);
  auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(HInstance, data)));
  DWORD size = SizeofResource(HInstance, data);
  // A bitmap file opens with a 14-byte file header and an info header of at least 40 bytes, so
  // anything useful is longer than 54.
  ASSERT_GT(size, 54u);
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_EQ(bytes[1], 'M');
  std::uint32_t declared;
  // The file size field starts at byte 2, which is not aligned for a 32-bit read, hence the copy.
  std::memcpy(&declared, bytes + 2, 4);
  EXPECT_EQ(declared, size);

  // The same picture, found without a module and in lower case. The packed form drops the 14-byte
  // file header, so it starts directly with the info header, whose first field is its own size.
  HRSRC packed = FindResource(nullptr, u"ksaonext", RT_BITMAP);
  ASSERT_NE(packed, nullptr);
  auto* dib = static_cast<const unsigned char*>(LockResource(LoadResource(nullptr, packed)));
  EXPECT_EQ(SizeofResource(nullptr, packed), size - 14);
  std::uint32_t headerSize;
  std::memcpy(&headerSize, dib, 4);
  EXPECT_GE(headerSize, 40u);
  // FALSE is the success value of FreeResource.
  EXPECT_EQ(FreeResource(LoadResource(nullptr, packed)), FALSE);
}

TEST(Resources, MissingNamesTypesAndModulesFindNothing) {
  EXPECT_EQ(FindResource(HInstance, u"NO_SUCH_PICTURE", RT_RCDATA), nullptr);
  EXPECT_EQ(FindResource(HInstance, MAKEINTRESOURCE(101), RT_RCDATA), nullptr);
  EXPECT_EQ(FindResource(HInstance, u"KSAONEXT", MAKEINTRESOURCE(3)), nullptr);
  // A module handle that is neither null nor the program's own finds nothing, even for a name that
  // exists.
  EXPECT_EQ(FindResource(reinterpret_cast<HMODULE>(std::uintptr_t(0x10001)), u"KSAONEXT", RT_RCDATA), nullptr);
  EXPECT_EQ(FindResource(HInstance, static_cast<LPCWSTR>(nullptr), RT_RCDATA), nullptr);
  EXPECT_EQ(LoadBitmap(HInstance, u""), nullptr);
  // A failed FindResource can be passed straight on: the null carries through as null data and
  // size 0.
  EXPECT_EQ(LoadResource(HInstance, nullptr), nullptr);
  EXPECT_EQ(SizeofResource(HInstance, nullptr), 0u);
  EXPECT_GE(platform::ResourceCount(), 27u);
  // Valid indexes end at the count minus one; the count itself gives an empty name.
  EXPECT_EQ(platform::ResourceName(platform::ResourceCount()), u"");
}
