#pragma once
// Delphi-compatible text of numbers and dates. Every routine takes format
// settings (KvFormatSettings.h) and defaults to the process settings (Polish).
// A bad pattern or an argument of the wrong kind raises EKvConvertError;
// nothing here has undefined behaviour on bad input.

#include "platform/base/KvDateTime.h"
#include "platform/base/KvFormatSettings.h"

#include <QtCore/QVariantList>

class KvDecimal;

// Format: %[index:][-][width][.precision]type with types d u x e f g n m p s
// (any case) and '*' for width or precision taken from the argument list.
// Arguments carry their own kinds: integers for d/u/x, floats and exact decimals
// (KvDecimal, Currency among them) for e/f/g/n/m, texts for s, pointers (or quintptr) for p. "%%" is '%'.
QString kvFormat(const QString& pattern, const QVariantList& args,
                 const KvFormatSettings& fs = kvFormatSettings());

// FormatFloat: sections "positive;negative;zero", placeholders 0 and #, the
// first '.' as the decimal point, ',' anywhere before it for thousands,
// E+ E- e+ e- with 0s for the exponent, "..." and '...' literal text.
// An empty pattern gives the general form (kvFloatToStr).
QString kvFormatFloat(const QString& pattern, double value, const KvFormatSettings& fs = kvFormatSettings());
// The same picture for an exact decimal: every digit kept, rounded half away
// from zero to the section's places (a scientific section goes through
// double). An empty pattern gives the plain text with the decimal separator.
QString kvFormatDecimal(const QString& pattern, const KvDecimal& value, const KvFormatSettings& fs = kvFormatSettings());

// FormatDateTime: c d dd ddd dddd ddddd dddddd m mm mmm mmmm (minutes right
// after h/hh) yy yyyy h hh n nn s ss z zzz t tt am/pm a/p ampm, '/' the date
// separator, ':' the time separator, "..." and '...' literal text.
QString kvFormatDateTime(const QString& pattern, TDateTime value, const KvFormatSettings& fs = kvFormatSettings());

// FloatToStr: at most 15 significant digits, scientific ("1E15", "1,5E-7")
// outside 1E-5 .. 1E15; "INF", "-INF", "NAN" for the specials.
QString kvFloatToStr(double value, const KvFormatSettings& fs = kvFormatSettings());
// FloatToStrF with ffFixed (decimals) and ffNumber (decimals, thousands).
QString kvFloatToStrFixed(double value, int decimals, const KvFormatSettings& fs = kvFormatSettings());
QString kvFloatToStrNumber(double value, int decimals, const KvFormatSettings& fs = kvFormatSettings());
// CurrToStr: a Currency (or any decimal rounded to four places) without
// trailing zeros.
QString kvCurrToStr(const KvDecimal& value, const KvFormatSettings& fs = kvFormatSettings());
// DateTimeToStr: the short date, then the long time unless it is midnight
// (FormatDateTime "c").
QString kvDateTimeToStr(TDateTime value, const KvFormatSettings& fs = kvFormatSettings());
QString kvDateToStr(TDateTime value, const KvFormatSettings& fs = kvFormatSettings());
QString kvTimeToStr(TDateTime value, const KvFormatSettings& fs = kvFormatSettings());

// Text to numbers. Blanks around the text are ignored. Floats accept the
// decimal separator of the settings and '.' (the C locale), an exponent, and
// no thousand separators. Integers accept a sign, decimal digits or '$'/"0x"
// hexadecimal. The Try forms return false instead of raising.
bool kvTryStrToFloat(const QString& text, double* value, const KvFormatSettings& fs = kvFormatSettings());
double kvStrToFloat(const QString& text, const KvFormatSettings& fs = kvFormatSettings());
bool kvTryStrToInt64(const QString& text, qint64* value);
qint64 kvStrToInt64(const QString& text);
int kvStrToInt(const QString& text);
// A Currency decimal: four places, the fifth and later round half to even.
bool kvTryStrToCurr(const QString& text, KvDecimal* value, const KvFormatSettings& fs = kvFormatSettings());
// "True"/"False" in any case, or a number (non-zero is true).
bool kvTryStrToBool(const QString& text, bool* value, const KvFormatSettings& fs = kvFormatSettings());
// Date and time text in the order of the short date format with any of the
// separators '-', '/', '.', or ISO "yyyy-mm-dd[Thh:nn[:ss[.zzz]]]"; a time
// alone "hh:nn[:ss[.zzz]]" gives day zero.
bool kvTryStrToDateTime(const QString& text, TDateTime* value, const KvFormatSettings& fs = kvFormatSettings());
TDateTime kvStrToDateTime(const QString& text, const KvFormatSettings& fs = kvFormatSettings());

// Delphi's Round: half to even.
qint64 kvRound(double value);
