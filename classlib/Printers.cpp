// The printer over Qt's printer.
#include "classlib/Printers.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include "classlib/SysUtils.h"
#include "platform/Dialogs.h"
#include "platform/Window.h"
#include "platform/internal/GdiQt.h"

namespace {
QString Q(const String& s) { return QString::fromStdU16String(s); }

// The PDF printer prints at this resolution on A4 with 5 mm margins, as a
// desktop printer would; its pages stay small enough to be built as bitmaps.
constexpr int kPdfDpi = 300;
constexpr double kPdfMarginMm = 5.0;
}  // namespace

// Members are destroyed in reverse order, so each painter goes before the image or printer it
// paints on.
struct TPrinter::Impl {
  std::unique_ptr<QPrinter> printer;
  bool pdf = false;
  // The information context.
  QImage infoImage{1, 1, QImage::Format_ARGB32_Premultiplied};
  std::unique_ptr<QPainter> infoPainter;
  HDC infoDC = nullptr;
  // The job.
  std::unique_ptr<QPainter> jobPainter;
  HDC jobDC = nullptr;
  QString jobFile;

  // Measures the page at the printer's resolution: width and height come from the printable area,
  // the physical size from the whole sheet, the offset from the distance between their corners.
  // With 5 mm margins at 300 dpi the offset is about 59 pixels.
  gdiqt::PainterSurface Surface() const {
    gdiqt::PainterSurface s;
    int dpi = printer->resolution();
    QPageLayout l = printer->pageLayout();
    QRect full = l.fullRectPixels(dpi);
    QRect paint = l.paintRectPixels(dpi);
    s.width = paint.width();
    s.height = paint.height();
    s.dpiX = s.dpiY = dpi;
    s.physicalWidth = full.width();
    s.physicalHeight = full.height();
    s.offsetX = paint.left() - full.left();
    s.offsetY = paint.top() - full.top();
    return s;
  }
};

TPrinter::TPrinter() : FImpl(std::make_unique<Impl>()), FCanvas(std::make_unique<TCanvas>()) {}
TPrinter::~TPrinter() {
  // A job still running is dropped, not finished. The canvas then lets go of its handle before
  // ReleaseInfo deletes the context behind it.
  if (FPrinting) Abort();
  FCanvas->SetHandle(nullptr);
  ReleaseInfo();
}

String TPrinter::PdfPrinterName() { return u"PDF file"; }

TStrings* TPrinter::Printers() {
  // The list is built once and kept, so printer indexes stay stable for the life of the object.
  // The PDF entry means it is not empty.
  if (!FPrinters) {
    platform::InitializeApplication();
    FPrinters = std::make_unique<TStringList>();
    for (const QString& n : QPrinterInfo::availablePrinterNames()) FPrinters->Add(n.toStdU16String());
    FPrinters->Add(PdfPrinterName());
  }
  return FPrinters.get();
}

Integer TPrinter::PrinterIndex() {
  // -2 asks for the default on first use. If that choice raises, the index stays -2 and the next
  // call tries again.
  if (FPrinterIndex == -2) SetPrinterIndex(-1);
  if (FPrinterIndex < 0 || FPrinterIndex >= Printers()->Count())
    throw EPrinter(u"There is no default printer currently selected");
  return FPrinterIndex;
}

void TPrinter::SetPrinterIndex(Integer Value) {
  if (FPrinting) throw EPrinter(u"Cannot change the printer while printing");
  TStrings* list = Printers();
  if (Value == -1) {
    QString def = QPrinterInfo::defaultPrinterName();
    // A default name that is missing from the list gives -1 here too and falls through to the next
    // rule.
    Value = def.isEmpty() ? -1 : list->IndexOf(def.toStdU16String());
    // Without a default of the system, the first system printer; without
    // any, the PDF printer.
    if (Value < 0) Value = list->Count() > 1 ? 0 : list->Count() - 1;
  }
  if (Value < 0 || Value >= list->Count()) throw EPrinter(u"Printer selected is not valid");
  // The old printer's orientation is read before it is replaced. Without the test for an existing
  // printer, Orientation would call NeedPrinter, which comes back here through PrinterIndex,
  // without end.
  TPrinterOrientation keep = FImpl->printer ? Orientation() : poPortrait;
  FPrinterIndex = Value;
  // The information context was made with the old printer's measurements; the next Handle call
  // makes a new one.
  ReleaseInfo();
  FImpl->pdf = list->Strings(Value) == PdfPrinterName();
  if (FImpl->pdf) {
    FImpl->printer = std::make_unique<QPrinter>(QPrinter::ScreenResolution);
    FImpl->printer->setOutputFormat(QPrinter::PdfFormat);
    FImpl->printer->setResolution(kPdfDpi);
    FImpl->printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                              QMarginsF(kPdfMarginMm, kPdfMarginMm, kPdfMarginMm, kPdfMarginMm),
                                              QPageLayout::Millimeter));
  } else {
    FImpl->printer = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(Q(list->Strings(Value))),
                                                QPrinter::HighResolution);
  }
  // Keeps the drawing origin at the corner of the printable area, which is the area Surface
  // reports as width and height.
  FImpl->printer->setFullPage(false);
  SetOrientation(keep);
}

