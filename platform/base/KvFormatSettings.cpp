/*
 * Builds the two fixed sets of separators, date patterns, names and currency rules, and holds the
 * replaceable set that the process uses by default. Each set is a function-local static created on
 * first use, so it is ready even when called during the start-up of other static objects. The
 * replaceable set starts as its own Polish copy, so changing it leaves both fixed sets as they
 * were. Replacing it takes no lock, so it must happen while no other thread is formatting.
 */
#include "platform/base/KvFormatSettings.h"

namespace {

// Fields not assigned here keep the defaults of the struct; the two-digit year window therefore
// stays 50 in both sets.
KvFormatSettings makePolish() {
  KvFormatSettings s;
  s.decimalSeparator = QLatin1Char(',');
  s.thousandSeparator = QChar(0x00A0);
  s.dateSeparator = QLatin1Char('-');
  s.timeSeparator = QLatin1Char(':');
  s.shortDateFormat = QStringLiteral("yyyy-mm-dd");
  s.longDateFormat = QStringLiteral("d mmmm yyyy");
  // In these patterns minutes are written nn, because mm means the month.
  s.shortTimeFormat = QStringLiteral("hh:nn");
  s.longTimeFormat = QStringLiteral("hh:nn:ss");
  s.timeAMString = QStringLiteral("AM");
  s.timePMString = QStringLiteral("PM");
  s.shortMonthNames = {QStringLiteral("sty"), QStringLiteral("lut"), QStringLiteral("mar"), QStringLiteral("kwi"),
                       QStringLiteral("maj"), QStringLiteral("cze"), QStringLiteral("lip"), QStringLiteral("sie"),
                       QStringLiteral("wrz"), QStringLiteral("paź"), QStringLiteral("lis"), QStringLiteral("gru")};
  s.longMonthNames = {QStringLiteral("styczeń"), QStringLiteral("luty"), QStringLiteral("marzec"),
                      QStringLiteral("kwiecień"), QStringLiteral("maj"), QStringLiteral("czerwiec"),
                      QStringLiteral("lipiec"), QStringLiteral("sierpień"), QStringLiteral("wrzesień"),
                      QStringLiteral("październik"), QStringLiteral("listopad"), QStringLiteral("grudzień")};
  s.shortDayNames = {QStringLiteral("niedz."), QStringLiteral("pon."), QStringLiteral("wt."), QStringLiteral("śr."),
                     QStringLiteral("czw."), QStringLiteral("pt."), QStringLiteral("sob.")};
  s.longDayNames = {QStringLiteral("niedziela"), QStringLiteral("poniedziałek"), QStringLiteral("wtorek"),
                    QStringLiteral("środa"), QStringLiteral("czwartek"), QStringLiteral("piątek"),
                    QStringLiteral("sobota")};
  s.currencyString = QStringLiteral("zł");
  // Format 3 and negative format 8 both put the currency after a space: "5,00 zł" and "-5,00 zł".
  s.currencyFormat = 3;
  s.negCurrFormat = 8;
  s.currencyDecimals = 2;
  return s;
}

KvFormatSettings makeInvariant() {
  KvFormatSettings s;
  s.decimalSeparator = QLatin1Char('.');
  s.thousandSeparator = QLatin1Char(',');
  s.dateSeparator = QLatin1Char('/');
  s.timeSeparator = QLatin1Char(':');
  s.shortDateFormat = QStringLiteral("mm/dd/yyyy");
  s.longDateFormat = QStringLiteral("dddd, dd mmmm yyyy");
  s.shortTimeFormat = QStringLiteral("hh:nn");
  s.longTimeFormat = QStringLiteral("hh:nn:ss");
  s.timeAMString = QStringLiteral("AM");
  s.timePMString = QStringLiteral("PM");
  s.shortMonthNames = {QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"), QStringLiteral("Apr"),
                       QStringLiteral("May"), QStringLiteral("Jun"), QStringLiteral("Jul"), QStringLiteral("Aug"),
                       QStringLiteral("Sep"), QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};
  s.longMonthNames = {QStringLiteral("January"), QStringLiteral("February"), QStringLiteral("March"),
                      QStringLiteral("April"), QStringLiteral("May"), QStringLiteral("June"),
                      QStringLiteral("July"), QStringLiteral("August"), QStringLiteral("September"),
                      QStringLiteral("October"), QStringLiteral("November"), QStringLiteral("December")};
  s.shortDayNames = {QStringLiteral("Sun"), QStringLiteral("Mon"), QStringLiteral("Tue"), QStringLiteral("Wed"),
                     QStringLiteral("Thu"), QStringLiteral("Fri"), QStringLiteral("Sat")};
  s.longDayNames = {QStringLiteral("Sunday"), QStringLiteral("Monday"), QStringLiteral("Tuesday"),
                    QStringLiteral("Wednesday"), QStringLiteral("Thursday"), QStringLiteral("Friday"),
                    QStringLiteral("Saturday")};
  // The generic currency sign, given by its code point.
  s.currencyString = QString(QChar(0x00A4));
  // Both formats are 0, so 5 shows as "¤5.00" and -5 as "(¤5.00)", with brackets in place of a
  // minus.
  s.currencyFormat = 0;
  s.negCurrFormat = 0;
  s.currencyDecimals = 2;
  return s;
}

// Hands out the one changeable instance. It is reachable only inside this namespace, so
// kvSetFormatSettings stays the single place that writes to it.
KvFormatSettings& current() {
  static KvFormatSettings s = makePolish();
  return s;
}

}  // namespace

// A separate object from the process default, so it still gives Polish settings after that has
// been replaced.
const KvFormatSettings& kvPolishFormatSettings() {
  static const KvFormatSettings s = makePolish();
  return s;
}

const KvFormatSettings& kvInvariantFormatSettings() {
  static const KvFormatSettings s = makeInvariant();
  return s;
}

// Returns the live object: a reference kept by a caller shows new values after a replacement. Copy
// the struct where the settings must stay the same.
const KvFormatSettings& kvFormatSettings() { return current(); }

// Assigns into the existing object, so references handed out earlier remain valid while their
// contents change.
void kvSetFormatSettings(const KvFormatSettings& settings) { current() = settings; }
