#pragma once
// Language files, numbered messages and the program's cursors.
//
// Every text the user reads comes from the chosen language's folder
// (SystemFolder + "Localization/" + Language + "/"): one ".frm" file per
// window, named after the window, "menu.mnu" for the main menu and
// "messages.msg" for the numbered messages. A window or menu file applies
// only when it carries the version text this program reads.
//
// The window files set components by name and by exact class name (a
// subclass is left alone) through their published properties, so the rows
// for the Office controls work with whatever class publishes the names:
//   Caption, Hint, ShowHint       texts and hint display
//   Items                         a combo box's list (TStrings), a list
//                                 view's items (a collection of items with a
//                                 Caption, or TStrings)
//   ItemIndex, Text               a combo box's selection and text
//   Buttons, MenuItems            the application menu's collections (items
//                                 with a Caption)
//   SubMenuItems                  its sub-menu items (items with a Title)
//   SubMenuCaption                the caption above its sub-menu
// A control that does not publish Caption, Hint or ShowHint is set through
// its own members.
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "classlib/IniFiles.h"
#include "classlib/SysUtils.h"
#include "classlib/Types.h"

class TComponent;
struct oEnviroment;
namespace platform {
class ProfileFile;
}

inline const String LanguageVersionText = u"KS0.9.0.1";

// The chosen language's folder, with a trailing '/'.
String LanguageFolder(const oEnviroment& Env);

// The language file at Path as the readers take it: Path when a regular
// file stands at that name and its folder (the language's) is a folder of
// its own; otherwise an empty name, which reads as an empty file, so the
// built-in English texts stand. A link at either name is not followed: the
// language folders are the program's own, and a link placed there must not
// make the program read some other file as its texts. Every reader of a
// window, menu or messages file goes through it.
String LanguageFileToRead(const String& Path);

// The texts of the window or menu file at Path (through LanguageFileToRead),
// as they stand when the object is made. The file is read and parsed once
// per change: every object made on it while it stays as it was shares the
// texts, without reading the file again. A change shows in the file's
// status; a file changed so lately that a change within the same tick of
// the file system's clock would not show is read again each time, and
// parsed again only when its bytes differ. Read only: a write raises
// EIniFileException.
class TLanguageFile : public TCustomIniFile {
  KESTRANE_CLASS(TLanguageFile, TCustomIniFile)
public:
  explicit TLanguageFile(const String& Path);
  ~TLanguageFile() override;

  String ReadString(const String& Section, const String& Ident, const String& Default) override;
  void ReadSection(const String& Section, TStrings* Strings) override;
  void ReadSections(TStrings* Strings) override;
  void WriteString(const String& Section, const String& Ident, const String& Value) override;
  void EraseSection(const String& Section) override;
  void DeleteKey(const String& Section, const String& Ident) override;
  void UpdateFile() override {}

private:
  std::shared_ptr<const platform::ProfileFile> FTexts;
};

namespace language_detail {
// How many times a window or menu file was read from disk so far.
size_t LanguageFileReads();
// Why the window or menu file at Path is not read: a CR in it that ends no
// line (the file is then read as empty). Empty when its line ends are
// sound or it cannot be read; with OnlyOfThisVersion, also when no line of
// it names this program's version.
String LineEndFault(const String& Path, bool OnlyOfThisVersion);
// The real time in nanoseconds, as the language files' cache asks it to
// tell a file changed a moment ago; tests move it on.
extern std::function<Int64()> LanguageClock;
}  // namespace language_detail

// Applies the window file at Path to Window and its components. A file
// that is missing or of another version changes nothing.
void ImportFormTexts(TComponent* Window, const String& Path);

// The damaged values of the window files (".frm") of a language folder
// that apply to this program: a combo box's line count that is no whole
// number. One text per value, naming the file and its section; empty when
// there is none. Before them, each window file of this version and each
// menu file (".mnu") whose line ends hold a CR that ends no line, which is
// then not read at all. The windows themselves keep what they have where a value
// is damaged: a language file never breaks the window it dresses.
std::vector<String> WindowFileFaults(const String& Folder);

// Every combo box of Window (class TComboBox) whose list holds entries and
// that has no selection selects its first entry; with OnlyWithoutText, only
// those whose text is empty as well.
void SelectFirstComboEntries(TComponent* Window, bool OnlyWithoutText);

// ---- The main menu ------------------------------------------------------
// The menu file's sections are named after menu items (every '&' and, for
// the sub-items, every blank removed): "mnu" holds a top-level item's
// caption, the other keys the captions of the item's sub-items by name.
// The sub-item captions apply only when [Info] VerStr is the version text;
// the top-level captions always.

