#pragma once
// The printer: the printers of the system and a PDF printer that is always
// there (the default when the system has none), the page orientation, copies
// and job title, a document of pages drawn on Canvas between BeginDoc and
// EndDoc, and the device context whose capabilities (GetDeviceCaps) give the
// printable area, the resolution, the physical sheet and the offset of the
// printable area on it.
//
// A job draws its pages into recordings; EndDoc sends every page Copies
// times, in order. A job that cannot start (no printer, a PDF file that
// cannot be written, a cancelled file choice) raises EPrinter from BeginDoc
// and leaves no job behind.
#include <memory>
#include <vector>

#include "classlib/Graphics.h"
#include "classlib/Lists.h"

KESTRANE_EXCEPTION(EPrinter, Exception)
// The user cancelled the choice of the file a document was to go to.
KESTRANE_EXCEPTION(EPrintCancelled, EPrinter)

enum TPrinterOrientation : Byte { poPortrait, poLandscape };

class TPrinter : public TObject {
  KESTRANE_CLASS(TPrinter, TObject)
public:
  TPrinter();
  ~TPrinter() override;

  // The printer names; the PDF printer is the last.
  TStrings* Printers();
  // The current printer (raises EPrinter "There is no default printer
  // currently selected" when there is none); -1 selects the default.
  Integer PrinterIndex();
  void SetPrinterIndex(Integer Value);
  // The name of the PDF printer.
  static String PdfPrinterName();
  // The file the PDF printer writes; empty: asked for (save dialog) when the
  // document starts. The set-up dialog's output file sets it.
  const String& OutputFileName() const { return FOutputFileName; }
  void SetOutputFileName(const String& Value) { FOutputFileName = Value; }
  // The file that dialog offers, folder and name; empty: the job title with
  // ".pdf" in the current folder.
  const String& ProposedFileName() const { return FProposedFileName; }
  void SetProposedFileName(const String& Value) { FProposedFileName = Value; }
  // The file the last document started went to; empty for a printer that
  // is not the PDF printer.
  const String& DocumentFile() const { return FDocumentFile; }

  TPrinterOrientation Orientation();
  void SetOrientation(TPrinterOrientation Value);
  Integer Copies() const { return FCopies; }
  void SetCopies(Integer Value);
  const String& Title() const { return FTitle; }
  void SetTitle(const String& Value) { FTitle = Value; }

  void BeginDoc();
  void NewPage();
  void EndDoc();
  // Drops the job: nothing is printed.
  void Abort();
  bool Printing() const { return FPrinting; }
  bool Aborted() const { return FAborted; }
  Integer PageNumber() const { return FPageNumber; }

  // The printable area in device pixels.
  Integer PageWidth();
  Integer PageHeight();
  // While printing the page's context; otherwise a context that only
  // answers GetDeviceCaps for the current printer and settings.
  HDC Handle();
  TCanvas* Canvas();

  // The Qt printer behind the current printer (for the set-up dialog).
  void* NativePrinter();
  // Called after the set-up dialog changed the printer.
  void SettingsChanged();

private:
  struct Impl;
  void NeedPrinter();
  void ReleaseInfo();
  void StartPage();
  void FinishPage();
  std::unique_ptr<Impl> FImpl;
  std::unique_ptr<TStringList> FPrinters;
  std::unique_ptr<TCanvas> FCanvas;
  Integer FPrinterIndex = -2;  // not chosen yet
  Integer FCopies = 1;
  String FTitle;
  String FOutputFileName;
  String FProposedFileName;
  String FDocumentFile;
  bool FPrinting = false;
  bool FAborted = false;
  Integer FPageNumber = 0;
};

// The program's printer.
TPrinter* Printer();
// Replaces it (the old one is freed); returns the new one.
TPrinter* SetPrinter(TPrinter* NewPrinter);
