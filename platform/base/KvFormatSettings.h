#pragma once
// The format settings behind every Delphi-style text conversion: number,
// currency and date texts. Two fixed sets exist: Polish (the default of the
// process) and invariant (C locale, for files and SQL literals).
//
// Polish: decimal separator ',', thousand separator U+00A0 (no-break space, as
// the Polish Windows locale uses, so a number never wraps in a cell), date
// separator '-', short date 'yyyy-mm-dd', long date 'd mmmm yyyy', times
// 'hh:nn' / 'hh:nn:ss', currency "zł" after the amount.
// Invariant: '.', ',', '/', 'mm/dd/yyyy', 'hh:nn:ss', English names, "¤".

#include <QtCore/QString>
#include <QtCore/QStringList>

struct KvFormatSettings {
  QChar decimalSeparator;
  QChar thousandSeparator;
  QChar dateSeparator;
  QChar timeSeparator;
  QString shortDateFormat;
  QString longDateFormat;
  QString shortTimeFormat;
  QString longTimeFormat;
  QString timeAMString;
  QString timePMString;
  QStringList shortMonthNames;  // 12 entries, January first
  QStringList longMonthNames;
  QStringList shortDayNames;    // 7 entries, Sunday first (Delphi DayOfWeek order)
  QStringList longDayNames;
  QString currencyString;
  int currencyFormat = 0;       // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
  int negCurrFormat = 0;        // Delphi/Windows negative currency patterns 0..15
  int currencyDecimals = 2;
  int twoDigitYearCenturyWindow = 50;
};

const KvFormatSettings& kvPolishFormatSettings();
const KvFormatSettings& kvInvariantFormatSettings();

// The settings conversions use when none are passed: Polish unless replaced.
const KvFormatSettings& kvFormatSettings();
// Replaces the process default (tests, a different locale); keeps a copy.
void kvSetFormatSettings(const KvFormatSettings& settings);
