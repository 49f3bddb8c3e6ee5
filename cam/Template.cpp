#include "cam/Template.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cam/CamData.h"
#include "core/Language.h"
#include "core/TextNum.h"

std::function<bool(const String& name)> KnownVariableName;

namespace {

constexpr Char kBlank = u' ';

bool HasLetter(std::u16string_view s) {
  for (Char c : s)
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_') return true;
  return false;
}

bool IsOperatorChar(Char c) { return c == u'*' || c == u'/' || c == u'+' || c == u'-'; }

}  // namespace

namespace {

String ResultText(double r) {
  String s = FloatToText(250, r);
  if (s.size() >= 2 && s.compare(s.size() - 2, 2, u".0") == 0) s.resize(s.size() - 2);
  if (s == u"-0") s = u"0";
  return s;
}

// The arithmetic of a token whose terms are all replaced: '*' and '/' before
// '+' and '-', each level left to right. An operator at the start of the text
// or directly behind another operator is a sign of the operand it precedes.
void ReduceArithmetic(std::u16string_view text, std::u16string_view token, String& result) {
  // Read in one pass over the text, the operands in place: products and
  // quotients gather into a term, and each finished term joins the sum left
  // to right, the same operations in the same order as term by term.
  const std::u16string_view all = text;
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
        if (v == 0) throw EExpressionError(FormatMessageOr(736, u"Division by zero in \"%s\"", {String(token)}));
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
  if (!anyOperator) {   // a signed number
    result.assign(text);
    return;
  }
  operand(all.size(), 0);
  result = ResultText(sum);
}

}  // namespace

// Where the token starting at the '<' at `lt` ends (its last character):
// when the blank-delimited word ends with '>', the whole word; otherwise the
// first '>' after the '<'. npos when the line has no '>' after it.
size_t TokenEnd(const String& line, size_t lt) {
  size_t blank = line.find(kBlank, lt + 1);
  size_t stop = blank == String::npos ? line.size() : blank;
  if (stop > lt + 1 && line[stop - 1] == u'>') return stop - 1;
  return line.find(u'>', lt + 1);
}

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
void ToSingleVariableResult(String& formatted, size_t decimals) {
  if (CamData.Setup.SupplementZero) return;
  const size_t dot = formatted.size() - decimals - 1;
  size_t end = formatted.size();
  while (end > dot + 1 && formatted[end - 1] == u'0') --end;
  if (end == formatted.size()) return;
  if (end == dot + 1) {
    // A whole number: written with its ".0" when one decimal was asked for.
    if (decimals == 1) return;
    end = dot;
  }
  formatted.resize(end);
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
      if (v.SizeZa >= 1 && FormatVariableShort(v, text)) {
        ToSingleVariableResult(text, v.SizeZa);
        return text;
      }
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
  String result;
  ReduceArithmetic(text, token, result);
  if (counts.IntDigits != 0 || counts.FracDigits != 0) result = FormatResult(counts, result);
  return result;
}

}  // namespace

namespace {

// A part of a condition read as a number. The usual one is a whole number
// ("1", "-2"): its digits give what the text reader gives, bit for bit.
double ConditionNumber(std::u16string_view part) {
  const size_t first = !part.empty() && part[0] == u'-' ? 1 : 0;
  if (first == part.size() || part.size() > 15) return TextSpanToFloat(part);
  double v = 0;
  for (size_t i = first; i < part.size(); ++i) {
    if (part[i] < u'0' || part[i] > u'9') return TextSpanToFloat(part);
    v = v * 10.0 + (part[i] - u'0');
  }
  return first ? -v : v;
}

// The condition '#(a;op;b)' read in place: the parts between its ';' (a
// missing one empty), the first and third read as numbers by `read`
// (EvaluateCondition takes the text reader itself).
bool ConditionHolds(std::u16string_view condition, double (*read)(std::u16string_view) = TextSpanToFloat) {
  if (condition.size() < 3) return false;
  const std::u16string_view inner = condition.substr(2, condition.size() - 3);
  std::u16string_view parts[3];
  size_t from = 0;
  for (size_t k = 0; k < 3 && from <= inner.size(); ++k) {
    const size_t semicolon = inner.find(u';', from);
    const size_t end = semicolon == std::u16string_view::npos ? inner.size() : semicolon;
    parts[k] = inner.substr(from, end - from);
    if (semicolon == std::u16string_view::npos) break;
    from = semicolon + 1;
  }
  const double a = read(parts[0]);
  const double b = read(parts[2]);
  const std::u16string_view op = parts[1];
  if (op == u"=") return a == b;
  if (op == u">") return a > b;
  if (op == u"<") return a < b;
  if (op == u">=") return a >= b;
  if (op == u"<=") return a <= b;
  return false;
}

}  // namespace

bool EvaluateCondition(const String& condition) { return ConditionHolds(condition); }

// ---- Compiled template lines ---------------------------------------------
//
// A template line is read once: where its tokens stand, the terms of each,
// which text between them is the template's own, whether it can hold a
// condition. The lines of the definition file's macros are read so when
// the file is loaded; a line made up elsewhere when it is first expanded.
// Expanding a line then runs through that plan and looks no name up (each
// term keeps the index its variable had in the table's generation), reads no
// number back from text and builds the line in buffers that are kept from
// line to line. It gives the same text as the line read as written, token
// by token (the tests read it so beside the plan).

