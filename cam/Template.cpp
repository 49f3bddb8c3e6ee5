#include "cam/Template.h"

#include <cmath>
#include <vector>

#include "cam/CamData.h"
#include "core/TextNum.h"

std::function<bool(const String& name)> KnownVariableName;

namespace {

constexpr Char kBlank = u' ';

bool HasLetter(const String& s) {
  for (Char c : s)
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_') return true;
  return false;
}

bool IsOperatorChar(Char c) { return c == u'*' || c == u'/' || c == u'+' || c == u'-'; }

// The line being built, with a mark per character: true when it came from
// the template itself, false when a token's value put it there. Only
// template characters can start or shape a condition.
struct TMarkedText {
  String Text;
  // One flag a character (bytes, not bits: set and copied a line at a time).
  std::vector<char> FromTemplate;

  void Append(std::u16string_view s, bool fromTemplate) {
    Text += s;
    FromTemplate.insert(FromTemplate.end(), s.size(), fromTemplate);
  }
  void Truncate(size_t n) {
    Text.resize(n);
    FromTemplate.resize(n);
  }
  void TrimBlanks() {
    size_t b = 0, e = Text.size();
    while (b < e && Text[b] <= u' ') ++b;
    while (e > b && Text[e - 1] <= u' ') --e;
    Text.erase(e);
    Text.erase(0, b);
    FromTemplate.erase(FromTemplate.begin() + e, FromTemplate.end());
    FromTemplate.erase(FromTemplate.begin(), FromTemplate.begin() + b);
  }
  // The first template character c at or after `from`; npos when none.
  size_t Find(Char c, size_t from) const {
    for (size_t i = from; i < Text.size(); ++i)
      if (Text[i] == c && FromTemplate[i]) return i;
    return String::npos;
  }
};

// Where the token starting at the '<' at `lt` ends (its last character):
// when the blank-delimited word ends with '>', the whole word; otherwise the
// first '>' after the '<'. npos when the line has no '>' after it.
size_t TokenEnd(const String& line, size_t lt) {
  size_t blank = line.find(kBlank, lt + 1);
  size_t stop = blank == String::npos ? line.size() : blank;
  if (stop > lt + 1 && line[stop - 1] == u'>') return stop - 1;
  return line.find(u'>', lt + 1);
}

String ResultText(double r) {
  String s = FloatToText(250, r);
  if (s.size() >= 2 && s.compare(s.size() - 2, 2, u".0") == 0) s.resize(s.size() - 2);
  if (s == u"-0") s = u"0";
  return s;
}

// The arithmetic of a token whose terms are all replaced: '*' and '/' before
// '+' and '-', each level left to right. An operator at the start of the text
// or directly behind another operator is a sign of the operand it precedes.
String ReduceArithmetic(const String& text, std::u16string_view token) {
  // Read in one pass over the text, the operands in place: products and
  // quotients gather into a term, and each finished term joins the sum left
  // to right, the same operations in the same order as term by term.
  const std::u16string_view all(text);
  bool anyOperator = false;
  double sum = 0, term = 0;
  Char sumOp = 0, termOp = 0;   // 0: the first term, or the term's first operand
  size_t operandBegin = 0;
  bool operandStart = true;
  auto operand = [&](size_t end, Char next) {
    const double v = TextSpanToFloat(all.substr(operandBegin, end - operandBegin));
    switch (termOp) {
      case 0: term = v; break;
      case u'*': term *= v; break;
      default:
        if (v == 0) throw EExpressionError(u"Division by zero in \"" + String(token) + u"\"");
        term /= v;
    }
    if (next == u'*' || next == u'/') {
      termOp = next;
      return;
    }
    sum = sumOp == 0 ? term : sumOp == u'+' ? sum + term : sum - term;
    sumOp = next;
    termOp = 0;
  };
  for (size_t i = 0; i < all.size(); ++i) {
    const Char c = all[i];
    if (IsOperatorChar(c) && !operandStart) {
      anyOperator = true;
      operand(i, c);
      operandBegin = i + 1;
      operandStart = true;
      continue;
    }
    operandStart = false;
  }
  if (!anyOperator) return text;   // a signed number
  operand(all.size(), 0);
  return ResultText(sum);
}

}  // namespace

Integer CountOperators(const String& text) {
  Integer n = 0;
  for (Char c : text)
    if (IsOperatorChar(c)) ++n;
  return n;
}

String DropLastWord(const String& text) {
  size_t b = text.rfind(kBlank);
  return b == String::npos ? String() : text.substr(0, b + 1);
}

void StripBraces(String& text) {
  if (!text.empty() && text.front() == u'{') text.erase(0, 1);
  if (!text.empty() && text.back() == u'}') text.pop_back();
}

