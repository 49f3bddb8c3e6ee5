/*
 * Runs the print window: it draws the whole printout into one bitmap at screen resolution, shows
 * it a page at a time, and sends it to the printer. FormShow resets the fields and creates
 * nahledimage; FormActivate then calls Nahled, which sizes the page, draws the printout and counts
 * its pages. ShowPage copies the part selected by obrazx and obrazy, and ChangeWindow moves
 * between the parts. Changes of scale go through Novynahled, which starts again at the first page.
 * Print reads the same fields through Options and counts the pages afresh for the printer.
 */
#include "app/FPrintForm.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "app/FileChoice.h"
#include "app/FWorking.h"
#include "app/Print.h"
#include "classlib/Printers.h"
#include "classlib/SysUtils.h"
#include "core/Language.h"
#include "core/Placement.h"
#include "core/TextNum.h"
#include "core/Units.h"
#include "drawing/DrawCurve.h"
#include "platform/MessageBox.h"
#include "platform/Messages.h"

TFPrintForm* FPrintForm = nullptr;

namespace {

// The preview picture is at screen resolution; beyond this many pixels in
// either direction, or this many in all, it is not built.
constexpr Integer MaxPreviewSide = 32000;
// At nahledimage's four bits a pixel this is 32 MiB. A bitmap 32000 pixels wide may therefore be
// at most 2097 high.
constexpr Int64 MaxPreviewPixels = Int64(64) * 1024 * 1024;

Integer Rnd(Extended v) { return Integer(Round(v)); }
// Rounds up, so a started page counts as a whole one: 1001 over 500 gives 3, 1000 over 500 gives
// 2. A divisor of zero or less gives 1 rather than a division by zero.
Integer CeilDiv(Integer a, Integer b) { return b <= 0 ? 1 : a / b + (a % b ? 1 : 0); }
// Falls back to 96 while there is no Screen object.
Integer ScreenPpi() { return Screen ? Screen->PixelsPerInch() : 96; }

// A whole number typed into a field: decimal digits with an optional sign,
// blanks around them. The runtime's conversion would also take "$10" or
// "0x10" for 16, which nobody means in a scale or a page number.
bool EntryWhole(TEdit* e, Integer& value) {
  Int64 v = 0;
  if (!ReadFileWhole(ToUtf8(e->Text()), INT32_MIN, INT32_MAX, v)) return false;
  // The limits given above make this cast lossless. On failure value keeps what it held, which
  // UpDown1Click relies on.
  value = static_cast<Integer>(v);
  return true;
}

// For fields that must hold a number: the exception leaves the calling handler before it has
// stored or drawn anything.
Integer EntryNumber(TEdit* e) {
  Integer v = 0;
  if (!EntryWhole(e, v)) throw EConvertError(u"'" + Trim(e->Text()) + u"' is not a valid integer value");
  return v;
}

// The busy window stands over the print window while a preview is built or
// a printout sent, and goes away however that ends. It belongs to the print
// window: the window system keeps it above that one, not behind it.
struct TBusyWindow {
  explicit TBusyWindow(TCustomForm* WaitsFor) {
    if (!FWorking) return;
    // The window handle must exist before its owner can be set below.
    FWorking->HandleNeeded();
    if (WaitsFor && WaitsFor->HandleAllocated())
      SetWindowLongPtr(FWorking->Handle(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(WaitsFor->Handle()));
    FWorking->Show();
    // Painted at once, because the work that follows keeps the program from handling paint
    // messages.
    FWorking->Repaint();
  }
  ~TBusyWindow() {
    // Hidden rather than destroyed: the one FWorking window serves each wait.
    if (FWorking) FWorking->Hide();
  }
  TBusyWindow(const TBusyWindow&) = delete;
  TBusyWindow& operator=(const TBusyWindow&) = delete;
};

}  // namespace

TFPrintForm::~TFPrintForm() {
  // A later print window may already stand in the global and must stay there.
  if (FPrintForm == this) FPrintForm = nullptr;
}

// Builds the controls first and connects their handlers afterwards. The small factories below
// differ in the class they make and in which sizes are fixed.
void TFPrintForm::CreateComponents() {
  SetName(u"FPrintForm");
  SetCaption(u"Print preview");
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetKeyPreview(true);
  SetClientWidth(1018);
  SetClientHeight(632);

  Panel1 = CreateObject<TPanel>(this);
  Panel1->SetName(u"Panel1");
  Panel1->SetParent(this);
  Panel1->SetAlign(alRight);
  Panel1->SetWidth(242);
  Panel1->SetCaption(String());

  auto label = [this](TWinControl* parent, const String& name, const String& caption, Integer l, Integer t) {
    auto* x = CreateObject<TLabel>(this);
    x->SetName(name);
    x->SetParent(parent);
    x->SetCaption(caption);
    x->SetBounds(l, t, 110, 18);
    return x;
  };
  auto edit = [this](TWinControl* parent, const String& name, const String& text, Integer l, Integer t,
                     Integer width) {
    auto* x = CreateObject<TEdit>(this);
    x->SetName(name);
    x->SetParent(parent);
    x->SetText(text);
    x->SetBounds(l, t, width, 22);
    return x;
  };
  auto check = [this](TWinControl* parent, const String& name, const String& caption, Integer t) {
    auto* x = CreateObject<TCheckBox>(this);
    x->SetName(name);
    x->SetParent(parent);
    x->SetCaption(caption);
    x->SetBounds(12, t, 200, 20);
    return x;
  };
  auto radio = [this](TWinControl* parent, const String& name, const String& caption, Integer l, Integer t,
                      Integer width) {
    auto* x = CreateObject<TRadioButton>(this);
    x->SetName(name);
    x->SetParent(parent);
    x->SetCaption(caption);
    x->SetBounds(l, t, width, 20);
    return x;
  };
  auto glow = [this](TWinControl* parent, const String& name, const String& caption, Integer l, Integer t,
                     Integer width) {
    auto* x = CreateObject<TAdvGlowButton>(this);
    x->SetName(name);
    x->SetParent(parent);
    x->SetCaption(caption);
    x->SetBounds(l, t, width, 28);
    return x;
  };

  GroupBox1 = CreateObject<TGroupBox>(this);
  GroupBox1->SetName(u"GroupBox1");
  GroupBox1->SetParent(Panel1);
  GroupBox1->SetCaption(u"  Print options  ");
  GroupBox1->SetBounds(6, 6, 230, 400);
  Label1 = label(GroupBox1, u"Label1", u"Workpiece size:", 12, 22);
  Label3 = label(GroupBox1, u"Label3", u"Size: (%)", 12, 46);
  Edit1 = edit(GroupBox1, u"Edit1", u"100", 120, 44, 70);
  UpDown1 = CreateObject<TUpDown>(this);
  UpDown1->SetName(u"UpDown1");
  UpDown1->SetParent(GroupBox1);
  // The arrows stay within 10 to 1000, but Edit1 also takes typed numbers, so Nahled limits the
  // scale once more.
  UpDown1->SetMin(10);
  UpDown1->SetMax(1000);
  UpDown1->SetIncrement(10);
  UpDown1->SetPosition(100);
  // The scale is read back from the box: "1,000" would not read as a number.
  UpDown1->SetThousands(false);
  UpDown1->SetAssociate(Edit1);
  CheckBox1 = check(GroupBox1, u"CheckBox1", u"Fit to page", 72);
  Label4 = label(GroupBox1, u"Label4", u"Pages:", 12, 100);
  // The three radio buttons share GroupBox1 as parent, so choosing one clears the other two.
  RadioButton1 = radio(GroupBox1, u"RadioButton1", u"Current page", 12, 120, 200);
  RadioButton2 = radio(GroupBox1, u"RadioButton2", u"From", 12, 144, 60);
  Edit2 = edit(GroupBox1, u"Edit2", u"1", 74, 143, 45);
  Label5 = label(GroupBox1, u"Label5", u"to", 124, 146);
  Label5->SetWidth(20);
  Edit3 = edit(GroupBox1, u"Edit3", u"1", 148, 143, 45);
  RadioButton3 = radio(GroupBox1, u"RadioButton3", u"All", 12, 168, 200);
  Label6 = label(GroupBox1, u"Label6", u"Copies", 12, 198);
  Edit4 = edit(GroupBox1, u"Edit4", u"1", 120, 196, 70);
  Label7 = label(GroupBox1, u"Label7", u"Print:", 12, 228);
  CheckBox2 = check(GroupBox1, u"CheckBox2", u"Dimensions", 248);
  CheckBox3 = check(GroupBox1, u"CheckBox3", u"Vertical lines", 272);
  CheckBox4 = check(GroupBox1, u"CheckBox4", u"Centre lines", 296);
  AdvGlowButton7 = glow(GroupBox1, u"AdvGlowButton7", u"Printer properties", 12, 330, 200);

  GroupBox2 = CreateObject<TGroupBox>(this);
  GroupBox2->SetName(u"GroupBox2");
  GroupBox2->SetParent(Panel1);
  GroupBox2->SetCaption(u"  Move preview  ");
  GroupBox2->SetBounds(6, 412, 230, 130);
  auto arrow = [this](const String& name, const String& caption, Integer l, Integer t) {
    auto* x = CreateObject<TSpeedButton>(this);
    x->SetName(name);
    x->SetParent(GroupBox2);
    x->SetCaption(caption);
    x->SetBounds(l, t, 28, 26);
    return x;
  };
  SpeedButton5 = arrow(u"SpeedButton5", u"^", 48, 22);
  SpeedButton7 = arrow(u"SpeedButton7", u"<", 18, 50);
  SpeedButton4 = arrow(u"SpeedButton4", u">", 78, 50);
  SpeedButton6 = arrow(u"SpeedButton6", u"v", 48, 78);
  Label8 = label(GroupBox2, u"Label8", u"Page", 130, 40);
  Label2 = label(GroupBox2, u"Label2", u"1/1", 130, 62);

  AdvGlowButton1 = glow(Panel1, u"AdvGlowButton1", u"&Print", 12, 560, 105);
  AdvGlowButton2 = glow(Panel1, u"AdvGlowButton2", u"Cancel", 125, 560, 105);
  PrinterSetupDialog1 = CreateObject<TPrinterSetupDialog>(this);
  PrinterSetupDialog1->SetName(u"PrinterSetupDialog1");

  // Button and handler numbers differ: AdvGlowButton1 prints through SpeedButton2Click, and
  // AdvGlowButton2 closes through Speedbutton3Click.
  AdvGlowButton1->OnClick = [this](TObject*) { SpeedButton2Click(); };
  AdvGlowButton2->OnClick = [this](TObject*) { Speedbutton3Click(); };
  AdvGlowButton7->OnClick = [this](TObject*) { SpeedButton1Click(); };
  SpeedButton4->OnClick = [this](TObject*) { SpeedButton4Click(); };
  SpeedButton5->OnClick = [this](TObject*) { SpeedButton5Click(); };
  SpeedButton6->OnClick = [this](TObject*) { SpeedButton6Click(); };
  SpeedButton7->OnClick = [this](TObject*) { SpeedButton7Click(); };
  CheckBox1->OnClick = [this](TObject*) { CheckBox1Click(); };
  for (TCheckBox* c : {CheckBox2, CheckBox3, CheckBox4}) c->OnClick = [this](TObject*) { CheckBox2Click(); };
  UpDown1->OnClick = [this](TObject*, TUDBtnType) { UpDown1Click(); };
  Edit1->OnKeyPress = [this](TObject*, Char& k) { Edit1KeyPress(k); };
  Edit1->OnExit = [this](TObject*) { Edit1Exit(); };

  // image2 shows the sheet of paper and image1 the printable area lying on it; Nahled places both.
  image2 = CreateObject<TImage>(this);
  image2->SetName(u"image2");
  image2->SetParent(this);
  image1 = CreateObject<TImage>(this);
  image1->SetName(u"image1");
  image1->SetParent(this);

  OnShow = [this](TObject*) { FormShow(); };
  OnActivate = [this](TObject*) { FormActivate(); };
  OnClose = [this](TObject*, TCloseAction&) { FormClose(); };
  OnKeyPress = [this](TObject*, Char& k) { FormKeyPress(k); };
}

// Puts every option back to its default, so nothing from an earlier printout carries over.
void TFPrintForm::FormShow() {
  if (!LanguagePath.empty()) ImportFormTexts(this, LanguagePath + Name() + u".frm");
  nahledimage = std::make_unique<TBitmap>();
  // Sixteen colours keep a preview of many pages small in memory.
  nahledimage->SetPixelFormat(pf4bit);
  // A provisional size; Nahled sets the real one.
  nahledimage->SetSize(1000, 1000);
  // Set before Nahled reads the page size, which depends on it.
  Printer()->SetOrientation(poLandscape);
  // Equal to the text put into Edit1, so leaving the field untouched starts no rebuild.
  oldscale = 100;
  Edit1->SetText(u"100");
  UpDown1->SetPosition(100);
  CheckBox1->SetChecked(false);
  Edit1->SetEnabled(true);
  UpDown1->SetEnabled(true);
  CheckBox2->SetChecked(true);
  CheckBox3->SetChecked(true);
  CheckBox4->SetChecked(true);
  RadioButton1->SetChecked(true);
  Edit2->SetText(u"1");
  Edit3->SetText(u"1");
  Edit4->SetText(u"1");
}

// Runs whenever the window becomes active again, so coming back to it also returns to the first
// page.
void TFPrintForm::FormActivate() {
  obrazx = obrazy = 1;
  Nahled();
}

// Gathers the fields into one set for both the preview and the printout. A field it reads that
// holds no whole number raises EConvertError.
TPrintOptions TFPrintForm::Options() const {
  TPrintOptions o;
  o.ScalePercent = EntryNumber(Edit1);
  o.FitToPage = CheckBox1->Checked();
  o.Dimensions = CheckBox2->Checked();
  o.VerticalLines = CheckBox3->Checked();
  o.CentreLines = CheckBox4->Checked();
  o.Range = RadioButton1->Checked() ? prCurrentPage : RadioButton2->Checked() ? prPageRange : prAllPages;
  // Pages count along the rows: with three columns, the first page of the second row is (2 - 1) *
  // 3 + 1 = 4.
  o.CurrentPage = (obrazy - 1) * pocetx + obrazx;
  // The two limits are read just for a page range, so unusable text in them does not disturb the
  // other choices.
  if (o.Range == prPageRange) {
    o.FromPage = EntryNumber(Edit2);
    o.ToPage = EntryNumber(Edit3);
  }
  o.Copies = EntryNumber(Edit4);
  o.FileName = DrawingPath;
  o.Inch = Inch;
  return o;
}

// Works out the page on screen, draws the printout, then derives the page counts from the size the
// bitmap ended up with. An EPrinter error leaves a blank page and sets TooLarge; other errors pass
// to the caller.
void TFPrintForm::Nahled() {
  // FormClose releases the bitmap; FormShow makes a new one and resets the fields with it.
  if (!nahledimage) FormShow();
  TPrinter* pr = Printer();
  const Integer ppi = ScreenPpi();
  resolutionx = resolutiony = ppi;
  pagex = PrinterPaperWidthMm();
  pagey = PrinterPaperHeightMm();
  nasirku = pagey < pagex;
  // Printer dots to millimetres: 6000 dots at 600 dpi are 10 inches, or 254 mm.
  w = pr->PageWidth() / Extended(PrinterDpiX()) * MillimetresPerInch;
  h = pr->PageHeight() / Extended(PrinterDpiY()) * MillimetresPerInch;
  // Wide paper gets a fixed width of 700 pixels, other paper a fixed height of 600; the other side
  // follows the proportions, so 280 by 200 mm becomes 700 by 500.
  if (nasirku)
    image1->SetBounds(20, 20, 700, Rnd(h * 700 / w));
  else
    image1->SetBounds(20, 20, Rnd(w * 600 / h), 600);
  const Integer W1 = image1->Width(), H1 = image1->Height();
  const Integer W2 = Rnd(W1 * pagex / w), H2 = Rnd(H1 * pagey / h);
  // A printer without an unprintable margin would divide 0 by 0 here.
  const Extended fx = pagex - w > 0 ? PrinterOffsetXmm() / (pagex - w) : 0;
  const Extended fy = pagey - h > 0 ? PrinterOffsetYmm() / (pagey - h) : 0;
  // The unprintable margin is shared out as on the printer. With W1 = 700, W2 = 740 and 8 of 16 mm
  // lying on the left, fx is 0.5 and the sheet starts 20 pixels left of the printable area.
  image2->SetBounds(image1->Left() - Rnd(fx * (W2 - W1)), image1->Top() - Rnd(fy * (H2 - H1)), W2, H2);
  for (TImage* im : {image1, image2}) {
    TBitmap* b = im->Picture()->Bitmap();
    b->SetSize(im->Width(), im->Height());
    b->Canvas()->Brush()->SetStyle(bsSolid);
    b->Canvas()->Brush()->SetColor(im == image1 ? clWhite : TColor(0x808080));
    b->Canvas()->FillRect(Rect(0, 0, im->Width(), im->Height()));
  }
  // Both images cover the same spot, and the grey sheet would otherwise be able to hide the white
  // page.
  image1->BringToFront();

  // The reduction from true screen size to the preview: 254 mm at 96 ppi would take 960 pixels, so
  // an image 700 wide gives p of about 0.73.
  const Extended p = W1 / (w / MillimetresPerInch * ppi);
  TPrintOptions o = Options();
  // Limited in this copy alone; Edit1 keeps what was typed.
  o.ScalePercent = std::clamp(o.ScalePercent, MinPrintScale, MaxPrintScale);
  TooLarge = false;
  Integer pw = W1, ph = H1;
  auto prnt = std::make_unique<TPrint>(nahledimage->Canvas(), DC->EditedLayer(), Inch, DC->WHCad.width,
                                       DC->WHCad.height, DC->CelniSoustruzeni, p);
  // The same head and the same p go into the measuring and the drawing of the heading, so the
  // space found matches the text.
  const THeadLine head = HeadLineTexts(*DC, DrawingPath, Inch, o.Dimensions);
  prnt->Heading = HeadLineBox(nahledimage->Canvas(), head, p, ppi, ppi);
  try {
    LayoutPrintout(*DC, *pr, o, head);  // refuses a printout too large to print
    if (o.FitToPage) {
      // The width in millimetres plus 30 has to fit the page: 280 mm of page and a drawing 250 mm
      // wide give exactly 1.
      proxscale = w / (DC->WHCad.width * (Inch ? MillimetresPerInch : 1) + 30);
      prnt->proxscale = proxscale;
      // The bitmap is one page in size, so the counts below come out as one by one.
      nahledimage->SetSize(W1, H1);
      // From here w and h describe the bitmap and no longer the printable area; p and proxscale
      // had to be taken before.
      w = TPrint::PixelTomm(W1, ppi);
      h = TPrint::PixelTomm(H1, ppi);
      prnt->PrintFromXY(w, h, ppi, ppi, 15 * p, 5 * p, o.Dimensions, o.VerticalLines, o.CentreLines, u"aa");
    } else {
      proxscale = o.ScalePercent / 100.0L;
      prnt->proxscale = proxscale;
      const Extended s = o.ScalePercent * p / 100;
      Extended Wmm = w, Hmm = h;
      // Measures without the final bitmap: the size comes from prnt's results and must be set
      // before PrintFromScale draws.
      prnt->MeasureFromScale(Wmm, Hmm, s, ppi, ppi, 15 * p, 5 * p, o.Dimensions);
      pw = Rnd(TPrint::mmToPixel(prnt->WHCAD.width, ppi) * s + TPrint::mmToPixel(20, ppi) * p);
      ph = Rnd(TPrint::mmToPixel(5, ppi) * p + prnt->pictureHeight);
      // A small drawing may be lower than its heading, which must still fit.
      ph = std::max(ph, Rnd(HeadLineHeight(head, p, ppi, ppi)));
      // The sides are checked before the bitmap is resized, so an enormous one is never requested.
      // The exception ends in the handler below.
      if (!(pw > 0 && ph > 0 && pw <= MaxPreviewSide && ph <= MaxPreviewSide &&
            Int64(pw) * ph <= MaxPreviewPixels))
        throw EPrinter(u"The printout is too large to print at this scale.");
      nahledimage->SetSize(pw, ph);
      prnt->PrintFromScale(Wmm, Hmm, s, ppi, ppi, 15 * p, 5 * p, o.Dimensions, o.VerticalLines, o.CentreLines,
                           u"aa");
    }
    DrawHeadLine(nahledimage->Canvas(), head, p, ppi, ppi, nahledimage->Height());
  } catch (EPrinter&) {
    // Shown blank; the print command reports the reason.
    TooLarge = true;
    // One blank page, so the page counts and arrows below still work.
    nahledimage->SetSize(W1, H1);
    nahledimage->Canvas()->Brush()->SetColor(clWhite);
    nahledimage->Canvas()->FillRect(Rect(0, 0, W1, H1));
  }
  pocetx = CeilDiv(nahledimage->Width(), W1);
  pocety = CeilDiv(nahledimage->Height(), H1);
  EnableArrows();
  // The number of pages may have changed, so each new preview sets the range to all of them and
  // drops what was typed.
  Edit2->SetText(u"1");
  Edit3->SetText(IntToStr(pocetx * pocety));
  ShowPage();
}

void TFPrintForm::ShowPage() {
  const Integer W = image1->Width(), H = image1->Height();
  TCanvas* c = image1->Picture()->Bitmap()->Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clWhite);
  // Cleared first, because the last page of a row or column may reach beyond the bitmap.
  c->FillRect(Rect(0, 0, W, H));
  // Source and target have the same size, so nothing is stretched. With W = 700 the second column
  // is copied from x = 699 to 1398.
  c->CopyRect(Rect(0, 0, W - 1, H - 1), nahledimage->Canvas(),
              Rect((obrazx - 1) * (W - 1), (obrazy - 1) * (H - 1), (W - 1) * obrazx, (H - 1) * obrazy));
  image1->Invalidate();
  Label2->SetCaption(IntToStr((obrazy - 1) * pocetx + obrazx) + u"/" + IntToStr(pocetx * pocety));
}

