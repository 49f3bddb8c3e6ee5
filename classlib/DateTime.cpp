// Dates, times and random numbers of the run-time library.
#include "classlib/DateTime.h"

#include <chrono>
#include <cmath>
#include <ctime>

// Converts between calendar dates, clock times and the TDateTime day count, writes such values as
// text, and steps a random generator. DayNumber and kDelta tie the calendar to the count:
// EncodeDate subtracts kDelta and DecodeDate adds it back. FormatDateTime decodes a value once
// into Parts, then Format walks the format string and calls itself for specifiers that stand for
// another format in the settings. FormatSettings and RandSeed are shared globals, so a change to
// either affects later calls.
TFormatSettings FormatSettings;
Cardinal RandSeed = 0;

namespace {

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int DaysIn(int y, int m) {
  static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}
// Days from 1 January 0001 (day 1) to the date.
long long DayNumber(int y, int m, int d) {
  long long n = 0;
  int py = y - 1;
  // Whole years before y, plus one leap day for every fourth year, less centuries, plus every
  // 400th year.
  n = 365LL * py + py / 4 - py / 100 + py / 400;
  for (int i = 1; i < m; ++i) n += DaysIn(y, i);
  return n + d;
}
// Works out to 693594, the day number that TDateTime counts as 0.
const long long kDelta = DayNumber(1899, 12, 30);

String Pad(long long v, int width) {
  String s = FromUtf8(std::to_string(v));
  while (static_cast<int>(s.size()) < width) s.insert(s.begin(), u'0');
  return s;
}

Char Upper(Char c) { return c >= u'a' && c <= u'z' ? Char(c - 32) : c; }

bool StartsWithNoCase(const String& s, std::size_t at, const String& what) {
  if (at + what.size() > s.size()) return false;
  for (std::size_t i = 0; i < what.size(); ++i)
    if (Upper(s[at + i]) != Upper(what[i])) return false;
  return true;
}

struct Parts {
  Word year, month, day, hour, minute, second, msec;
  Integer dow;
};

void Format(String& out, const String& f, const Parts& p, const TFormatSettings& fs, int depth) {
  // A ShortDateFormat that itself holds "c" would otherwise recurse without end; at depth 3 the
  // call writes nothing.
  if (depth > 2) return;  // nested formats (c, ddddd, t) go at most two deep
  // Whether an AM/PM specifier follows: hours then count to 12.
  bool twelve = false;
  // Needs its own pass because the hour is normally written before the marker that changes it.
  for (std::size_t i = 0; i < f.size(); ++i)
    if (StartsWithNoCase(f, i, u"am/pm") || StartsWithNoCase(f, i, u"a/p") || StartsWithNoCase(f, i, u"ampm"))
      twelve = true;
  // Lets "h:mm" mean minutes: an hour sets it, separators and quoted text leave it alone, and most
  // other specifiers clear it.
  bool afterHour = false;
  std::size_t i = 0;
  while (i < f.size()) {
    Char c = f[i];
    Char u = Upper(c);
    auto run = [&](Char ch) {
      std::size_t n = 0;
      while (i + n < f.size() && Upper(f[i + n]) == ch) ++n;
      return n;
    };
    if (c == u'\'' || c == u'"') {
      std::size_t end = f.find(c, i + 1);
      // An unclosed quote takes the rest of the format as literal text.
      if (end == String::npos) end = f.size();
      out += f.substr(i + 1, end - i - 1);
      i = end + 1;
      continue;
    }
    if (u == u'A') {
      bool pm = p.hour >= 12;
      if (StartsWithNoCase(f, i, u"am/pm")) {
        // Copied from the format itself, so "am/pm" and "AM/PM" keep their case.
        String s = pm ? f.substr(i + 3, 2) : f.substr(i, 2);
        out += s;
        i += 5;
      } else if (StartsWithNoCase(f, i, u"a/p")) {
        out += pm ? f[i + 2] : f[i];
        i += 3;
      } else if (StartsWithNoCase(f, i, u"ampm")) {
        out += pm ? fs.TimePMString : fs.TimeAMString;
        i += 4;
      } else {
        out += c;
        ++i;
      }
      continue;
    }
    switch (u) {
      case u'C': {
        ++i;
        Format(out, fs.ShortDateFormat, p, fs, depth + 1);
        // At exactly midnight "c" writes the date alone.
        if (p.hour || p.minute || p.second || p.msec) {
          out += u' ';
          Format(out, fs.LongTimeFormat, p, fs, depth + 1);
        }
        break;
      }
      case u'D': {
        std::size_t n = run(u'D');
        i += n;
        // dow runs from 1 to 7, hence the - 1 for the name arrays.
        if (n == 1) out += Pad(p.day, 1);
        else if (n == 2) out += Pad(p.day, 2);
        else if (n == 3) out += fs.ShortDayNames[p.dow - 1];
        else if (n == 4) out += fs.LongDayNames[p.dow - 1];
        else if (n == 5) Format(out, fs.ShortDateFormat, p, fs, depth + 1);
        else Format(out, fs.LongDateFormat, p, fs, depth + 1);
        afterHour = false;
        break;
      }
      case u'M': {
        std::size_t n = run(u'M');
        i += n;
        // Only one or two letters can be minutes; "mmm" after an hour is still a month name.
        if (afterHour && n <= 2) out += Pad(p.minute, static_cast<int>(n));
        else if (n == 1) out += Pad(p.month, 1);
        else if (n == 2) out += Pad(p.month, 2);
        else if (n == 3) out += fs.ShortMonthNames[p.month - 1];
        else out += fs.LongMonthNames[p.month - 1];
        afterHour = false;
        break;
      }
      case u'Y': {
        std::size_t n = run(u'Y');
        i += n;
        out += n <= 2 ? Pad(p.year % 100, 2) : Pad(p.year, 4);
        afterHour = false;
        break;
      }
      case u'H': {
        std::size_t n = run(u'H');
        i += n;
        int h = p.hour;
        if (twelve) {
          // Hour 0 becomes 12, 12 stays 12 and 13 becomes 1.
          h %= 12;
          if (h == 0) h = 12;
        }
        out += Pad(h, n >= 2 ? 2 : 1);
        afterHour = true;
        break;
      }
      case u'N': {
        std::size_t n = run(u'N');
        i += n;
        out += Pad(p.minute, n >= 2 ? 2 : 1);
        afterHour = false;
        break;
      }
      case u'S': {
        std::size_t n = run(u'S');
        i += n;
        out += Pad(p.second, n >= 2 ? 2 : 1);
        afterHour = false;
        break;
      }
      case u'Z': {
        std::size_t n = run(u'Z');
        i += n;
        out += Pad(p.msec, n >= 3 ? 3 : 1);
        afterHour = false;
        break;
      }
      case u'T': {
        std::size_t n = run(u'T');
        i += n;
        Format(out, n >= 2 ? fs.LongTimeFormat : fs.ShortTimeFormat, p, fs, depth + 1);
        afterHour = false;
        break;
      }
      case u'/':
        out += fs.DateSeparator;
        ++i;
        break;
      case u':':
        out += fs.TimeSeparator;
        ++i;
        break;
      default:
        out += c;
        ++i;
        break;
    }
  }
}

}  // namespace