namespace language_detail {
bool MenuFileFits(TLanguageFile& Menu);
String ReadMenuText(TLanguageFile& Menu, const String& Section, const String& Key);
String MenuName(const String& Name, bool DropBlanks);

template <class TMenuItemT>
void LocalizeMenuItems(TMenuItemT* Item, TLanguageFile& Menu) {
  for (Integer i = 0; i < Item->Count(); ++i) {
    auto* sub = Item->Items(i);
    if (!sub) continue;
    if (sub->Count() > 0) LocalizeMenuItems(sub, Menu);
    String text = ReadMenuText(Menu, MenuName(Item->Name(), true), MenuName(sub->Name(), true));
    if (!text.empty()) sub->SetCaption(text);
  }
}
}  // namespace language_detail

// The sub-items of Item, depth first. Menu items offer Name(), Count(),
// Items(i) and SetCaption(text).
template <class TMenuItemT>
void LocalizeMenuItems(TMenuItemT* Item, const String& Path) {
  using namespace language_detail;
  if (!Item) return;
  TLanguageFile menu(Path);
  if (MenuFileFits(menu)) LocalizeMenuItems(Item, menu);
}

// The top-level items of Menu (whose Items() is its root item) and,
// through LocalizeMenuItems, everything below them.
template <class TMainMenuT>
void LocalizeMainMenu(TMainMenuT* Menu, const String& Path) {
  using namespace language_detail;
  if (!Menu || !Menu->Items()) return;
  TLanguageFile menu(Path);
  const bool fits = MenuFileFits(menu);
  auto* root = Menu->Items();
  for (Integer i = 0; i < root->Count(); ++i) {
    auto* item = root->Items(i);
    if (!item) continue;
    if (fits) LocalizeMenuItems(item, menu);
    String text = ReadMenuText(menu, MenuName(item->Name(), false), u"mnu");
    if (!text.empty()) item->SetCaption(text);
  }
}

// ---- Numbered messages --------------------------------------------------

// The messages file GetMessageText reads; the main window sets it each time
// it is shown and clears it at the end.
void SetMessagesFile(const String& Path);
const String& MessagesFile();
// The text of message N; empty when the file, the section or the key is
// missing, or when the file was refused (MessagesFileFault).
String GetMessageText(Integer N);
// What a messages file can hold: the shipped one holds some 300 messages,
// none over 400 characters, in 22 KB. A file beyond any of these is damage,
// and reading it would hold the program up.
constexpr size_t MostMessagesFileBytes = size_t(2) << 20;
constexpr size_t MostMessages = 10000;
constexpr size_t MostMessageLength = 4096;
// Why the messages file was refused whole, naming the bound it broke, what
// cannot be read as its format says (a text in UTF-16 or UTF-32, a NUL or
// another control character, a CR that ends no line or bytes that are no
// UTF-8, with its line; a first line other than [Messages], an empty file; a
// message given twice, with both lines), what stands at its name instead (a
// folder, a link) or the system's reason; empty when it was read (or is
// missing: the built-in texts stand in, as for an old file). Messages are
// then the built-in ones.
String MessagesFileFault();
// Message N, or Fallback when the messages file has none: a missing or old
// language file still gives a readable English text.
String MessageOr(Integer N, const String& Fallback);
// Message N with its parts filled in (see Format). A messages file's text
// whose placeholders do not fit the parts (a translator's slip: a number
// asked for where a text is given, a part left out or one too many) gives
// way to the built-in text: the user reads the whole message, not a
// formatting error or a message without the file or the reason it is about.
String FormatMessageOr(Integer N, const String& Fallback, std::initializer_list<FormatArg> Args);

// The message that refuses what a user typed into a number field: the field
// as its caption names it (without a closing ':'), the text as typed, and
// message 250. A missing messages file still gives a readable English text.
String NotANumberMessage(const String& Field, const String& Typed);
// The same form with another reason: 'Field: "typed" ' followed by Why.
String RefusedValueMessage(const String& Field, const String& Typed, const String& Why);

// ---- Cursors ------------------------------------------------------------

// The program's cursor slots and their files in the system folder.
constexpr Integer crNormalCursor = 1;
constexpr Integer crHandOpen = 2;
constexpr Integer crHandClosed = 3;
constexpr Integer crZoomIn = 4;
constexpr Integer crZoomOut = 5;
// "cursors/normal 1.cur" and so on for slots 1..5; empty for another slot.
String CursorFileName(Integer Slot);

// Loads the cursor file into the screen's cursor table at Slot. A missing
// or unreadable file leaves the slot as it was.
void LoadCursorIntoSlot(Integer Slot, const String& Path);
// Makes the slot's cursor the screen cursor.
void SetScreenCursor(Integer Slot);
