/*
 * Checks the grid's rules for names, required values, scroll bars, double clicks and token filters
 * as plain functions, without building a grid or dataset. Each test feeds in values directly, so
 * an expected result depends on its arguments alone.
 */
#include "framework/ui/grid/KvGridViewRules.h"

#include "platform/base/KvVariant.h"

#include <gtest/gtest.h>

namespace {

TEST(KvGridViewRules, NamesTheScriptsSee) {
  EXPECT_EQ(kvGridViewName(QStringLiteral("Orders")), QStringLiteral("OrdersGridView"));
  // The column name drops the "GridView" suffix before adding the field: "OrdersGridView" and "NR"
  // give "OrdersNR".
  EXPECT_EQ(kvGridColumnName(QStringLiteral("OrdersGridView"), QStringLiteral("NR")), QStringLiteral("OrdersNR"));
  EXPECT_EQ(kvGridViewName(QString()), QStringLiteral("GridView"));
  EXPECT_TRUE(kvGridRunsEditingScripts(QStringLiteral("OrdersGridView")));
  EXPECT_FALSE(kvGridRunsEditingScripts(QStringLiteral("Orders")));
  EXPECT_FALSE(kvGridRunsFocusedRecordScript(QStringLiteral("KlientExtLookupGridView")));
  // A lookup view is exempt even when the flag asks for the check.
  EXPECT_FALSE(kvGridRunsRequiredCheck(QStringLiteral("KlientExtLookupGridView"), true));
  EXPECT_FALSE(kvGridRunsRequiredCheck(QStringLiteral("OrdersGridView"), false));
  EXPECT_TRUE(kvGridRunsRequiredCheck(QStringLiteral("OrdersGridView"), true));
}

// Null and empty text both count as missing, but 0 is a value. A read-only field never gives an
// error, since the user could not fill it in.
TEST(KvGridViewRules, RequiredValues) {
  const struct {
    bool required, readOnly;
    QVariant value;
    bool error;
  } cases[] = {
      {true, false, kvNull(), true},        {true, false, QString(), true}, {true, false, QStringLiteral("x"), false},
      {true, true, kvNull(), false},        {false, false, kvNull(), false}, {true, false, 0, false},
  };
  for (const auto& c : cases) {
    const QString e = kvGridRequiredValueError(c.required, c.readOnly, c.value, QStringLiteral("Nazwa klienta"));
    EXPECT_EQ(e, c.error ? QStringLiteral("Wpisz wymaganą wartość do pola Nazwa klienta") : QString());
  }
}

// The styles are bits, 3 being 1 + 2. Unless the parameter is true, the vertical bit is cleared: 3
// becomes 1, and 2 becomes 0. The text "True" counts as true, other text does not.
TEST(KvGridViewRules, TheVerticalBarNeedsTheUserParameter) {
  const int ssBoth = 3, ssHorizontal = 1, ssVertical = 2;
  EXPECT_EQ(kvGridScrollBars(ssBoth, std::nullopt), ssHorizontal);             // missing: no error, not true
  EXPECT_EQ(kvGridScrollBars(ssBoth, QVariant(false)), ssHorizontal);
  EXPECT_EQ(kvGridScrollBars(ssBoth, QVariant(true)), ssBoth);
  EXPECT_EQ(kvGridScrollBars(ssBoth, QVariant(QStringLiteral("True"))), ssBoth);
  EXPECT_EQ(kvGridScrollBars(ssBoth, QVariant(QStringLiteral("może"))), ssHorizontal);
  EXPECT_EQ(kvGridScrollBars(ssVertical, std::nullopt), 0);
}

// The first and third cases differ only in the third argument, which makes the link win over
// editing. The link also needs the fourth argument true and the fifth false; changing either one
// gives Nothing.
TEST(KvGridViewRules, DoubleClickEditsOrOpensTheLink) {
  EXPECT_EQ(kvGridDoubleClickAction(true, true, false, true, false), KvGridDoubleClick::Edit);
  EXPECT_EQ(kvGridDoubleClickAction(false, true, true, true, false), KvGridDoubleClick::OpenPageLink);
  EXPECT_EQ(kvGridDoubleClickAction(true, true, true, true, false), KvGridDoubleClick::OpenPageLink);
  EXPECT_EQ(kvGridDoubleClickAction(false, true, true, true, true), KvGridDoubleClick::Nothing);
  EXPECT_EQ(kvGridDoubleClickAction(false, true, true, false, false), KvGridDoubleClick::Nothing);
}

// Values are split at the separator and merged: "a,b" and "b,c" share b, which appears once, and
// the null adds no entry.
TEST(KvGridViewRules, TokenColumnsOfferEachTokenOnce) {
  EXPECT_EQ(kvGridTokenFilterValues({QStringLiteral("a,b"), QStringLiteral("b,c"), kvNull()}, QStringLiteral(",")),
            (QStringList{"a", "b", "c"}));
}

}  // namespace
