#include "cam/CamData.h"

#include "cam/Template.h"
#include "classlib/FileSys.h"
#include "classlib/TextFiles.h"
#include "core/Language.h"
#include "core/TextNum.h"

TCamData CamData;

std::vector<String> ReadCamTextFile(const String& path) {
  // Only a missing file reads as no lines: a folder of that name is refused
  // by the read, with its reason.
  if (!FileExists(path) && !DirectoryExists(path)) return {};
  return SplitTextLines(DecodeText(LoadFileBytes(path, static_cast<size_t>(MaxCamFileSize))));
}

String NoTextFileError(const String& file, const std::vector<String>& lines) {
  // A NUL, or more control characters than a slip of the keyboard leaves,
  // tell a program or a picture; a stray one in a text file is an error of
  // its line.
  size_t all = 0, control = 0;
  bool nul = false;
  for (const String& line : lines) {
    all += line.size() + 1;
    for (Char c : line) {
      nul = nul || c == 0;
      control += IsControlCharacter(c) ? 1 : 0;
    }
  }
  if (!nul && control * 32 <= all) return String();
  // One error, not one per garbled line; what the file begins with tells a
  // user which file this is.
  constexpr size_t kMost = 24;
  String excerpt;
  for (size_t i = 0; i < lines.size() && excerpt.size() <= kMost; ++i) {
    if (i > 0) excerpt.push_back(u' ');
    for (Char c : lines[i]) {
      if (excerpt.size() > kMost) break;
      excerpt.push_back(c >= 0x20 && c < 0x7F ? c : u'?');
    }
  }
  if (excerpt.size() > kMost) excerpt = excerpt.substr(0, kMost) + u"...";
  return file + u": the file holds no text; it begins \"" + excerpt + u"\"";
}

String CamFileName(const String& path) {
  const size_t slash = path.find_last_of(u"/\\");
  return slash == String::npos ? path : path.substr(slash + 1);
}

String CamLineError(const String& file, Integer lineNo, const String& what) {
  return Format(MessageOr(310, u"%s, line %d: %s"), {file, lineNo, what});
}

String TemplateLineFault(const String& line) {
  Integer depth = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    const Char c = line[i];
    if (c == u'<' && line.find(u'>', i + 1) == String::npos) return u"a '<' that no '>' closes";
    if (c == u'{') ++depth;
    if (c == u'}' && --depth < 0) return u"a '}' that no '{' opens";
  }
  if (depth != 0) return u"a '{' that no '}' closes";
  return TemplateExpressionFault(line);
}

bool IsPlainNumber(const String& text) {
  String t = Trim(text);
  if (t.find(u'.') == String::npos)
    for (Char& c : t)
      if (c == u',') c = u'.';
  if (!t.empty() && t[0] == u'+') t.erase(0, 1);
  double v = 0;
  return PlainTextToFloat(ToUtf8(t), v);
}
