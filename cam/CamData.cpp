#include "cam/CamData.h"

#include "classlib/FileSys.h"
#include "classlib/TextFiles.h"
#include "core/TextNum.h"

TCamData CamData;

std::vector<String> ReadCamTextFile(const String& path) {
  if (!FileExists(path)) return {};
  return SplitTextLines(DecodeText(LoadFileBytes(path, static_cast<size_t>(MaxCamFileSize))));
}

String CamFileName(const String& path) {
  const size_t slash = path.find_last_of(u"/\\");
  return slash == String::npos ? path : path.substr(slash + 1);
}

String CamLineError(const String& file, Integer lineNo, const String& what) {
  return file + u", line " + IntToStr(lineNo) + u": " + what;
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
  return String();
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
