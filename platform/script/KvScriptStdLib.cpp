// The standard library of the script engine, frozen here: every routine and
// class a script finds without any registration by the host.
//
// Functions: Abort, IntToStr, IntToHex, StrToInt, StrToIntDef, StrToFloat,
// StrToFloatDef, FloatToStr, BoolToStr, Format, FormatFloat, FormatDateTime,
// Copy, Pos, Delete, Insert, UpperCase, LowerCase, AnsiUpperCase, AnsiLowerCase,
// Trim, TrimLeft, TrimRight, StringReplace, QuotedStr, SameText, CompareText,
// CompareStr, StringOfChar, LeftStr, RightStr, Now, Date, Time, EncodeDate,
// EncodeTime, DecodeDate, DecodeTime, IncMonth, IncDay, DayOfWeek, YearOf,
// MonthOf, DayOf, DaysBetween, DateToStr, TimeToStr, DateTimeToStr, StrToDate,
// StrToDateTime, Round, Trunc, Int, Frac, Abs, Sqrt, Sqr, Power, Exp, Ln, Min,
// Max, Ceil, Floor, Random, Odd, Pi, VarIsNull, VarIsEmpty, VarIsArray, VarToStr,
// VarToStrDef, StrToBool, VarType,
// VarArrayCreate, VarArrayOf, VarArrayLowBound, VarArrayHighBound, Null,
// Unassigned, ShowMessage, FreeAndNil.
// Compiler built-ins (not listed as items): Inc, Dec, SetLength, Length, High,
// Low, Ord, Chr, Succ, Pred, Assigned, Exit, Break, Continue and type casts.
// Constants: the var* type codes, rfReplaceAll and rfIgnoreCase (TReplaceFlags),
// dupIgnore, dupAccept, dupError, MaxInt, MaxLongint.
// Classes: TObject, TPersistent, TComponent, Exception with EAbort,
// EConvertError, EDivByZero, EZeroDivide, EInvalidOp, EVariantError,
// EVariantTypeCastError, EVariantInvalidOpError, EVariantBadIndexError,
// EAccessViolation, EStackOverflow, EListError, EStringListError, EInvalidCast,
// ERangeError; TStrings, TStringList, TList.
// Modules (KvScriptMod*.cpp): dialogs, graphics, streams and object lists,
// ini files, data sets.

#include "platform/script/KvScriptStdLib.h"

#include "platform/base/KvDecimal.h"
#include "platform/base/KvDateTime.h"
#include "platform/base/KvFormat.h"
#include "platform/base/KvUiService.h"
#include "platform/script/KvScriptCore.h"
#include "platform/script/KvScriptLists.h"
#include "platform/script/KvScriptModules.h"

#include <QtCore/QDateTime>
#include <QtCore/QRandomGenerator>

#include <cmath>

