#pragma once
// A template line read as the language's rules say, step by step, with no
// plan and none of the expander's own reading: where a token ends, what its
// terms give, the arithmetic, the undefined word, the condition's parts and
// its comparison are all worked out here afresh. The compiled expansion
// must give the same line to the letter; the tests expand lines both ways
// side by side. Below the language it takes only what the language itself
// stands on: the variable table's entries and their written form, the text
// and number conversions, and the expander's errors.
#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "cam/CamData.h"
#include "cam/Template.h"
#include "cam/Variables.h"
#include "core/TextNum.h"

namespace template_test {

namespace oracle {

constexpr size_t npos = String::npos;
inline const String kUndefined = u"-9999999";

inline Char Upper(Char c) { return c >= u'a' && c <= u'z' ? static_cast<Char>(c - u'a' + u'A') : c; }

// The first entry of a name, any case; null when none.
inline const oVariable* Variable(std::u16string_view name) {
  for (const oVariable& v : CamData.Variables) {
    if (v.Name.size() != name.size()) continue;
    bool same = true;
    for (size_t i = 0; same && i < name.size(); ++i) same = Upper(v.Name[i]) == Upper(name[i]);
    if (same) return &v;
  }
  return nullptr;
}

// A token starts at a '<'. It runs to the end of its blank-delimited word
// where that word ends in '>', else to the first '>' after the '<'. npos:
// no '>' follows, and the rest of the line stays as written.
inline size_t TokenLast(const String& line, size_t lt) {
  size_t blank = lt + 1;
  while (blank < line.size() && line[blank] != u' ') ++blank;
  if (line[blank - 1] == u'>') return blank - 1;
  for (size_t i = lt + 1; i < line.size(); ++i)
    if (line[i] == u'>') return i;
  return npos;
}

inline bool IsOperator(Char c) { return c == u'*' || c == u'/' || c == u'+' || c == u'-'; }

// A result of the arithmetic, as text: ten decimals at most, and a whole
// number without its ".0" (an integer has no sign of zero).
inline String ResultText(double r) {
  String s = FloatToText(250, r);
  if (s.size() >= 2 && s.substr(s.size() - 2) == u".0") s.resize(s.size() - 2);
  return s == u"-0" ? String(u"0") : s;
}

// The arithmetic of a token whose terms are replaced: products and
// quotients first, then sums and differences, each left to right. An
// operator where an operand begins (the text's start, or right behind an
// operator) is that operand's sign. Without an operator the text stands
// as it is.
inline String Arithmetic(const String& text, std::u16string_view token) {
  std::vector<String> operands(1);
  std::vector<Char> operators;
  for (const Char c : text) {
    if (IsOperator(c) && !operands.back().empty()) {
      operators.push_back(c);
      operands.emplace_back();
    } else {
      operands.back() += c;
    }
  }
  if (operators.empty()) return text;
  std::vector<double> terms = {TextToFloat(operands[0])};
  std::vector<Char> sums;
  for (size_t k = 0; k < operators.size(); ++k) {
    const double v = TextToFloat(operands[k + 1]);
    if (operators[k] == u'*') {
      terms.back() *= v;
    } else if (operators[k] == u'/') {
      if (v == 0) throw EExpressionError(u"Division by zero in \"" + String(token) + u"\"");
      terms.back() /= v;
    } else {
      sums.push_back(operators[k]);
      terms.push_back(v);
    }
  }
  double r = terms[0];
  for (size_t k = 0; k < sums.size(); ++k) r = sums[k] == u'+' ? r + terms[k + 1] : r - terms[k + 1];
  return ResultText(r);
}

// A computed result brought to the widest decimals of the variables in it
// (`fraction`), rounded halves away from zero through its text (a value
// whole at that scale already, as every one beyond 2^53 is, stays as it
// is); the zeros behind its decimals kept only where the post-processor
// asks for them.
inline String Formatted(const String& result, size_t integer, size_t fraction) {
  double scale = 1;
  for (size_t k = 0; k < fraction; ++k) scale *= 10;
  double x = TextToFloat(result);
  if (std::fabs(x * scale) < 9007199254740992.0) x = TextToFloat(FloatToText(0, x * scale)) / scale;
  const String t = FloatToText(250, x);
  const size_t dot = t.find(u'.');
  const String whole = t.substr(0, dot);
  String decimals = dot == npos ? String() : t.substr(dot + 1);
  if (whole.size() <= integer && decimals.size() == fraction) return t;
  if (decimals.size() > fraction) decimals.resize(fraction);
  if (CamData.Setup.SupplementZero && decimals.size() < fraction) decimals.append(fraction - decimals.size(), u'0');
  if (decimals.empty() || decimals == u"0") return whole;
  return whole + u"." + decimals;
}

// A name that is no variable and holds a letter is a misspelt one where
// the generator tells which names it knows.
inline bool HoldsALetter(std::u16string_view name) {
  for (const Char c : name)
    if ((Upper(c) >= u'A' && Upper(c) <= u'Z') || c == u'_') return true;
  return false;
}

// The value of a token: its terms replaced left to right (a value put in
// is not read again), the arithmetic, and the decimals of its variables.
inline String Value(std::u16string_view token) {
  String text;
  size_t integer = 0, fraction = 0;
  size_t pos = 0;
  for (;;) {
    const size_t lt = token.find(u'<', pos);
    const size_t gt = lt == npos ? npos : token.find(u'>', lt + 1);
    if (gt == npos) {
      text += token.substr(pos);
      break;
    }
    text += token.substr(pos, lt - pos);
    const String name(token.substr(lt + 1, gt - lt - 1));
    pos = gt + 1;
    if (const oVariable* v = Variable(name)) {
      if (v->Value == cTextVariableValue) return v->ValueStr;   // the whole result
      if (v->Value == cUndefinedValue) return kUndefined;
      const String written = FormatVariableByText(*v);
      if (const size_t dot = written.find(u'.'); dot != npos) {
        integer = std::max(integer, dot);
        fraction = std::max(fraction, written.size() - dot - 1);
      }
      text += written;
    } else {
      if (KnownVariableName && HoldsALetter(name) && !KnownVariableName(name)) throw EUnknownVariable(name);
      if (TextToFloat(name) == 0) return kUndefined;
      text += name;
    }
  }
  const String result = Arithmetic(text, token);
  return integer != 0 || fraction != 0 ? Formatted(result, integer, fraction) : result;
}

// '#(a;op;b)': a and b read as numbers, op one of = > < >= <=; anything
// else, and a text too short to hold the brackets, is false.
inline bool Holds(const String& condition) {
  if (condition.size() < 3) return false;
  const String inner = condition.substr(2, condition.size() - 3);
  String part[3];
  size_t k = 0;
  for (const Char c : inner) {
    if (c == u';') {
      if (++k == 3) break;
    } else {
      part[k] += c;
    }
  }
  const double a = TextToFloat(part[0]), b = TextToFloat(part[2]);
  const String& op = part[1];
  if (op == u"=") return a == b;
  if (op == u">") return a > b;
  if (op == u"<") return a < b;
  if (op == u">=") return a >= b;
  if (op == u"<=") return a <= b;
  return false;
}

// The expanded line, each character marked as the template's own or put
// there by a token's value: only the template's own start or shape a
// condition.
struct TMarked {
  String text;
  std::vector<bool> own;

