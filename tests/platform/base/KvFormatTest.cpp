/*
 * Runs the formatting and parsing functions over tables of input and expected text. The
 * printf-like, float picture and date tables carry two expectations per row and are checked under
 * invariant and Polish settings, so a row shows at once which characters depend on the settings.
 * The decimal picture table and the text parsers that take settings use the Polish ones. Calls
 * that should fail are expected to raise EKvConvertError, while the try-style parsers report
 * failure by returning false. Rows share no state, so their order within a table is free.
 */
#include "platform/base/KvDecimal.h"
#include "platform/base/KvError.h"
#include "platform/base/KvFormat.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

const KvFormatSettings& pl() { return kvPolishFormatSettings(); }
const KvFormatSettings& c() { return kvInvariantFormatSettings(); }
const QChar nbsp(0x00A0);

// The replacement hits each underscore, so a table whose expected text holds a real underscore
// must not pass through here. The date table therefore converts its strings with fromUtf8 alone.
QString nb(const char* s) {  // '_' in the tables stands for the Polish thousand separator U+00A0
  QString r = QString::fromUtf8(s);
  r.replace(QLatin1Char('_'), nbsp);
  return r;
}

}  // namespace

// Integer width follows the argument's type: an int of -1 gives 4294967295 for %u and eight F
// digits for %x, while a qint64 of -1 gives sixteen. For %e and %g the precision counts
// significant digits, so %.3e turns -0.00012345 into -1.23E-004. An explicit index also moves the
// position for what follows: in "%1:s %0:s %s" the last %s comes after index 0 and takes argument
// 1, giving "b a b".
TEST(KvFormat, Conversions) {
  const struct {
    const char* pattern;
    QVariantList args;
    const char* c;
    const char* pl;
  } cases[] = {
      {"%d", {42}, "42", "42"},
      {"%5d|%-5d|", {42, 42}, "   42|42   |", "   42|42   |"},
      {"%.4d", {-42}, "-0042", "-0042"},
      {"%d", {qint64(-9223372036854775807LL - 1)}, "-9223372036854775808", "-9223372036854775808"},
      {"%u", {-1}, "4294967295", "4294967295"},
      {"%x", {255}, "FF", "FF"},
      {"%x", {-1}, "FFFFFFFF", "FFFFFFFF"},
      {"%.4x", {qint64(-1)}, "FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF"},
      {"%s-%s", {QStringLiteral("a"), QStringLiteral("b")}, "a-b", "a-b"},
      {"%.2s", {QStringLiteral("abcdef")}, "ab", "ab"},
      {"%6s", {QStringLiteral("ab")}, "    ab", "    ab"},
      {"%f", {1.005}, "1.00", "1,00"},  // 1.005 is 1.00499999999999989... in binary
      {"%f", {0.125}, "0.13", "0,13"},   // an exact half rounds up
      {"%.3f", {2.0 / 3}, "0.667", "0,667"},
      {"%.0f", {0.5}, "1", "1"},
      {"%f", {-0.001}, "0.00", "0,00"},
      {"%e", {1234.5}, "1.23450000000000E+003", "1,23450000000000E+003"},
      {"%.3e", {-0.00012345}, "-1.23E-004", "-1,23E-004"},
      {"%g", {1234.5}, "1234.5", "1234,5"},
      {"%g", {1e20}, "1E20", "1E20"},
      {"%.3g", {1234.5}, "1.23E3", "1,23E3"},
      {"%n", {1234567.891}, "1,234,567.89", "1_234_567,89"},
      {"%.0n", {-999.5}, "-1,000", "-1_000"},
      {"%m", {1234.5}, "¤1,234.50", "1_234,50 zł"},
      {"%m", {-5.0}, "(¤5.00)", "-5,00 zł"},
      {"%m", {QVariant::fromValue(KvDecimal::currency(123456))}, "¤12.35", "12,35 zł"},
      {"%1:s %0:s %s", {QStringLiteral("a"), QStringLiteral("b")}, "b a b", "b a b"},
      {"%*d|%-*d|", {4, 7, 3, 8}, "   7|8  |", "   7|8  |"},
      {"%.*f", {1, 2.25}, "2.3", "2,3"},
      {"100%%", {}, "100%", "100%"},
      {"%D %S", {1, QStringLiteral("x")}, "1 x", "1 x"},
      {"%s", {QStringLiteral("zażółć")}, "zażółć", "zażółć"},
  };
  // A star takes its number from the argument list just before the value: {4, 7, 3, 8} reads as
  // width 4 for 7, then width 3 for 8. A negative value that rounds to zero loses its sign, so
  // -0.001 prints as 0.00.
  for (const auto& t : cases) {
    EXPECT_EQ(kvFormat(QString::fromUtf8(t.pattern), t.args, c()), QString::fromUtf8(t.c)) << t.pattern;
    EXPECT_EQ(kvFormat(QString::fromUtf8(t.pattern), t.args, pl()), nb(t.pl)) << t.pattern;
  }
  // A pointer is padded with zeros to sixteen digits, the full width of a 64-bit quintptr.
  EXPECT_EQ(kvFormat("%p", {QVariant::fromValue<quintptr>(0xABCD)}, c()), "000000000000ABCD");
  // A date is a TDateTime for the float conversions; currency stays exact.
  EXPECT_EQ(kvFormat("%.2f", {QVariant(QDateTime(QDate(1900, 1, 1), QTime(12, 0)))}, c()), "2.50");
  // Raw currency counts ten-thousandths, so -1 is -0.0001, the smallest step there is. Four
  // decimals must show it with its sign.
  EXPECT_EQ(kvFormat("%.4f", {QVariant::fromValue(KvDecimal::currency(-1))}, pl()), "-0,0001");
  // A single QChar is accepted as text by %s. The letter lies outside Latin-1, so a detour through
  // an 8-bit character would lose it.
  EXPECT_EQ(kvFormat("%s", {QVariant(QChar(0x0105))}, pl()), QString(QChar(0x0105)));
}

