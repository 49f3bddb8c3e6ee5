// The shell's answers for files, folders and drives, our icons drawn with
// transparency, image lists, text with margins, the window of a context,
// thread-window enumeration and the non-client metrics.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "platform/Gdi.h"
#include "platform/GdiIcons.h"
#include "platform/Metrics.h"
#include "platform/ShellInfo.h"
#include "platform/Window.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);

// A memory context over a red colour bitmap.
class Surface {
public:
  // The red fill gives every probe a known background, so an untouched pixel reads back as kRed.
  // The brush is needed only during FillRect and is deleted at once.
  explicit Surface(int w = 64, int h = 64) {
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateCompatibleBitmap(nullptr, w, h);
    old = SelectObject(dc, bitmap);
    HBRUSH red = CreateSolidBrush(kRed);
    RECT r = Rect(0, 0, w, h);
    FillRect(dc, &r, red);
    DeleteObject(red);
  }
  ~Surface() {
    // The order matters: a bitmap still selected into a context cannot be deleted, so the old
    // object goes back first.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
};

// Reorders 0xAARRGGBB into a COLORREF, which keeps red in the lowest byte, and drops the alpha.
// For example 0xFF0000FF becomes RGB(0, 0, 255), stored as 0x00FF0000.
COLORREF ToColorRef(std::uint32_t argb) { return RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF); }