namespace {

using V = KvScriptValue;
using Ctx = KvScriptCtx;

// Null becomes an empty text here, so the string routines below accept a Null argument; num and
// dbl have no such step and leave Null to KvSv.
QString str(const V& v) { return v.isNull() ? QString() : KvSv::toStr(v); }
qint64 num(const V& v) { return KvSv::toInt(v); }
double dbl(const V& v) { return KvSv::toDouble(v); }
V S(QString s) { return V::fromString(std::move(s)); }
V I(qint64 i) { return V::fromInt(i); }
V D(double d) { return V::fromDouble(d); }
V B(bool b) { return V::fromBool(b); }
// Does not return, which is why callers can use their parsed result right after it without an else
// branch.
[[noreturn]] void convertError(const QString& msg) { KvRt::error(msg, QStringLiteral("EConvertError")); }

// Covers the space and the control characters below it. Other Unicode blanks, such as the no-break
// space (160), are kept by Trim, unlike with QString::trimmed.
bool isBlankOrControl(QChar c) { return c.unicode() <= 32; }

// --- strings ---
V fIntToStr(Ctx&, V* a, int) { return S(QString::number(num(a[0]))); }
// Digits is a minimum width and does not shorten a longer result: 255 with 4 digits gives 00FF. A
// negative number is shown as its 64-bit two's complement, so -1 gives sixteen F digits.
V fIntToHex(Ctx&, V* a, int) {
  int digits = int(std::clamp<qint64>(num(a[1]), 0, 32));
  return S(QString::number(quint64(num(a[0])), 16).toUpper().rightJustified(digits, QLatin1Char('0')));
}
V fStrToInt(Ctx&, V* a, int) {
  // A value that is already an Int is returned as it stands, without a detour through text.
  if (a[0].t == KvVt::Int) return a[0];
  qint64 r = 0;
  if (!kvTryStrToInt64(str(a[0]), &r))
    convertError(QStringLiteral("'%1' nie jest prawidłową wartością całkowitą").arg(str(a[0])));
  return I(r);
}
// Uses the failure of fStrToInt as the signal for the default, so both routines accept exactly the
// same texts. The default is converted only when it is needed.
V fStrToIntDef(Ctx& c, V* a, int n) {
  try {
    return fStrToInt(c, a, n);
  } catch (const KvScriptError&) {
    return I(num(a[1]));
  }
}
// Reports failure through ok instead of raising, so that StrToFloat can raise its own error and
// StrToFloatDef can fall back without an exception.
double parseFloat(const QString& s, bool& ok) {
  double d = 0;
  ok = kvTryStrToFloat(s, &d);
  return d;
}
V fStrToFloat(Ctx&, V* a, int) {
  bool ok = false;
  double d = parseFloat(str(a[0]), ok);
  if (!ok) convertError(QStringLiteral("'%1' nie jest prawidłową wartością zmiennoprzecinkową").arg(str(a[0])));
  return D(d);
}
V fStrToFloatDef(Ctx&, V* a, int) {
  bool ok = false;
  double d = parseFloat(str(a[0]), ok);
  return ok ? D(d) : D(dbl(a[1]));
}
V fFloatToStr(Ctx&, V* a, int) { return S(kvFloatToStr(dbl(a[0]))); }

// Turns an open-array argument into the list the formatter takes, one entry for each element and
// in the same order. A single value that is not an array becomes a list of one, and an Unassigned
// one an empty list.
QVariantList variants(const V& openArray) {
  QVariantList out;
  if (openArray.t == KvVt::Array && openArray.a) {
    for (const V& e : openArray.a->items) out.append(KvSv::toVariant(e));
  } else if (!openArray.isEmpty()) {
    out.append(KvSv::toVariant(openArray));
  }
  return out;
}
V fBoolToStr(Ctx&, V* a, int) {
  bool b = KvSv::toBool(a[0]);
  // False is the declared default of UseBoolStrs, so a plain BoolToStr(True) gives "-1" and not
  // "True".
  bool useText = KvSv::toBool(a[1]);
  return S(useText ? (b ? QStringLiteral("True") : QStringLiteral("False")) : (b ? QStringLiteral("-1") : QStringLiteral("0")));
}
// A number for the formatters, which round doubles. A Currency is an exact
// decimal of four places and must round from that decimal, half away from
// zero (2.675 shows as 2,68 with two places), where the nearest double may lie
// just below it: the double one step past it, away from zero, rounds as the
// decimal does at every precision the formatters use (for values below
// 2^53 / 10^4, where doubles still tell the four places apart).
double shownNumber(const V& v) {
  if (v.t != KvVt::Currency) return dbl(v);
  // A Currency is held as a count of ten-thousandths: 2.675 is stored as 26750.
  const double x = double(v.i) / 10000.0;
  // Zero is left out of the step below, which would turn it into a tiny nonzero number.
  if (v.i == 0) return x;
  // The direction follows the sign, so that -2.675 moves away from zero as 2.675 does and both
  // round to the same digits.
  return std::nextafter(x, v.i > 0 ? HUGE_VAL : -HUGE_VAL);
}
V fFormat(Ctx&, V* a, int) {
  QVariantList args = variants(a[1]);
  // Replaces the Currency entries that variants() has converted plainly. Index k fits both lists
  // because variants() appends one entry for each element; filtering elements there would break
  // this pairing.
  if (a[1].t == KvVt::Array && a[1].a)
    for (qsizetype k = 0; k < args.size(); ++k)
      if (a[1].a->items[size_t(k)].t == KvVt::Currency) args[k] = shownNumber(a[1].a->items[size_t(k)]);
  return S(kvFormat(str(a[0]), args));
}
// Value is declared Variant in kFunctions so that a Currency can arrive with its kind intact;
// shownNumber has to see that kind to round correctly.
V fFormatFloat(Ctx&, V* a, int) { return S(kvFormatFloat(str(a[0]), shownNumber(a[1]))); }
// Goes through Currency first, so that the text is the one KvSv gives for a Currency, whatever
// numeric kind came in.
V fCurrToStr(Ctx&, V* a, int) { return S(KvSv::toStr(V::fromCurrency(KvSv::toCurrency(a[0])))); }
// FloatToStrF with the TFloatFormat values ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency.
V fFloatToStrF(Ctx&, V* a, int) {
  const double x = shownNumber(a[0]);
  // Precision applies to the general and exponent forms and is at least 1; Digits applies to the
  // other three and may be 0. Both stop at 18.
  const qint64 precision = std::clamp<qint64>(num(a[2]), 1, 18);
  const qint64 digits = std::clamp<qint64>(num(a[3]), 0, 18);
  // The case numbers are the positions of the names in the TFloatFormat enumeration registered in
  // kvInstallStandardLibrary, so the two must change together.
  switch (num(a[1])) {
    // The star in the format takes its number from the argument list, hence precision stands ahead
    // of x.
    case 0: return S(kvFormat(QStringLiteral("%.*g"), {precision, x}));
    case 1: return S(kvFormat(QStringLiteral("%.*e"), {precision, x}));
    case 2: return S(kvFloatToStrFixed(x, int(digits)));
    case 3: return S(kvFloatToStrNumber(x, int(digits)));
    case 4: return S(kvFormat(QStringLiteral("%.*m"), {digits, x}));
    default: KvRt::error(QStringLiteral("Nieprawidłowy format liczby"), QStringLiteral("EConvertError"));
  }
}
V fFormatDateTime(Ctx&, V* a, int) { return S(kvFormatDateTime(str(a[0]), dbl(a[1]))); }
// Serves arrays and texts, which count differently: array positions start at 0, text positions at
// 1. S and the result are declared Variant in kFunctions for this reason.
V fCopy(Ctx&, V* a, int) {
  if (a[0].t == KvVt::Array) {
    // A dynamic array: Count elements from Index (counted from 0), within the array.
    const std::vector<V> none;
    const std::vector<V>& items = a[0].a ? a[0].a->items : none;
    const qint64 n = qint64(items.size());
    // Both limits are clamped, so a range past the end is shortened and does not raise. With 5
    // elements, Index 3 and Count 10 give from = 3 and count = 2. The position is taken from the
    // first element, whatever the lower bound of the array.
    qint64 from = std::clamp<qint64>(num(a[1]), 0, n);
    qint64 count = std::clamp<qint64>(num(a[2]), 0, n - from);
    return V::fromArray(std::vector<V>(items.begin() + from, items.begin() + from + count));
  }
  QString s = str(a[0]);
  qint64 idx = num(a[1]), cnt = num(a[2]);
  // An index below 1 is moved to 1 without reducing the count, so Copy('abcdef', -1, 3) gives
  // 'abc'.
  if (idx < 1) idx = 1;
  if (cnt <= 0 || idx > s.size()) return S(QString());
  // The count is cut to the text length before it is narrowed to qsizetype; mid() then trims what
  // still runs past the end, so Copy('abc', 2, 100) gives 'bc'.
  return S(s.mid(qsizetype(idx - 1), qsizetype(std::min<qint64>(cnt, s.size()))));
}
// The search is case-sensitive. indexOf gives -1 when nothing is found, so adding 1 yields both
// the position counted from 1 and the 0 for "not found".
V fPos(Ctx&, V* a, int) {
  const QString sub = str(a[0]);
  if (sub.isEmpty()) return I(0);  // an empty text is found nowhere
  return I(str(a[1]).indexOf(sub) + 1);
}
V fDelete(Ctx&, V* a, int) {
  QString s = str(a[0]);
  qint64 idx = num(a[1]), cnt = num(a[2]);
  // An index outside the text or a count of 0 or less leaves the text as it is; the index is not
  // clamped as it is in Insert.
  if (idx >= 1 && idx <= s.size() && cnt > 0) s.remove(qsizetype(idx - 1), qsizetype(std::min<qint64>(cnt, s.size())));
  // The first parameter is declared var, so the result goes back to the script through its slot.
  a[0] = S(s);
  return {};
}
V fInsert(Ctx&, V* a, int) {
  QString s = str(a[1]);
  qint64 idx = num(a[2]);
  if (idx < 1) idx = 1;
  // A position past the end appends: inserting 'X' into 'abc' at 10 uses position 4 and gives
  // 'abcX'. The target is the second parameter, so the result is stored in a[1].
  if (idx > s.size() + 1) idx = s.size() + 1;
  s.insert(qsizetype(idx - 1), str(a[0]));
  a[1] = S(s);
  return {};
}
// UpperCase and LowerCase change just the letters A to Z, so 'ą' stays as it is; the Ansi versions
// below use the Unicode rules of QString and turn it into 'Ą'.
V fUpperCase(Ctx&, V* a, int) { return S(kvAsciiUpperCase(str(a[0]))); }
V fLowerCase(Ctx&, V* a, int) { return S(kvAsciiLowerCase(str(a[0]))); }
V fAnsiUpperCase(Ctx&, V* a, int) { return S(str(a[0]).toUpper()); }
V fAnsiLowerCase(Ctx&, V* a, int) { return S(str(a[0]).toLower()); }
V fTrim(Ctx&, V* a, int) {
  QString s = str(a[0]);
  // b and e enclose the part to keep. The second loop stops at b, so a text made up of blanks ends
  // as an empty one.
  qsizetype b = 0, e = s.size();
  while (b < e && isBlankOrControl(s[b])) ++b;
  while (e > b && isBlankOrControl(s[e - 1])) --e;
  return S(s.mid(b, e - b));
}
V fTrimLeft(Ctx&, V* a, int) {
  QString s = str(a[0]);
  qsizetype b = 0;
  while (b < s.size() && isBlankOrControl(s[b])) ++b;
  return S(s.mid(b));
}
V fTrimRight(Ctx&, V* a, int) {
  QString s = str(a[0]);
  qsizetype e = s.size();
  while (e > 0 && isBlankOrControl(s[e - 1])) --e;
  return S(s.left(e));
}
V fStringReplace(Ctx&, V* a, int) {
  QString s = str(a[0]), from = str(a[1]), to = str(a[2]);
  // Flags come either as a mask or as an array of members. Converting the array to the set type
  // without an element type joins the members with OR, so 1 and 2 become 3.
  qint64 flags = a[3].t == KvVt::Array ? KvSv::toInt(KvTypes::coerce(KvTypes::basic(KvTk::Set), a[3])) : num(a[3]);
  // An empty pattern has to leave here, since QString would match it at every position and insert
  // the new text between the characters.
  if (from.isEmpty()) return S(s);
  // Bit 2 is rfIgnoreCase and bit 1 is rfReplaceAll, in line with the order of the TReplaceFlags
  // members registered below.
  Qt::CaseSensitivity cs = (flags & 2) ? Qt::CaseInsensitive : Qt::CaseSensitive;
  if (flags & 1) return S(s.replace(from, to, cs));
  // Without rfReplaceAll just the first match is replaced.
  qsizetype p = s.indexOf(from, 0, cs);
  if (p >= 0) s.replace(p, from.size(), to);
  return S(s);
}
V fQuotedStr(Ctx&, V* a, int) {
  QString s = str(a[0]);
  // Inner quotes are doubled before the outer ones are added, so it's becomes 'it''s'. The other
  // way round would double the outer quotes too.
  s.replace(QLatin1String("'"), QLatin1String("''"));
  return S(QLatin1Char('\'') + s + QLatin1Char('\''));
}
// Equality ignores case for A to Z only, so 'Ą' and 'ą' count as different.
V fSameText(Ctx&, V* a, int) { return B(kvCompareTextAscii(str(a[0]), str(a[1])) == 0); }
V fCompareText(Ctx&, V* a, int) { return I(kvCompareTextAscii(str(a[0]), str(a[1]))); }
// Compares UTF-16 code units, so upper-case Latin letters come before lower-case ones. Use the
// sign of the result, not its size.
V fCompareStr(Ctx&, V* a, int) { return I(str(a[0]).compare(str(a[1]), Qt::CaseSensitive)); }
V fStringOfChar(Ctx&, V* a, int) {
  QString c = str(a[0]);
  // The count is held between 0 and 2^24 (16777216) characters, which bounds the memory one call
  // can ask for.
  qint64 n = std::clamp<qint64>(num(a[1]), 0, 1 << 24);
  // Only the first character of a longer text is used, and an empty one counts as a space.
  return S(QString(qsizetype(n), c.isEmpty() ? QChar(u' ') : c[0]));
}
// A negative count is raised to 0, because left() and right() of QString return the whole text for
// a negative number.
V fLeftStr(Ctx&, V* a, int) { return S(str(a[0]).left(qsizetype(std::max<qint64>(0, num(a[1]))))); }
V fRightStr(Ctx&, V* a, int) { return S(str(a[0]).right(qsizetype(std::max<qint64>(0, num(a[1]))))); }

// --- dates ---
V dateOf(const QDateTime& dt) { return V::fromDate(kvDateTimeFromQt(dt)); }
QDate qdate(const V& v) { return kvDateOf(dbl(v)); }
V fNow(Ctx&, V*, int) { return dateOf(QDateTime::currentDateTime()); }
V fDate(Ctx&, V*, int) { return V::fromDate(kvDateFromQt(QDate::currentDate())); }
V fTime(Ctx&, V*, int) { return V::fromDate(kvTimeFromQt(QTime::currentTime())); }
V fEncodeDate(Ctx&, V* a, int) { return V::fromDate(kvEncodeDate(int(num(a[0])), int(num(a[1])), int(num(a[2])))); }
V fEncodeTime(Ctx&, V* a, int) {
  return V::fromDate(kvEncodeTime(int(num(a[0])), int(num(a[1])), int(num(a[2])), int(num(a[3]))));
}
// Returns its parts through the var parameters a[1] to a[3], in the order of the declaration; the
// empty return value is that of a procedure.
V fDecodeDate(Ctx&, V* a, int) {
  QDate d = qdate(a[0]);
  a[1] = I(d.year());
  a[2] = I(d.month());
  a[3] = I(d.day());
  return {};
}
V fDecodeTime(Ctx&, V* a, int) {
  QTime t = kvTimeOf(dbl(a[0]));
  a[1] = I(t.hour());
  a[2] = I(t.minute());
  a[3] = I(t.second());
  a[4] = I(t.msec());
  return {};
}
V fIncMonth(Ctx&, V* a, int) {
  QDate d;
  QTime t;
  kvDecodeDateTime(dbl(a[0]), &d, &t);
  // The time of day is split off and put back unchanged. addMonths moves to the last day of a
  // shorter month, so 31 January plus one month is the end of February.
  return V::fromDate(kvEncodeDateTime(d.addMonths(int(num(a[1]))), t));
}
// One day is 1.0 in a date value and the time is its fraction, so adding whole days keeps the
// time: 45000.25 plus 2 gives 45002.25.
V fIncDay(Ctx&, V* a, int) { return V::fromDate(dbl(a[0]) + double(num(a[1]))); }
V fDayOfWeek(Ctx&, V* a, int) { return I(kvDayOfWeek(dbl(a[0]))); }  // Sunday = 1
V fYearOf(Ctx&, V* a, int) { return I(qdate(a[0]).year()); }
V fMonthOf(Ctx&, V* a, int) { return I(qdate(a[0]).month()); }
V fDayOf(Ctx&, V* a, int) { return I(qdate(a[0]).day()); }
// Counts full days whichever date comes first: a distance of 1.9 gives 1. The small addend, under
// a tenth of a millisecond, keeps a difference that floating point leaves just below a whole day
// from losing that day.
V fDaysBetween(Ctx&, V* a, int) { return I(KvSv::truncToInt(std::fabs(dbl(a[0]) - dbl(a[1])) + 1e-9)); }
V fDateToStr(Ctx&, V* a, int) { return S(kvDateToStr(dbl(a[0]))); }
V fTimeToStr(Ctx&, V* a, int) { return S(kvTimeToStr(dbl(a[0]))); }
V fDateTimeToStr(Ctx&, V* a, int) { return S(kvDateTimeToStr(dbl(a[0]))); }
V fStrToDateTime(Ctx&, V* a, int) { return V::fromDate(kvStrToDateTime(str(a[0]))); }
V fStrToDate(Ctx& c, V* a, int n) {
  V r = fStrToDateTime(c, a, n);
  // The time is the fraction of the value, so truncating keeps the date alone: 45000.75 becomes
  // 45000.
  r.d = std::trunc(r.d);
  return r;
}

// --- math ---
V fRound(Ctx&, V* a, int) { return I(KvSv::roundToInt(dbl(a[0]))); }
V fTrunc(Ctx&, V* a, int) { return I(KvSv::truncToInt(dbl(a[0]))); }
// Stays a double, unlike Trunc, so it also works for numbers beyond the range of a 64-bit integer.
V fInt(Ctx&, V* a, int) { return D(std::trunc(dbl(a[0]))); }
// The sign goes with the fraction: -2.75 gives -0.75.
V fFrac(Ctx&, V* a, int) {
  double d = dbl(a[0]);
  return D(d - std::trunc(d));
}
V fAbs(Ctx&, V* a, int) {
  // Keeps the kind of the argument where it can. The negation is done unsigned because negating
  // the lowest 64-bit integer as a signed number would be undefined; that one value comes back
  // unchanged.
  if (a[0].t == KvVt::Int) return I(a[0].i < 0 ? qint64(0 - quint64(a[0].i)) : a[0].i);
  // Works on the count of ten-thousandths, so the amount stays exact.
  if (a[0].t == KvVt::Currency) return V::fromCurrency(a[0].i < 0 ? qint64(0 - quint64(a[0].i)) : a[0].i);
  if (a[0].t == KvVt::Decimal) return V::fromDecimal(a[0].dec.isNegative() ? -a[0].dec : a[0].dec);
  return D(std::fabs(dbl(a[0])));
}
V fSqrt(Ctx&, V* a, int) {
  double d = dbl(a[0]);
  // Raises a script error for a negative number, where std::sqrt would return a NaN that spreads
  // through later arithmetic.
  if (d < 0) KvRt::error(QStringLiteral("Nieprawidłowa operacja zmiennoprzecinkowa"), QStringLiteral("EInvalidOp"));
  return D(std::sqrt(d));
}
V fSqr(Ctx&, V* a, int) {
  // Multiplied as unsigned, so a product beyond 64 bits wraps in a defined way. An Int stays an
  // Int, while the other kinds, Currency included, give a Double.
  if (a[0].t == KvVt::Int) return I(qint64(quint64(a[0].i) * quint64(a[0].i)));
  double d = dbl(a[0]);
  return D(d * d);
}
V fPower(Ctx&, V* a, int) { return D(std::pow(dbl(a[0]), dbl(a[1]))); }
V fExp(Ctx&, V* a, int) { return D(std::exp(dbl(a[0]))); }
V fLn(Ctx&, V* a, int) {
  double d = dbl(a[0]);
  // Zero is refused as well, since its logarithm would be minus infinity.
  if (d <= 0) KvRt::error(QStringLiteral("Nieprawidłowa operacja zmiennoprzecinkowa"), QStringLiteral("EInvalidOp"));
  return D(std::log(d));
}
// Returns one of the arguments unchanged, so its kind is kept and no common type is formed. When
// both compare equal the first wins: Min(2, 2.0) gives the Int 2. Max follows the same rule.
V fMin(Ctx&, V* a, int) { return KvSv::compare(a[0], a[1]) <= 0 ? a[0] : a[1]; }
V fMax(Ctx&, V* a, int) { return KvSv::compare(a[0], a[1]) >= 0 ? a[0] : a[1]; }
// Rounds first and truncates after, which matters below zero: for -1.5 Ceil gives -1 and Floor
// gives -2.
V fCeil(Ctx&, V* a, int) { return I(KvSv::truncToInt(std::ceil(dbl(a[0])))); }
V fFloor(Ctx&, V* a, int) { return I(KvSv::truncToInt(std::floor(dbl(a[0])))); }
V fRandom(Ctx&, V* a, int) {
  // Range defaults to Unassigned, and that is how a call without an argument is recognised; it
  // gives a double from 0 up to but not including 1.
  if (a[0].isEmpty()) return D(QRandomGenerator::global()->generateDouble());
  qint64 n = num(a[0]);
  // Gives an integer from 0 to n - 1. A range of 0 or less gives 0 and does not reach the
  // generator.
  return I(n <= 0 ? 0 : qint64(QRandomGenerator::global()->bounded(quint64(n))));
}

// --- variants ---
V fVarIsNull(Ctx&, V* a, int) { return B(a[0].isNull()); }
V fVarIsEmpty(Ctx&, V* a, int) { return B(a[0].isEmpty()); }
V fVarIsArray(Ctx&, V* a, int) { return B(a[0].t == KvVt::Array); }
V fVarToStr(Ctx&, V* a, int) { return S(a[0].isNull() || a[0].isEmpty() ? QString() : KvSv::toStr(a[0])); }
// The default replaces Null but not Unassigned, which gives an empty text as in VarToStr.
V fVarToStrDef(Ctx&, V* a, int) { return S(a[0].isNull() ? str(a[1]) : a[0].isEmpty() ? QString() : KvSv::toStr(a[0])); }
V fStrToBool(Ctx&, V* a, int) {
  bool b = false;
  if (!kvTryStrToBool(str(a[0]), &b)) convertError(QStringLiteral("'%1' nie jest prawidłową wartością logiczną").arg(str(a[0])));
  return B(b);
}
// Testing the lowest bit also works for negative numbers, where a remainder would be -1 and not 1.
V fOdd(Ctx&, V* a, int) { return B((num(a[0]) & 1) != 0); }
V fPi(Ctx&, V*, int) { return D(M_PI); }
// The results are the codes that kvInstallStandardLibrary registers as var* constants, so that a
// script can compare VarType(x) with varDouble and the like. Change the two places together.
V fVarType(Ctx&, V* a, int) {
  switch (a[0].t) {
    case KvVt::Empty: return I(0);
    case KvVt::Null: return I(1);
    // Scripts have one integer kind, so the code depends on the value: 2147483647 reports
    // varInteger (3) and 2147483648 varInt64 (20).
    case KvVt::Int: return I(a[0].i >= INT32_MIN && a[0].i <= INT32_MAX ? 3 : 20);
    case KvVt::Double:
    case KvVt::Decimal: return I(5);
    case KvVt::Currency: return I(6);
    case KvVt::Date: return I(7);
    case KvVt::Bool: return I(11);
    case KvVt::String: return I(0x102);
    // An array of variants is varArray plus varVariant: 8192 + 12 = 0x200C.
    case KvVt::Array: return I(0x200C);
    case KvVt::Object: return I(9);
  }
  return I(0);
}
V fVarArrayCreate(Ctx&, V* a, int) {
  // The bounds are read in pairs of low and high, so fewer than two elements is an error. The
  // first pair alone shapes the result, which has one dimension.
  if (a[0].t != KvVt::Array || !a[0].a || a[0].a->items.size() < 2)
    KvRt::error(QStringLiteral("Oczekiwano granic tablicy wariantów"), QStringLiteral("EVariantBadIndexError"));
  qint64 lo = num(a[0].a->items[0]), hi = num(a[0].a->items[1]);
  if (hi - lo > (1 << 24)) KvRt::error(QStringLiteral("Zbyt duża tablica wariantów"), QStringLiteral("EVariantBadIndexError"));
  // The elements start as Unassigned. Bounds [1, 3] give three elements counted from 1, and a high
  // bound below the low one gives an empty array.
  std::vector<V> items(size_t(std::max<qint64>(0, hi - lo + 1)));
  return V::fromArray(std::move(items), lo);
}
V fVarArrayOf(Ctx&, V* a, int) {
  // The elements are copied into a new array that counts from 0, whatever the lower bound of the
  // one passed.
  if (a[0].t == KvVt::Array) return V::fromArray(a[0].a ? a[0].a->items : std::vector<V>{}, 0);
  return V::fromArray({a[0]});
}
V fVarArrayLowBound(Ctx&, V* a, int) {
  if (a[0].t != KvVt::Array) KvRt::error(QStringLiteral("Wariant nie jest tablicą"), QStringLiteral("EVariantInvalidArgError"));
  return I(a[0].a ? a[0].a->low : 0);
}
V fVarArrayHighBound(Ctx&, V* a, int) {
  if (a[0].t != KvVt::Array) KvRt::error(QStringLiteral("Wariant nie jest tablicą"), QStringLiteral("EVariantInvalidArgError"));
  // Derived from the lower bound and the size: three elements from 1 end at 3. An empty array
  // gives one less than its lower bound, so a loop from low to high does not run.
  return I(a[0].a ? a[0].a->low + qint64(a[0].a->items.size()) - 1 : -1);
}
V fNull(Ctx&, V*, int) { return V::null(); }
V fUnassigned(Ctx&, V*, int) { return V(); }

// --- other ---
V fAbort(Ctx&, V*, int) { throw KvScriptAbort(); }
V fShowMessage(Ctx&, V* a, int) {
  KvUiService::instance().messageDialog(a[0].isNull() ? QString() : KvSv::toStr(a[0]), mtInformation,
                                        kvButtons({mbOK}), mbOK);
  return {};
}
V fFreeAndNil(Ctx&, V* a, int) {
  // The object is taken from the slot before the slot is cleared. Only the variable passed is set
  // to nil; other variables that refer to the object are not touched.
  KvRt::freeObject(KvSv::toObject(a[0]));
  a[0] = V::fromObject(nullptr);
  return {};
}

// One row of the function table: the declaration a script sees, the routine behind it and the
// category it is listed under.
struct Fn {
  const char* syntax;
  KvScriptEngine::NativeFunction fn;
  const char* category;
};

// The position of a parameter in the declaration is its index in the array a of the routine, so
// reordering parameters means changing the routine too. The routines read a[] without checking the
// count, and so depend on the caller to fill in declared defaults, as with a[1] in fBoolToStr.
const Fn kFunctions[] = {
    {"procedure Abort", fAbort, "ctOther"},
    {"function IntToStr(i: Int64): string", fIntToStr, "ctConv"},
    {"function IntToHex(Value: Int64; Digits: Integer = 0): string", fIntToHex, "ctConv"},
    {"function StrToInt(const S: string): Int64", fStrToInt, "ctConv"},
    {"function StrToIntDef(const S: string; Default: Int64): Int64", fStrToIntDef, "ctConv"},
    {"function StrToFloat(const S: string): Extended", fStrToFloat, "ctConv"},
    {"function StrToFloatDef(const S: string; Default: Extended): Extended", fStrToFloatDef, "ctConv"},
    {"function FloatToStr(Value: Extended): string", fFloatToStr, "ctConv"},
    {"function BoolToStr(B: Boolean; UseBoolStrs: Boolean = False): string", fBoolToStr, "ctConv"},
    {"function Format(const Fmt: string; const Args: array of const): string", fFormat, "ctFormat"},
    {"function FormatFloat(const Format: string; Value: Variant): string", fFormatFloat, "ctFormat"},
    {"function CurrToStr(Value: Currency): string", fCurrToStr, "ctConv"},
    {"function FloatToStrF(Value: Variant; Format: TFloatFormat; Precision, Digits: Integer): string", fFloatToStrF, "ctFormat"},
    {"function FormatDateTime(const Format: string; DateTime: TDateTime): string", fFormatDateTime, "ctFormat"},
    {"function Copy(S: Variant; Index, Count: Integer): Variant", fCopy, "ctString"},
    {"function Pos(Substr: string; S: string): Integer", fPos, "ctString"},
    {"procedure Delete(var S: string; Index, Count: Integer)", fDelete, "ctString"},
    {"procedure Insert(Source: string; var S: string; Index: Integer)", fInsert, "ctString"},
    {"function UpperCase(const S: string): string", fUpperCase, "ctString"},
    {"function LowerCase(const S: string): string", fLowerCase, "ctString"},
    {"function AnsiUpperCase(const S: string): string", fAnsiUpperCase, "ctString"},
    {"function AnsiLowerCase(const S: string): string", fAnsiLowerCase, "ctString"},
    {"function Trim(const S: string): string", fTrim, "ctString"},
    {"function TrimLeft(const S: string): string", fTrimLeft, "ctString"},
    {"function TrimRight(const S: string): string", fTrimRight, "ctString"},
    {"function StringReplace(const S, OldPattern, NewPattern: string; Flags: TReplaceFlags): string", fStringReplace, "ctString"},
    {"function QuotedStr(const S: string): string", fQuotedStr, "ctString"},
    {"function SameText(const S1, S2: string): Boolean", fSameText, "ctString"},
    {"function CompareText(const S1, S2: string): Integer", fCompareText, "ctString"},
    {"function CompareStr(const S1, S2: string): Integer", fCompareStr, "ctString"},
    {"function StringOfChar(Ch: Char; Count: Integer): string", fStringOfChar, "ctString"},
    {"function LeftStr(const S: string; Count: Integer): string", fLeftStr, "ctString"},
    {"function RightStr(const S: string; Count: Integer): string", fRightStr, "ctString"},
    {"function Now: TDateTime", fNow, "ctDate"},
    {"function Date: TDateTime", fDate, "ctDate"},
    {"function Time: TDateTime", fTime, "ctDate"},
    {"function EncodeDate(Year, Month, Day: Word): TDateTime", fEncodeDate, "ctDate"},
    {"function EncodeTime(Hour, Min, Sec, MSec: Word): TDateTime", fEncodeTime, "ctDate"},
    {"procedure DecodeDate(const Date: TDateTime; var Year, Month, Day: Word)", fDecodeDate, "ctDate"},
    {"procedure DecodeTime(const Time: TDateTime; var Hour, Min, Sec, MSec: Word)", fDecodeTime, "ctDate"},
    {"function IncMonth(const Date: TDateTime; NumberOfMonths: Integer = 1): TDateTime", fIncMonth, "ctDate"},
    {"function IncDay(const AValue: TDateTime; const ANumberOfDays: Integer = 1): TDateTime", fIncDay, "ctDate"},
    {"function DayOfWeek(const Date: TDateTime): Integer", fDayOfWeek, "ctDate"},
    {"function YearOf(const AValue: TDateTime): Word", fYearOf, "ctDate"},
    {"function MonthOf(const AValue: TDateTime): Word", fMonthOf, "ctDate"},
    {"function DayOf(const AValue: TDateTime): Word", fDayOf, "ctDate"},
    {"function DaysBetween(const ANow, AThen: TDateTime): Integer", fDaysBetween, "ctDate"},
    {"function DateToStr(const Date: TDateTime): string", fDateToStr, "ctDate"},
    {"function TimeToStr(const Time: TDateTime): string", fTimeToStr, "ctDate"},
    {"function DateTimeToStr(const DateTime: TDateTime): string", fDateTimeToStr, "ctDate"},
    {"function StrToDate(const S: string): TDateTime", fStrToDate, "ctDate"},
    {"function StrToDateTime(const S: string): TDateTime", fStrToDateTime, "ctDate"},
    {"function Round(X: Extended): Int64", fRound, "ctMath"},
    {"function Trunc(X: Extended): Int64", fTrunc, "ctMath"},
    {"function Int(X: Extended): Extended", fInt, "ctMath"},
    {"function Frac(X: Extended): Extended", fFrac, "ctMath"},
    {"function Abs(X: Variant): Variant", fAbs, "ctMath"},
    {"function Sqrt(X: Extended): Extended", fSqrt, "ctMath"},
    {"function Sqr(X: Variant): Variant", fSqr, "ctMath"},
    {"function Power(const Base, Exponent: Extended): Extended", fPower, "ctMath"},
    {"function Exp(X: Extended): Extended", fExp, "ctMath"},
    {"function Ln(X: Extended): Extended", fLn, "ctMath"},
    {"function Min(A, B: Variant): Variant", fMin, "ctMath"},
    {"function Max(A, B: Variant): Variant", fMax, "ctMath"},
    {"function Ceil(const X: Extended): Integer", fCeil, "ctMath"},
    {"function Floor(const X: Extended): Integer", fFloor, "ctMath"},
    {"function Random(Range: Variant = Unassigned): Variant", fRandom, "ctMath"},
    {"function VarIsNull(const V: Variant): Boolean", fVarIsNull, "ctOther"},
    {"function VarIsEmpty(const V: Variant): Boolean", fVarIsEmpty, "ctOther"},
    {"function VarIsArray(const V: Variant): Boolean", fVarIsArray, "ctOther"},
    {"function VarToStr(const V: Variant): string", fVarToStr, "ctConv"},
    {"function VarToStrDef(const V: Variant; const ADefault: string): string", fVarToStrDef, "ctConv"},
    {"function StrToBool(const S: string): Boolean", fStrToBool, "ctConv"},
    {"function Odd(X: Int64): Boolean", fOdd, "ctMath"},
    {"function Pi: Extended", fPi, "ctMath"},
    {"function VarType(const V: Variant): TVarType", fVarType, "ctOther"},
    {"function VarArrayCreate(const Bounds: array of Integer; AVarType: Integer): Variant", fVarArrayCreate, "ctOther"},
    {"function VarArrayOf(const Values: array of Variant): Variant", fVarArrayOf, "ctOther"},
    {"function VarArrayLowBound(const A: Variant; Dim: Integer = 1): Integer", fVarArrayLowBound, "ctOther"},
    {"function VarArrayHighBound(const A: Variant; Dim: Integer = 1): Integer", fVarArrayHighBound, "ctOther"},
    {"function Null: Variant", fNull, "ctOther"},
    {"function Unassigned: Variant", fUnassigned, "ctOther"},
    {"procedure ShowMessage(Msg: Variant)", fShowMessage, "ctOther"},
    {"procedure FreeAndNil(var Obj: TObject)", fFreeAndNil, "ctOther"},
};

// --- classes ---

template <class T>
T* self(QObject* o, const char* cls) {
  // The cast gives null for a null object as well as for one of another class, so both raise
  // EInvalidCast and callers can use the result without a check.
  auto* t = qobject_cast<T*>(o);
  if (!t) KvRt::error(QStringLiteral("Obiekt nie jest klasy %1").arg(QLatin1String(cls)), QStringLiteral("EInvalidCast"));
  return t;
}

void installExceptions(KvScriptEngine& e) {
  KvScriptClass* ex = e.addClass(QStringLiteral("Exception"), QStringLiteral("TObject"),
                                 &KvScriptExceptionObject::staticMetaObject);
  // One C++ class stands for every script exception. The name taken from cls tells the kinds
  // apart, so the constructors must pass on the class they are called with and not a fixed name.
  auto make = [](const KvScriptClass* cls, const QString& msg) -> QVariant {
    return QVariant::fromValue<QObject*>(new KvScriptExceptionObject(cls->name(), msg));
  };
  ex->addConstructor(QStringLiteral("constructor Create(const Msg: string)"),
                     [make](QObject*, const KvScriptClass* cls, const QString&, KvScriptCallArgs& a) {
                       return make(cls, a.value(0).toString());
                     });
  ex->addConstructor(QStringLiteral("constructor CreateFmt(const Msg: string; const Args: array of const)"),
                     [make](QObject*, const KvScriptClass* cls, const QString&, KvScriptCallArgs& a) {
                       // Formats the message once, at construction; the object holds the finished
                       // text.
                       return make(cls, kvFormat(a.value(0).toString(), a.value(1).toList()));
                     });
  // Pairs of class and base. A base stands ahead of the classes that name it, as EMathError does
  // before EDivByZero, so add new kinds below their base. Names raised through KvRt::error in this
  // library, such as EInvalidOp, belong in this list so that scripts can refer to them.
  const char* kinds[][2] = {
      {"EAbort", "Exception"},          {"EConvertError", "Exception"},   {"EMathError", "Exception"},
      {"EDivByZero", "EMathError"},     {"EZeroDivide", "EMathError"},    {"EInvalidOp", "EMathError"},
      {"EVariantError", "Exception"},   {"EVariantTypeCastError", "EVariantError"},
      {"EVariantInvalidOpError", "EVariantError"}, {"EVariantBadIndexError", "EVariantError"},
      {"EVariantInvalidArgError", "EVariantError"}, {"EAccessViolation", "Exception"},
      {"EStackOverflow", "Exception"},  {"EListError", "Exception"},      {"EStringListError", "Exception"},
      {"EInvalidCast", "Exception"},    {"ERangeError", "Exception"},
  };
  for (auto& k : kinds) e.addClass(QLatin1String(k[0]), QLatin1String(k[1]));
}

void installStringList(KvScriptEngine& e) {
  KvScriptClass* c = e.addClass(QStringLiteral("TStringList"), QStringLiteral("TStrings"),
                                &KvScriptStringList::staticMetaObject);
  c->addConstructor(QStringLiteral("constructor Create"), [](QObject*, const KvScriptClass*, const QString&,
                                                               KvScriptCallArgs&) {
    // Created without a Qt parent, so no other QObject deletes the list.
    return QVariant::fromValue<QObject*>(new KvScriptStringList);
  });
  // Each handler that touches the list goes through this check, so calling a method on nil or on
  // another class raises a script error. The handlers capture it by value because they outlive
  // this function.
  auto sl = [](QObject* o) { return self<KvScriptStringList>(o, "TStringList"); };
  c->addMethod(QStringLiteral("function Add(const S: string): Integer"),
               [sl](QObject* o, const KvScriptClass*, const QString&, KvScriptCallArgs& a) {
                 return QVariant(sl(o)->add(a.value(0).toString()));
               });
  c->addMethod(QStringLiteral("function AddObject(const S: string; AObject: TObject): Integer"),
               [sl](QObject* o, const KvScriptClass*, const QString&, KvScriptCallArgs& a) {
                 return QVariant(sl(o)->add(a.value(0).toString(), a.object(1)));
               });
  c->addMethod(QStringLiteral("procedure Append(const S: string)"),
               [sl](QObject* o, const KvScriptClass*, const QString&, KvScriptCallArgs& a) {
                 // The same operation as Add, with the index of the new line dropped because
                 // Append is a procedure.
                 sl(o)->add(a.value(0).toString());
                 return QVariant();
               });
  c->addMethod(QStringLiteral("procedure Insert(Index: Integer; const S: string)"),
               [sl](QObject* o, const KvScriptClass*, const QString&, KvScriptCallArgs& a) {
                 sl(o)->insert(a.value(0).toInt(), a.value(1).toString());
                 return QVariant();
               });
  c->addMethod(QStringLiteral("procedure Delete(Index: Integer)"),
               [sl](QObject* o, const KvScriptClass*, const QString&, KvScriptCallArgs& a) {
                 sl(o)->remove(a.value(0).toInt());
                 return QVariant();
               });
  c->addMethod(QStringLiteral("procedure Clear"), [sl](QObject* o, const KvScriptClass*, const QString&, KvScriptCallArgs&) {
    sl(o)->clear();
    return QVariant();
  });
  c->addMethod(QStringLiteral("function IndexOf(const S: string): Integer"),
               [sl](QObject* o, const KvScriptClass*, const QString&, KvScriptCallArgs& a) {
                 return QVariant(sl(o)->indexOf(a.value(0).toString()));
               });
  c->addMethod(QStringLiteral("function IndexOfName(const Name: string): Integer"),
               [sl](QObject* o, const KvScriptClass*, const QString&, KvScriptCallArgs& a) {
                 return QVariant(sl(o)->indexOfName(a.value(0).toString()));
               });
  c->addMethod(QStringLiteral("procedure Sort"), [sl](QObject* o, const KvScriptClass*, const QString&, KvScriptCallArgs&) {
    sl(o)->sort();
    return QVariant();
  });
  c->addMethod(QStringLiteral("procedure Exchange(Index1, Index2: Integer)"),
               [sl](QObject* o, const KvScriptClass*, const QString&, KvScriptCallArgs& a) {
                 sl(o)->exchange(a.value(0).toInt(), a.value(1).toInt());
                 return QVariant();
               });
  // BeginUpdate and EndUpdate are accepted but hold no state, so scripts that bracket their
  // changes with them run, and the calls need not be balanced.
  auto noop = [](QObject*, const KvScriptClass*, const QString&, KvScriptCallArgs&) { return QVariant(); };
  c->addMethod(QStringLiteral("procedure BeginUpdate"), noop);
  c->addMethod(QStringLiteral("procedure EndUpdate"), noop);
  c->addIndexedProperty(QStringLiteral("Strings"), QStringLiteral("Integer"), QStringLiteral("string"),
                        [sl](QObject* o, const KvScriptClass*, const QString& name, KvScriptCallArgs& a) {
                          // One handler serves reading and writing. For a write the name ends in
                          // ".SET", and the new value follows the index as the second argument.
                          if (name.endsWith(QLatin1String(".SET"))) {
                            sl(o)->set(a.value(0).toInt(), a.value(1).toString());
                            return QVariant();
                          }
                          return QVariant(sl(o)->at(a.value(0).toInt()));
                        });
  // Lets a script write list[i] for list.Strings[i].
  c->setDefaultProperty(QStringLiteral("Strings"));
  c->addIndexedProperty(QStringLiteral("Objects"), QStringLiteral("Integer"), QStringLiteral("TObject"),
                        [sl](QObject* o, const KvScriptClass*, const QString& name, KvScriptCallArgs& a) {
                          if (name.endsWith(QLatin1String(".SET"))) {
                            sl(o)->setObject(a.value(0).toInt(), a.object(1));
                            return QVariant();
                          }
                          return QVariant::fromValue<QObject*>(sl(o)->object(a.value(0).toInt()));
                        });
  // Names and ValueFromIndex are handled for reading alone: their handlers do not look at the name
  // and have no ".SET" branch.
  c->addIndexedProperty(QStringLiteral("Names"), QStringLiteral("Integer"), QStringLiteral("string"),
                        [sl](QObject* o, const KvScriptClass*, const QString&, KvScriptCallArgs& a) {
                          return QVariant(sl(o)->name(a.value(0).toInt()));
                        },
                        true);
  c->addIndexedProperty(QStringLiteral("ValueFromIndex"), QStringLiteral("Integer"), QStringLiteral("string"),
                        [sl](QObject* o, const KvScriptClass*, const QString&, KvScriptCallArgs& a) {
                          return QVariant(sl(o)->valueFromIndex(a.value(0).toInt()));
                        },
                        true);
  // Indexed by text, not by position: the first argument is the name to look up, and on a write
  // the second is its new value.
  c->addIndexedProperty(QStringLiteral("Values"), QStringLiteral("string"), QStringLiteral("string"),
                        [sl](QObject* o, const KvScriptClass*, const QString& name, KvScriptCallArgs& a) {
                          if (name.endsWith(QLatin1String(".SET"))) {
                            sl(o)->setValue(a.value(0).toString(), a.value(1).toString());
                            return QVariant();
                          }
                          return QVariant(sl(o)->value(a.value(0).toString()));
                        });
}

void installList(KvScriptEngine& e) {
  KvScriptClass* c = e.addClass(QStringLiteral("TList"), QStringLiteral("TObject"), &KvScriptList::staticMetaObject);
  c->addConstructor(QStringLiteral("constructor Create"), [](QObject*, const KvScriptClass*, const QString&,
                                                               KvScriptCallArgs&) {
    return QVariant::fromValue<QObject*>(new KvScriptList);
  });
  auto ls = [](QObject* o) { return self<KvScriptList>(o, "TList"); };
  c->addMethod(QStringLiteral("function Add(Item: Variant): Integer"),
               [ls](QObject* o, const KvScriptClass*, const QString&, KvScriptCallArgs& a) {
                 auto& items = ls(o)->items();
                 // Items are kept as script values and converted from and to QVariant at the edge
                 // of each handler.
                 items.push_back(KvSv::fromVariant(a.value(0)));
                 return QVariant(int(items.size()) - 1);
               });
  c->addMethod(QStringLiteral("procedure Insert(Index: Integer; Item: Variant)"),
               [ls](QObject* o, const KvScriptClass*, const QString&, KvScriptCallArgs& a) {
                 auto& items = ls(o)->items();
                 int i = a.value(0).toInt();
                 // An index equal to the size is allowed and appends, so check() is asked only
                 // about indexes outside that wider range. It has to raise for them, since the
                 // insertion below would otherwise use an invalid iterator.
                 if (i < 0 || i > int(items.size())) ls(o)->check(i);
                 items.insert(items.begin() + i, KvSv::fromVariant(a.value(1)));
                 return QVariant();
               });
  c->addMethod(QStringLiteral("procedure Delete(Index: Integer)"),
               [ls](QObject* o, const KvScriptClass*, const QString&, KvScriptCallArgs& a) {
                 int i = a.value(0).toInt();
                 // Must come before the erase, which has no bounds check of its own.
                 ls(o)->check(i);
                 ls(o)->items().erase(ls(o)->items().begin() + i);
                 return QVariant();
               });
  // Searches from the front with the equality of script values and returns the first match, or -1.
  // IndexOf and Remove share it, so they agree on which item is meant.
  auto indexOf = [](KvScriptList* l, const QVariant& v) {
    KvScriptValue x = KvSv::fromVariant(v);
    for (size_t k = 0; k < l->items().size(); ++k)
      if (KvSv::equals(l->items()[k], x)) return int(k);
    return -1;
  };
  c->addMethod(QStringLiteral("function IndexOf(Item: Variant): Integer"),
               [ls, indexOf](QObject* o, const KvScriptClass*, const QString&, KvScriptCallArgs& a) {
                 return QVariant(indexOf(ls(o), a.value(0)));
               });
  c->addMethod(QStringLiteral("function Remove(Item: Variant): Integer"),
               [ls, indexOf](QObject* o, const KvScriptClass*, const QString&, KvScriptCallArgs& a) {
                 int i = indexOf(ls(o), a.value(0));
                 // Removes the first match only. The result is the position the item had, or -1
                 // when it was not found and the list stays as it was.
                 if (i >= 0) ls(o)->items().erase(ls(o)->items().begin() + i);
                 return QVariant(i);
               });
  c->addMethod(QStringLiteral("procedure Clear"), [ls](QObject* o, const KvScriptClass*, const QString&, KvScriptCallArgs&) {
    ls(o)->items().clear();
    return QVariant();
  });
  c->addIndexedProperty(QStringLiteral("Items"), QStringLiteral("Integer"), QStringLiteral("Variant"),
                        [ls](QObject* o, const KvScriptClass*, const QString& name, KvScriptCallArgs& a) {
                          int i = a.value(0).toInt();
                          // Guards both the read and the write below, which index the vector
                          // directly.
                          ls(o)->check(i);
                          if (name.endsWith(QLatin1String(".SET"))) {
                            ls(o)->items()[size_t(i)] = KvSv::fromVariant(a.value(1));
                            return QVariant();
                          }
                          return KvSv::toVariant(ls(o)->items()[size_t(i)]);
                        });
  c->setDefaultProperty(QStringLiteral("Items"));
}

}  // namespace

