// The mass-change items: when a written value counts as a change, what an
// item starts with, what assigning copies and that an item frees its
// controls.

#include "framework/ui/grid/TKvMassChange.h"
#include "platform/base/KvVariant.h"
#include "platform/widgets/editors/KvOtherEdits.h"
#include "platform/widgets/editors/KvTextEdits.h"

#include <QtCore/QPointer>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

namespace {

// Unassigned is the starting value, not Null; the table of the next test treats the two as
// different values.
TEST(TKvMassChange, ANewItemIsUnchangedUnassignedAndWithoutField) {
  TKvMassChanges list;
  TKvMassChange* item = list.Add();
  EXPECT_FALSE(item->Changed());
  EXPECT_FALSE(item->ReadOnly());
  EXPECT_EQ(item->Field(), nullptr);
  EXPECT_TRUE(kvIsUnassigned(item->Value()));
  EXPECT_EQ(list.GetItem(0), item);
  // Scripts read the same through the published properties.
  EXPECT_FALSE(item->property("Changed").toBool());
  EXPECT_TRUE(kvIsUnassigned(item->property("Value")));
}

TEST(TKvMassChange, WritingAValueCountsAsAChangeOnlyWhenItDiffers) {
  const struct {
    const char* what;
    QVariant start;
    QVariant written;
    bool changed;
  } cases[] = {
      {"Unassigned again", QVariant(), QVariant(), false},
      {"Null over Unassigned", QVariant(), kvNull(), true},
      {"Unassigned over Null", kvNull(), QVariant(), true},
      {"Null again", kvNull(), kvNull(), false},
      {"an empty text over Unassigned", QVariant(), QString(), true},
      {"zero over Unassigned", QVariant(), 0, true},
      {"a value over Null", kvNull(), 0, true},
      {"the same number", 5, 5, false},
      {"the same number as a float", 5, 5.0, false},
      {"another number", 5, 6, true},
      {"a text in another case", QStringLiteral("a"), QStringLiteral("A"), true},
      {"the same text", QStringLiteral("a"), QStringLiteral("a"), false},
      {"a number over a text that is none", QStringLiteral("abc"), 5, true},
  };
  // Each case gets a fresh list, so no flag or value carries over from the case before.
  for (const auto& c : cases) {
    TKvMassChanges list;
    TKvMassChange* item = list.Add();
    item->SetValue(c.start);
    // Writing the start value may itself count as a change. Clearing the flag here makes the check
    // below judge the second write alone.
    item->SetChanged(false);
    item->setProperty("Value", c.written);  // as a script writes it
    EXPECT_EQ(item->Changed(), c.changed) << c.what;
    // The written kind must survive even where the two look equally empty. Unassigned over Null,
    // for example, ends as Unassigned and no longer as Null.
    EXPECT_EQ(kvIsUnassigned(item->Value()), kvIsUnassigned(c.written)) << c.what;
    EXPECT_EQ(kvIsNull(item->Value()), kvIsNull(c.written)) << c.what;
  }
}

TEST(TKvMassChange, AChangeStaysUntilItIsReset) {
  TKvMassChanges list;
  TKvMassChange* item = list.Add();
  item->SetValue(1);
  // This brings the item back to the value it began with, yet the flag stays: it tells that a
  // write differed from the value before it, not that the value differs from the first one.
  item->SetValue(QVariant());
  EXPECT_TRUE(item->Changed());
  item->SetChanged(false);
  // Unassigned over Unassigned is no difference, so the cleared flag stays cleared.
  item->SetValue(QVariant());
  EXPECT_FALSE(item->Changed());
}

TEST(TKvMassChange, SetItemCopiesTheValuesAndEachRowKeepsItsControls) {
  TKvMassChanges list;
  TKvMassChange* stored = list.Add();
  auto* storedEdit = new TcxTextEdit();
  // The arguments are the check box, the edit and the clear button, in that order; a null leaves
  // that place empty.
  stored->SetControls(nullptr, storedEdit, nullptr);
  TKvMassChanges other;
  TKvMassChange* given = other.Add();
  auto* givenEdit = new TcxTextEdit();
  given->SetControls(nullptr, givenEdit, nullptr);
  given->SetValue(QStringLiteral("nowa"));
  given->SetReadOnly(true);
  // The stored item stays the same object and takes over value, changed flag and read-only flag.
  // The edits stay where they were: since an item frees its controls, a copied pointer would be
  // freed by both items.
  list.SetItem(0, given);
  EXPECT_EQ(list.GetItem(0), stored);
  EXPECT_EQ(stored->Value().toString(), QStringLiteral("nowa"));
  EXPECT_TRUE(stored->Changed());
  EXPECT_TRUE(stored->ReadOnly());
  EXPECT_EQ(stored->Edit(), storedEdit);
  EXPECT_EQ(given->Edit(), givenEdit);
}

TEST(TKvMassChange, AnItemFreesItsThreeControls) {
  // A QPointer turns null when its object is destroyed, so it can be asked after the list is gone.
  QPointer<TcxCheckBox> check = new TcxCheckBox();
  QPointer<TcxTextEdit> edit = new TcxTextEdit();
  QPointer<QPushButton> clear = new QPushButton();
  {
    // The inner scope ends the list's life, and with it the item's, before the checks below.
    TKvMassChanges list;
    list.Add()->SetControls(check, edit, clear);
  }
  EXPECT_TRUE(check.isNull());
  EXPECT_TRUE(edit.isNull());
  EXPECT_TRUE(clear.isNull());
  // A control freed first leaves the item nothing to free.
  TKvMassChanges list;
  auto* early = new TcxTextEdit();
  list.Add()->SetControls(nullptr, early, nullptr);
  delete early;
  // The item must notice that its edit is gone, or the list would free it a second time at the end
  // of the test.
  EXPECT_EQ(list.GetItem(0)->Edit(), nullptr);
}

}  // namespace
