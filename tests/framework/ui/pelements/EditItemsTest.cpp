/*
 * Tests items that tie an edit control to a schema variable: how values travel between the two,
 * which script events follow, and what happens when the variable is missing, renamed or about to
 * be deleted. Typing into a composed editor writes the variable first and raises the events
 * afterwards; a value set on the variable from elsewhere flows back into the editor. Schema
 * variables sit in one shared list, so a test that needs one holds it in a Var.
 */
#include "PageElementsSupport.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/variables/TKvVariable.h"
#include "framework/ui/elements/TKvUIBars.h"
#include "framework/ui/elements/TKvUIButtonRow.h"
#include "framework/ui/elements/TKvUIEditItems.h"
#include "platform/base/meta/KvMetaErrors.h"
#include "platform/widgets/layout/KvLayoutItems.h"

#include <gtest/gtest.h>

namespace {

using Page = KvElementsTestPage;

// A schema variable for one test.
struct Var {
  // Deleted by the destructor, so the name does not stay in the shared list for the next test. The
  // tests declare Var before the page, so the page and its items are destroyed first.
  TKvVariable* v;
  explicit Var(const QString& name) {
    v = KvSchemaVariables()->Add();
    v->SetName(name);
  }
  ~Var() { delete v; }
};

TEST(BRItemTest, EditWritesTheVariableThenRaisesTheEvents) {
  Var x("BR_X");
  x.v->SetValue("start");
  Page p;
  auto* row = p.add<TKvUIButtonRow>(&p.page, "Row");
  auto* item = p.add<TKvUIBRItem>(row, "Pole");
  item->SetEditPropertiesClass("TKvTestEdit");
  item->SetVariable("BR_X");
  item->SetCaption("Etykieta");
  QStringList seen;
  p.form.provider.routines["Pole_OnChange"] = [&](QVariantList& args) {
    // Reads the variable while the event runs. The expected "change:1:nowa" thus proves both that
    // OnChange has no arguments and that the variable already holds the new text.
    seen << QStringLiteral("change:%1:%2").arg(args.isEmpty()).arg(x.v->Value().toString());
  };
  p.form.provider.routines["Pole_OnEditValueChanged"] = [&](QVariantList& args) {
    seen << QStringLiteral("edit:%1").arg(args.value(0).value<QObject*>() == item->Editor());
  };
  p.compose();
  auto* edit = qobject_cast<TKvTestEdit*>(item->Editor());
  ASSERT_TRUE(edit);
  EXPECT_EQ(edit->text(), "start");
  EXPECT_EQ(edit->Caption(), "Etykieta");
  EXPECT_EQ(edit->width(), 100);
  EXPECT_FALSE(item->LayoutItem()->captionOptions().visible);
  edit->Type("nowa");
  EXPECT_EQ(x.v->Value().toString(), "nowa");
  EXPECT_EQ(seen, QStringList({"change:1:nowa", "edit:1"}));
  // Other code setting the variable reaches the control.
  x.v->SetValue("z zewnątrz");
  EXPECT_EQ(edit->text(), "z zewnątrz");
}

TEST(BRItemTest, WithoutVariableComposesNullAndRaisesOnlyEvents) {
  Page p;
  auto* row = p.add<TKvUIButtonRow>(&p.page, "Row");
  auto* item = p.add<TKvUIBRItem>(row, "Pole");
  item->SetEditPropertiesClass("TKvTestEdit");
  p.compose();
  EXPECT_TRUE(item->Value().isNull());
  qobject_cast<TKvTestEdit*>(item->Editor())->Type("x");
  // The provider logs the names of called routines even when none is registered, which shows both
  // events and their order.
  EXPECT_EQ(p.form.provider.calls, QStringList({"Pole_OnChange", "Pole_OnEditValueChanged"}));
}

TEST(BRItemTest, MissingVariableAndUnknownClass) {
  Page p;
  auto* row = p.add<TKvUIButtonRow>(&p.page, "Row");
  auto* item = p.add<TKvUIBRItem>(row, "Pole");
  item->SetEditPropertiesClass("TKvTestEdit");
  item->SetVariable("BR_NIE_MA");  // kept without error
  EXPECT_EQ(item->Variable(), "BR_NIE_MA");
  // A missing variable becomes an error only here, because composing needs its value.
  try {
    p.compose();
    FAIL();
  } catch (const EKvException& e) {
    EXPECT_EQ(e.message(), "Nie znaleziono zmiennej [BR_NIE_MA]");
  }
  Page q;
  auto* row2 = q.add<TKvUIButtonRow>(&q.page, "Row");
  auto* bad = q.add<TKvUIBRItem>(row2, "Pole");
  bad->SetEditPropertiesClass("TKvNoSuchEdit");
  EXPECT_THROW(q.compose(), EKvError);
}

TEST(BRItemTest, WideControlIsReportedNotRefused) {
  KvRecordingUi ui;
  Page p;
  auto* row = p.add<TKvUIButtonRow>(&p.page, "Row");
  auto* item = p.add<TKvUIBRItem>(row, "Szeroki");
  item->SetEditPropertiesClass("TKvTestEdit");
  item->SetWidth(200);
  p.compose();
  // The width of 200 is above the limit of 150 but is still applied; the user only gets a message
  // with the name and the width.
  EXPECT_EQ(item->Editor()->width(), 200);
  ASSERT_EQ(ui.service->calls().size(), 1);
  EXPECT_EQ(ui.service->calls()[0].text, "Błędna szerokość kontrolki (max 150 px) [Szeroki 200]");
}

TEST(VariableItemsTest, RenameIsFollowedAndDeleteRefused) {
  Var x("VI_X");
  Page p;
  auto* row = p.add<TKvUIButtonRow>(&p.page, "Row");
  auto* br = p.add<TKvUIBRItem>(row, "Pole");
  br->SetVariable("VI_X");
  auto* tb = p.add<TKvUIToolbar>(&p.page, "TB");
  auto* bar = p.add<TKvUIBarItem>(tb, "Edytor");
  bar->SetVariable("VI_X");
  KvSchemaStates designing(true, false);
  // Both items follow the rename by themselves, so the messages below speak of VI_Y.
  x.v->SetName("VI_Y");
  EXPECT_EQ(br->Variable(), "VI_Y");
  EXPECT_EQ(bar->Variable(), "VI_Y");
  try {
    x.v->NotifyDeleting();
    FAIL();
  } catch (const EKvError& e) {
    EXPECT_EQ(e.message(), "Nie można usunąć zmiennej VI_Y. Wykorzystywane w BRItem Pole na stronie Klienci");
  }
  // Clearing the name releases the variable from this item. The next refusal then names the bar
  // item, and once that is cleared too, deleting is allowed.
  br->SetVariable(QString());
  try {
    x.v->NotifyDeleting();
    FAIL();
  } catch (const EKvError& e) {
    EXPECT_EQ(e.message(), "Nie można usunąć zmiennej VI_Y. Wykorzystywane w BarItem Edytor na stronie Klienci");
  }
  bar->SetVariable(QString());
  EXPECT_NO_THROW(x.v->NotifyDeleting());
}

// Unlike the BR item, which keeps an unknown name until it is composed, the bar item checks the
// name in its setter.
TEST(VariableItemsTest, BarItemRefusesAMissingVariableOutsideReading) {
  TKvUIBarItem item;
  try {
    item.SetVariable("BI_NIE_MA");
    FAIL();
  } catch (const EKvException& e) {
    EXPECT_EQ(e.message(), "Nie znaleziono zmiennej [BI_NIE_MA]");
  }
  {
    KvElementReadScope reading(&item);
    item.SetVariable("BI_NIE_MA");  // a stale name keeps the page readable
  }
  EXPECT_EQ(item.Variable(), "BI_NIE_MA");
}

}  // namespace