  void Append(std::u16string_view s, bool fromTemplate) {
    text += s;
    own.insert(own.end(), s.size(), fromTemplate);
  }
  void Cut(size_t from, size_t to) {
    text = text.substr(from, to - from);
    own = std::vector<bool>(own.begin() + static_cast<std::ptrdiff_t>(from),
                            own.begin() + static_cast<std::ptrdiff_t>(to));
  }
  size_t Find(Char c, size_t from) const {
    for (size_t i = from; i < text.size(); ++i)
      if (own[i] && text[i] == c) return i;
    return npos;
  }
};

// The first '#' starts the condition, which runs to the next ')'. The then
// branch runs from the next '{' to the next '}'; an ELSE right behind that
// '}' opens the else branch the same way. The line becomes the text before
// the '#', the branch the condition picks, and the text behind the last
// '}'. A part left open runs to the line's end, and nothing follows it.
inline String Resolved(const TMarked& m) {
  const String& t = m.text;
  const size_t hash = m.Find(u'#', 0);
  if (hash == npos) return t;
  const size_t close = m.Find(u')', hash + 1);
  const size_t conditionEnd = close == npos ? t.size() : close + 1;
  String thenPart, elsePart, after;
  // The branch opened at `open` into `part`: where the text behind it
  // begins, npos where it is left open.
  auto branch = [&](size_t open, String& part) {
    const size_t shut = m.Find(u'}', open + 1);
    part = t.substr(open + 1, (shut == npos ? t.size() : shut) - open - 1);
    return shut == npos ? npos : shut + 1;
  };
  if (const size_t thenOpen = m.Find(u'{', conditionEnd); thenOpen != npos) {
    const size_t behind = branch(thenOpen, thenPart);
    if (behind != npos) {
      bool isElse = behind + 4 <= t.size();
      for (size_t k = 0; isElse && k < 4; ++k) isElse = m.own[behind + k] && Upper(t[behind + k]) == u"ELSE"[k];
      if (!isElse) {
        after = t.substr(behind);
      } else if (const size_t elseOpen = m.Find(u'{', behind + 4); elseOpen != npos) {
        const size_t end = branch(elseOpen, elsePart);
        if (end != npos) after = t.substr(end);
      }
    }
  }
  return t.substr(0, hash) + (Holds(t.substr(hash, conditionEnd - hash)) ? thenPart : elsePart) + after;
}

}  // namespace oracle

inline String InterpretTemplateLine(const String& line) {
  using namespace oracle;
  const bool hasToken = line.find(u'<') != npos;
  if (!hasToken && line.find(u'#') == npos) return line;
  // Whether the template's own text holds a '#', outside every token.
  bool condition = false;
  for (size_t pos = 0; pos < line.size();) {
    const size_t lt = line.find(u'<', pos);
    const size_t last = lt == npos ? npos : TokenLast(line, lt);
    const size_t end = last == npos ? line.size() : lt;
    condition = condition || line.substr(pos, end - pos).find(u'#') != npos;
    if (last == npos) break;
    pos = last + 1;
  }
  TMarked m;
  size_t pos = 0;
  while (pos < line.size()) {
    const size_t lt = line.find(u'<', pos);
    if (lt == npos) break;
    const size_t last = TokenLast(line, lt);
    if (last == npos) break;
    m.Append(std::u16string_view(line).substr(pos, lt - pos), true);
    String value;
    try {
      value = Value(std::u16string_view(line).substr(lt, last - lt + 1));
    } catch (const EExpressionError& e) {
      throw EExpressionError(e.Message() + u" in the line \"" + ShownInput(line) + u"\"");
    }
    if (value == kUndefined && condition) {
      // In a line with a condition: a side of the condition is the
      // undefined number itself; elsewhere the address word goes, back to
      // the last blank or the last brace of the template's own.
      const size_t hash = m.Find(u'#', 0);
      if (hash != npos && m.Find(u')', hash + 1) == npos) {
        m.Append(value, false);
      } else {
        size_t kept = m.text.size();
        while (kept > 0 && m.text[kept - 1] != u' ' &&
               !(m.own[kept - 1] && (m.text[kept - 1] == u'{' || m.text[kept - 1] == u'}')))
          --kept;
        m.Cut(0, kept);
      }
    } else if (value == kUndefined) {
      // The address word in front of an undefined value goes with it:
      // everything behind the last blank.
      const size_t blank = m.text.rfind(u' ');
      const size_t kept = blank == npos ? 0 : blank + 1;
      m.Cut(0, kept);
    } else {
      m.Append(value, false);
    }
    pos = last + 1;
  }
  m.Append(std::u16string_view(line).substr(pos), true);
  if (hasToken) {
    size_t b = 0, e = m.text.size();
    while (b < e && m.text[b] <= u' ') ++b;
    while (e > b && m.text[e - 1] <= u' ') --e;
    m.Cut(b, e);
  }
  return Resolved(m);
}

}  // namespace template_test