namespace {

struct TSpan {
  size_t Begin = 0, Size = 0;
};

struct TCompiledTerm {
  TSpan Name;
  bool NameHasLetter = false;
  // The name read as a number: a term that names no variable and reads as
  // 0 makes its token undefined.
  double Number = 0;
  bool PlainNumber = false;   // an optional '-', digits, at most one '.'
  TVariableSlot Slot;
};

// The most characters a token written the direct way takes: a number's
// sign, integer digits, point and decimals (see kMostUnitsChars).
constexpr size_t kMostDirectChars = 32;

struct TCompiledToken {
  TSpan Whole;   // from its '<' to its last '>'
  bool Single = false;   // '<name>' and nothing else
  // Terms joined by one operator each and nothing else around them
  // ('<EndX>*<2>'): the arithmetic runs on the terms' numbers directly.
  bool Joined = false;
  std::vector<Char> Operators;   // Operators[k] joins Terms[k] and Terms[k + 1]
  // '<name>*<k>' with k a whole number other than 0: the product's digits
  // are those of the variable's written units times k (0: no such token).
  Int64 Factor = 0;
  // Texts[0] Terms[0] Texts[1] ... Terms[n-1] Texts[n].
  std::vector<TSpan> Texts;
  std::vector<TCompiledTerm> Terms;
  // A single variable's text, and what it was written from: a run writes
  // its feed, its speed and an axis that stands still line after line.
  struct TLastWritten {
    bool Valid = false;
    double Value = 0;
    Byte SizeZa = 0;
    bool Zeros = false;
    String Text;
    bool Holds(const oVariable& v) const {
      return Valid && std::memcmp(&Value, &v.Value, sizeof Value) == 0 && SizeZa == v.SizeZa &&
             Zeros == CamData.Setup.SupplementZero;
    }
    void Keep(const oVariable& v, const String& text) {
      Value = v.Value;
      SizeZa = v.SizeZa;
      Zeros = CamData.Setup.SupplementZero;
      Text = text;
      Valid = true;
    }
  } Last;
  // For the direct way (see TDirectOutcome), while the table's names stay
  // as TDirectPlan::Generation found them: the index of the token's first
  // variable (-1: none), whether a product's factor names a variable.
  Integer DirectIndex = -1;
  bool FactorIsVariable = false;
  // The value the direct way wrote last, and its text once it wrote the
  // same value twice running (Valid): a run writes its feed and speed line
  // after line.
  struct TWrittenText {
    bool Valid = false;
    bool Zeros = false;
    Byte SizeZa = 0;
    Byte Size = 0;
    double Value = 0;
    Char Text[kMostDirectChars] = {};
  } Written;
};

// A range of a line's skeleton: its pieces with every token one character
// of a value.
struct TSkeletonRange {
  size_t Begin = 0, End = 0;
};

// A part of the expanded line: a token's value, or text of the line.
struct TLinePart {
  bool Token = false;
  size_t Index = 0;   // of the token
  TSpan Text;         // of the line
};

// The parts of a line's condition in its skeleton (see PlanCondition), and
// what they are made of.
struct TConditionPlan {
  bool Valid = false;
  size_t Hash = 0;           // the text before it is kept
  size_t ConditionEnd = 0;   // behind its ')'
  TSkeletonRange Then, Else, After;   // the branches without their braces
  std::vector<TLinePart> BeforeParts, ConditionParts, ThenParts, ElseParts, AfterParts;
  // The first token behind the condition: the condition is known when it
  // comes. Whether each token is written when the condition holds and when
  // it does not.
  size_t FirstTokenBehind = 0;
  std::vector<char> WrittenIfHolds, WrittenOtherwise;
};

// A line written straight into the output in one pass, from its literal
// runs and its tokens' numbers, with no text of a part or of the line built
// on the way. It takes the lines whose every written token is one variable,
// or one variable times a whole number ('<EndX>*<2>'), and a move line's
// condition whose values stay as they were ('#(<Facing>;=;1)'): what the
// general way (RunTemplate) writes for them, to the letter. A value it does
// not write so (a text, an undefined value, a long form), a condition's
// input that changed, or a token left out that might not give a value sends
// the line the general way, which then writes it whole.
struct TDirectOutcome {
  bool Possible = false;
  // The parts written: the text before a condition [0, BeforeEnd), the
  // branch taken [BeforeEnd, AfterBegin) and the text behind it.
  std::vector<TLinePart> Parts;
  size_t BeforeEnd = 0, AfterBegin = 0;
  size_t Room = 0;   // the most characters the parts write
  // The terms of the tokens behind the condition this outcome leaves out:
  // the general way leaves those unformatted only where they surely give a
  // value (see SurelyGivesAValue), each term a defined number below Bound
  // in size, or where it names no variable, a number that may stand so.
  struct TLeftOutTerm {
    size_t Token = 0, Term = 0;
    double Bound = 0;
    bool NumberGives = false;
    Integer Index = -1;   // its variable's, for TDirectPlan::Generation
  };
  std::vector<TLeftOutTerm> LeftOut;
  // What those terms ask, for the table's names as TDirectPlan::Generation
  // found them: each variable once, below the smallest bound its terms
  // set; Blocked where a term names no variable and no number that may
  // stand so.
  struct TLeftOutCheck {
    Integer Index = -1;
    double Bound = 0;
  };
  std::vector<TLeftOutCheck> Checks;
  bool Blocked = false;
};

// A term of the condition as it was when the condition was last decided:
// its variable's index (-1: a number, no variable), value and decimals.
struct TConditionInput {
  Integer Index = -1;
  double Value = 0;
  Byte SizeZa = 0;
};

struct TDirectPlan {
  TDirectOutcome Outcomes[2];   // the condition holds, it does not; without one [0]
  // The line with room behind it: its literal runs are copied eight
  // characters at a time.
  String Padded;
  // The table generation and size the tokens' indices hold for (0: none).
  Int64 Generation = 0;
  size_t TableSize = 0;
  std::vector<size_t> ConditionTokens;
  // The last decision and what it was made from: the condition's text is
  // made of its terms' values, their decimals and the kept zeros alone, so
  // while they stay the decision stands.
  bool Known = false;
  bool Holds = false;
  bool Zeros = false;
  std::vector<TConditionInput> Inputs;
};

struct TCompiledTemplate {
  String Line;
  bool Verbatim = false;   // neither '<' nor '#': written as it stands
  bool HasAngle = false;   // a '<' anywhere: the expanded line is trimmed
  bool Condition = false;  // a '#' among the template's own characters
  bool Refuses = false;    // a '!' anywhere: the line may refuse the program
  // Pieces[0] Tokens[0] Pieces[1] ... Tokens[n-1] Pieces[n]; the last piece
  // runs to the line's end.
  std::vector<TSpan> Pieces;
  std::vector<TCompiledToken> Tokens;
  // Where each piece begins in the skeleton; token k stands behind piece k.
  std::vector<size_t> PieceStart;
  TConditionPlan Plan;
  TDirectPlan Direct;
};

// The spans are cut from the line they are read from: no bound to check.
inline std::u16string_view View(const String& line, TSpan s) { return {line.data() + s.Begin, s.Size}; }

// The largest whole factor a product of a variable is written from
// directly (see TCompiledToken::Factor).
constexpr double kMostFactor = 1000;

TCompiledToken CompileToken(const String& line, size_t lt, size_t end) {
  TCompiledToken t;
  t.Whole = {lt, end - lt + 1};
  const std::u16string_view token = View(line, t.Whole);
  t.Single = token.size() > 2 && token.find_first_of(u"<>", 1) == token.size() - 1;
  // Each term begins at a '<': as many as there are, at most.
  size_t opens = 0;
  for (Char c : token) opens += c == u'<';
  t.Terms.reserve(opens);
  t.Texts.reserve(opens + 1);
  // The terms as the evaluation reads them: from each '<' to the first '>'
  // after it; the text around them stays as written.
  size_t pos = 0;
  for (;;) {
    const size_t a = token.find(u'<', pos);
    const size_t b = a == String::npos ? String::npos : token.find(u'>', a + 1);
    if (b == String::npos) {
      t.Texts.push_back({lt + pos, token.size() - pos});
      break;
    }
    t.Texts.push_back({lt + pos, a - pos});
    TCompiledTerm term;
    term.Name = {lt + a + 1, b - a - 1};
    const std::u16string_view name = View(line, term.Name);
    term.NameHasLetter = HasLetter(name);
    term.Number = TextSpanToFloat(name);
    t.Terms.push_back(term);
    pos = b + 1;
  }
  // A term that names no variable takes part as its own text: only a plain
  // number reads as one operand whatever stands beside it.
  t.Joined = t.Terms.size() >= 2 && t.Texts.front().Size == 0 && t.Texts.back().Size == 0;
  for (size_t k = 1; t.Joined && k + 1 < t.Texts.size(); ++k) {
    const std::u16string_view between = View(line, t.Texts[k]);
    t.Joined = between.size() == 1 && IsOperatorChar(between[0]);
    if (t.Joined) t.Operators.push_back(between[0]);
  }
  for (TCompiledTerm& term : t.Terms) term.PlainNumber = IsPlainTermNumber(View(line, term.Name));
  if (!t.Joined) t.Operators.clear();
  if (t.Joined && t.Terms.size() == 2 && t.Operators[0] == u'*') {
    const TCompiledTerm& k = t.Terms[1];
    const bool whole = k.PlainNumber && View(line, k.Name).find(u'.') == std::u16string_view::npos;
    if (whole && k.Number != 0 && std::fabs(k.Number) <= kMostFactor) t.Factor = static_cast<Int64>(k.Number);
  }
  return t;
}

TCompiledTemplate CompileTemplate(const String& line) {
  TCompiledTemplate t;
  t.Line = line;
  t.HasAngle = line.find(u'<') != String::npos;
  t.Verbatim = !t.HasAngle && line.find(u'#') == String::npos;
  t.Refuses = line.find(u'!') != String::npos;
  if (t.Verbatim) return t;
  // Each token begins at a '<': as many as there are, at most.
  size_t opens = 0;
  for (Char c : line) opens += c == u'<';
  t.Tokens.reserve(opens);
  t.Pieces.reserve(opens + 1);
  size_t pos = 0;
  while (pos < line.size()) {
    const size_t lt = line.find(u'<', pos);
    if (lt == String::npos) break;
    const size_t end = TokenEnd(line, lt);
    if (end == String::npos) break;   // no token end: the rest stays as written
    t.Pieces.push_back({pos, lt - pos});
    t.Tokens.push_back(CompileToken(line, lt, end));
    pos = end + 1;
  }
  t.Pieces.push_back({pos, line.size() - pos});
  for (const TSpan& p : t.Pieces) t.Condition = t.Condition || View(line, p).find(u'#') != std::u16string_view::npos;
  return t;
}

// Whether character i of a line came from the template itself, not from a
// token's value: `values` are the values' spans [begin, end), in order.
bool IsTemplateCharacter(const std::vector<std::pair<size_t, size_t>>& values, size_t i) {
  for (const auto& [first, last] : values) {
    if (i < first) return true;
    if (i < last) return false;
  }
  return true;
}

// The first template character c of the text at or after `from`; npos when
// none.
size_t FindTemplateCharacter(std::u16string_view text, const std::vector<std::pair<size_t, size_t>>& values, Char c,
                             size_t from) {
  size_t k = 0;
  while (k < values.size() && values[k].second <= from) ++k;
  for (size_t i = from; i < text.size(); ++i) {
    if (k < values.size() && i >= values[k].first) {
      i = values[k++].second - 1;
      continue;
    }
    if (text[i] == c) return i;
  }
  return String::npos;
}

// The line being built where it may hold a condition: only the template's
// own characters can start or shape one, so the spans that tokens' values
// put there are kept beside the text (in order, none empty).
struct TValueMarkedText {
  String Text;
  std::vector<std::pair<size_t, size_t>> Values;   // [begin, end)