// Takes its text by value and changes that copy. Small and capital letters lie 32 apart in ASCII:
// 'a' is 97 and 'A' is 65.
QString kvAsciiUpperCase(QString s) {
  for (QChar& c : s)
    if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 32);
  return s;
}

QString kvAsciiLowerCase(QString s) {
  for (QChar& c : s)
    if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + 32);
  return s;
}

// Both sides are folded to capitals, which also fixes the order of the signs between the two
// alphabets: '_' (95) sorts after every letter, since 'Z' is 90. 'ab' against 'AC' compares 66
// with 67 and gives -1.
int kvCompareTextAscii(const QString& a, const QString& b) {
  const qsizetype n = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    char16_t x = a[i].unicode(), y = b[i].unicode();
    if (x >= u'a' && x <= u'z') x = char16_t(x - 32);
    if (y >= u'a' && y <= u'z') y = char16_t(y - 32);
    if (x != y) return int(x) - int(y);
  }
  // Reached when one text begins with the other; the shorter then comes first, so 'ab' against
  // 'abcd' gives -2.
  return int(a.size() - b.size());
}

// Fills an engine with the functions, constants and classes that need no host. The root classes
// are registered first, then the classes built on them, and the separate modules come last, when
// TObject, TPersistent and TComponent are in place.
void kvInstallStandardLibrary(KvScriptEngine& e) {
  // The order of the names fixes the numbers 0 to 4 that fFloatToStrF switches on.
  e.addEnum(QStringLiteral("TFloatFormat"), QStringLiteral("ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency"));
  for (const Fn& f : kFunctions)
    e.addNativeFunction(QLatin1String(f.syntax), f.fn, QLatin1String(f.category));

  // The codes are decimal texts, turned into numbers when registered: 258 is the 0x102 that
  // fVarType returns for a string.
  const char* varTypes[][2] = {{"varEmpty", "0"},     {"varNull", "1"},      {"varSmallint", "2"},
                               {"varInteger", "3"},   {"varSingle", "4"},    {"varDouble", "5"},
                               {"varCurrency", "6"},  {"varDate", "7"},      {"varOleStr", "8"},
                               {"varDispatch", "9"},  {"varError", "10"},    {"varBoolean", "11"},
                               {"varVariant", "12"},  {"varUnknown", "13"},  {"varShortInt", "16"},
                               {"varByte", "17"},     {"varWord", "18"},     {"varLongWord", "19"},
                               {"varInt64", "20"},    {"varString", "256"},  {"varUString", "258"},
                               {"varArray", "8192"}};
  for (auto& v : varTypes) e.addConst(QLatin1String(v[0]), QStringLiteral("Integer"), QString::fromLatin1(v[1]).toInt());
  // fStringReplace tests bit 1 for the first member and bit 2 for the second, so the order must
  // not change.
  e.addSet(QStringLiteral("TReplaceFlags"), QStringLiteral("rfReplaceAll, rfIgnoreCase"));
  e.addConst(QStringLiteral("MaxInt"), QStringLiteral("Integer"), 2147483647);
  e.addConst(QStringLiteral("MaxLongint"), QStringLiteral("Integer"), 2147483647);
  e.addConst(QStringLiteral("dupIgnore"), QStringLiteral("Integer"), 0);
  e.addConst(QStringLiteral("dupAccept"), QStringLiteral("Integer"), 1);
  e.addConst(QStringLiteral("dupError"), QStringLiteral("Integer"), 2);

  KvScriptClass* obj = e.addClass(QStringLiteral("TObject"), QString());
  obj->addConstructor(QStringLiteral("constructor Create"),
                      [](QObject*, const KvScriptClass* cls, const QString&, KvScriptCallArgs&) -> QVariant {
                        // Stops a class derived from TObject that has no constructor of its own
                        // from being created as a bare QObject under its name.
                        if (cls->name().compare(QLatin1String("TObject"), Qt::CaseInsensitive) != 0)
                          KvRt::error(QStringLiteral("Skrypt nie może utworzyć obiektu klasy %1").arg(cls->name()));
                        auto* o = new QObject;
                        // The Qt class of this object is plain QObject, so its script class name
                        // is attached as a property.
                        o->setProperty("kvScriptClass", QStringLiteral("TObject"));
                        return QVariant::fromValue(o);
                      });
  e.addClass(QStringLiteral("TPersistent"), QStringLiteral("TObject"));
  e.addClass(QStringLiteral("TComponent"), QStringLiteral("TPersistent"));
  // Has to be registered before installStringList, which names TStrings as the base of
  // TStringList.
  e.addClass(QStringLiteral("TStrings"), QStringLiteral("TPersistent"));
  installExceptions(e);
  installStringList(e);
  installList(e);
  kvInstallDialogsModule(e);
  kvInstallGraphicsModule(e);
  kvInstallStreamsModule(e);
  kvInstallIniModule(e);
  kvInstallDataModule(e);
}
