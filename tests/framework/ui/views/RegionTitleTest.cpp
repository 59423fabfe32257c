// The identification region's title template and the oid it binds: one pass
// over the template, tokens matched with case, inserted values never
// expanded again; oids past 2^31 - 1 stay positive.

#include "framework/ui/views/region/KvRecordMarks.h"
#include "framework/ui/views/region/KvRegionTitle.h"
#include "platform/base/KvVariant.h"

#include <gtest/gtest.h>

namespace {

TEST(RegionTitle, TokensAreExpandedOnceWithCase) {
  // numer occurs twice and <numer> must give 17, not drugi: the first entry of a name wins. nazwa
  // and uwagi hold tokens as their values, so a second pass over the result would turn <nazwa>
  // into 17 instead of <numer>.
  const KvRegionTitle::FieldValues fields{
      {"numer", "17"}, {"rok", "2026"}, {"nazwa", "<numer>"}, {"uwagi", "<bo>"}, {"numer", "drugi"}};
  const struct {
    const char* what;
    QString title;
    bool inserting;
    QString bo, boid;
    QString expected;
  } cases[] = {
      {"name and number", "<bo> nr <numer>", false, "Zamówienie", "", "Zamówienie nr 17"},
      {"inserting", "<bo> nr <numer>", true, "Zamówienie", "", "Nowy obiekt: Zamówienie"},
      {"identifier with field tokens", "<bo> <boid>", false, "Zamówienie", "<numer>/<rok>", "Zamówienie 17/2026"},
      {"another letter case", "<Numer> <BO>", false, "Zamówienie", "", "<Numer> <BO>"},
      {"unknown token", "<bo> <brak>", false, "Zamówienie", "", "Zamówienie <brak>"},
      {"a value holding a field token", "<nazwa>", false, "Zamówienie", "", "<numer>"},
      {"a value holding <bo>", "<uwagi>", false, "Zamówienie", "", "<bo>"},
      {"a name holding a token", "<bo>", false, "Zam <numer>", "", "Zam <numer>"},
      {"an identifier holding <boid>", "<boid>", false, "Z", "<boid>-<numer>", "<boid>-17"},
      {"loose brackets", "a < b <numer> > c <", false, "Z", "", "a < b 17 > c <"},
      {"the first field of a name", "<numer>", false, "Z", "", "17"},
      {"empty", "", false, "Z", "", ""},
  };
  // Template chooses the text first and Build then expands it. With inserting set, the title's
  // number part is dropped and only the prefixed name remains. Field tokens inside the identifier
  // are expanded, so <numer>/<rok> gives 17/2026, while those inside the name stay as text.
  for (const auto& c : cases)
    EXPECT_EQ(KvRegionTitle::Build(KvRegionTitle::Template(c.title, c.inserting), c.bo, c.boid, fields), c.expected)
        << c.what;
}

TEST(RegionMarks, AnOidBindsAsAnUnsignedNumber) {
  // The same 32 bits read as unsigned: -1294967296 + 4294967296 = 3000000000.
  EXPECT_EQ(KvRecordMarks::OidValue(QVariant(int(-1294967296))).toLongLong(), 3000000000LL);
  EXPECT_EQ(KvRecordMarks::OidValue(QVariant(qint64(3000000000LL))).toLongLong(), 3000000000LL);
  EXPECT_EQ(KvRecordMarks::OidValue(QVariant(uint(4294967295u))).toLongLong(), 4294967295LL);
  EXPECT_EQ(KvRecordMarks::OidValue(QVariant(17)).toLongLong(), 17);
  // Null stays null and does not turn into the number 0.
  EXPECT_TRUE(kvIsNull(KvRecordMarks::OidValue(kvNull())));
}

}  // namespace