  void Clear() {
    Text.clear();
    Values.clear();
  }
  void AppendTemplate(std::u16string_view s) { Text += s; }
  void AppendValue(std::u16string_view s) {
    if (s.empty()) return;
    const size_t begin = Text.size();
    Text += s;
    if (!Values.empty() && Values.back().second == begin)
      Values.back().second = Text.size();
    else
      Values.emplace_back(begin, Text.size());
  }
  void Truncate(size_t n) {
    Text.resize(n);
    while (!Values.empty() && Values.back().first >= n) Values.pop_back();
    if (!Values.empty() && Values.back().second > n) Values.back().second = n;
  }
  void TrimBlanks() {
    size_t b = 0, e = Text.size();
    while (b < e && Text[b] <= u' ') ++b;
    while (e > b && Text[e - 1] <= u' ') --e;
    Truncate(e);
    if (b == 0) return;
    Text.erase(0, b);
    size_t kept = 0;
    for (auto [first, last] : Values) {
      if (last <= b) continue;
      Values[kept++] = {std::max(first, b) - b, last - b};
    }
    Values.resize(kept);
  }
};

// Where the condition's parts lie in the skeleton, when its shape does not
// depend on the values: every token gives a value that is not empty, and the
// condition, its branch and its ELSE branch are closed. Tokens' values are
// no template characters, so the parts lie where they lie in the skeleton.
void PlanCondition(TCompiledTemplate& t) {
  TValueMarkedText skeleton;
  t.PieceStart.clear();
  for (size_t k = 0; k < t.Pieces.size(); ++k) {
    t.PieceStart.push_back(skeleton.Text.size());
    skeleton.AppendTemplate(View(t.Line, t.Pieces[k]));
    if (k < t.Tokens.size()) skeleton.AppendValue(u"\x01");
  }
  // Cut as every expanded line is cut.
  const String& text = skeleton.Text;
  TTemplateCondition cut;
  if (!SplitTemplateCondition(text, skeleton.Values, cut) || !cut.Closed) return;
  auto range = [&text](std::u16string_view part) {
    const size_t begin = static_cast<size_t>(part.data() - text.data());
    return TSkeletonRange{begin, begin + part.size()};
  };
  TConditionPlan& plan = t.Plan;
  plan.Hash = cut.Before.size();
  plan.ConditionEnd = plan.Hash + cut.Condition.size();
  plan.Then = range(cut.Then);
  plan.Else = range(cut.Else);
  plan.After = range(cut.After);
  // What each part is made of.
  auto partsOf = [&t](size_t from, size_t to) {
    std::vector<TLinePart> parts;
    for (size_t k = 0; k < t.Pieces.size(); ++k) {
      const size_t begin = t.PieceStart[k], end = begin + t.Pieces[k].Size;
      if (begin >= to) break;
      const size_t a = std::max(begin, from), b = std::min(end, to);
      if (a < b) parts.push_back({false, 0, {t.Pieces[k].Begin + (a - begin), b - a}});
      if (k < t.Tokens.size() && from <= end && end < to) parts.push_back({true, k, {}});
    }
    return parts;
  };
  plan.BeforeParts = partsOf(0, plan.Hash);
  plan.ConditionParts = partsOf(plan.Hash, plan.ConditionEnd);
  plan.ThenParts = partsOf(plan.Then.Begin, plan.Then.End);
  plan.ElseParts = partsOf(plan.Else.Begin, plan.Else.End);
  plan.AfterParts = partsOf(plan.After.Begin, plan.After.End);
  plan.FirstTokenBehind = t.Tokens.size();
  for (size_t k = 0; k < t.Tokens.size(); ++k) {
    const size_t at = t.PieceStart[k] + t.Pieces[k].Size;
    if (at >= plan.ConditionEnd && plan.FirstTokenBehind == t.Tokens.size()) plan.FirstTokenBehind = k;
    auto within = [at](const TSkeletonRange& r) { return r.Begin <= at && at < r.End; };
    plan.WrittenIfHolds.push_back(at < plan.ConditionEnd || within(plan.Then) || within(plan.After));
    plan.WrittenOtherwise.push_back(at < plan.ConditionEnd || within(plan.Else) || within(plan.After));
  }
  plan.Valid = true;
}

// Literal runs are copied in chunks of this many characters.
constexpr size_t kLiteralChunk = 8;

// The largest value a token left out unwritten may hold (see
// SurelyGivesAValue).
constexpr double kMostLeftOutBound = 1e6;

// The parts each outcome writes directly, where every token among them can
// be written so (see TDirectOutcome).
void PlanDirect(TCompiledTemplate& t) {
  if (t.Verbatim) return;
  t.Direct.Padded = t.Line + String(kLiteralChunk, u' ');
  auto direct = [&t](const TLinePart& part) {
    return !part.Token || t.Tokens[part.Index].Single || t.Tokens[part.Index].Factor != 0;
  };
  auto finish = [&](TDirectOutcome& o) {
    o.Possible = std::all_of(o.Parts.begin(), o.Parts.end(), direct);
    for (const TLinePart& part : o.Parts) o.Room += part.Token ? kMostDirectChars : part.Text.Size;
    o.Room += kLiteralChunk;
    // Only what SurelyGivesAValue can vouch for is left out unformatted.
  };
  // What SurelyGivesAValue asks of a token left out, term by term.
  auto leaveOut = [&t](TDirectOutcome& o, size_t k) {
    const TCompiledToken& token = t.Tokens[k];
    const bool pair = token.Joined && token.Terms.size() == 2 && token.Operators[0] != u'/';
    if (!token.Single && !pair) o.Possible = false;
    const double bound = token.Single ? kMostLeftOutBound : 3000;
    for (size_t j = 0; j < token.Terms.size(); ++j) {
      const TCompiledTerm& term = token.Terms[j];
      const bool number = !token.Single && term.PlainNumber && term.Number != 0 && std::fabs(term.Number) < bound;
      o.LeftOut.push_back({k, j, bound, number});
    }
  };
  if (!t.Condition) {
    TDirectOutcome& o = t.Direct.Outcomes[0];
    for (size_t k = 0; k < t.Tokens.size(); ++k) {
      if (t.Pieces[k].Size > 0) o.Parts.push_back({false, 0, t.Pieces[k]});
      o.Parts.push_back({true, k, {}});
    }
    if (t.Pieces.back().Size > 0) o.Parts.push_back({false, 0, t.Pieces.back()});
    o.BeforeEnd = o.AfterBegin = o.Parts.size();
    finish(o);
    return;
  }
  const TConditionPlan& plan = t.Plan;
  if (!plan.Valid) return;
  for (const TLinePart& part : plan.ConditionParts)
    if (part.Token) t.Direct.ConditionTokens.push_back(part.Index);
  for (const bool holds : {true, false}) {
    TDirectOutcome& o = t.Direct.Outcomes[holds ? 0 : 1];
    const std::vector<TLinePart>& branch = holds ? plan.ThenParts : plan.ElseParts;
    o.Parts = plan.BeforeParts;
    o.BeforeEnd = o.Parts.size();
    o.Parts.insert(o.Parts.end(), branch.begin(), branch.end());
    o.AfterBegin = o.Parts.size();
    o.Parts.insert(o.Parts.end(), plan.AfterParts.begin(), plan.AfterParts.end());
    const std::vector<char>& written = holds ? plan.WrittenIfHolds : plan.WrittenOtherwise;
    finish(o);
    for (size_t k = plan.FirstTokenBehind; k < t.Tokens.size(); ++k)
      if (!written[k]) leaveOut(o, k);
  }
}

std::unique_ptr<TCompiledTemplate> MakeCompiled(const String& line) {
  auto t = std::make_unique<TCompiledTemplate>(CompileTemplate(line));
  if (t->Condition) PlanCondition(*t);
  PlanDirect(*t);
  return t;
}

// Template lines made up elsewhere (tests, a refusal's marked line), by
// their text. The bound keeps them from piling up.
constexpr size_t kMostCompiledLines = 4096;

bool SameText(const String& a, const String& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Char)) == 0;
}

// The plans of the loaded lines by their text: the keys are the plans' own
// copies of it, so they hold however the macro table changes.
using TPlansByText = std::unordered_map<std::u16string_view, TCompiledTemplate*>;

struct TCompiledStore {
  // The lines of the loaded macros, by where their text lies in the macro
  // table: found without hashing their text. A line gets its plan when it
  // is first written (null until then): a compilation writes the lines of a
  // few macros of the many a definition file holds. A table replaced since
  // may put another line where one lay: the text is compared before a plan
  // is taken.
  std::unordered_map<const Char*, TCompiledTemplate*> Loaded;
  // Their plans, one for each text: lines written alike in several macros
  // share one (what a plan keeps from its last run is kept by the text it
  // was written from, so it holds for every line of that text).
  std::vector<std::unique_ptr<TCompiledTemplate>> LoadedPlans;
  TPlansByText LoadedByText;
  std::unordered_map<String, std::unique_ptr<TCompiledTemplate>> Other;
  // A run writes one template line over and over: the last one is checked
  // first.
  TCompiledTemplate* Last = nullptr;
};

TCompiledStore& Store() {
  // Kept to the end of the program and never taken apart: a process ends
  // with its last listing, and freeing every plan then only costs time.
  static TCompiledStore& store = *new TCompiledStore;
  return store;
}

// The plan of a line of the loaded macros written for the first time: the
// one of a line of the same text, or a new one.
TCompiledTemplate* LoadedPlan(TCompiledStore& store, const String& line) {
  const auto found = store.LoadedByText.find(line);
  if (found != store.LoadedByText.end()) return found->second;
  TCompiledTemplate* plan = store.LoadedPlans.emplace_back(MakeCompiled(line)).get();
  store.LoadedByText.emplace(plan->Line, plan);
  return plan;
}

TCompiledTemplate& CompiledTemplate(const String& line) {
  TCompiledStore& store = Store();
  if (store.Last && SameText(store.Last->Line, line)) return *store.Last;
  const auto loaded = store.Loaded.find(line.data());
  if (loaded != store.Loaded.end()) {
    // Every registered place holds one plan at most, so whatever a replaced
    // table puts there adds no more than the table had lines.
    if (!loaded->second) loaded->second = LoadedPlan(store, line);
    if (SameText(loaded->second->Line, line)) return *(store.Last = loaded->second);
  }
  const auto found = store.Other.find(line);
  if (found != store.Other.end()) return *(store.Last = found->second.get());
  if (store.Other.size() >= kMostCompiledLines) {
    store.Other.clear();
    store.Last = nullptr;
  }
  return *(store.Last = store.Other.emplace(line, MakeCompiled(line)).first->second.get());
}


// The buffers of one expansion, kept from line to line.
struct TExpansionBuffers {
  String Value;        // a token's value
  String Expression;   // a token's terms replaced, before the arithmetic
  TValueMarkedText Marked;   // the line, where it may hold a condition
  TFormattedNumber Number;   // a term's value as the listing writes it
  std::vector<Char> Direct;  // a line written the direct way
  // A line with a condition: each token's value, whether it was left out,
  // the condition's text.
  std::vector<String> TokenValues;
  std::vector<char> Skipped;
  String Condition;
  // The condition read last and what it gave: a run writes the same
  // condition line after line.
  String LastCondition;
  bool LastHolds = false;
  bool HasLast = false;
};

TExpansionBuffers& Buffers() {
  static TExpansionBuffers buffers;
  return buffers;
}

void MeasureDigitsOf(std::u16string_view formatted, TDigitCounts& counts) {
  const size_t dot = formatted.find(u'.');
  if (dot == std::u16string_view::npos) return;
  counts.IntDigits = std::max<Integer>(counts.IntDigits, static_cast<Integer>(dot));
  counts.FracDigits = std::max<Integer>(counts.FracDigits, static_cast<Integer>(formatted.size() - dot - 1));
}

constexpr size_t kMostJoinedTerms = 16;

// 10^0 .. 10^9: the short forms have at most nine decimals.
constexpr UInt64 kUnitPowers[] = {1ull,      10ull,      100ull,      1000ull,      10000ull,
                                  100000ull, 1000000ull, 10000000ull, 100000000ull, 1000000000ull};
// 10^0 .. 10^19: where the digits of a whole number end.
constexpr UInt64 kTenPowers[] = {1ull,
                                 10ull,
                                 100ull,
                                 1000ull,
                                 10000ull,
                                 100000ull,
                                 1000000ull,
                                 10000000ull,
                                 100000000ull,
                                 1000000000ull,
                                 10000000000ull,
                                 100000000000ull,
                                 1000000000000ull,
                                 10000000000000ull,
                                 100000000000000ull,
                                 1000000000000000ull,
                                 10000000000000000ull,
                                 100000000000000000ull,
                                 1000000000000000000ull,
                                 10000000000000000000ull};