TDateTime EncodeDate(Word Year, Word Month, Word Day) {
  // The day is tested last because DaysIn indexes its table by month and needs 1 to 12.
  if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 || Day > DaysIn(Year, Month))
    throw EConvertError(u"Invalid argument to date encode");
  // 1 January 1900 is day 693596, so the result is 2.
  return static_cast<TDateTime>(DayNumber(Year, Month, Day) - kDelta);
}

TDateTime EncodeTime(Word Hour, Word Min, Word Sec, Word MSec) {
  if (Hour > 23 || Min > 59 || Sec > 59 || MSec > 999) throw EConvertError(u"Invalid argument to time encode");
  return (((Hour * 60.0 + Min) * 60.0 + Sec) * 1000.0 + MSec) / 86400000.0;
}

void DecodeDate(TDateTime Date, Word& Year, Word& Month, Word& Day) {
  // floor rounds towards the earlier day for negative values too: -1.25 is day -2 at 18:00,
  // matching the fraction DecodeTime takes.
  long long n = static_cast<long long>(std::floor(Date)) + kDelta;
  if (n < 1) {
    Year = Month = Day = 0;
    return;
  }
  // Step through 400-, 100-, 4- and 1-year cycles.
  long long d = n - 1;
  long long y = 1;
  y += 400 * (d / 146097);
  d %= 146097;
  // The last day of a 400-year cycle has d = 146096, which divides to 4. The cap keeps it in the
  // fourth century, so 31 December 2000 does not slip into 2001.
  long long c = std::min<long long>(d / 36524, 3);
  y += 100 * c;
  d -= c * 36524;
  y += 4 * (d / 1461);
  d %= 1461;
  // Same cap for the last day of a leap year: 1460 / 365 is 4, but the day belongs to the fourth
  // year of the cycle.
  long long k = std::min<long long>(d / 365, 3);
  y += k;
  d -= k * 365;
  int m = 1;
  while (d >= DaysIn(static_cast<int>(y), m)) {
    d -= DaysIn(static_cast<int>(y), m);
    ++m;
  }
  Year = static_cast<Word>(y);
  Month = static_cast<Word>(m);
  Day = static_cast<Word>(d + 1);
}

