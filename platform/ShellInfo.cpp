// What the shell tells of files, folders and drives.
//
// The icons are our own, drawn here with plain shapes at each size: a page
// with a folded corner for documents (with lines for text, a turned profile
// for drawings, a frame for pictures), a folder, a drive box with its light
// (a plug for removable drives, a cable for network drives, a disc for CD
// drives) and a window for programs.
#include "platform/ShellInfo.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QStorageInfo>

#include <algorithm>
#include <map>

namespace {

QString Q(const std::u16string& s) { return QString::fromStdU16String(s); }
std::u16string U(const QString& s) { return s.toStdU16String(); }

// Coordinates are on a 16 by 16 grid scaled by u: at size 32, u is 2 and the corner at (13, 4)
// lands on pixel (26, 8). The pen grows with u but stays at least one pixel wide.
void Page(QPainter& p, int s, QColor fill) {
  double u = s / 16.0;
  QPolygonF page;
  page << QPointF(3 * u, 1 * u) << QPointF(10 * u, 1 * u) << QPointF(13 * u, 4 * u) << QPointF(13 * u, 15 * u)
       << QPointF(3 * u, 15 * u);
  p.setPen(QPen(QColor(96, 96, 96), std::max(1.0, u)));
  p.setBrush(fill);
  p.drawPolygon(page);
  p.drawLine(QPointF(10 * u, 1 * u), QPointF(10 * u, 4 * u));
  p.drawLine(QPointF(10 * u, 4 * u), QPointF(13 * u, 4 * u));
}

// Draws one icon of s by s pixels. Kinds without a case of their own share the page of the default
// branch, and a kind that has no extra shape there stays a blank page.
QImage DrawIcon(int kind, int s) {
  QImage img(s, s, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, false);
  double u = s / 16.0;
  auto R = [u](double x, double y, double w, double h) { return QRectF(x * u, y * u, w * u, h * u); };
  QPen line(QColor(64, 64, 64), std::max(1.0, u));
  switch (kind) {
    case siiFolder:
    case siiFolderOpen: {
      p.setPen(line);
      p.setBrush(QColor(230, 180, 60));
      p.drawRect(R(1, 3, 6, 2));
      p.setBrush(QColor(250, 210, 90));
      if (kind == siiFolder) {
        p.drawRect(R(1, 5, 14, 9));
      } else {
        QPolygonF open;
        open << QPointF(1 * u, 14 * u) << QPointF(3 * u, 7 * u) << QPointF(15 * u, 7 * u) << QPointF(13 * u, 14 * u);
        p.drawPolygon(open);
      }
      break;
    }
    // The four drive kinds share the box and its light; the chain below adds the part that tells
    // them apart, and a plain drive gets none.
    case siiDrive:
    case siiRemovableDrive:
    case siiNetworkDrive:
    case siiCdDrive: {
      p.setPen(line);
      p.setBrush(QColor(200, 200, 205));
      p.drawRect(R(1, 6, 14, 6));
      // Without a pen the light fills just its 2 by 2 units; an outline would widen it and darken
      // its edge.
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(40, 200, 60));
      p.drawRect(R(12, 8, 2, 2));
      p.setPen(line);
      if (kind == siiRemovableDrive) {
        p.setBrush(QColor(90, 90, 90));
        p.drawRect(R(5, 2, 6, 4));
      } else if (kind == siiNetworkDrive) {
        p.drawLine(QPointF(8 * u, 12 * u), QPointF(8 * u, 15 * u));
        p.drawLine(QPointF(3 * u, 15 * u), QPointF(13 * u, 15 * u));
      } else if (kind == siiCdDrive) {
        p.setBrush(QColor(210, 220, 240));
        p.drawEllipse(R(4, 1, 8, 5));
      }
      break;
    }
    case siiProgram: {
      p.setPen(line);
      p.setBrush(Qt::white);
      p.drawRect(R(1, 2, 14, 12));
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(40, 90, 200));
      p.drawRect(R(1.5, 2.5, 13.5, 3));
      break;
    }
    default: {
      Page(p, s, Qt::white);
      p.setPen(QPen(QColor(30, 60, 160), std::max(1.0, u)));
      if (kind == siiText) {
        for (int y = 6; y <= 12; y += 2) p.drawLine(QPointF(5 * u, y * u), QPointF(11 * u, y * u));
      } else if (kind == siiDrawing) {
        // A turned part's profile and its axis.
        QPolygonF profile;
        profile << QPointF(5 * u, 12 * u) << QPointF(5 * u, 9 * u) << QPointF(8 * u, 9 * u) << QPointF(8 * u, 6 * u)
                << QPointF(11 * u, 6 * u) << QPointF(11 * u, 12 * u);
        p.drawPolyline(profile);
        p.setPen(QPen(QColor(200, 40, 40), std::max(1.0, u)));
        p.drawLine(QPointF(4 * u, 12 * u), QPointF(12 * u, 12 * u));
      } else if (kind == siiImage) {
        p.setBrush(QColor(120, 190, 240));
        p.drawRect(R(5, 6, 6, 6));
      }
      break;
    }
  }
  // The painter must let go of the image before the loop below changes its pixels directly.
  p.end();
  // Hard edges: every pixel is either opaque or transparent.
  for (int y = 0; y < s; ++y)
    for (int x = 0; x < s; ++x) {
      // The threshold is half opacity: alpha 128 becomes 255 with the colour kept, while 127
      // becomes 0 and loses its colour too.
      QRgb c = img.pixel(x, y);
      img.setPixel(x, y, qAlpha(c) >= 128 ? (c | 0xFF000000u) : 0u);
    }
  return img;
}