// The arithmetic of a joined token on its operands: the operations of
// ReduceArithmetic in the same order, '*' and '/' gathered into a term and
// each term joining the sum left to right.
double ReduceJoined(const double* operands, const std::vector<Char>& operators, std::u16string_view token) {
  double sum = 0, term = operands[0];
  Char sumOp = 0;
  for (size_t k = 0; k <= operators.size(); ++k) {
    const Char next = k < operators.size() ? operators[k] : Char(0);
    if (next == u'*' || next == u'/') {
      const double v = operands[k + 1];
      if (next == u'*') {
        term *= v;
      } else {
        if (v == 0) throw EExpressionError(FormatMessageOr(736, u"Division by zero in \"%s\"", {String(token)}));
        term /= v;
      }
      continue;
    }
    sum = sumOp == 0 ? term : sumOp == u'+' ? sum + term : sum - term;
    sumOp = next;
    if (k < operators.size()) term = operands[k + 1];
  }
  return sum;
}

// Writes a result from its units (below).
bool FormatUnitsAsResult(Int64 signedUnits, const TDigitCounts& counts, String& out);

// FormatResult(counts, ResultText(r)) for a result that lies within far less
// than its last written decimal of a number m / 10^f with f the decimals
// asked for (f from 1 to 9, |m / 10^f| below 65536), without its texts: there
// the ten decimals of ResultText write that number exactly, reading them
// back and rounding to f decimals gives m, and m / 10^f written again gives
// the same digits. False for any other result, which takes the texts.
bool FormatDecimalsDirectly(double r, const TDigitCounts& counts, String& out) {
  const Integer f = counts.FracDigits;
  if (f < 1 || f > 9 || !std::isfinite(r) || !(std::fabs(r) < 65536)) return false;
  static constexpr Int64 kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
  const Extended scaled = Extended(r) * kPowers[f];
  // rint rounds as nearbyint does (the program never changes the rounding
  // mode) without saving and restoring the floating-point environment.
  const Extended m = std::rint(scaled);
  // Extended holds r * 10^f to about 1e-19 of its size: far within the
  // margin left to half a unit of the tenth decimal.
  if (!(std::fabs(Extended(r) - m / kPowers[f]) < 4e-11L)) return false;
  return FormatUnitsAsResult(static_cast<Int64>(m), counts, out);
}

// The most characters WriteUnitsAsResult writes: a sign, the digits of an
// Int64 and its point, the decimals padded to nine.
constexpr size_t kMostUnitsChars = 32;

// FormatResult(counts, ResultText(m / 10^f)) for f the decimals asked for,
// 1 to 9, and m / 10^f within the bounds FormatDecimalsDirectly keeps,
// written to `to`: its size.
size_t WriteUnitsAsResult(Int64 signedUnits, const TDigitCounts& counts, Char* to) {
  const Integer f = counts.FracDigits;
  const bool negative = signedUnits < 0;
  const UInt64 units = negative ? UInt64(0) - static_cast<UInt64>(signedUnits) : static_cast<UInt64>(signedUnits);
  // The digits of m, the last f of them the fraction; the fraction's zeros
  // at its end are cut, one digit always kept (FloatToText's "5.0").
  Char digits[24];
  size_t k = std::size(digits);
  UInt64 rest = units;
  // Two at a time: a division by 100 costs what one by 10 does.
  auto twoDigits = [&] {
    const unsigned pair = static_cast<unsigned>(rest % 100);
    digits[--k] = static_cast<Char>(u'0' + pair % 10);
    digits[--k] = static_cast<Char>(u'0' + pair / 10);
    rest /= 100;
  };
  Integer d = 0;
  for (; d + 2 <= f; d += 2) twoDigits();
  if (d < f) {
    digits[--k] = static_cast<Char>(u'0' + rest % 10);
    rest /= 10;
  }
  const size_t fractionBegin = k;
  while (rest >= 100) twoDigits();
  if (rest >= 10)
    twoDigits();
  else
    digits[--k] = static_cast<Char>(u'0' + rest);
  const size_t integerBegin = k;
  size_t fractionEnd = std::size(digits);
  while (fractionEnd > fractionBegin + 1 && digits[fractionEnd - 1] == u'0') --fractionEnd;
  // m is 0 or negative zero: written "0.0" without a sign, as FloatToText
  // writes a zero quotient.
  const bool minus = negative && units != 0;
  const size_t integerSize = (fractionBegin - integerBegin) + (minus ? 1 : 0);
  size_t fractionSize = fractionEnd - fractionBegin;
  Char* const begin = to;
  auto put = [&to](const Char* from, size_t n) {
    for (size_t i = 0; i < n; ++i) *to++ = from[i];
  };
  if (minus) *to++ = u'-';
  put(digits + integerBegin, fractionBegin - integerBegin);
  // FormatResult's rules on that text.
  if (static_cast<Integer>(integerSize) <= counts.IntDigits && static_cast<Integer>(fractionSize) == f) {
    *to++ = u'.';
    put(digits + fractionBegin, fractionSize);
    return static_cast<size_t>(to - begin);
  }
  if (static_cast<Integer>(fractionSize) > f) fractionSize = static_cast<size_t>(f);
  const bool pad = CamData.Setup.SupplementZero && static_cast<Integer>(fractionSize) < f;
  const size_t written = pad ? static_cast<size_t>(f) : fractionSize;
  const Char first = fractionSize > 0 ? digits[fractionBegin] : u'0';
  if (written == 0 || (written == 1 && first == u'0')) return static_cast<size_t>(to - begin);
  *to++ = u'.';
  put(digits + fractionBegin, fractionSize);
  if (pad)
    for (size_t i = fractionSize; i < static_cast<size_t>(f); ++i) *to++ = u'0';
  return static_cast<size_t>(to - begin);
}

bool FormatUnitsAsResult(Int64 signedUnits, const TDigitCounts& counts, String& out) {
  Char text[kMostUnitsChars];
  out.assign(text, WriteUnitsAsResult(signedUnits, counts, text));
  return true;
}

// A token of one variable alone, the common case: its text straight from
// the variable where that needs no arithmetic. False where the token goes
// the general way.
bool EvaluateSingleVariable(const String& line, TCompiledToken& token, TFormattedNumber& number, String& value) {
  TCompiledTerm& term = token.Terms[0];
  const Integer i = SlotIndexOfVariable(View(line, term.Name), term.Slot);
  if (i < 0) return false;
  const oVariable& v = CamData.Variables[static_cast<size_t>(i)];
  if (v.Value == cTextVariableValue) {
    value = v.ValueStr;
    return true;
  }
  if (v.Value == cUndefinedValue) {
    value = cUndefinedResult;
    return true;
  }
  if (token.Last.Holds(v)) {
    value = token.Last.Text;
    return true;
  }
  FormatVariableInto(v.Value, v.SizeZa, number);
  if (number.InBuffer && v.SizeZa == 0) {
    // Digits and a sign, no operator: the arithmetic gives the text.
    value.assign(number.Text());
    token.Last.Keep(v, value);
    return true;
  }
  // Zero takes the general way: its trailing zeros go otherwise.
  if (number.InBuffer && number.Units != 0) {
    value.assign(number.Text());
    ToSingleVariableResult(value, v.SizeZa);
    token.Last.Keep(v, value);
    return true;
  }
  return false;
}

// The digits a variable's short form writes before its point (its sign
// counted), and behind it, into `counts`, from its units.
void CountShortFormDigits(Int64 units, Byte sizeZa, TDigitCounts& counts) {
  if (sizeZa == 0) return;
  UInt64 integer =
      (units < 0 ? UInt64(0) - static_cast<UInt64>(units) : static_cast<UInt64>(units)) / kUnitPowers[sizeZa];
  Integer digitsBefore = units < 0 ? 2 : 1;
  for (; integer >= 10; integer /= 10) ++digitsBefore;
  counts.IntDigits = std::max(counts.IntDigits, digitsBefore);
  counts.FracDigits = std::max<Integer>(counts.FracDigits, sizeZa);
}

// A product '<name>*<k>' (see TCompiledToken::Factor) of a variable with
// decimals whose short form's units times k stay far within the bounds of
// FormatDecimalsDirectly: the result's units are that product, which the
// arithmetic on the operands read back as doubles rounds to as well. Its
// text written to `to` (room for kMostUnitsChars): its size; npos where
// the token goes the general way.
size_t WriteScaledVariable(const String& line, TCompiledToken& token, Char* to) {
  constexpr size_t kNone = std::u16string_view::npos;
  const Integer i = SlotIndexOfVariable(View(line, token.Terms[0].Name), token.Terms[0].Slot);
  if (i < 0 || SlotIndexOfVariable(View(line, token.Terms[1].Name), token.Terms[1].Slot) >= 0) return kNone;
  const oVariable& v = CamData.Variables[static_cast<size_t>(i)];
  if (v.Value == cTextVariableValue || v.Value == cUndefinedValue || v.SizeZa < 1 || v.SizeZa > 9) return kNone;
  Int64 units = 0;
  if (!ShortFormUnits(v.Value, v.SizeZa, units)) return kNone;
  // Below 1024 in size the doubles' rounding stays below 1e-11 of a unit
  // of the last decimal: they round to this product.
  const Int64 product = units * token.Factor;
  const UInt64 size = product < 0 ? UInt64(0) - static_cast<UInt64>(product) : static_cast<UInt64>(product);
  if (size >= 1024 * kUnitPowers[v.SizeZa]) return kNone;
  TDigitCounts counts;
  CountShortFormDigits(units, v.SizeZa, counts);
  return WriteUnitsAsResult(product, counts, to);
}

bool EvaluateScaledVariable(const String& line, TCompiledToken& token, String& value) {
  Char text[kMostUnitsChars];
  const size_t size = WriteScaledVariable(line, token, text);
  if (size == std::u16string_view::npos) return false;
  value.assign(text, size);
  return true;
}

