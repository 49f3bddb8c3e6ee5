#pragma once
// A template line read as written, step by step, without a plan: the
// language in its plain form, which the compiled expansion must give to the
// letter. The tests expand lines both ways side by side. The condition is
// cut into its parts by the library's own SplitTemplateCondition (the one
// place that knows the ELSE and the braces); the tokens are found, valued
// and dropped here, token by token, and the condition is read with the text
// reader itself.
#include <string_view>
#include <utility>
#include <vector>

#include "cam/Template.h"
#include "core/TextNum.h"

namespace template_test {

inline String InterpretTemplateLine(const String& line) {
  const bool hasToken = line.find(u'<') != String::npos;
  if (!hasToken && line.find(u'#') == String::npos) return line;

  // The line being built, with a mark per character: whether it came from
  // the template itself or a token's value put it there.
  String text;
  std::vector<bool> fromTemplate;
  auto append = [&](std::u16string_view s, bool own) {
    text += s;
    fromTemplate.insert(fromTemplate.end(), s.size(), own);
  };
  size_t pos = 0;
  while (pos < line.size()) {
    const size_t lt = line.find(u'<', pos);
    if (lt == String::npos) break;
    const size_t end = TokenEnd(line, lt);
    if (end == String::npos) break;   // no token end: the rest stays as written
    append(std::u16string_view(line).substr(pos, lt - pos), true);
    const std::u16string_view token = std::u16string_view(line).substr(lt, end - lt + 1);
    String value;
    try {
      value = EvaluateExpression(token);
    } catch (const EExpressionError& e) {
      throw EExpressionError(e.Message() + u" in the line \"" + ShownInput(line) + u"\"");
    }
    if (value == cUndefinedResult) {
      // The address word of an undefined value goes with it.
      text.resize(DropLastWord(text).size());
      fromTemplate.resize(text.size());
      value.clear();
    }
    append(value, false);
    pos = end + 1;
  }
  append(std::u16string_view(line).substr(pos), true);
  if (hasToken) {
    size_t b = 0, e = text.size();
    while (b < e && text[b] <= u' ') ++b;
    while (e > b && text[e - 1] <= u' ') --e;
    text = text.substr(b, e - b);
    fromTemplate = std::vector<bool>(fromTemplate.begin() + static_cast<std::ptrdiff_t>(b),
                                     fromTemplate.begin() + static_cast<std::ptrdiff_t>(e));
  }

  std::vector<std::pair<size_t, size_t>> values;
  for (size_t i = 0; i < text.size(); ++i) {
    if (fromTemplate[i]) continue;
    if (!values.empty() && values.back().second == i) values.back().second = i + 1;
    else values.emplace_back(i, i + 1);
  }
  TTemplateCondition parts;
  if (!SplitTemplateCondition(text, values, parts)) return text;
  return String(parts.Before) + String(EvaluateCondition(String(parts.Condition)) ? parts.Then : parts.Else) +
         String(parts.After);
}

}  // namespace template_test