// Icons are added in the order of their kind numbers, so a kind doubles as its index in the list.
// SHGetFileInfo depends on this when it stores the kind in iIcon, so no kind may be skipped.
HIMAGELIST MakeList(int s) {
  HIMAGELIST l = ImageList_Create(s, s);
  for (int k = 0; k < siiCount; ++k) {
    QImage img = DrawIcon(k, s);
    // Rows of a 32-bit image have no padding, so its bits can be passed as one run of s * s
    // pixels.
    HICON icon = CreateIconFromPixels(s, s, reinterpret_cast<const std::uint32_t*>(img.constBits()));
    ImageList_AddIcon(l, icon);
    DestroyIcon(icon);
  }
  return l;
}

// Both sides are cleaned before comparing, so "/media/a" matches the listed "/media/a/". `info` is
// filled only on a match; a folder inside a drive does not match.
bool IsDriveRoot(const QString& path, QStorageInfo* info = nullptr) {
  QString p = QDir::cleanPath(path);
  for (const std::u16string& root : GetLogicalDriveList()) {
    QString r = QDir::cleanPath(Q(root));
    if (r == p) {
      if (info) *info = QStorageInfo(p);
      return true;
    }
  }
  return false;
}

// Fixed drives, RAM disks and unknown types share the plain drive icon, though DriveTypeName gives
// RAM disks a name of their own.
int IconForDrive(UINT type) {
  switch (type) {
    case DRIVE_REMOVABLE: return siiRemovableDrive;
    case DRIVE_REMOTE: return siiNetworkDrive;
    case DRIVE_CDROM: return siiCdDrive;
    default: return siiDrive;
  }
}

std::u16string DriveTypeName(UINT type) {
  switch (type) {
    case DRIVE_REMOVABLE: return u"Removable Disk";
    case DRIVE_REMOTE: return u"Network Drive";
    case DRIVE_CDROM: return u"CD Drive";
    case DRIVE_RAMDISK: return u"RAM Disk";
    default: return u"Local Disk";
  }
}