// A variable's term of a token (`before` the text in front of it): its
// digits counted, and its value taken as an operand of a joined token or
// its text appended to the expression. False where the variable's text,
// or the undefined result, is the token's whole value (in `value`).
bool TakeVariableTerm(const oVariable& v, std::u16string_view before, bool joined, double& operand,
                      TDigitCounts& counts, TExpansionBuffers& buffers, String& value) {
  if (v.Value == cTextVariableValue) {
    value = v.ValueStr;   // the whole result
    return false;
  }
  if (v.Value == cUndefinedValue) {
    value = cUndefinedResult;
    return false;
  }
  Int64 units = 0;
  if (joined && ShortFormUnits(v.Value, v.SizeZa, units)) {
    // What the short form's text would tell: its sign and integer
    // digits before the point, SizeZa digits behind it.
    CountShortFormDigits(units, v.SizeZa, counts);
    // The number as the text's arithmetic reads it, to the same bits,
    // from its rounded integer.
    operand = WrittenUnitsToFloat(units, v.SizeZa);
    return true;
  }
  TFormattedNumber& number = buffers.Number;
  FormatVariableInto(v.Value, v.SizeZa, number);
  const std::u16string_view formatted = number.Text();
  MeasureDigitsOf(formatted, counts);
  if (joined) {
    // The short form's number as the text's arithmetic reads it, to
    // the same bits, from its rounded integer.
    operand = number.InBuffer ? WrittenUnitsToFloat(number.Units, v.SizeZa) : TextSpanToFloat(formatted);
  } else {
    buffers.Expression += before;
    buffers.Expression += formatted;
  }
  return true;
}

// The value of a compiled token into `value`, as Evaluate gives it.
void EvaluateCompiled(const String& line, TCompiledToken& token, TExpansionBuffers& buffers, String& value) {
  const oVariables& table = CamData.Variables;
  if (token.Single && EvaluateSingleVariable(line, token, buffers.Number, value)) return;
  if (token.Factor != 0 && EvaluateScaledVariable(line, token, value)) return;
  TDigitCounts counts;
  String& expression = buffers.Expression;
  expression.clear();
  // The operands of a joined token, as the arithmetic would read them from
  // the text, without the text; a term that would not stand as one operand
  // there sends the token the way of the text, which is then written from
  // its first term on.
  bool joined = token.Joined && token.Terms.size() <= kMostJoinedTerms;
  double operands[kMostJoinedTerms];
  auto appendTerm = [&](size_t k) {
    expression += View(line, token.Texts[k]);
    TCompiledTerm& term = token.Terms[k];
    const Integer i = SlotIndexOfVariable(View(line, term.Name), term.Slot);
    if (i >= 0)
      AppendFormattedVariable(table[static_cast<size_t>(i)], expression);
    else
      expression += View(line, term.Name);
  };
  for (size_t k = 0; k < token.Terms.size(); ++k) {
    TCompiledTerm& term = token.Terms[k];
    const std::u16string_view name = View(line, term.Name);
    const Integer i = SlotIndexOfVariable(name, term.Slot);
    if (i >= 0) {
      if (!TakeVariableTerm(table[static_cast<size_t>(i)], View(line, token.Texts[k]), joined, operands[k], counts,
                            buffers, value))
        return;
    } else {
      if (KnownVariableName && term.NameHasLetter) {
        const String literal(name);
        if (!KnownVariableName(literal)) throw EUnknownVariable(literal);
      }
      if (term.Number == 0) {
        value = cUndefinedResult;
        return;
      }
      if (joined && !term.PlainNumber) {
        joined = false;
        for (size_t j = 0; j < k; ++j) appendTerm(j);
      }
      if (joined) {
        operands[k] = term.Number;
      } else {
        expression += View(line, token.Texts[k]);
        expression += name;
      }
    }
  }
  if (joined) {
    const double result = ReduceJoined(operands, token.Operators, View(line, token.Whole));
    if (counts.FracDigits >= 1 && FormatDecimalsDirectly(result, counts, value)) return;
    value = ResultText(result);
  } else {
    expression += View(line, token.Texts.back());
    ReduceArithmetic(expression, View(line, token.Whole), value);
  }
  if (counts.IntDigits != 0 || counts.FracDigits != 0) value = FormatResult(counts, value);
}

// The text before `end` up to and including its last blank (DropLastWord):
// its length.
size_t KeptBeforeUndefined(const String& text) {
  const size_t b = text.rfind(kBlank);
  return b == String::npos ? 0 : b + 1;
}

void TrimBlanksOf(String& text) {
  size_t b = 0, e = text.size();
  while (b < e && text[b] <= u' ') ++b;
  while (e > b && text[e - 1] <= u' ') --e;
  text.erase(e);
  text.erase(0, b);
}

}  // namespace

bool SplitTemplateCondition(std::u16string_view text, const std::vector<std::pair<size_t, size_t>>& values,
                            TTemplateCondition& parts) {
  const size_t hash = FindTemplateCharacter(text, values, u'#', 0);
  if (hash == String::npos) return false;
  const size_t end = text.size();
  parts = TTemplateCondition();
  parts.Before = text.substr(0, hash);
  // A part that is not closed takes in the rest of the line.
  const size_t close = FindTemplateCharacter(text, values, u')', hash + 1);
  parts.Closed = close != String::npos;
  const size_t conditionEnd = close == String::npos ? end : close + 1;
  parts.Condition = text.substr(hash, conditionEnd - hash);
  parts.Then = parts.Else = parts.After = text.substr(end);
  // The branch whose '{' stands at `open`, without its braces: where the
  // text behind its '}' begins, npos where none closes it.
  auto branch = [&](size_t open, std::u16string_view& into) {
    const size_t shut = FindTemplateCharacter(text, values, u'}', open + 1);
    into = text.substr(open + 1, (shut == String::npos ? end : shut) - open - 1);
    if (shut == String::npos) parts.Closed = false;
    return shut == String::npos ? shut : shut + 1;
  };
  const size_t thenOpen = FindTemplateCharacter(text, values, u'{', conditionEnd);
  if (thenOpen == String::npos) return true;
  const size_t next = branch(thenOpen, parts.Then);
  if (next == String::npos) return true;
  // The ELSE right behind the branch, of the template's own letters.
  bool hasElse = next + 4 <= end;
  for (size_t i = next; hasElse && i < next + 4; ++i) {
    const Char c = text[i] >= u'a' && text[i] <= u'z' ? static_cast<Char>(text[i] - 32) : text[i];
    hasElse = c == u"ELSE"[i - next] && IsTemplateCharacter(values, i);
  }
  if (!hasElse) {
    parts.After = text.substr(next);
    return true;
  }
  const size_t elseOpen = FindTemplateCharacter(text, values, u'{', next + 4);
  if (elseOpen == String::npos) return true;
  const size_t behind = branch(elseOpen, parts.Else);
  if (behind != String::npos) parts.After = text.substr(behind);
  return true;
}