// Argument types are matched strictly: no conversion is made between integer, float and text, and
// neither an unassigned value nor a boolean passes for text. The syntax rows cover a pattern that
// ends before its conversion letter, an unknown letter, an index past the last argument, a star
// width given as text and an absurdly large width.
TEST(KvFormat, BadPatternsAndArgumentsRaise) {
  const struct {
    const char* pattern;
    QVariantList args;
  } cases[] = {
      {"%", {}},
      {"abc %", {1}},
      {"%d", {}},                        // no argument
      {"%d %d", {1}},
      {"%d", {1.5}},                     // float for an integer
      {"%d", {QStringLiteral("1")}},     // text for an integer
      {"%f", {1}},                       // integer for a float
      {"%s", {1}},
      {"%s", {QVariant()}},
      {"%s", {QVariant(true)}},
      {"%q", {1}},
      {"%5", {1}},
      {"%3:d", {1, 2}},
      {"%*d", {QStringLiteral("x"), 1}},
      {"%999999999d", {1}},
      {"%p", {1}},
  };
  for (const auto& t : cases) EXPECT_THROW(kvFormat(QString::fromUtf8(t.pattern), t.args), EKvConvertError) << t.pattern;
  // FAIL ends the test when nothing is thrown, so the message check can't be skipped unnoticed.
  // The message must quote the pattern unchanged, including its Polish letters.
  try {
    kvFormat("Wartość %d", {QStringLiteral("x")});
    FAIL();
  } catch (const EKvConvertError& e) {
    EXPECT_EQ(e.message(), "Format 'Wartość %d' jest nieprawidłowy lub niezgodny z argumentem");
  }
}