// A null type means that the extension has an icon but no type name; szTypeName then stays empty.
struct FileKind {
  int icon;
  const char16_t* type;
};
// Extensions the shell knows (lower case); others have no type name.
const std::map<QString, FileKind>& Kinds() {
  static const std::map<QString, FileKind> k = {
      {QStringLiteral("txt"), {siiText, u"Text Document"}},
      {QStringLiteral("log"), {siiText, u"Text Document"}},
      {QStringLiteral("ini"), {siiText, u"Configuration Settings"}},
      {QStringLiteral("nc"), {siiText, u"NC Program"}},
      {QStringLiteral("pdf"), {siiDocument, u"PDF Document"}},
      {QStringLiteral("png"), {siiImage, u"PNG Image"}},
      {QStringLiteral("bmp"), {siiImage, u"Bitmap Image"}},
      {QStringLiteral("jpg"), {siiImage, u"JPEG Image"}},
      {QStringLiteral("jpeg"), {siiImage, u"JPEG Image"}},
      {QStringLiteral("gif"), {siiImage, u"GIF Image"}},
      {QStringLiteral("sh"), {siiProgram, u"Shell Script"}},
      {QStringLiteral("dw1"), {siiDrawing, nullptr}},
  };
  return k;
}

}  // namespace

// The first call builds both lists, whichever size it asks for. The handles are shared by all
// callers and kept for the life of the program, so a caller must not destroy them.
HIMAGELIST SystemImageList(bool small) {
  static HIMAGELIST smallList = MakeList(16);
  static HIMAGELIST largeList = MakeList(32);
  return small ? smallList : largeList;
}

// Picks an icon, a display name and a type name for the path, then copies out only what the flags
// ask for; iIcon is set on each successful call. The result is 0 on failure, the image list's
// handle with SHGFI_SYSICONINDEX, and 1 otherwise.
DWORD_PTR SHGetFileInfo(const std::u16string& path, DWORD fileAttributes, SHFILEINFO* info, UINT flags) {
  if (!info) return 0;
  *info = SHFILEINFO{};
  const bool small = (flags & SHGFI_SMALLICON) != 0;
  HIMAGELIST list = SystemImageList(small);
  QString p = Q(path);
  // With this flag the path need not exist: the attributes tell folder from file, and the
  // extension alone gives the kind.
  bool useAttributes = (flags & SHGFI_USEFILEATTRIBUTES) != 0;
  QFileInfo fi(p);
  int icon = siiDocument;
  std::u16string display, type;
  // An empty path is a way to get just the list's handle; iIcon is then the document icon.
  if (p.isEmpty()) {
    // The image list alone.
    if (!(flags & SHGFI_SYSICONINDEX)) return 0;
  } else if (!useAttributes && !fi.exists()) {
    // `info` has already been reset here, so a failed call leaves no old values in it.
    return 0;
  } else {
    bool dir = useAttributes ? (fileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 : fi.isDir();
    QStorageInfo storage;
    // This test must come before the plain folder branch, since a drive root is a folder as well.
    // By attributes alone a root counts as an ordinary folder.
    if (!useAttributes && dir && IsDriveRoot(p, &storage)) {
      UINT kind = GetDriveType(path);
      icon = IconForDrive(kind);
      display = QDir::cleanPath(p) == QStringLiteral("/") ? std::u16string(u"File System") : U(storage.displayName());
      type = DriveTypeName(kind);
    } else if (dir) {
      icon = (flags & SHGFI_OPENICON) ? siiFolderOpen : siiFolder;
      // A path that ends in a slash has an empty file name, so the whole path is shown instead.
      display = U(fi.fileName().isEmpty() ? p : fi.fileName());
      type = u"File folder";
    } else {
      // The suffix is what follows the last dot, in lower case to fit the table: "PLAN.TXT" is
      // looked up as "txt". A known extension wins over the execute bit, so an executable .sh file
      // is a Shell Script and not an Application.
      auto it = Kinds().find(fi.suffix().toLower());
      if (it != Kinds().end()) {
        icon = it->second.icon;
        if (it->second.type) type = it->second.type;
      } else if (!useAttributes && fi.isExecutable()) {
        icon = siiProgram;
        type = u"Application";
      }
      display = U(fi.fileName());
    }
  }
  info->iIcon = icon;
  if (flags & SHGFI_DISPLAYNAME) info->szDisplayName = display;
  if (flags & SHGFI_TYPENAME) info->szTypeName = type;
  if (flags & SHGFI_ICON) info->hIcon = ImageList_GetIcon(list, icon, 0);
  if (flags & SHGFI_SYSICONINDEX) return reinterpret_cast<DWORD_PTR>(list);
  return 1;
}

// "/" comes first even if the system does not report it; the others follow in mount order. Each
// root ends in a slash, and a root mounted more than once is listed once.
std::vector<std::u16string> GetLogicalDriveList() {
  std::vector<std::u16string> out{u"/"};
  for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
    if (!v.isValid() || !v.isReady()) continue;
    QString root = v.rootPath();
    if (root == QStringLiteral("/")) continue;
    QString fs = QString::fromLatin1(v.fileSystemType());
    QString dev = QString::fromLatin1(v.device());
    // Network volumes name a server or share as their device, not a path under /dev/, so they must
    // be recognised before the device test drops them.
    bool network = fs.startsWith(QStringLiteral("nfs")) || fs == QStringLiteral("cifs") || fs == QStringLiteral("smb3") ||
                   fs.startsWith(QStringLiteral("fuse.sshfs"));
    // Real volumes live on a device; kernel and memory file systems do not.
    if (!network && !dev.startsWith(QStringLiteral("/dev/"))) continue;
    // Loop devices hold packaged programs, not drives.
    if (dev.startsWith(QStringLiteral("/dev/loop"))) continue;
    // The slash is added before the search for duplicates, because the stored roots already end in
    // one.
    std::u16string r = U(root);
    if (r.back() != u'/') r += u'/';
    if (std::find(out.begin(), out.end(), r) == out.end()) out.push_back(r);
  }
  return out;
}