namespace {

// Resolves the condition of the marked text into `out`.
void ResolveCondition(const TValueMarkedText& marked, String& out) {
  TTemplateCondition parts;
  if (!SplitTemplateCondition(marked.Text, marked.Values, parts)) {
    out = marked.Text;
    return;
  }
  const std::u16string_view chosen = ConditionHolds(parts.Condition, ConditionNumber) ? parts.Then : parts.Else;
  out.assign(parts.Before);
  out += chosen;
  out += parts.After;
}

// Whether a token surely gives a value that is not empty and raises no
// error: one numeric variable, defined, far from the undefined value's text;
// or two terms joined by '+', '-' or '*', each a defined variable or a plain
// number other than 0 and below 3000 in size, so that the result stays below
// 9,000,000 in size and nothing is divided.
bool SurelyGivesAValue(const String& line, TCompiledToken& token) {
  const bool pair = token.Joined && token.Terms.size() == 2 && token.Operators[0] != u'/';
  if (!token.Single && !pair) return false;
  const double bound = token.Single ? kMostLeftOutBound : 3000;
  for (TCompiledTerm& term : token.Terms) {
    const Integer i = SlotIndexOfVariable(View(line, term.Name), term.Slot);
    if (i < 0) {
      if (token.Single || !term.PlainNumber || term.Number == 0 || !(std::fabs(term.Number) < bound)) return false;
      continue;
    }
    const double v = CamData.Variables[static_cast<size_t>(i)].Value;
    if (v == cTextVariableValue || v == cUndefinedValue || !(std::fabs(v) < bound)) return false;
  }
  return true;
}

// Keeps what the condition was decided from, where its terms are numbers
// and variables of numbers (a text's value would have to be kept as well).
void RememberDecision(TCompiledTemplate& t, bool holds) {
  TDirectPlan& d = t.Direct;
  d.Known = false;
  if (!d.Outcomes[0].Possible && !d.Outcomes[1].Possible) return;
  d.Inputs.clear();
  for (size_t k : d.ConditionTokens) {
    for (TCompiledTerm& term : t.Tokens[k].Terms) {
      const Integer i = SlotIndexOfVariable(View(t.Line, term.Name), term.Slot);
      if (i < 0) {
        // A name that is no variable may be refused by the compilation.
        if (term.NameHasLetter) return;
        d.Inputs.push_back({});
        continue;
      }
      const oVariable& v = CamData.Variables[static_cast<size_t>(i)];
      if (v.Value == cTextVariableValue) return;
      d.Inputs.push_back({i, v.Value, v.SizeZa});
    }
  }
  d.Zeros = CamData.Setup.SupplementZero;
  d.Holds = holds;
  d.Known = true;
}

// Whether the condition's terms are what it was last decided from.
bool DecisionStands(TCompiledTemplate& t) {
  const TDirectPlan& d = t.Direct;
  if (!d.Known || d.Zeros != CamData.Setup.SupplementZero) return false;
  const TConditionInput* input = d.Inputs.data();
  for (size_t k : d.ConditionTokens) {
    for (TCompiledTerm& term : t.Tokens[k].Terms) {
      const Integer i = SlotIndexOfVariable(View(t.Line, term.Name), term.Slot);
      if (i != input->Index) return false;
      if (i >= 0) {
        const oVariable& v = CamData.Variables[static_cast<size_t>(i)];
        // Bit for bit: -0 and 0 may be written apart.
        if (std::memcmp(&v.Value, &input->Value, sizeof v.Value) != 0 || v.SizeZa != input->SizeZa) return false;
      }
      ++input;
    }
  }
  return true;
}

// The digits of 0 to 999, three characters each ("007"): a number is
// written three digits a step, its last two from the end of theirs.
constexpr auto kDigitTriples = [] {
  std::array<std::array<Char, 3>, 1000> triples{};
  for (unsigned v = 0; v < 1000; ++v)
    triples[v] = {static_cast<Char>(u'0' + v / 100), static_cast<Char>(u'0' + v / 10 % 10),
                  static_cast<Char>(u'0' + v % 10)};
  return triples;
}();

// The digits of a number of units with f decimals (0 to 9), its sign and
// its point, written to `to` as the short form writes them ("-12.500",
// "7"): its size.
size_t WriteFixedPoint(Int64 units, Byte f, Char* to) {
  const bool negative = units < 0;
  const UInt64 magnitude = negative ? UInt64(0) - static_cast<UInt64>(units) : static_cast<UInt64>(units);
  UInt64 integer = magnitude / kUnitPowers[f];
  // Below 10^9: the steps on the decimals take the narrower arithmetic.
  Cardinal fraction = static_cast<Cardinal>(magnitude - integer * kUnitPowers[f]);
  size_t integerDigits = 1;
  while (integerDigits < 19 && integer >= kTenPowers[integerDigits]) ++integerDigits;
  // The text backwards from its end: the decimals, the point, the integer
  // part, the sign; the digits of each part three at a time, then the
  // one or two left of it.
  const size_t size = (negative ? 1 : 0) + integerDigits + (f > 0 ? f + 1u : 0u);
  Char* at = to + size;
  auto three = [&at](size_t value) {
    at -= 3;
    std::memcpy(at, kDigitTriples[value].data(), 3 * sizeof(Char));
  };
  auto two = [&at](size_t value) {
    at -= 2;
    std::memcpy(at, kDigitTriples[value].data() + 1, 2 * sizeof(Char));
  };
  if (f > 0) {
    size_t left = f;
    for (; left >= 3; left -= 3, fraction /= 1000) three(fraction % 1000);
    if (left == 2)
      two(fraction);
    else if (left == 1)
      *--at = static_cast<Char>(u'0' + fraction);
    *--at = u'.';
  }
  for (; integer >= 1000; integer /= 1000) three(integer % 1000);
  if (integer >= 100)
    three(integer);
  else if (integer >= 10)
    two(integer);
  else
    *--at = static_cast<Char>(u'0' + integer);
  if (negative) *--at = u'-';
  return size;
}

// A value the direct way writes through the general evaluation (zero, a
// long form, a product beyond the units' bounds): its text copied to `to`;
// npos where it is no number.
size_t CopyEvaluated(const String& text, Char* to) {
  if (text.empty() || text.size() > kMostDirectChars || text == cUndefinedResult) return std::u16string_view::npos;
  std::copy(text.begin(), text.end(), to);
  return text.size();
}

// Writes a token of the direct way, whose first variable is `v`, to `to`
// (room for kMostDirectChars): its size, or npos where its value is not a
// number it writes so. Its text is the one EvaluateCompiled gives: the
// variable's written digits, or their product, as FormatResult shapes them.
size_t WriteDirectToken(const String& line, TCompiledToken& token, const oVariable& v, TExpansionBuffers& buffers,
                        Char* to) {
  constexpr size_t kNone = std::u16string_view::npos;
  if (v.Value == cTextVariableValue || v.Value == cUndefinedValue || token.FactorIsVariable) return kNone;
  const bool zeros = CamData.Setup.SupplementZero;
  TCompiledToken::TWrittenText& written = token.Written;
  const bool same = std::memcmp(&written.Value, &v.Value, sizeof v.Value) == 0 && written.SizeZa == v.SizeZa &&
                    written.Zeros == zeros;
  if (same && written.Valid) {
    std::memcpy(to, written.Text, sizeof written.Text);
    return written.Size;
  }
  const Byte f = v.SizeZa;
  Int64 units = 0;
  const bool shortForm = ShortFormUnits(v.Value, f, units);
  size_t size = kNone;
  if (token.Single) {
    if (!shortForm || (units == 0 && f > 0)) {
      // Zero and the long forms take the general way; one numeric
      // variable raises no error.
      if (!token.Last.Holds(v)) {
        EvaluateCompiled(line, token, buffers, buffers.Value);
        token.Last.Keep(v, buffers.Value);
      }
      size = CopyEvaluated(token.Last.Text, to);
    } else {
      size = WriteFixedPoint(units, f, to);
      // The zeros its decimals end with go unless they are kept; of a
      // whole number one is kept where one decimal was asked for ("7.0").
      if (f > 0 && !zeros) {
        while (to[size - 1] == u'0') --size;
        if (to[size - 1] == u'.') size += f == 1 ? 1 : -1;
      }
    }
  } else {
    const Int64 product = units * token.Factor;
    const UInt64 magnitude = product < 0 ? UInt64(0) - static_cast<UInt64>(product) : static_cast<UInt64>(product);
    // Below 1024 in size the doubles' rounding stays below 1e-11 of a unit
    // of the last decimal: the arithmetic on the operands rounds to the
    // product of the units.
    if (!shortForm || f < 1 || f > 9 || magnitude >= 1024 * kUnitPowers[f]) {
      // The general arithmetic, on a numeric variable and a whole number
      // other than 0 multiplied: no error either.
      EvaluateCompiled(line, token, buffers, buffers.Value);
      size = CopyEvaluated(buffers.Value, to);
    } else {
      size = WriteFixedPoint(product, f, to);
      // FormatResult's rules on the product's text: a lone decimal 0 stays
      // where the integer part is no wider than the variable's ("12.0");
      // other zeros at the end go unless they are kept.
      if (f == 1 && to[size - 1] == u'0') {
        TDigitCounts counts;
        CountShortFormDigits(units, f, counts);
        if (static_cast<Integer>(size - 2) > counts.IntDigits) size -= 2;
      } else if (!zeros) {
        while (to[size - 1] == u'0') --size;
        if (to[size - 1] == u'.') --size;
      }
    }
  }
  if (size == kNone) return kNone;
  // The text is kept once the value stood still from one line to the next
  // (a feed, a speed): an axis that moves on every line would keep it for
  // nothing.
  written.Valid = same;
  if (same) {
    written.Size = static_cast<Byte>(size);
    std::memcpy(written.Text, to, sizeof written.Text);
  } else {
    written.Value = v.Value;
    written.SizeZa = v.SizeZa;
    written.Zeros = zeros;
  }
  return size;
}

// Finds the tokens' variables and those of the terms left out again, for
// the table as its names stand now.
void FindDirectVariables(TCompiledTemplate& t) {
  const String& line = t.Line;
  for (TCompiledToken& token : t.Tokens) {
    token.DirectIndex = SlotIndexOfVariable(View(line, token.Terms[0].Name), token.Terms[0].Slot);
    token.FactorIsVariable =
        token.Factor != 0 && SlotIndexOfVariable(View(line, token.Terms[1].Name), token.Terms[1].Slot) >= 0;
  }
  for (TDirectOutcome& o : t.Direct.Outcomes) {
    o.Checks.clear();
    o.Blocked = false;
    for (TDirectOutcome::TLeftOutTerm& left : o.LeftOut) {
      TCompiledTerm& term = t.Tokens[left.Token].Terms[left.Term];
      left.Index = SlotIndexOfVariable(View(line, term.Name), term.Slot);
      if (left.Index < 0) {
        o.Blocked = o.Blocked || !left.NumberGives;
        continue;
      }
      auto same = std::find_if(o.Checks.begin(), o.Checks.end(),
                               [&left](const TDirectOutcome::TLeftOutCheck& c) { return c.Index == left.Index; });
      if (same == o.Checks.end())
        o.Checks.push_back({left.Index, left.Bound});
      else
        same->Bound = std::min(same->Bound, left.Bound);
    }
  }
  t.Direct.Generation = CamData.Variables.Generation();
  t.Direct.TableSize = CamData.Variables.size();
}

// The line written the direct way (see TDirectOutcome) into the buffers'
// own text, `text` its view (until the next line is written); false where
// it takes the general way.
bool RunDirect(TCompiledTemplate& t, TExpansionBuffers& buffers, std::u16string_view& text) {
  TDirectPlan& d = t.Direct;
  const TDirectOutcome* outcome = &d.Outcomes[0];
  if (t.Condition) {
    if (!DecisionStands(t)) return false;
    outcome = &d.Outcomes[d.Holds ? 0 : 1];
  }
  if (!outcome->Possible) return false;
  const String& line = t.Line;
  const oVariables& table = CamData.Variables;
  if (d.Generation != table.Generation() || d.TableSize != table.size()) FindDirectVariables(t);
  const oVariable* const variables = table.data();
  if (outcome->Blocked) return false;
  // The bounds lie far below the text's and the undefined value's marks,
  // which fail them too.
  static_assert(kMostLeftOutBound < -cUndefinedValue && kMostLeftOutBound < -cTextVariableValue);
  for (const TDirectOutcome::TLeftOutCheck& check : outcome->Checks)
    if (!(std::fabs(variables[check.Index].Value) < check.Bound)) return false;
  // Written into a buffer of its own, which keeps its size from line to
  // line, and taken into `out` in one copy: `out` grown to the room needed
  // would be filled first.
  if (buffers.Direct.size() < outcome->Room) buffers.Direct.resize(outcome->Room);
  Char* const begin = buffers.Direct.data();
  Char* to = begin;
  // The parts in one pass, in three stretches: the text before a condition
  // (the whole line without one), the branch taken, the text behind it. The
  // blanks a line begins with go behind the first: with a condition those
  // of the text before it, as the general way trims them; the blanks it
  // ends with go back to where the text behind the branch begins (the
  // line's start without a condition).
  const size_t count = outcome->Parts.size();
  const size_t ends[3] = {t.Condition ? outcome->BeforeEnd : count, t.Condition ? outcome->AfterBegin : count, count};
  const TLinePart* const parts = outcome->Parts.data();
  Char* after = begin;
  size_t p = 0;
  for (size_t stretch = 0; stretch < 3; ++stretch) {
    for (; p < ends[stretch]; ++p) {
      const TLinePart& part = parts[p];
      if (!part.Token) {
        const Char* from = d.Padded.data() + part.Text.Begin;
        // A chunk at least: the padding behind the line and the chunk of
        // room behind the parts hold one past any run, an empty one too.
        size_t c = 0;
        do
          std::memcpy(to + c, from + c, kLiteralChunk * sizeof(Char));
        while ((c += kLiteralChunk) < part.Text.Size);
        to += part.Text.Size;
        continue;
      }
      TCompiledToken& token = t.Tokens[part.Index];
      if (token.DirectIndex < 0) return false;
      const size_t size = WriteDirectToken(line, token, variables[token.DirectIndex], buffers, to);
      if (size == std::u16string_view::npos) return false;
      to += size;
    }
    if (stretch == 0 && t.HasAngle) {
      Char* first = begin;
      while (first < to && *first <= u' ') ++first;
      if (first != begin) {
        std::copy(first, to, begin);
        to -= first - begin;
      }
    }
    if (stretch == 1 && t.Condition) after = to;
  }
  if (t.HasAngle)
    while (to > after && to[-1] <= u' ') --to;
  text = std::u16string_view(begin, static_cast<size_t>(to - begin));
  return true;
}

// An undefined value in a line that holds a condition. A side of the
// condition has no address word: it stands as the undefined value's text,
// the number the condition compares. Elsewhere its address word goes, as in
// any line, but never over a branch's own brace: cut there, the rest of
// the condition would reach the listing as text.
void PutUndefinedValue(TValueMarkedText& marked) {
  const std::u16string_view text(marked.Text);
  const size_t hash = FindTemplateCharacter(text, marked.Values, u'#', 0);
  if (hash != String::npos && FindTemplateCharacter(text, marked.Values, u')', hash + 1) == String::npos) {
    marked.AppendValue(cUndefinedResult);
    return;
  }
  size_t kept = text.size();
  for (; kept > 0; --kept) {
    const Char c = text[kept - 1];
    if (c == kBlank || ((c == u'{' || c == u'}') && IsTemplateCharacter(marked.Values, kept - 1))) break;
  }
  marked.Truncate(kept);
}

// The line written the general way into `out`: every token evaluated.
void RunGeneral(TCompiledTemplate& t, TExpansionBuffers& buffers, String& out) {
  const String& line = t.Line;
  auto evaluate = [&](TCompiledToken& token, String& value) {
    try {
      EvaluateCompiled(line, token, buffers, value);
    } catch (const EExpressionError& e) {
      throw EExpressionError(FormatMessageOr(737, u"%s in the line \"%s\"", {e.Message(), ShownInput(line)}));
    }
    return value != cUndefinedResult;
  };
  if (!t.Condition) {
    // No condition: the line is built straight into `out`.
    out.clear();
    for (size_t k = 0; k < t.Tokens.size(); ++k) {
      out += View(line, t.Pieces[k]);
      if (evaluate(t.Tokens[k], buffers.Value))
        out += buffers.Value;
      else
        out.resize(KeptBeforeUndefined(out));
    }
    out += View(line, t.Pieces.back());
    if (t.HasAngle) TrimBlanksOf(out);
    return;
  }
  // A line with a condition. Where its shape does not depend on the values
  // (see PlanCondition) it is written from its parts directly, and a token
  // of the branch not taken that surely gives a value is not formatted at
  // all; every other token is evaluated in its order, for its errors.
  std::vector<String>& values = buffers.TokenValues;
  if (values.size() < t.Tokens.size()) values.resize(t.Tokens.size());
  std::vector<char>& skipped = buffers.Skipped;
  skipped.assign(t.Tokens.size(), 0);
  const TConditionPlan& plan = t.Plan;
  bool planned = plan.Valid;
  bool decided = false, holds = false;
  // The parts' texts appended at once: the text grows once for all of them.
  auto emit = [&](const std::vector<TLinePart>& parts, String& into) {
    const size_t at = into.size();
    size_t size = at;
    for (const TLinePart& part : parts) size += part.Token ? values[part.Index].size() : part.Text.Size;
    into.resize(size);
    Char* to = into.data() + at;
    for (const TLinePart& part : parts) {
      const std::u16string_view text = part.Token ? std::u16string_view(values[part.Index]) : View(line, part.Text);
      std::copy(text.begin(), text.end(), to);
      to += text.size();
    }
  };
  auto decide = [&] {
    buffers.Condition.clear();
    emit(plan.ConditionParts, buffers.Condition);
    if (!buffers.HasLast || buffers.Condition != buffers.LastCondition) {
      buffers.HasLast = false;
      buffers.LastHolds = ConditionHolds(buffers.Condition, ConditionNumber);
      buffers.LastCondition = buffers.Condition;
      buffers.HasLast = true;
    }
    holds = buffers.LastHolds;
    decided = true;
    // Every token up to the condition's end gave a value: the next line
    // with the same terms takes the same branch the direct way.
    RememberDecision(t, holds);
  };
  for (size_t k = 0; k < t.Tokens.size(); ++k) {
    if (planned && !decided && k == plan.FirstTokenBehind) decide();
    if (planned && decided && !(holds ? plan.WrittenIfHolds : plan.WrittenOtherwise)[k] &&
        SurelyGivesAValue(line, t.Tokens[k])) {
      skipped[k] = 1;
      continue;
    }
    evaluate(t.Tokens[k], values[k]);
    if (values[k].empty() || values[k] == cUndefinedResult) planned = false;
  }
  if (planned) {
    if (!decided) decide();
    out.clear();
    emit(plan.BeforeParts, out);
    if (t.HasAngle) {   // the blanks the line begins with
      size_t b = 0;
      while (b < out.size() && out[b] <= u' ') ++b;
      out.erase(0, b);
    }
    emit(holds ? plan.ThenParts : plan.ElseParts, out);
    const size_t after = out.size();
    emit(plan.AfterParts, out);
    if (t.HasAngle)   // the blanks it ends with
      while (out.size() > after && out.back() <= u' ') out.pop_back();
    return;
  }
  // Built as written: the values of the tokens left out are needed now.
  for (size_t k = 0; k < t.Tokens.size(); ++k)
    if (skipped[k]) evaluate(t.Tokens[k], values[k]);
  TValueMarkedText& marked = buffers.Marked;
  marked.Clear();
  for (size_t k = 0; k < t.Tokens.size(); ++k) {
    marked.AppendTemplate(View(line, t.Pieces[k]));
    if (values[k] != cUndefinedResult)
      marked.AppendValue(values[k]);
    else
      PutUndefinedValue(marked);
  }
  marked.AppendTemplate(View(line, t.Pieces.back()));
  if (t.HasAngle) marked.TrimBlanks();
  ResolveCondition(marked, out);
}

// The line expanded: a view of the plan's own text (a line without
// tokens), of the direct way's buffer, or of `out` where the general way
// wrote it there. It holds until the next line is expanded; a caller that
// keeps the line copies it once, from wherever it lies.
std::u16string_view RunTemplateView(TCompiledTemplate& t, String& out) {
  if (t.Verbatim) return t.Line;
  TExpansionBuffers& buffers = Buffers();
  std::u16string_view text;
  if (RunDirect(t, buffers, text)) return text;
  RunGeneral(t, buffers, out);
  return out;
}

void RunTemplate(TCompiledTemplate& t, String& out) {
  const std::u16string_view text = RunTemplateView(t, out);
  if (text.data() != out.data()) out.assign(text);
}

void RegisterLines(TCompiledStore& store, const TPosLines& lines) {
  for (const String& line : lines) store.Loaded.emplace(line.data(), nullptr);
}

}  // namespace