void TPrinter::NeedPrinter() {
  // Called for its side effect: with nothing chosen yet, PrinterIndex selects the default and so
  // creates the Qt printer.
  if (!FImpl->printer) PrinterIndex();
}

TPrinterOrientation TPrinter::Orientation() {
  NeedPrinter();
  return FImpl->printer->pageLayout().orientation() == QPageLayout::Landscape ? poLandscape : poPortrait;
}
void TPrinter::SetOrientation(TPrinterOrientation Value) {
  if (FPrinting) throw EPrinter(u"Cannot change the orientation while printing");
  NeedPrinter();
  FImpl->printer->setPageOrientation(Value == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  // Turning the page changes its measurements, so the cached context is dropped.
  ReleaseInfo();
}
void TPrinter::SetCopies(Integer Value) {
  // Values below 1 count as 1. The number is kept here and handed to Qt again by BeginDoc, so it
  // outlasts a change of printer; set during a job, it waits for the next one.
  FCopies = std::max<Integer>(Value, 1);
  if (FImpl->printer && !FPrinting) FImpl->printer->setCopyCount(FCopies);
}

void TPrinter::ReleaseInfo() {
  // The order matters: the canvas lets go first, then the context is deleted, then the painter it
  // draws through ends. During a job the canvas holds the job's context and is left alone.
  if (FImpl->infoDC) {
    if (FCanvas && !FPrinting) FCanvas->SetHandle(nullptr);
    DeleteDC(FImpl->infoDC);
    FImpl->infoDC = nullptr;
  }
  if (FImpl->infoPainter) {
    FImpl->infoPainter->end();
    FImpl->infoPainter.reset();
  }
}

HDC TPrinter::Handle() {
  if (FPrinting) return FImpl->jobDC;
  NeedPrinter();
  // The context paints on a one-pixel image and takes its measurements from Surface. It is kept
  // until ReleaseInfo drops it.
  if (!FImpl->infoDC) {
    FImpl->infoPainter = std::make_unique<QPainter>(&FImpl->infoImage);
    FImpl->infoDC = gdiqt::CreatePainterDC(FImpl->infoPainter.get(), FImpl->Surface());
  }
  return FImpl->infoDC;
}

TCanvas* TPrinter::Canvas() {
  HDC h = Handle();
  // The canvas is attached again only when it has no handle or a different one, as after a change
  // of printer or the end of a job.
  if (FCanvas->HandleAllocated() ? FCanvas->Handle() != h : true) FCanvas->SetHandle(h);
  return FCanvas.get();
}

Integer TPrinter::PageWidth() {
  // For the PDF printer in portrait, the 200 by 287 mm inside the margins make about 2362 by 3390
  // pixels.
  NeedPrinter();
  return FImpl->Surface().width;
}
Integer TPrinter::PageHeight() {
  NeedPrinter();
  return FImpl->Surface().height;
}

void* TPrinter::NativePrinter() {
  NeedPrinter();
  // The set-up dialog shows the file the next document goes to.
  if (FImpl->pdf && !FOutputFileName.empty()) FImpl->printer->setOutputFileName(Q(FOutputFileName));
  // The printer stays owned here; the pointer is invalid once SetPrinterIndex creates another one.
  return FImpl->printer.get();
}
void TPrinter::SettingsChanged() {
  ReleaseInfo();
  if (!FImpl->printer) return;
  // BeginDoc writes FCopies to the printer, so a count chosen in the dialog must be taken over
  // here or it would be lost.
  FCopies = std::max(FImpl->printer->copyCount(), 1);
  // The output file chosen in the set-up dialog is where the next document
  // goes: printing does not ask for it again.
  if (FImpl->pdf && FImpl->printer->outputFormat() == QPrinter::PdfFormat) {
    const QString file = FImpl->printer->outputFileName();
    if (!file.isEmpty()) FOutputFileName = file.toStdU16String();
  }
}

void TPrinter::BeginDoc() {
  if (FPrinting) throw EPrinter(u"Printing in progress");
  NeedPrinter();
  QPrinter* p = FImpl->printer.get();
  QString file;
  // Cleared before anything can fail, so a document that does not start leaves no file name from
  // the one before.
  FDocumentFile.clear();
  if (FImpl->pdf) {
    file = Q(FOutputFileName);
    if (file.isEmpty()) {
      platform::DialogRequest req;
      req.kind = platform::dkSaveFile;
      req.title = u"Print to file";
      req.filter = u"PDF files (*.pdf)|*.pdf";
      req.defaultExt = u"pdf";
      req.overwritePrompt = true;
      if (FProposedFileName.empty()) {
        // A job titled "Report" is offered as "Report.pdf".
        req.fileName = (FTitle.empty() ? String(u"document") : FTitle) + u".pdf";
      } else {
        req.initialDir = ExtractFilePath(FProposedFileName);
        req.fileName = FProposedFileName;
      }
      platform::DialogReply reply;
      if (!platform::RunCommonDialog(req, reply) || reply.files.empty())
        throw EPrintCancelled(u"Printing was cancelled: no file was chosen");
      file = Q(reply.files.front());
    }
    p->setOutputFileName(file);
  }
  p->setDocName(FTitle.empty() ? QStringLiteral("Kestrane") : Q(FTitle));
  p->setCopyCount(FCopies);
  ReleaseInfo();
  // Noted before begin, which may create the file. If begin fails, only a file that was not there
  // before is removed.
  bool existed = !file.isEmpty() && QFileInfo::exists(file);
  auto painter = std::make_unique<QPainter>();
  if (!painter->begin(p)) {
    if (!file.isEmpty() && !existed) QFile::remove(file);
    throw EPrinter(file.isEmpty() ? u"The printer could not start the document"
                                  : u"Cannot write the PDF file \"" + file.toStdU16String() + u"\"");
  }
  // From here on the job exists. The steps that raise come earlier, while the new painter is still
  // local, so a failed start leaves FPrinting false and no job context.
  FImpl->jobPainter = std::move(painter);
  FImpl->jobFile = file;
  FDocumentFile = file.toStdU16String();
  FImpl->jobDC = gdiqt::CreatePainterDC(FImpl->jobPainter.get(), FImpl->Surface());
  FPrinting = true;
  FAborted = false;
  FPageNumber = 1;
  FCanvas->SetHandle(FImpl->jobDC);
  FCanvas->Refresh();
}

void TPrinter::NewPage() {
  if (!FPrinting) throw EPrinter(u"Printer is not currently printing");
  // The painter, context and canvas handle carry on from page to page.
  FImpl->printer->newPage();
  ++FPageNumber;
  FCanvas->Refresh();
}

void TPrinter::EndDoc() {
  if (!FPrinting) throw EPrinter(u"Printer is not currently printing");
  // Canvas, context and painter are released in that order, each before what it depends on.
  FCanvas->SetHandle(nullptr);
  DeleteDC(FImpl->jobDC);
  FImpl->jobDC = nullptr;
  bool ok = FImpl->jobPainter->end();
  FImpl->jobPainter.reset();
  // The state is reset before the result is checked, so after a failed end a new document can
  // still be started.
  FPrinting = false;
  FPageNumber = 0;
  if (!ok) throw EPrinter(u"The document could not be completed");
}

void TPrinter::Abort() {
  // Does nothing without a job, so an error handler may call it at any time.
  if (!FPrinting) return;
  FCanvas->SetHandle(nullptr);
  DeleteDC(FImpl->jobDC);
  FImpl->jobDC = nullptr;
  // Qt is told to drop the job before the painter is ended, as ending it is what completes a
  // document in EndDoc.
  FImpl->printer->abort();
  if (FImpl->jobPainter->isActive()) FImpl->jobPainter->end();
  FImpl->jobPainter.reset();
  // A PDF that was cut short is no document.
  if (FImpl->pdf && !FImpl->jobFile.isEmpty()) QFile::remove(FImpl->jobFile);
  FDocumentFile.clear();
  FPrinting = false;
  FAborted = true;
  FPageNumber = 0;
}

namespace {
// Returns a reference to the slot, so SetPrinter can replace the pointer held in it.
TPrinter*& ThePrinter() {
  static TPrinter* p = nullptr;
  return p;
}
}  // namespace

TPrinter* Printer() {
  // Made on first use, and again after SetPrinter was given nullptr.
  if (!ThePrinter()) ThePrinter() = new TPrinter;
  return ThePrinter();
}
TPrinter* SetPrinter(TPrinter* NewPrinter) {
  // Pointers from earlier Printer calls become invalid. A job running on the old printer is
  // aborted by its destructor.
  delete ThePrinter();
  ThePrinter() = NewPrinter;
  return NewPrinter;
}