// An arrow is off where no page follows in its direction; with a single page all four are off.
void TFPrintForm::EnableArrows() {
  SpeedButton4->SetEnabled(obrazx != pocetx);
  SpeedButton7->SetEnabled(obrazx != 1);
  SpeedButton5->SetEnabled(obrazy != 1);
  SpeedButton6->SetEnabled(obrazy != pocety);
}

// Steps one page and pulls the position back at the edges. A step stopped there leaves the picture
// as it is and skips the copying.
void TFPrintForm::ChangeWindow(const String& Dir) {
  if (Dir == u"right") ++obrazx;
  if (Dir == u"left") --obrazx;
  if (Dir == u"down") ++obrazy;
  if (Dir == u"up") --obrazy;
  bool redraw = true;
  if (obrazx < 1) obrazx = 1, redraw = false;
  if (obrazx > pocetx) obrazx = pocetx, redraw = false;
  if (obrazy < 1) obrazy = 1, redraw = false;
  if (obrazy > pocety) obrazy = pocety, redraw = false;
  if (redraw) ShowPage();
  EnableArrows();
}

void TFPrintForm::Novynahled() {
  // The new layout may have fewer pages, so the old position could lie outside it.
  obrazx = obrazy = 1;
  {
    // The block ends before the repaint, so the busy window is gone by then; it also goes when
    // Nahled throws.
    TBusyWindow busy(this);
    Nahled();
  }
  Repaint();
}

