// Common dialogs through Qt's, or through an installed script.
#include "platform/Dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGuiApplication>
#include <QPrintDialog>
#include <QPrinter>

#include <cstdio>

#include "platform/MessageBox.h"
#include "platform/TopmostWindows.h"
#include "platform/internal/GdiQt.h"
#include "platform/internal/WindowQt.h"

namespace platform {

namespace {
// Held in a function-local static, so it is built on the first call, even when that call comes
// from another static's initialiser. SetDialogScript swaps its content and RunCommonDialog reads
// it.
DialogScript& Script() {
  static DialogScript script;
  return script;
}
FileDialogHandler& FileHandler() {
  static FileDialogHandler handler;
  return handler;
}
QString Q(const std::u16string& s) { return QString::fromStdU16String(s); }
std::u16string U(const QString& s) { return s.toStdU16String(); }

// Answers the top-level window around the owner, so the handle of a child control also gives the
// dialog a proper parent. With no owner, or no widget for it, the dialog opens without a parent.
QWidget* OwnerWidget(HWND owner) {
  QWidget* w = owner ? internal::WidgetOf(owner) : nullptr;
  return w ? w->window() : nullptr;
}

// Qt's filter text: "Text files (*.txt);;All files (*.*)".
QStringList QtFilters(const std::u16string& filter) {
  QStringList out;
  for (const std::u16string& name : FilterNames(filter)) out << Q(name);
  return out;
}

// The name with the default extension when it has none.
QString WithDefaultExt(const QString& name, const std::u16string& defaultExt) {
  // The suffix is what follows the last dot, so "report.v2" counts as having one and is left
  // alone. For "notes" and "*.txt" the loop below strips "*" and then ".", and the result is
  // "notes.txt". A bare "*" leaves nothing to add.
  if (defaultExt.empty() || !QFileInfo(name).suffix().isEmpty()) return name;
  QString ext = Q(defaultExt);
  while (ext.startsWith(QChar(u'*')) || ext.startsWith(QChar(u'.'))) ext.remove(0, 1);
  return ext.isEmpty() ? name : name + QChar(u'.') + ext;
}
}  // namespace

// Moves the old handler out before the new one goes in, so a caller can keep the result and put it
// back later. The handler is taken by value and owned here.
FileDialogHandler SetFileDialogHandler(FileDialogHandler handler) {
  FileDialogHandler old = std::move(FileHandler());
  FileHandler() = std::move(handler);
  return old;
}

DialogScript SetDialogScript(DialogScript script) {
  DialogScript old = std::move(Script());
  Script() = std::move(script);
  return old;
}

std::vector<std::pair<std::u16string, std::u16string>> SplitFilter(const std::u16string& filter) {
  std::vector<std::u16string> parts;
  std::u16string cur;
  for (char16_t c : filter) {
    if (c == u'|') {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  // The text after the last bar is a part too, so "A|*.a" yields two parts and an empty filter
  // yields one empty part, which the pairing loop then ignores.
  parts.push_back(cur);
  std::vector<std::pair<std::u16string, std::u16string>> out;
  // Steps over whole pairs: five parts give the pairs (0, 1) and (2, 3). A pair with both halves
  // empty is skipped, which moves the numbers of the pairs after it down by one.
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2)
    if (!parts[i].empty() || !parts[i + 1].empty()) out.push_back({parts[i], parts[i + 1]});
  return out;
}

std::vector<std::u16string> FilterNames(const std::u16string& filter) {
  std::vector<std::u16string> out;
  for (auto& [desc, pat] : SplitFilter(filter)) {
    // Works on the trimmed description, so a trailing blank does not hide brackets that are
    // already there. "Images" with "*.bmp;*.png" becomes "Images (*.bmp *.png)", the separators
    // turned into the blanks Qt expects.
    QString d = Q(desc).trimmed();
    QString p = Q(pat);
    p.replace(QChar(u';'), QChar(u' '));
    // The window system's dialog takes the patterns from the last brackets
    // of the line; a description that ends with them already shows them.
    const QString brackets = QStringLiteral("(%1)").arg(p);
    const QString bracketsAsGiven = QStringLiteral("(%1)").arg(Q(pat));
    if (d.endsWith(brackets) || d.endsWith(bracketsAsGiven))
      out.push_back(U(d.left(d.size() - (d.endsWith(brackets) ? brackets.size() : bracketsAsGiven.size())) + brackets));
    else
      out.push_back(U(d.isEmpty() ? brackets : d + QChar(u' ') + brackets));
  }
  return out;
}

bool RunCommonDialog(const DialogRequest& request, DialogReply& reply) {
  // The reply is filled from the request before any route is chosen, so a script or handler that
  // leaves a field alone hands back the starting value.
  reply.files = request.fileName.empty() ? std::vector<std::u16string>{}
                                         : std::vector<std::u16string>{request.fileName};
  reply.filterIndex = request.filterIndex;
  reply.color = request.color;
  reply.font = request.font;
  // Opened before the script is asked, so scripted dialogs run inside this scope as well. It lasts
  // until the function returns.
  ModalDialogScope modal;
  if (Script()) {
    // Runs a copy, so a script that installs another script while it runs does not destroy the
    // function being executed. The file handler below is copied for the same reason.
    DialogScript script = Script();
    return script(request, reply);
  }
  internal::EnsureApplication();
  if (!InteractiveDialogs()) {
    std::fprintf(stderr, "[dialog] %s: cancelled, no user to answer\n", Q(request.title).toUtf8().constData());
    return false;
  }
  // The windows that stay on top (the tool windows) would hide the dialog.
  TopmostWindowsGiveWay giveWay;
  // Like the guard before it, this acts through its lifetime and needs a name: an unnamed
  // temporary would end before the dialog opens.
  KeyboardGoesBack back(request.owner);
  if ((request.kind == dkOpenFile || request.kind == dkSaveFile) && FileHandler()) {
    FileDialogHandler handler = FileHandler();
    // An accepting handler that leaves no file counts as cancelled, so callers may read the first
    // file after a true answer.
    return handler(request, reply) && !reply.files.empty();
  }
  QWidget* owner = OwnerWidget(request.owner);
  switch (request.kind) {
    case dkOpenFile:
    case dkSaveFile: {
      QFileDialog dlg(owner, Q(request.title));
      bool save = request.kind == dkSaveFile;
      dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
      dlg.setFileMode(save ? QFileDialog::AnyFile
                           : request.multiSelect ? QFileDialog::ExistingFiles
                           : request.mustExist   ? QFileDialog::ExistingFile
                                                 : QFileDialog::AnyFile);
      if (!request.overwritePrompt) dlg.setOption(QFileDialog::DontConfirmOverwrite);
      QStringList filters = QtFilters(request.filter);
      if (!filters.isEmpty()) {
        dlg.setNameFilters(filters);
        // The request counts filters from 1 and Qt's list from 0. With three filters a request of
        // 2 picks entry 1, and 0 or 9 are pulled to the first or last entry.
        int i = std::clamp(request.filterIndex, 1, static_cast<int>(filters.size())) - 1;
        dlg.selectNameFilter(filters[i]);
      }
      if (!request.initialDir.empty()) dlg.setDirectory(Q(request.initialDir));
      if (!request.fileName.empty()) dlg.selectFile(Q(request.fileName));
      if (dlg.exec() != QDialog::Accepted) return false;
      reply.files.clear();
      // Only a name to save gets the default extension. A name to open is returned as the dialog
      // gave it.
      for (const QString& f : dlg.selectedFiles()) reply.files.push_back(U(save ? WithDefaultExt(f, request.defaultExt) : f));
      // Turns the chosen line back into a number from 1. When the line is not found, or there were
      // no filters, the requested number stands.
      int fi = static_cast<int>(filters.indexOf(dlg.selectedNameFilter()));
      reply.filterIndex = fi >= 0 ? fi + 1 : request.filterIndex;
      return !reply.files.empty();
    }
    case dkFolder: {
      QString dir = QFileDialog::getExistingDirectory(owner, Q(request.title), Q(request.initialDir));
      if (dir.isEmpty()) return false;
      reply.files = {U(dir)};
      return true;
    }
    case dkColor: {
      QColor c = QColorDialog::getColor(QColor::fromRgb(gdiqt::ToQRgb(request.color)), owner, Q(request.title));
      // Qt reports a cancelled colour dialog as an invalid colour, and the reply then keeps the
      // starting one.
      if (!c.isValid()) return false;
      reply.color = gdiqt::ToColorRef(c.rgb());
      return true;
    }
    case dkFont: {
      // QFont needs a positive point size, so an unset size of 0 starts the dialog at 8 points.
      QFont start(Q(request.font.name), request.font.pointSize > 0 ? request.font.pointSize : 8);
      start.setBold(request.font.bold);
      start.setItalic(request.font.italic);
      start.setUnderline(request.font.underline);
      start.setStrikeOut(request.font.strikeOut);
      bool ok = false;
      QFont f = QFontDialog::getFont(&ok, start, owner, Q(request.title));
      if (!ok) return false;
      // The font dialog gives no colour, so the reply's font colour stays as it was in the
      // request.
      reply.font.name = U(f.family());
      reply.font.pointSize = f.pointSize();
      reply.font.bold = f.bold();
      reply.font.italic = f.italic();
      reply.font.underline = f.underline();
      reply.font.strikeOut = f.strikeOut();
      return true;
    }
    case dkPrinterSetup: {
      // The cast is unchecked: the request must carry a QPrinter here. The dialog changes that
      // printer directly and the reply carries nothing of it.
      auto* printer = static_cast<QPrinter*>(request.printer);
      if (!printer) return false;
      QPrintDialog dlg(printer, owner);
      if (!request.title.empty()) dlg.setWindowTitle(Q(request.title));
      return dlg.exec() == QDialog::Accepted;
    }
  }
  return false;
}

}  // namespace platform