void MeasureDigits(const String& formatted, TDigitCounts& counts) {
  size_t dot = formatted.find(u'.');
  if (dot == String::npos) return;
  counts.IntDigits = std::max<Integer>(counts.IntDigits, static_cast<Integer>(dot));
  counts.FracDigits = std::max<Integer>(counts.FracDigits, static_cast<Integer>(formatted.size() - dot - 1));
}

String FormatResult(const TDigitCounts& counts, const String& text) {
  const Integer f = counts.FracDigits;
  double x = TextToFloat(text);
  // Brought to f decimals through text, halves away from zero. A value that
  // is whole at that scale already (or too large to scale) stays as it is.
  const double scale = PowerOfTen(f);
  const double scaled = x * scale;
  if (std::isfinite(scaled) && std::fabs(scaled) < 9007199254740992.0)
    x = WholeAsText(scaled) / scale;
  String t = FloatToText(250, x);

  // The text is cut and padded in place.
  const size_t dot = t.find(u'.');
  const size_t integerSize = dot == String::npos ? t.size() : dot;
  size_t fractionSize = dot == String::npos ? 0 : t.size() - dot - 1;
  if (static_cast<Integer>(integerSize) <= counts.IntDigits && static_cast<Integer>(fractionSize) == f) return t;
  if (static_cast<Integer>(fractionSize) > f) fractionSize = static_cast<size_t>(f);
  const bool pad = CamData.Setup.SupplementZero && static_cast<Integer>(fractionSize) < f;
  // The decimals written, padding included; a lone "0" is left out.
  const size_t written = pad ? static_cast<size_t>(f) : fractionSize;
  const Char first = fractionSize > 0 ? t[integerSize + 1] : u'0';
  if (written == 0 || (written == 1 && first == u'0')) {
    t.resize(integerSize);
    return t;
  }
  if (dot == String::npos) t.push_back(u'.');
  t.resize(integerSize + 1 + fractionSize);
  if (pad) t.append(static_cast<size_t>(f) - fractionSize, u'0');
  return t;
}

namespace {

// FormatResult of a value that FormatVariable wrote with the given decimals
// and nothing else in the token, without reading the text back: the text
// holds its decimal exactly, so the read-back and the rounding give it
// again, and only the zeros at the end of its decimals may go.
String SingleVariableResult(String formatted, size_t decimals) {
  if (CamData.Setup.SupplementZero) return formatted;
  const size_t dot = formatted.size() - decimals - 1;
  size_t end = formatted.size();
  while (end > dot + 1 && formatted[end - 1] == u'0') --end;
  if (end == formatted.size()) return formatted;
  if (end == dot + 1) {
    // A whole number: written with its ".0" when one decimal was asked for.
    if (decimals == 1) return formatted;
    end = dot;
  }
  formatted.resize(end);
  return formatted;
}

bool IsDigitChar(Char c) { return c >= u'0' && c <= u'9'; }

// Whether some variable's name begins with a digit; a name that begins with
// one can match no other. -1 until asked: the table does not change while
// a line is expanded, so a line asks once for its numbers ("<2>").
bool DigitNamesExist(int& known) {
  if (known < 0) {
    known = 0;
    for (const oVariable& v : CamData.Variables)
      if (!v.Name.empty() && IsDigitChar(v.Name[0])) known = 1;
  }
  return known == 1;
}

String Evaluate(std::u16string_view token, int& digitNames);

}  // namespace

String EvaluateExpression(std::u16string_view token) {
  int digitNames = -1;
  return Evaluate(token, digitNames);
}

