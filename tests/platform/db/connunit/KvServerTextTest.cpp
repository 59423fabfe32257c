// The readers of the server's value texts: exact decimals as mantissa and
// scale, and dates read through the memory of the last month.

#include "platform/db/conn/KvServerText.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <utility>

using namespace kvstoreparse;

namespace {

std::optional<std::pair<qint64, int>> scaled(const char* text) {
  qint64 m = 0;
  int scale = 0;
  if (!parseScaled(text, static_cast<int>(std::strlen(text)), &m, &scale)) return std::nullopt;
  return std::make_pair(m, scale);
}

std::optional<qint64> day(DateMemo& memo, const char* text) {
  qint64 julian = 0;
  if (!memo.read(text, static_cast<int>(std::strlen(text)), &julian)) return std::nullopt;
  return julian;
}

}  // namespace

TEST(KvServerTextTest, DecimalsReadAsMantissaAndScale) {
  struct Case {
    const char* text;
    qint64 mantissa;
    int scale;
  };
  const Case good[] = {
      {"0", 0, 0},
      {"-0", 0, 0},
      {"12.50", 1250, 2},
      {"-0.00005", -5, 5},
      {"+7", 7, 0},
      {".5", 5, 1},
      {"5.", 5, 0},
      {"000123.4500", 1234500, 4},
      {"0.000", 0, 3},
      {"999999999999999999", 999999999999999999LL, 0},      // 18 digits
      {"0.000000999999999999999999", 999999999999999999LL, 24},  // zeros after the point do not count
      {"-123456789.123456789", -123456789123456789LL, 9},
  };
  for (const Case& c : good) {
    const auto got = scaled(c.text);
    ASSERT_TRUE(got.has_value()) << c.text;
    EXPECT_EQ(got->first, c.mantissa) << c.text;
    EXPECT_EQ(got->second, c.scale) << c.text;
  }
  // Not a decimal this reader holds: the caller keeps the text or refuses it.
  for (const char* bad : {"", "-", "+", ".", "1e5", "1.2.3", "12a", " 1", "1 ", "NaN", "Infinity", "--1",
                          "1000000000000000000",  // 19 digits
                          "1.000000000000000000",  // 19 digits with the point
                          "0.00000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                          "0000000000000001"})  // 101 places
    EXPECT_FALSE(scaled(bad).has_value()) << bad;
}

TEST(KvServerTextTest, DatesReadThroughTheLastMonthAreThoseOfTheCalendar) {
  // Each text against the plain reader, in an order that stays in a month,
  // leaves it, and comes back with texts no calendar has.
  const char* texts[] = {"2024-03-05 10:00:00", "2024-03-05", "2024-03-31T23:59:59", "2024-03-32", "2024-03-00",
                         "2024-03-05 08:00:00 BC", "2024-03-05X", "2024-03-0", "2024-02-29", "2024-02-30",
                         "2023-02-29", "2023-02-28", "2023-13-01", "2023-02-01", "0000-01-01", "0001-01-01",
                         "9999-12-31 23:59:59.999", "20x4-01-01", "2024/01/01", "2024-01-01"};
  DateMemo memo;
  for (const char* t : texts) {
    qint64 plain = 0;
    const bool ok = parseDate(t, static_cast<int>(std::strlen(t)), &plain);
    EXPECT_EQ(day(memo, t), ok ? std::optional<qint64>(plain) : std::nullopt) << t;
  }
  qint64 want = 0;
  ASSERT_TRUE(julianDay(2024, 2, 29, &want));
  EXPECT_EQ(day(memo, "2024-02-29 12:00:00"), want);
  EXPECT_EQ(want, 2460370);  // as the calendar counts it
}