// Sections split by semicolons serve positive, negative and zero values. A negative section
// supplies its own sign, so -1234 becomes (1,234.00) without a minus. The zero section is chosen
// after rounding: -0.001 at two decimals is zero and prints Zero. An empty second section falls
// back to the first. The percent sign is plain text, so 50 with "0%" stays 50%.
TEST(KvFormat, FormatFloat) {
  const struct {
    const char* pattern;
    double value;
    const char* c;
    const char* pl;
  } cases[] = {
      {"", 1234.5, "1234.5", "1234,5"},
      {"0", 1234.5, "1235", "1235"},
      {"0.00", 1234.0, "1234.00", "1234,00"},
      {"0.00", 0.125, "0.13", "0,13"},
      {"0.00", 2.675, "2.67", "2,67"},
      {"#.##", 1234.0, "1234", "1234"},
      {"#.##", 0.5, ".5", ",5"},
      {"#.##", 0.0, "", ""},
      {"#,##0.00", 1234.0, "1,234.00", "1_234,00"},
      {"#,##0.00", -1234567.891, "-1,234,567.89", "-1_234_567,89"},
      {"#,##0.00", 5.0, "5.00", "5,00"},
      {"#,##0.00;(#,##0.00)", -1234.0, "(1,234.00)", "(1_234,00)"},
      {"#,##0.00;;Zero", 0.0, "Zero", "Zero"},
      {"#,##0.00;;Zero", -0.001, "Zero", "Zero"},
      {"0.00;-0.00;'-'", 0.0, "-", "-"},
      {"0.000E+00", 1234.0, "1.234E+03", "1,234E+03"},
      {"0.000E+00", -0.000123, "-1.230E-04", "-1,230E-04"},
      {"#.###E-0", 1234.0, "1.234E3", "1,234E3"},
      {"#.###E-0", 0.5, "5E-1", "5E-1"},
      {"00000", 42.0, "00042", "00042"},
      {"0 'zł'", 12.0, "12 zł", "12 zł"},
      {"\"Suma: \"0.0", 3.14159, "Suma: 3.1", "Suma: 3,1"},
      {"0.0#", 1.2, "1.2", "1,2"},
      {"0.0#", 1.256, "1.26", "1,26"},
      {"0.##", -0.001, "0", "0"},
      {"0%", 50.0, "50%", "50%"},
  };
  // The digit 0 forces a place and # drops it, which is why "#.##" gives ".5" for 0.5 and nothing
  // at all for 0. Rounding works on the double's real value: 0.125 is an exact half and goes up to
  // 0.13, while 2.675 is stored slightly below the half and gives 2.67.
  for (const auto& t : cases) {
    EXPECT_EQ(kvFormatFloat(QString::fromUtf8(t.pattern), t.value, c()), QString::fromUtf8(t.c))
        << t.pattern << " " << t.value;
    EXPECT_EQ(kvFormatFloat(QString::fromUtf8(t.pattern), t.value, pl()), nb(t.pl)) << t.pattern << " " << t.value;
  }
  // Infinity has no digits to place, so the picture is ignored and a fixed word is returned.
  EXPECT_EQ(kvFormatFloat("0.00", std::numeric_limits<double>::infinity(), c()), "INF");
  // Three sections are the limit; a fourth is an error rather than ignored text.
  EXPECT_THROW(kvFormatFloat("0;0;0;0", 1.0), EKvConvertError);
}

// An exact decimal through the same pictures: every digit kept, half up,
// where the double nearest the value would round the other way.
TEST(KvFormat, FormatDecimal) {
  // Values are kept as text because a double literal would be rounded before the test began. The
  // row 2.675 gives 2,68 here but 2,67 in FormatFloat, and the 29-digit row has more digits than a
  // double can hold. With an empty pattern the decimal keeps its trailing zero, so 1234.50 stays
  // 1234,50.
  const struct {
    const char* pattern;
    const char* value;
    const char* pl;
  } cases[] = {
      {"#,##0.00", "3703703670371.655", "3_703_703_670_371,66"},
      {"#,##0.000", "3703703670371.655", "3_703_703_670_371,655"},
      {"0.00", "2.675", "2,68"},
      {"0.00", "-2.675", "-2,68"},
      {"#,##0.00;(#,##0.00)", "-1234", "(1_234,00)"},
      {"#,##0.00;;Zero", "-0.001", "Zero"},
      {"#.##", "0", ""},
      {"0.0#", "1.256", "1,26"},
      {"#,##0", "12345678901234567890123456789", "12_345_678_901_234_567_890_123_456_789"},
      {"0.000E+00", "1234", "1,234E+03"},
      {"\"Suma: \"0.0", "3.14159", "Suma: 3,1"},
      {"", "1234.50", "1234,50"},
  };
  for (const auto& t : cases) {
    // The parse result is dereferenced at once, so each value in the table must be a valid decimal
    // written with a point.
    const KvDecimal v = *KvDecimal::fromString(QString::fromLatin1(t.value));
    EXPECT_EQ(kvFormatDecimal(QString::fromUtf8(t.pattern), v, pl()), nb(t.pl)) << t.pattern << " " << t.value;
  }
}

