#pragma once
// Contract checks of the 3-D foundation. A broken contract raises
// EAssertionFailed whose message carries the text, the unit and the line, so
// that a report names the place that refused.
#include "classlib/SysUtils.h"

namespace glassert {

[[noreturn]] inline void Fail(const String& text, const char* unit, int line) {
  String msg = text.empty() ? String(u"Assertion failure") : text;
  msg += u" (" + S(unit) + u", line " + IntToStr(line) + u")";
  throw EAssertionFailed(msg);
}

inline void Check(bool condition, const String& text, const char* unit, int line) {
  if (!condition) Fail(text, unit, line);
}

}  // namespace glassert