void CompileMacroTemplates() {
  TCompiledStore& store = Store();
  store.Loaded.clear();
  store.LoadedPlans.clear();
  store.LoadedByText.clear();
  store.Last = nullptr;
  size_t lines = 0;
  for (const PosMacro& macro : CamData.Macros) {
    for (const std::optional<TPosLines>* section :
         {&macro.TurningStr, &macro.TurningStr2, &macro.StartSection, &macro.FinalizeSection})
      if (*section) lines += (*section)->size();
    lines += macro.body.size() + 4;
  }
  store.Loaded.reserve(lines);
  for (const PosMacro& macro : CamData.Macros) {
    for (const std::optional<TPosLines>* section :
         {&macro.TurningStr, &macro.TurningStr2, &macro.StartSection, &macro.FinalizeSection})
      if (*section) RegisterLines(store, **section);
    RegisterLines(store, macro.body);
    for (const String* line : {&macro.LineStr, &macro.CwStr, &macro.CcwStr, &macro.OCIStr})
      store.Loaded.emplace(line->data(), nullptr);
  }
}

void ExpandTemplateLineInto(const String& line, String& out) {
  // The cache holds the plan; its slots are filled as the line runs.
  RunTemplate(CompiledTemplate(line), out);
}

bool ExpandTemplateLineUnlessRefuses(const String& line, String& out, std::u16string_view& expanded) {
  TCompiledTemplate& plan = CompiledTemplate(line);
  if (plan.Refuses) return false;
  expanded = RunTemplateView(plan, out);
  return true;
}

String ExpandTemplateLine(const String& line) {
  String out;
  ExpandTemplateLineInto(line, out);
  return out;
}

String TemplateExpressionFault(const String& line) {
  size_t pos = 0;
  while (pos < line.size()) {
    const size_t lt = line.find(u'<', pos);
    if (lt == String::npos) break;
    const size_t end = TokenEnd(line, lt);
    if (end == String::npos) break;
    pos = end + 1;
    // Terms joined by operators behind the token belong to it only where
    // they end its word; here something else follows them in the word.
    size_t last = end, at = end + 1;
    for (;;) {
      size_t k = at;
      while (k < line.size() && IsOperatorChar(line[k])) ++k;
      if (k == at || k >= line.size() || line[k] != u'<') break;
      const size_t gt = line.find(u'>', k + 1);
      if (gt == String::npos) break;
      last = gt;
      at = gt + 1;
    }
    if (last == end) continue;
    const size_t blank = line.find(kBlank, last + 1);
    const String rest = line.substr(last + 1, (blank == String::npos ? line.size() : blank) - last - 1);
    return FormatMessageOr(792,
                           u"the expression \"%s\" is followed by \"%s\" within its word, so only \"%s\" would be "
                           u"computed and the rest written as it stands; put a blank behind the expression",
                           {ShownInput(line.substr(lt, last - lt + 1)), ShownInput(rest),
                            ShownInput(line.substr(lt, end - lt + 1))});
  }
  return String();
}