TEST(KvFormat, FormatDateTime) {
  // The single-digit month, day, minute and second, and the 45 milliseconds, make padding visible:
  // zzz gives 045 and z gives 45.
  const TDateTime t = kvEncodeDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 45));  // a Tuesday
  // A value without a time part, for the "c" pattern, which leaves the time out at midnight.
  const TDateTime midnight = kvEncodeDate(2024, 12, 1);
  // The letter m means month unless it follows an hour, so "hh:mm" gives 14:07 while "mm" alone
  // gives 03. A slash stands for the date separator of the settings and a hyphen is literal, hence
  // 2024-03-05 against 2024/03/05 for the same pattern. The case of the am/pm marker is copied
  // from the pattern. An empty pattern acts like "c".
  const struct {
    const char* pattern;
    TDateTime value;
    const char* pl;
    const char* c;
  } cases[] = {
      {"yyyy-mm-dd", t, "2024-03-05", "2024-03-05"},
      {"yyyy/mm/dd", t, "2024-03-05", "2024/03/05"},
      {"d.m.yy", t, "5.3.24", "5.3.24"},
      {"dd mmm yyyy", t, "05 mar 2024", "05 Mar 2024"},
      {"dddd, d mmmm yyyy", t, "wtorek, 5 marzec 2024", "Tuesday, 5 March 2024"},
      {"ddd", t, "wt.", "Tue"},
      {"hh:nn:ss.zzz", t, "14:07:09.045", "14:07:09.045"},
      {"h:n:s z", t, "14:7:9 45", "14:7:9 45"},
      {"hh:mm", t, "14:07", "14:07"},  // minutes after hours
      {"mm", t, "03", "03"},
      {"h:nn am/pm", t, "2:07 pm", "2:07 pm"},
      {"h:nn AM/PM", kvEncodeTime(0, 30, 0, 0), "12:30 AM", "12:30 AM"},
      {"h a/p", t, "2 p", "2 p"},
      {"hh:nn ampm", t, "02:07 PM", "02:07 PM"},
      {"c", t, "2024-03-05 14:07:09", "03/05/2024 14:07:09"},
      {"c", midnight, "2024-12-01", "12/01/2024"},
      {"", t, "2024-03-05 14:07:09", "03/05/2024 14:07:09"},
      {"ddddd", t, "2024-03-05", "03/05/2024"},
      {"dddddd", t, "5 marzec 2024", "Tuesday, 05 March 2024"},
      {"t", t, "14:07", "14:07"},
      {"tt", t, "14:07:09", "14:07:09"},
      {"'dnia' d \"o\" h", t, "dnia 5 o 14", "dnia 5 o 14"},
      {"_yyyymmdd_hhnn", t, "_20240305_1407", "_20240305_1407"},
      {"yyyy-mm-dd hh:nn", -1.25, "1899-12-29 06:00", "1899-12-29 06:00"},
      {"mmmm", kvEncodeDate(2024, 10, 1), "październik", "October"},
  };
  // For -1.25 the whole part picks the day, 1899-12-29, and the quarter still runs forward from
  // midnight, so the time is 06:00 and not 18:00.
  for (const auto& tc : cases) {
    EXPECT_EQ(kvFormatDateTime(QString::fromUtf8(tc.pattern), tc.value, pl()), QString::fromUtf8(tc.pl)) << tc.pattern;
    EXPECT_EQ(kvFormatDateTime(QString::fromUtf8(tc.pattern), tc.value, c()), QString::fromUtf8(tc.c)) << tc.pattern;
  }
  // A count of 1e12 days lies far beyond the year 9999, so it raises instead of printing a wrong
  // year.
  EXPECT_THROW(kvFormatDateTime("yyyy", 1e12), EKvConvertError);
}

