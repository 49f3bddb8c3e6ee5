#pragma once
// Dates and times of the run-time library: TDateTime counts days since
// 30 December 1899 with the time of day as the fraction; FormatDateTime
// writes one with the format specifiers of the class library.
#include "classlib/SysUtils.h"
#include "classlib/Types.h"

using TDateTime = double;

struct TFormatSettings {
  Char DateSeparator = u'/';
  Char TimeSeparator = u':';
  String ShortDateFormat = u"m/d/yyyy";
  String LongDateFormat = u"dddd, mmmm d, yyyy";
  String ShortTimeFormat = u"h:nn AMPM";
  String LongTimeFormat = u"h:nn:ss AMPM";
  String TimeAMString = u"AM";
  String TimePMString = u"PM";
  String ShortMonthNames[12] = {u"Jan", u"Feb", u"Mar", u"Apr", u"May", u"Jun",
                                u"Jul", u"Aug", u"Sep", u"Oct", u"Nov", u"Dec"};
  String LongMonthNames[12] = {u"January", u"February", u"March",     u"April",   u"May",      u"June",
                               u"July",    u"August",   u"September", u"October", u"November", u"December"};
  String ShortDayNames[7] = {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
  String LongDayNames[7] = {u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"};
};
// The global settings the formatting routines use by default.
extern TFormatSettings FormatSettings;

// Raise EConvertError for a date or time that does not exist.
TDateTime EncodeDate(Word Year, Word Month, Word Day);
TDateTime EncodeTime(Word Hour, Word Min, Word Sec, Word MSec);
void DecodeDate(TDateTime Date, Word& Year, Word& Month, Word& Day);
void DecodeTime(TDateTime Time, Word& Hour, Word& Min, Word& Sec, Word& MSec);
// 1 (Sunday) to 7 (Saturday).
Integer DayOfWeek(TDateTime Date);
TDateTime Now();
TDateTime Date();
TDateTime Time();

// Specifiers (case does not matter): c, d, dd, ddd, dddd, ddddd, dddddd,
// e/ee/g/gg are not used; m, mm, mmm, mmmm (minutes right after h or hh),
// yy, yyyy, h, hh, n, nn, s, ss, z, zzz, t, tt, am/pm, a/p, ampm, / and :
// (the separators), and text in single or double quotes.
String FormatDateTime(const String& Format, TDateTime DateTime);
String FormatDateTime(const String& Format, TDateTime DateTime, const TFormatSettings& Settings);

// ---- Random numbers ----------------------------------------------------------
// The run-time library's generator: RandSeed steps as
// RandSeed * 134775813 + 1 (32 bits), so a seed gives the same sequence
// everywhere.
extern Cardinal RandSeed;
// Seeds from the clock.
void Randomize();
// 0 <= result < Range (0 for a Range of 0 or less).
Integer Random(Integer Range);
// 0 <= result < 1.
Extended Random();