void TFPrintForm::CheckBox1Click() {
  const bool fit = CheckBox1->Checked();
  // Fitting works out its own scale, so the typed one has no effect meanwhile.
  Edit1->SetEnabled(!fit);
  UpDown1->SetEnabled(!fit);
  Novynahled();
}

void TFPrintForm::UpDown1Click() {
  // Keeps oldscale in step with the field, so leaving Edit1 later does not build the same preview
  // again.
  EntryWhole(Edit1, oldscale);
  Novynahled();
}

void TFPrintForm::Edit1KeyPress(Char& Key) {
  if (Key != VK_RETURN) return;
  if (Edit1->Text() == IntToStr(oldscale)) return;
  // If the text is no number this throws before the assignment, and oldscale and the preview stay
  // as they were.
  oldscale = EntryNumber(Edit1);
  Novynahled();
}

void TFPrintForm::Edit1Exit() {
  // A scale already taken over by Return or by the arrows is not built a second time.
  if (Edit1->Text() == IntToStr(oldscale)) return;
  oldscale = EntryNumber(Edit1);
  Novynahled();
}

void TFPrintForm::SpeedButton1Click() {
  PrinterSetupDialog1->Execute();
  // Cancelled or not, the page may have changed.
  Novynahled();
}

Integer TFPrintForm::Print(std::function<void()> Started) {
  TPrinter* pr = Printer();
  TPrintOptions o = Options();
  o.Started = std::move(Started);
  // Read once: a drawing with no file date gives the time, and the page
  // counted here must be the page of the very heading that is printed.
  const THeadLine head = HeadLineTexts(*DC, o.FileName, o.Inch, o.Dimensions);
  if (o.Range == prCurrentPage) {
    // The printed pages are counted on the printer; the shown page keeps
    // its column and row there.
    const TPrintLayout l = LayoutPrintout(*DC, *pr, o, head);
    // Preview and printer may divide the drawing differently. For column 2, row 3 of the preview
    // and a printer layout of 2 by 2, the row is limited to 2 and the page becomes (2 - 1) * 2 + 2
    // = 4.
    o.CurrentPage = (std::min(obrazy, l.PagesY) - 1) * l.PagesX + std::min(obrazx, l.PagesX);
  }
  // Given before printing starts, so a printer that asks for a file can suggest a name after the
  // drawing.
  pr->SetProposedFileName(FileNamedAfter(DrawingPath, DrawingsFolder, u".pdf"));
  return PrintDrawing(*DC, *pr, o, head);
}