void DecodeTime(TDateTime Time, Word& Hour, Word& Min, Word& Sec, Word& MSec) {
  double frac = Time - std::floor(Time);
  // Rounds because most times have no exact binary fraction, and cutting off could lose a
  // millisecond.
  long long ms = std::llround(frac * 86400000.0);
  // A fraction just under 1 can round up to a full day. The date is decoded separately and would
  // not move on, so the time stops at 23:59:59.999.
  if (ms >= 86400000) ms = 86399999;
  Hour = static_cast<Word>(ms / 3600000);
  Min = static_cast<Word>(ms / 60000 % 60);
  Sec = static_cast<Word>(ms / 1000 % 60);
  MSec = static_cast<Word>(ms % 1000);
}

Integer DayOfWeek(TDateTime Date) {
  // 30 December 1899 was a Saturday.
  long long n = static_cast<long long>(std::floor(Date));
  // Adding 7 makes the remainder of a negative day positive, and 6 shifts day 0 to Saturday: 13 %
  // 7 + 1 = 7.
  return static_cast<Integer>(((n % 7) + 7 + 6) % 7 + 1);
}

TDateTime Now() {
  using namespace std::chrono;
  // Seconds and milliseconds both come from this one reading, so they belong to the same moment.
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  // tm_year counts from 1900 and tm_mon from 0. A leap second reads as 60, which EncodeTime would
  // reject, so it is held at 59.
  return EncodeDate(static_cast<Word>(local.tm_year + 1900), static_cast<Word>(local.tm_mon + 1),
                    static_cast<Word>(local.tm_mday)) +
         EncodeTime(static_cast<Word>(local.tm_hour), static_cast<Word>(local.tm_min),
                    static_cast<Word>(std::min(local.tm_sec, 59)), static_cast<Word>(ms));
}
TDateTime Date() { return std::floor(Now()); }
TDateTime Time() {
  // Reads the clock once; two readings could fall on either side of midnight.
  TDateTime n = Now();
  return n - std::floor(n);
}

String FormatDateTime(const String& Format, TDateTime DateTime) {
  return FormatDateTime(Format, DateTime, FormatSettings);
}

String FormatDateTime(const String& FormatText, TDateTime DateTime, const TFormatSettings& Settings) {
  Parts p{};
  DecodeDate(DateTime, p.year, p.month, p.day);
  DecodeTime(DateTime, p.hour, p.minute, p.second, p.msec);
  p.dow = DayOfWeek(DateTime);
  // DecodeDate gives zeros before year 1, and Format indexes the month names with month - 1.
  if (p.month < 1) p.month = 1;
  String out;
  Format(out, FormatText.empty() ? String(u"c") : FormatText, p, Settings, 0);
  return out;
}

void Randomize() {
  using namespace std::chrono;
  RandSeed = static_cast<Cardinal>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

Integer Random(Integer Range) {
  // The seed steps even when Range is 0 or less, so such a call still moves the sequence on.
  // Unsigned arithmetic wraps at 32 bits.
  RandSeed = RandSeed * 134775813u + 1u;
  if (Range <= 0) return 0;
  // Scales the seed to the range through the high half of a 64-bit product: seed 2147483648 with
  // Range 10 gives 5.
  return static_cast<Integer>((static_cast<std::uint64_t>(RandSeed) * static_cast<std::uint64_t>(Range)) >> 32);
}

Extended Random() {
  RandSeed = RandSeed * 134775813u + 1u;
  return static_cast<Extended>(RandSeed) / 4294967296.0L;
}
