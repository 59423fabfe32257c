/*
 * Checks how typed search text becomes a condition on a provider. The expression builder is
 * checked on its own first; later tests drive the search box, composed in a button row of a page
 * or built directly without a parent. In filter mode the condition lands in the provider's filter
 * list under USERSEARCH; in locate mode it goes to LocateEx and no such filter appears. Binding a
 * provider already checks that search fields exist.
 */
#include "PageElementsSupport.h"

#include "../../core/providers/ProviderTestSupport.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/providers/TKvDBProviderFilters.h"
#include "framework/ui/elements/TKvTextEditUISearchItem.h"
#include "framework/ui/elements/TKvUIBRSearch.h"
#include "framework/ui/elements/TKvUIButtonRow.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

// Records the locates it is asked for.
class KvLocatingProvider : public KvMemProvider {
 public:
  using KvMemProvider::KvMemProvider;
  QStringList located;
  // Reports success without moving to a row and leaves the int pointer unwritten, so tests judge a
  // locate by its text alone.
  bool LocateEx(const QString& expression, TFDDataSetLocateOptions, int*) override {
    located << expression;
    return true;
  }
};

// A page form that answers its provider by dataset name.
class KvSearchForm : public KvElementsTestForm {
 public:
  QObject* provider = nullptr;
  QObject* GetProviderByDatasetName(const QString& name, const QString&, bool) override {
    return name == "KLIENCI" ? provider : nullptr;
  }
};

TEST(SearchBoxTest, ExpressionQuotesEachWordForEveryField) {
  const QString e = TKvTextEditUISearchItem::BuildExpression({"a", "b"}, "x y", KvTypes::stFilter);
  // Fields are joined by OR inside a group and groups by AND, so each word must occur in at least
  // one field. Filter mode puts % on both sides of a word.
  EXPECT_EQ(e, " (  ( a LIKE '%x%' )  OR  ( b LIKE '%x%' )  )  AND  (  ( a LIKE '%y%' )  OR  ( b LIKE '%y%' )  ) ");
  // Locate mode has only the trailing %, so a field must start with the word. The apostrophe is
  // doubled to stay inside the SQL literal.
  EXPECT_EQ(TKvTextEditUISearchItem::BuildExpression({"a"}, "O'Brien", KvTypes::stLocate), " (  ( a LIKE 'O''Brien%' )  ) ");
  EXPECT_EQ(TKvTextEditUISearchItem::BuildExpression({"a"}, "", KvTypes::stFilter), "");
  // Three words give three groups and so two ANDs, however many fields there are.
  EXPECT_EQ(TKvTextEditUISearchItem::BuildExpression({"a", "b"}, "p q r", KvTypes::stFilter).count(" AND "), 2);
}

TEST(SearchBoxTest, RowSearchFiltersTheProviderAfterTheDelay) {
  KvRegisterElementsTestClasses();
  KvMemProvider provider("KLIENCI");
  KvSearchForm form;
  form.provider = &provider;
  TKvUITestPage page;
  page.SetName("P");
  auto* row = new TKvUIButtonRow();
  page.AddElement(row);
  auto* s = new TKvUIBRSearch();
  row->AddElement(s);
  s->SetName("Szukaj");
  s->SetSearchFields("A; B");
  s->SetDataset("KLIENCI");
  s->SetWidth(180);
  page.Compose(form.layout->root());
  form.show();
  TKvTextEditUISearchItem* box = s->Box();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->placeholderText(), "<Wyszukaj...>");
  EXPECT_EQ(box->width(), 180);
  EXPECT_EQ(box->Provider(), &provider);
  // Binding may already have applied a search, so later checks compare against this count instead
  // of zero.
  const int appliedAtBind = box->AppliedCount();
  box->setText("jan o'hara");
  EXPECT_TRUE(box->DelayTimer()->isActive());
  EXPECT_EQ(box->DelayTimer()->interval(), 1250);
  EXPECT_EQ(box->AppliedCount(), appliedAtBind);
  box->DelayTimer()->setInterval(1);  // the wait itself is not what is tested
  EXPECT_TRUE(QTest::qWaitFor([&] { return box->AppliedCount() == appliedAtBind + 1; }, 5000));
  QTest::qWait(10);  // and nothing more arrives
  EXPECT_EQ(box->AppliedCount(), appliedAtBind + 1);
  TKvDBProviderFilter* f = provider.Filters()->FindByName("USERSEARCH");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->Filter(),
            " (  ( A LIKE '%jan%' )  OR  ( B LIKE '%jan%' )  )  AND  (  ( A LIKE '%o''hara%' )  OR  ( B LIKE "
            "'%o''hara%' )  ) ");
  // Retyping the applied text starts nothing; clearing removes the condition.
  box->setText("jan o'hara");
  EXPECT_FALSE(box->DelayTimer()->isActive());
  box->setText("");
  // Called directly so that the test need not wait for the delay timer.
  box->Filter();
  // Clearing empties the condition but keeps the USERSEARCH entry in the list, so the lookup is
  // still non-null here.
  EXPECT_EQ(provider.Filters()->FindByName("USERSEARCH")->Filter(), "");
}

TEST(SearchBoxTest, LocateMovesWithoutFiltering) {
  KvLocatingProvider provider("KLIENCI");
  TKvTextEditUISearchItem box(nullptr, "A");
  box.SetSearchType(KvTypes::stLocate);
  box.SetProvider(&provider);
  box.setText("dw");
  box.Filter();
  EXPECT_EQ(provider.located.last(), " (  ( A LIKE 'dw%' )  ) ");
  EXPECT_EQ(provider.Filters()->FindByName("USERSEARCH"), nullptr);
}

TEST(SearchBoxTest, NoSearchFieldsIsAnError) {
  KvMemProvider provider("KLIENCI");
  TKvTextEditUISearchItem box(nullptr, QString());
  box.setObjectName("Szukaj");
  box.SetProvider(nullptr);
  EXPECT_NO_THROW(box.Filter());  // nothing without a provider
  try {
    // The missing fields are reported on binding, before any search. The message names the box by
    // its object name and the provider by its dataset.
    box.SetProvider(&provider);
    FAIL();
  } catch (const EKvException& e) {
    EXPECT_EQ(e.message(), "Niezdefiniowana właściowość SearchFields dla SearchItem [Szukaj] lub obiektu biznesowego [KLIENCI]");
  }
}

}  // namespace