namespace {

String Evaluate(std::u16string_view token, int& digitNames) {
  // The usual token is one variable: most written numbers take this road.
  if (token.size() > 2 && token.front() == u'<' && token.back() == u'>' &&
      token.find_first_of(u"<>", 1) == token.size() - 1) {
    const Integer i = IndexOfVariable(token.substr(1, token.size() - 2));
    if (i >= 0) {
      const oVariable& v = CamData.Variables[i];
      if (v.Value == cTextVariableValue) return v.ValueStr;
      if (v.Value == cUndefinedValue) return cUndefinedResult;
      String text;
      if (v.SizeZa >= 1 && FormatVariableShort(v, text)) return SingleVariableResult(std::move(text), v.SizeZa);
    }
  }
  TDigitCounts counts;
  String text;
  size_t pos = 0;
  // Terms are read left to right; a value put into the text is not read again.
  for (;;) {
    const size_t lt = token.find(u'<', pos);
    const size_t gt = lt == String::npos ? String::npos : token.find(u'>', lt + 1);
    if (gt == String::npos) {
      text.append(token, pos);
      break;
    }
    text.append(token, pos, lt - pos);
    // Every written number passes here: the name is looked at in place.
    const std::u16string_view name = token.substr(lt + 1, gt - lt - 1);
    pos = gt + 1;

    const Integer i =
        !name.empty() && IsDigitChar(name[0]) && !DigitNamesExist(digitNames) ? -1 : IndexOfVariable(name);
    if (i >= 0) {
      const oVariable& v = CamData.Variables[i];
      if (v.Value == cTextVariableValue) return v.ValueStr;   // the whole result
      if (v.Value == cUndefinedValue) return cUndefinedResult;
      const String formatted = FormatVariable(v);
      MeasureDigits(formatted, counts);
      text += formatted;
    } else {
      const String literal(name);
      if (KnownVariableName && HasLetter(literal) && !KnownVariableName(literal)) throw EUnknownVariable(literal);
      if (TextToFloat(literal) == 0) return cUndefinedResult;
      text += literal;
    }
  }
  String result = ReduceArithmetic(text, token);
  if (counts.IntDigits != 0 || counts.FracDigits != 0) result = FormatResult(counts, result);
  return result;
}

}  // namespace

bool EvaluateCondition(const String& condition) {
  if (condition.size() < 3) return false;
  const std::vector<String> parts = SplitStringPadded(condition.substr(2, condition.size() - 3), u";", 3);
  const double a = TextToFloat(parts[0]);
  const double b = TextToFloat(parts[2]);
  const String& op = parts[1];
  if (op == u"=") return a == b;
  if (op == u">") return a > b;
  if (op == u"<") return a < b;
  if (op == u">=") return a >= b;
  if (op == u"<=") return a <= b;
  return false;
}

String ExpandTemplateLine(const String& line) {
  const bool hasToken = line.find(u'<') != String::npos;
  if (!hasToken && line.find(u'#') == String::npos) return line;

  TMarkedText out;
  int digitNames = -1;
  size_t pos = 0;
  while (pos < line.size()) {
    const size_t lt = line.find(u'<', pos);
    if (lt == String::npos) break;
    const size_t end = TokenEnd(line, lt);
    if (end == String::npos) break;   // no token end: the rest stays as written
    out.Append(std::u16string_view(line).substr(pos, lt - pos), true);
    const std::u16string_view token = std::u16string_view(line).substr(lt, end - lt + 1);
    String value;
    try {
      value = Evaluate(token, digitNames);
    } catch (const EExpressionError& e) {
      throw EExpressionError(e.Message() + u" in the line \"" + ShownInput(line) + u"\"");
    }
    if (value == cUndefinedResult) {
      out.Truncate(DropLastWord(out.Text).size());
      value.clear();
    }
    out.Append(value, false);
    pos = end + 1;
  }
  out.Append(std::u16string_view(line).substr(pos), true);
  if (hasToken) out.TrimBlanks();

  const size_t hash = out.Find(u'#', 0);
  if (hash == String::npos) return out.Text;

  // '#(a;op;b){then}' and an optional 'ELSE{else}' directly behind; a part
  // that is not closed takes in the rest of the line.
  const String& text = out.Text;
  const size_t close = out.Find(u')', hash + 1);
  const size_t condEnd = close == String::npos ? text.size() : close + 1;
  const String condition = text.substr(hash, condEnd - hash);
  String thenPart, elsePart, after;
  const size_t thenOpen = out.Find(u'{', condEnd);
  if (thenOpen != String::npos) {
    const size_t thenClose = out.Find(u'}', thenOpen + 1);
    if (thenClose == String::npos) {
      thenPart = text.substr(thenOpen);
    } else {
      thenPart = text.substr(thenOpen, thenClose - thenOpen + 1);
      const size_t next = thenClose + 1;
      bool hasElse = next + 4 <= text.size() && UpperCase(text.substr(next, 4)) == u"ELSE";
      for (size_t i = next; hasElse && i < next + 4; ++i) hasElse = out.FromTemplate[i];
      if (!hasElse) {
        after = text.substr(next);
      } else {
        const size_t elseOpen = out.Find(u'{', next + 4);
        const size_t elseClose = elseOpen == String::npos ? String::npos : out.Find(u'}', elseOpen + 1);
        if (elseOpen != String::npos) {
          if (elseClose == String::npos) {
            elsePart = text.substr(elseOpen);
          } else {
            elsePart = text.substr(elseOpen, elseClose - elseOpen + 1);
            after = text.substr(elseClose + 1);
          }
        }
      }
    }
  }
  StripBraces(thenPart);
  StripBraces(elsePart);
  return text.substr(0, hash) + (EvaluateCondition(condition) ? thenPart : elsePart) + after;
}