void TFPrintForm::SpeedButton2Click() {
  Repaint();
  try {
    // Not before the printer's question for a file is answered: the busy
    // window would stand over the print window through the whole dialog.
    std::optional<TBusyWindow> busy;
    // busy stays empty until Print calls back. It lives inside the try block, so the window is
    // hidden before the message below appears or an error travels on.
    Print([this, &busy] { busy.emplace(this); });
  } catch (EPrintCancelled&) {
    // The user chose no file: nothing to print and nothing to report; the
    // print window stays for another try.
    return;
  }
  // A printout that went to a file is nowhere to be seen: say where it is.
  const String file = Printer()->DocumentFile();
  // No file name means the pages went to a real printer, and there is nothing to announce.
  if (!file.empty())
    MessageBox(Handle(), MessageOr(84, u"The drawing was printed to the file:") + u"\n" + file, MessageOr(3, u"Kestrane"),
               MB_OK | MB_ICONINFORMATION);
}

void TFPrintForm::Speedbutton3Click() { Close(); }

void TFPrintForm::FormKeyPress(Char& Key) {
  if (Key == VK_ESCAPE) {
    // Zeroed so that the focused control does not receive the key as well.
    Key = 0;
    Close();
  }
}

void TFPrintForm::FormClose() {
  // The bitmap can be large, so it is not kept while the window is closed.
  nahledimage.reset();
  if (!PlacementIni.empty()) SaveFormPlacement(PlacementIni, this);
}