// Writes the roots one after another, each closed by a null, with one more null at the end. For
// "/" and "/media/a/" that is 2 + 10 = 12 characters, so the buffer must hold 13. A null or too
// small buffer is left untouched, and the result is 12 either way, so a caller can ask for the
// size first and allocate one more.
DWORD GetLogicalDriveStrings(DWORD bufferLength, char16_t* buffer) {
  std::u16string all;
  for (const std::u16string& r : GetLogicalDriveList()) {
    all += r;
    all += u'\0';
  }
  DWORD needed = static_cast<DWORD>(all.size());
  if (buffer && bufferLength > needed) {
    std::copy(all.begin(), all.end(), buffer);
    buffer[needed] = u'\0';
  }
  return needed;
}

// Only listed roots have a type: a folder inside a drive, an empty path and a skipped mount such
// as a loop device give DRIVE_NO_ROOT_DIR.
UINT GetDriveType(const std::u16string& root) {
  QString p = QDir::cleanPath(Q(root));
  if (p.isEmpty()) return DRIVE_NO_ROOT_DIR;
  bool listed = false;
  for (const std::u16string& r : GetLogicalDriveList())
    if (QDir::cleanPath(Q(r)) == p) listed = true;
  if (!listed) return DRIVE_NO_ROOT_DIR;
  QStorageInfo v(p);
  QString fs = QString::fromLatin1(v.fileSystemType());
  // These names must stay in step with the network test in GetLogicalDriveList; a file system
  // added only there would be listed but not reported as remote.
  if (fs.startsWith(QStringLiteral("nfs")) || fs == QStringLiteral("cifs") || fs == QStringLiteral("smb3") ||
      fs.startsWith(QStringLiteral("fuse.sshfs")))
    return DRIVE_REMOTE;
  // The file system is judged before the mount folder, so a disc mounted under /media/ is a CD
  // drive and not a removable disk.
  if (fs == QStringLiteral("iso9660") || fs == QStringLiteral("udf")) return DRIVE_CDROM;
  if (fs == QStringLiteral("tmpfs") || fs == QStringLiteral("ramfs")) return DRIVE_RAMDISK;
  if (p.startsWith(QStringLiteral("/media/")) || p.startsWith(QStringLiteral("/run/media/"))) return DRIVE_REMOVABLE;
  return DRIVE_FIXED;
}