// With Polish settings both comma and point work as the decimal separator, but not together in one
// number. Outer spaces are ignored, while an inner one is an error, as is a value too large for a
// double.
TEST(KvFormat, TextToValues) {
  const struct {
    const char* text;
    bool ok;
    double value;
  } floats[] = {{"1,5", true, 1.5},   {"1.5", true, 1.5},     {" -3 ", true, -3},     {"1e3", true, 1000},
                {"", false, 0},       {"1,5.5", false, 0},    {"1e", false, 0},       {"abc", false, 0},
                {"1 000", false, 0},  {"+,5", true, 0.5},     {"1e999", false, 0},    {"--1", false, 0}};
  for (const auto& f : floats) {
    double v = 0;
    EXPECT_EQ(kvTryStrToFloat(QString::fromUtf8(f.text), &v, pl()), f.ok) << f.text;
    // The output is compared only on success, so nothing is promised here about its content after
    // a failed parse.
    if (f.ok) {
      EXPECT_DOUBLE_EQ(v, f.value) << f.text;
    }
  }
  const struct {
    const char* text;
    bool ok;
    qint64 value;
  } ints[] = {{"12", true, 12},          {" -12 ", true, -12},       {"$ff", true, 255},   {"0x10", true, 16},
              {"-$10", true, -16},       {"12a", false, 0},          {"", false, 0},       {"1.0", false, 0},
              {"9223372036854775807", true, 9223372036854775807LL},  {"9223372036854775808", false, 0},
              {"-9223372036854775808", true, -9223372036854775807LL - 1}};
  // Hexadecimal may start with $ or 0x, and the sign goes before the prefix, so "-$10" is -16.
  // Both ends of the 64-bit range must parse and one above the maximum must fail rather than wrap.
  for (const auto& i : ints) {
    qint64 v = 0;
    EXPECT_EQ(kvTryStrToInt64(QString::fromUtf8(i.text), &v), i.ok) << i.text;
    if (i.ok) {
      EXPECT_EQ(v, i.value) << i.text;
    }
  }
  // 3000000000 fits in 64 bits but exceeds 2147483647, which pins this function to the 32-bit
  // range.
  EXPECT_THROW(kvStrToInt("3000000000"), EKvConvertError);
  EXPECT_EQ(kvFloatToStrFixed(1234.5, 2, pl()), "1234,50");
  EXPECT_EQ(kvFloatToStrNumber(1234.5, 1, pl()), nb("1_234,5"));
  // Here halves go to the even neighbour, 2.5 to 2 and -3.5 to -4, unlike the pictures above,
  // which round halves up.
  EXPECT_EQ(kvRound(2.5), 2);
  EXPECT_EQ(kvRound(-3.5), -4);
  const struct {
    const char* text;
    bool ok;
    QDateTime value;
  } dates[] = {
      {"2024-03-05", true, QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
      {"2024-3-5 7:05", true, QDateTime(QDate(2024, 3, 5), QTime(7, 5))},
      {"2024-03-05T07:05:06.5", true, QDateTime(QDate(2024, 3, 5), QTime(7, 5, 6, 500))},
      {"05.03.2024", true, QDateTime(QDate(2024, 3, 5), QTime(0, 0))},  // day first when the year is last
      {"24-03-05", true, QDateTime(QDate(2024, 3, 5), QTime(0, 0))},    // two-digit year, settings order
      {"2024-13-01", false, {}},
      {"2024-03-05 25:00", false, {}},
      {"2024-03", false, {}},
      {"jutro", false, {}},
      {"2024-03-05Z", false, {}},
  };
  // The text must be used up completely: a missing day or a trailing Z fails, just as month 13 or
  // hour 25 does.
  for (const auto& d : dates) {
    TDateTime v = 0;
    EXPECT_EQ(kvTryStrToDateTime(QString::fromUtf8(d.text), &v, pl()), d.ok) << d.text;
    if (d.ok) {
      EXPECT_EQ(kvDateTimeToQt(v), d.value) << d.text;
    }
  }
}