String TemplateNumberTermFault(const String& line, const std::function<bool(std::u16string_view)>& isVariable) {
  // The tokens and their terms as a line's plan reads them.
  size_t pos = 0;
  while (pos < line.size()) {
    const size_t lt = line.find(u'<', pos);
    if (lt == String::npos) break;
    const size_t end = TokenEnd(line, lt);
    if (end == String::npos) break;
    for (size_t a = line.find(u'<', lt); a < end; a = line.find(u'<', a + 1)) {
      const size_t b = line.find(u'>', a + 1);
      if (b > end) break;
      const std::u16string_view name = std::u16string_view(line).substr(a + 1, b - a - 1);
      // A name with a letter is a variable's, told at compilation when no
      // one publishes it; one without is a number or a declared name.
      if (!HasLetter(name) && !IsPlainTermNumber(name) && !(isVariable && isVariable(name)))
        return FormatMessageOr(925,
                               u"the term \"<%s>\" is no number written as digits with at most one decimal point "
                               u"(such as 2 or -0.5) and names no variable",
                               {ShownInput(String(name))});
      a = b;
    }
    pos = end + 1;
  }
  return String();
}

namespace {

// The spans the tokens of a template line take, found as the expander finds
// them ([begin, end), in order): the tokens' values stand in their spans,
// and no character of a value shapes a condition. Every line of a post that
// holds a '#' is read so at load, so whether a character is the template's
// own is asked of the few spans, not kept for every character.
struct TTokenSpans {
  std::vector<std::pair<size_t, size_t>> Spans;

  explicit TTokenSpans(const String& line) {
    Spans.reserve(8);
    for (size_t pos = 0; pos < line.size();) {
      const size_t lt = line.find(u'<', pos);
      if (lt == String::npos) break;
      const size_t end = TokenEnd(line, lt);
      if (end == String::npos) break;
      Spans.emplace_back(lt, end + 1);
      pos = end + 1;
    }
  }
  // Whether character i is the template's own.
  bool Own(size_t i) const { return IsTemplateCharacter(Spans, i); }
  // Whether a token's span reaches into [from, to).
  bool AnyToken(size_t from, size_t to) const {
    if (from >= to) return false;
    for (const auto& [first, last] : Spans) {
      if (first >= to) return false;
      if (last > from) return true;
    }
    return false;
  }
  // Whether text[from, to) holds only blanks of the template's own.
  bool OnlyBlanks(std::u16string_view text, size_t from, size_t to) const {
    for (size_t i = from; i < to; ++i)
      if (text[i] != kBlank) return false;
    return !AnyToken(from, to);
  }
  // A side of a condition, [from, to) of the line without the blanks
  // around it: one token whole, or a plain number written without any.
  bool IsConditionSide(std::u16string_view text, size_t from, size_t to) const {
    while (from < to && text[from] == kBlank) ++from;
    while (to > from && text[to - 1] == kBlank) --to;
    if (AnyToken(from, to)) {
      const auto token = std::lower_bound(Spans.begin(), Spans.end(), std::pair{from, size_t(0)});
      return token != Spans.end() && token->first == from && token->second == to;
    }
    return IsPlainTermNumber(text.substr(from, to - from));
  }
};

}  // namespace

String TemplateConditionFault(const String& line) {
  if (line.find(u'#') == String::npos) return String();
  const TTokenSpans tokens(line);
  const std::u16string_view text(line);
  TTemplateCondition parts;
  if (!SplitTemplateCondition(text, tokens.Spans, parts)) return String();
  const size_t hash = parts.Before.size();
  // The texts a refusal quotes are made only for a refusal: every line of a
  // post passes here at load.
  const auto rest = [&] { return ShownInput(String(text.substr(hash))); };
  const auto notWhole = [&] {
    return FormatMessageOr(945, u"\"%s\" is no whole condition: a '#' begins one, written #(a;op;b){then} with an "
                                u"optional ELSE{else} right behind its '}', each part closed",
                           {rest()});
  };
  const size_t conditionEnd = hash + parts.Condition.size();
  if (!parts.Closed || parts.Condition.size() < 3 || parts.Condition[1] != u'(' || !tokens.Own(hash + 1))
    return notWhole();
  // The branches: text between the condition and its '{', or between ELSE
  // and its '{', would be dropped from the line.
  const auto lost = [&](size_t from, size_t to) {
    return FormatMessageOr(948, u"\"%s\" stands between the parts of the condition \"%s\" and would be lost: a "
                                u"condition's '{' follows its ')' or its ELSE",
                           {ShownInput(String(text.substr(from, to - from))), rest()});
  };
  const size_t thenOpen = FindTemplateCharacter(text, tokens.Spans, u'{', conditionEnd);
  if (thenOpen == String::npos) return notWhole();
  if (!tokens.OnlyBlanks(text, conditionEnd, thenOpen)) return lost(conditionEnd, thenOpen);
  const size_t thenShut = thenOpen + 1 + parts.Then.size();
  const size_t elseWord = thenShut + 1;
  // Without ELSE, what follows the '}' is the text behind the condition. An
  // ELSE only blanks part from the '}' is none: the line would write it,
  // and its branch, into the listing as text.
  if (static_cast<size_t>(parts.After.data() - text.data()) == elseWord) {
    size_t at = elseWord;
    while (at < text.size() && (text[at] == kBlank || text[at] == u'\t') && tokens.Own(at)) ++at;
    bool strayElse = at > elseWord && at + 4 <= text.size();
    for (size_t i = at; strayElse && i < at + 4; ++i)
      strayElse = (text[i] | 0x20) == u"else"[i - at] && tokens.Own(i);
    if (strayElse && (at + 4 == text.size() || text[at + 4] == u'{' || text[at + 4] == kBlank || text[at + 4] == u'\t'))
      return FormatMessageOr(983, u"in \"%s\", blanks part the ELSE from the '}' before it, and the line would write "
                                  u"the ELSE and its branch into the listing: an ELSE follows its '}' right behind",
                             {rest()});
  } else {
    const size_t elseOpen = FindTemplateCharacter(text, tokens.Spans, u'{', elseWord + 4);
    if (elseOpen == String::npos) return notWhole();
    if (!tokens.OnlyBlanks(text, elseWord + 4, elseOpen)) return lost(elseWord + 4, elseOpen);
  }
  // One condition a line: the expander reads the first, and a second, in a
  // branch or behind, would reach the listing as text.
  for (size_t i = hash + 2; i + 1 < text.size(); ++i)
    if (text[i] == u'#' && text[i + 1] == u'(' && tokens.Own(i) && tokens.Own(i + 1))
      return FormatMessageOr(984, u"in \"%s\", a second condition begins at \"%s\": a line holds one condition, "
                                  u"and the line would write the second into the listing as text",
                             {rest(), ShownInput(String(text.substr(i)))});
  // A branch ends at its first '}', and behind the last one only text
  // without braces follows: a second ELSE, a third branch or a brace of a
  // branch written within another would be written into the listing as
  // text.
  for (size_t i = static_cast<size_t>(parts.After.data() - text.data()); i < text.size(); ++i)
    if ((text[i] == u'{' || text[i] == u'}') && tokens.Own(i))
      return FormatMessageOr(1039, u"in \"%s\", \"%s\" follows the condition and holds a brace: a condition is "
                                   u"#(a;op;b){then} with an optional ELSE{else} right behind, each branch ending at "
                                   u"its first '}', and the line would write the rest into the listing as text",
                             {rest(), ShownInput(String(parts.After))});
  // The condition's three parts between its own ';'.
  size_t cuts[2], count = 0;
  for (size_t i = hash + 2; i + 1 < conditionEnd; ++i)
    if (text[i] == u';' && tokens.Own(i)) {
      if (count == 2) return notWhole();
      cuts[count++] = i;
    }
  const auto condition = [&] { return ShownInput(String(parts.Condition)); };
  // A '<' or '<=' between the ';' begins a term that takes the rest of the
  // condition in: the comparison the language lacks, not a condition cut.
  if (count >= 1)
    for (const std::u16string_view lt : {std::u16string_view(u"<=;"), std::u16string_view(u"<;")})
      if (text.substr(cuts[0] + 1).starts_with(lt))
        return FormatMessageOr(947, u"in the condition \"%s\", \"%s\" is no comparison: write =, > or >= alone between "
                                    u"its two ';' (a '<' would begin a term: swap the sides)",
                               {condition(), String(lt.substr(0, lt.size() - 1))});
  if (count != 2) return notWhole();
  // No '<' nor '<=': in a template a '<' begins a term, and one no '>' closes
  // is refused as such.
  const std::u16string_view op = text.substr(cuts[0] + 1, cuts[1] - cuts[0] - 1);
  bool comparison = op == u"=" || op == u">" || op == u">=";
  for (size_t i = cuts[0] + 1; i < cuts[1]; ++i) comparison = comparison && tokens.Own(i);
  if (!comparison)
    return FormatMessageOr(947, u"in the condition \"%s\", \"%s\" is no comparison: write =, > or >= alone between "
                                u"its two ';' (a '<' would begin a term: swap the sides)",
                           {condition(), ShownInput(String(op))});
  for (const auto& [from, to] : {std::pair{hash + 2, cuts[0]}, std::pair{cuts[1] + 1, conditionEnd - 1}})
    if (!tokens.IsConditionSide(text, from, to))
      return FormatMessageOr(946, u"in the condition \"%s\", \"%s\" is no number written as digits with at most one "
                                  u"decimal point (such as 1 or -0.5) and no term in angle brackets (such as <Feed>)",
                             {condition(), ShownInput(String(text.substr(from, to - from)))});
  return String();
}