TEST(ShellInfo, FilesAndFoldersGetNamesTypesAndIconsOfTheirKind) {
  platform::InitializeApplication();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QDir(dir.path()).mkdir(QStringLiteral("Shafts"));
  // The files stay empty, so their type can only be told from the name. Each one is closed when f
  // leaves the loop body.
  for (const char* n : {"notes.txt", "part.dw1", "data.xyz"}) {
    QFile f(dir.filePath(QString::fromLatin1(n)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  auto path = [&](const char* n) { return dir.filePath(QString::fromLatin1(n)).toStdU16String(); };
  const UINT all = SHGFI_DISPLAYNAME | SHGFI_TYPENAME | SHGFI_SYSICONINDEX | SHGFI_SMALLICON;
  struct Case {
    const char* name;
    const char16_t* display;
    const char16_t* type;
    int icon;
  } cases[] = {
      {"Shafts", u"Shafts", u"File folder", siiFolder},
      {"notes.txt", u"notes.txt", u"Text Document", siiText},
      {"part.dw1", u"part.dw1", u"", siiDrawing},  // the shell knows no type: the caller names it
      {"data.xyz", u"data.xyz", u"", siiDocument},
  };
  for (const Case& c : cases) {
    SHFILEINFO info;
    // With SHGFI_SYSICONINDEX the return value is the image list itself and iIcon the index into
    // it. SHGFI_SMALLICON in the flags makes it the small list.
    DWORD_PTR list = SHGetFileInfo(path(c.name), 0, &info, all);
    EXPECT_EQ(list, reinterpret_cast<DWORD_PTR>(SystemImageList(true))) << c.name;
    EXPECT_EQ(info.szDisplayName, c.display) << c.name;
    EXPECT_EQ(info.szTypeName, c.type) << c.name;
    EXPECT_EQ(info.iIcon, c.icon) << c.name;
  }
  // A path that does not exist answers 0, unless its attributes are to be used.
  SHFILEINFO info;
  EXPECT_EQ(SHGetFileInfo(path("missing.txt"), 0, &info, SHGFI_SYSICONINDEX), 0u);
  EXPECT_NE(SHGetFileInfo(u".txt", FILE_ATTRIBUTE_NORMAL, &info, SHGFI_SYSICONINDEX | SHGFI_USEFILEATTRIBUTES), 0u);
  EXPECT_EQ(info.iIcon, siiText);
  // The directory attribute alone decides here, as the name has no extension and nothing is looked
  // up on disk.
  SHGetFileInfo(u"anything", FILE_ATTRIBUTE_DIRECTORY, &info, SHGFI_SYSICONINDEX | SHGFI_USEFILEATTRIBUTES);
  EXPECT_EQ(info.iIcon, siiFolder);
  EXPECT_EQ(SHGetFileInfo(path("notes.txt"), 0, nullptr, SHGFI_DISPLAYNAME), 0u);
  // The image lists alone, in both sizes.
  int cx = 0, cy = 0;
  auto large = reinterpret_cast<HIMAGELIST>(SHGetFileInfo(u"", 0, &info, SHGFI_SYSICONINDEX));
  ASSERT_TRUE(ImageList_GetIconSize(large, &cx, &cy));
  EXPECT_EQ(cx, 32);
  EXPECT_EQ(cy, 32);
  auto small = reinterpret_cast<HIMAGELIST>(SHGetFileInfo(u"", 0, &info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
  ASSERT_TRUE(ImageList_GetIconSize(small, &cx, &cy));
  EXPECT_EQ(cx, 16);
  // The sii values index the list from 0, so siiCount is both the number of images and the first
  // index out of range, which the icon test below uses.
  EXPECT_EQ(ImageList_GetImageCount(small), siiCount);
  // SHGFI_ICON hands out an icon of the asked size.
  SHGetFileInfo(path("Shafts"), 0, &info, SHGFI_ICON | SHGFI_SMALLICON);
  ASSERT_NE(info.hIcon, nullptr);
  EXPECT_EQ(GetIconSize(info.hIcon).cx, 16);
  // The icon belongs to the caller. The first call destroys it, and the second must fail because
  // the handle no longer names an icon.
  EXPECT_TRUE(DestroyIcon(info.hIcon));
  EXPECT_FALSE(DestroyIcon(info.hIcon));
}

TEST(ShellInfo, TheDriveListStartsAtTheRoot) {
  platform::InitializeApplication();
  std::vector<std::u16string> drives = GetLogicalDriveList();
  ASSERT_FALSE(drives.empty());
  EXPECT_EQ(drives[0], u"/");
  for (const std::u16string& d : drives) {
    EXPECT_EQ(d.back(), u'/');
    EXPECT_NE(GetDriveType(d), DRIVE_NO_ROOT_DIR) << std::string(d.begin(), d.end());
  }
  EXPECT_EQ(GetDriveType(u"/"), DRIVE_FIXED);
  EXPECT_EQ(GetDriveType(u"/no/such/drive"), DRIVE_NO_ROOT_DIR);
  // The buffer form: zero-separated roots and a final zero; too small a buffer is left alone.
  char16_t buffer[1026];
  DWORD n = GetLogicalDriveStrings(1026, buffer);
  ASSERT_GT(n, 0u);
  // The length 2 is passed on both sides so that the separating zero is compared too; without it
  // the string would end at the slash.
  EXPECT_EQ(std::u16string(buffer, 2), std::u16string(u"/\0", 2));
  EXPECT_EQ(buffer[n], u'\0');
  char16_t tiny[2] = {u'x', u'x'};
  // The return value is the same n as for the large buffer, so a caller must compare it with the
  // buffer size to know whether anything was written.
  EXPECT_EQ(GetLogicalDriveStrings(1, tiny), n);
  EXPECT_EQ(tiny[0], u'x');
  // The root's display name and icon.
  SHFILEINFO info;
  SHGetFileInfo(u"/", 0, &info, SHGFI_DISPLAYNAME | SHGFI_TYPENAME | SHGFI_SYSICONINDEX);
  EXPECT_EQ(info.szDisplayName, u"File System");
  EXPECT_EQ(info.szTypeName, u"Local Disk");
  EXPECT_EQ(info.iIcon, siiDrive);
}

TEST(Icons, DrawnWithTheirTransparencyAtAnySize) {
  platform::InitializeApplication();
  // A 4 x 4 icon: a blue opaque square at (1..2, 1..2), transparent around it.
  std::vector<std::uint32_t> px(16, 0x00000000u);
  // Sets indexes 5, 6, 9 and 10 of the 16 pixels, row by row, to full alpha and pure blue.
  for (int y = 1; y <= 2; ++y)
    for (int x = 1; x <= 2; ++x) px[std::size_t(y * 4 + x)] = 0xFF0000FFu;
  HICON icon = CreateIconFromPixels(4, 4, px.data());
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(GetIconSize(icon).cx, 4);
  // A size of 0 draws the icon at its own 4 x 4. At size 8 each icon pixel covers two, so the
  // square lands on 12..15: probe 13 is blue, while probe 11 falls on icon pixel 0 and stays red.
  // DI_MASK paints the mask itself, white where transparent and black where opaque. DI_IMAGE
  // paints the colours without the mask, so a transparent pixel comes out black instead of keeping
  // the background.
  struct Case {
    int x, y, size;
    UINT flags;
    POINT probe;
    COLORREF want;
  } cases[] = {
      {10, 10, 0, DI_NORMAL, {11, 11}, RGB(0, 0, 255)},  // opaque pixel
      {10, 10, 0, DI_NORMAL, {10, 10}, kRed},            // transparent: background stays
      {10, 10, 8, DI_NORMAL, {13, 13}, RGB(0, 0, 255)},  // scaled twice: (2..5)
      {10, 10, 8, DI_NORMAL, {11, 11}, kRed},
      {10, 10, 0, DI_MASK, {10, 10}, RGB(255, 255, 255)},
      {10, 10, 0, DI_MASK, {11, 11}, RGB(0, 0, 0)},
      {10, 10, 0, DI_IMAGE, {10, 10}, RGB(0, 0, 0)},
  };
  for (const Case& c : cases) {
    // A fresh surface for each case, so no earlier drawing can satisfy a probe.
    Surface s;
    ASSERT_TRUE(DrawIconEx(s.dc, c.x, c.y, icon, c.size, c.size, 0, nullptr, c.flags));
    EXPECT_EQ(s.At(c.probe.x, c.probe.y), c.want) << c.probe.x << "," << c.probe.y << " flags " << c.flags;
  }
  // The context's origin and clip hold.
  {
    Surface s;
    SetViewportOrgEx(s.dc, 20, 0, nullptr);
    // The clip is in device units and is not moved by the origin. The origin puts the blue square
    // at device x 21..22, and the region's right edge 22 is exclusive, so column 21 is painted and
    // column 22 is cut off.
    HRGN clip = CreateRectRgn(0, 0, 22, 64);
    SelectClipRgn(s.dc, clip);
    // The context keeps its own copy of the region, so the handle can go before the drawing.
    DeleteObject(clip);
    DrawIcon(s.dc, 0, 0, icon);
    // GetPixel takes logical coordinates and obeys the clip, so both are reset before probing;
    // with the origin still at 20, x = 21 would read device column 41.
    SetViewportOrgEx(s.dc, 0, 0, nullptr);
    SelectClipRgn(s.dc, nullptr);
    EXPECT_EQ(s.At(21, 1), RGB(0, 0, 255));
    EXPECT_EQ(s.At(22, 1), kRed) << "clipped";
  }
  EXPECT_FALSE(DrawIconEx(nullptr, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
  DestroyIcon(icon);
  // The temporary surface lives until the end of the whole expression, so its context is valid
  // during the call and the dead icon is the only reason to fail.
  EXPECT_FALSE(DrawIcon(Surface().dc, 0, 0, icon)) << "a destroyed icon draws nothing";

  // A system icon drawn through its image list: the folder shows its colour
  // inside and leaves the corner; ILD_NORMAL paints the corner white.
  HIMAGELIST small = SystemImageList(true);
  HICON folder = ImageList_GetIcon(small, siiFolder, 0);
  ASSERT_NE(folder, nullptr);
  Surface s;
  ASSERT_TRUE(ImageList_Draw(small, siiFolder, s.dc, 0, 0, ILD_TRANSPARENT));
  // The wanted colour is read from the icon instead of being written here. The alpha checks that
  // follow confirm that the probes suit their purpose: (8, 9) is opaque and the corner fully
  // transparent.
  EXPECT_EQ(s.At(8, 9), ToColorRef(IconPixel(folder, 8, 9)));
  EXPECT_EQ(IconPixel(folder, 8, 9) >> 24, 0xFFu);
  EXPECT_EQ(IconPixel(folder, 0, 0) >> 24, 0u);
  EXPECT_EQ(s.At(0, 0), kRed);
  // Drawn at x = 20, clear of the first 16-pixel image, so its corner is still red beforehand.
  ASSERT_TRUE(ImageList_Draw(small, siiFolder, s.dc, 20, 0, ILD_NORMAL));
  EXPECT_EQ(s.At(20, 0), RGB(255, 255, 255));
  EXPECT_FALSE(ImageList_Draw(small, siiCount, s.dc, 0, 0, ILD_NORMAL));
  DestroyIcon(folder);
}

TEST(TextEx, MarginsWidenTheMeasuredRectangle) {
  platform::InitializeApplication();
  Surface s;
  const char16_t* text = u"Roughing";
  RECT plain = Rect(0, 0, 0, 0);
  // DT_CALCRECT only measures: it writes the text's extent into the rectangle and draws nothing.
  DrawTextW(s.dc, text, -1, &plain, DT_CALCRECT | DT_SINGLELINE);
  TEXTMETRICW tm{};
  GetTextMetricsW(s.dc, &tm);
  DRAWTEXTPARAMS p;
  // Margins count in average character widths, not pixels, so 2 on the left and 1 on the right
  // widen the result by 3 * tmAveCharWidth and leave the height alone.
  p.iLeftMargin = 2;
  p.iRightMargin = 1;
  RECT r = Rect(0, 0, 0, 0);
  int h = DrawTextExW(s.dc, text, -1, &r, DT_CALCRECT | DT_SINGLELINE, &p);
  EXPECT_EQ(h, plain.bottom - plain.top);
  EXPECT_EQ(r.right - r.left, plain.right - plain.left + 3 * tm.tmAveCharWidth);
  EXPECT_EQ(p.uiLengthDrawn, 8u);
  // Without parameters it is DrawText.
  RECT q = Rect(0, 0, 0, 0);
  DrawTextExW(s.dc, text, -1, &q, DT_CALCRECT | DT_SINGLELINE, nullptr);
  EXPECT_EQ(q, plain);
}

TEST(WindowsOfContexts, WindowFromDCAndEnumThreadWindows) {
  platform::InitializeApplication();
  WNDCLASS wc;
  wc.lpfnWndProc = MakeWindowProc(DefWindowProc);
  wc.lpszClassName = u"ShellInfoTestWnd";
  RegisterClass(wc);
  HWND a = CreateWindowEx(0, u"ShellInfoTestWnd", u"a", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  HWND b = CreateWindowEx(0, u"ShellInfoTestWnd", u"b", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  HDC dc = GetDC(b);
  EXPECT_EQ(WindowFromDC(dc), b);
  ReleaseDC(b, dc);
  // The released handle serves only as a lookup key here; its link to the window must be gone.
  EXPECT_EQ(WindowFromDC(dc), nullptr) << "given back";
  Surface s;
  EXPECT_EQ(WindowFromDC(s.dc), nullptr);
  std::vector<HWND> seen;
  // The thread may own other windows, so the test looks for its two instead of comparing the whole
  // list. Neither has WS_VISIBLE, so hidden windows must be listed too.
  EXPECT_TRUE(EnumThreadWindows(GetCurrentThreadId(), [&](HWND h, LPARAM) { seen.push_back(h); return true; }, 0));
  EXPECT_NE(std::find(seen.begin(), seen.end(), a), seen.end());
  EXPECT_NE(std::find(seen.begin(), seen.end(), b), seen.end());
  int calls = 0;
  // Returning false stops the walk and becomes the result. At least two windows exist at this
  // point, so a single call proves the early stop.
  EXPECT_FALSE(EnumThreadWindows(GetCurrentThreadId(), [&](HWND, LPARAM) { ++calls; return false; }, 0));
  EXPECT_EQ(calls, 1);
  DestroyWindow(a);
  DestroyWindow(b);
}

TEST(NonClientMetrics, AnswerTheProfile) {
  NONCLIENTMETRICS m;
  ASSERT_TRUE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0));
  // Compared with GetSystemMetrics rather than with numbers, so the two ways of asking cannot
  // drift apart.
  EXPECT_EQ(m.iScrollWidth, GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_EQ(m.iMenuHeight, GetSystemMetrics(SM_CYMENUSIZE));
  EXPECT_EQ(std::u16string(m.lfMenuFont.lfFaceName), u"Segoe UI");
  // A negative height means the character height without internal leading; 12 pixels is 9 points
  // at 96 dpi (9 * 96 / 72).
  EXPECT_EQ(m.lfMessageFont.lfHeight, -12);
  EXPECT_FALSE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, 0, nullptr, 0));
}

}  // namespace
