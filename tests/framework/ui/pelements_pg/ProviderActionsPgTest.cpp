// Action buttons and the search box of a composed page on query providers of
// the test server: the buttons change rows in the database and follow the
// provider's state; the search box filters with the words of its text.

#include "UiPgFixture.h"

#include "framework/core/model/TKvDataSet.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/core/providers/TKvDBProviderFilters.h"
#include "framework/ui/actions/KvProviderActions.h"
#include "framework/ui/elements/TKvTextEditUISearchItem.h"
#include "framework/ui/elements/TKvUIActionButton.h"
#include "framework/ui/elements/TKvUIBRSearch.h"
#include "framework/ui/elements/TKvUIButtonRow.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvField.h"
#include "platform/widgets/buttons/KvButton.h"

#include <QtTest/QTest>

namespace {

// Moves to the row of a client.
bool moveTo(KvDataSet* ds, const QString& name) {
  for (ds->first(); !ds->eof(); ds->next())
    if (ds->fieldByName("nazwa")->asString() == name) return true;
  return false;
}

class ProviderActionsPg : public KvUiPg {
 protected:
  void SetUp() override {
    KvUiPg::SetUp();
    if (HasFatalFailure()) return;
    KvRegisterElementsTestClasses();
    defineClients("KLIENCI");
    page.SetName("Klienci");
    row = new TKvUIButtonRow();
    page.AddElement(row);
  }
  TKvUIActionButton* button(const char* name, TKvActionType type) {
    auto* b = new TKvUIActionButton();
    row->AddElement(b);
    b->SetName(name);
    b->SetActionType(type);
    b->SetDataset("KLIENCI");
    return b;
  }
  // Composes the page, binds its actions as the page form does, shows it.
  TKvCustomProvider* compose() {
    page.Compose(form.layout->root());
    form.BindProviderActions();
    form.show();
    QApplication::processEvents();
    form.actions->UpdateActions();
    auto* p = qobject_cast<TKvCustomProvider*>(form.GetProviderByDatasetName("KLIENCI", QString(), true));
    if (p) Keyed(p);
    return p;
  }
  void click(TKvUIActionButton* b) {
    ASSERT_TRUE(b->Button()->isEnabled()) << b->Name().toStdString();
    QTest::mouseClick(b->Button(), Qt::LeftButton);
    form.actions->UpdateActions();
  }

  KvRecordingUi ui;
  TKvUITestPage page;
  TKvUIButtonRow* row = nullptr;
  KvPgPageForm form;
};

TEST_F(ProviderActionsPg, ThePageFormHandsEachActionItsProvider) {
  TKvUIActionButton* save = button("Zapisz", atPost);
  TKvCustomProvider* p = compose();
  ASSERT_NE(p, nullptr);
  auto* action = qobject_cast<TKvProviderAction*>(save->Action());
  ASSERT_NE(action, nullptr);
  auto* asInterface = qobject_cast<IKvProviderAction*>(action);
  ASSERT_NE(asInterface, nullptr);
  EXPECT_EQ(asInterface->ProviderDatasetName(), "KLIENCI");
  EXPECT_EQ(action->Provider(), p);
  EXPECT_EQ(save->Button()->text(), "Zapisz");
}

TEST_F(ProviderActionsPg, ButtonsChangeRowsInTheDatabaseAndFollowTheProvider) {
  TKvUIActionButton* add = button("Dodaj", atInsert);
  TKvUIActionButton* edit = button("Edytuj", atEdit);
  TKvUIActionButton* save = button("Zapisz", atPost);
  TKvUIActionButton* cancel = button("Anuluj", atCancel);
  TKvUIActionButton* del = button("Usun", atDelete);
  TKvCustomProvider* p = compose();
  ASSERT_NE(p, nullptr);
  KvDataSet* ds = p->DataSet();
  ASSERT_EQ(ds->recordCount(), 4);
  // Browsing: adding, editing and deleting are offered, saving and cancelling not.
  EXPECT_TRUE(add->Button()->isEnabled());
  EXPECT_TRUE(edit->Button()->isEnabled());
  EXPECT_TRUE(del->Button()->isEnabled());
  EXPECT_FALSE(save->Button()->isEnabled());
  EXPECT_FALSE(cancel->Button()->isEnabled());

  // A new row saved reaches the server.
  click(add);
  EXPECT_EQ(ds->state(), dsInsert);
  EXPECT_FALSE(edit->Button()->isEnabled());
  EXPECT_TRUE(save->Button()->isEnabled());
  ds->fieldByName("nazwa")->setValue(QStringLiteral("Zofia Żak"));
  ds->fieldByName("miasto")->setValue(QStringLiteral("Poznań"));
  click(save);
  EXPECT_EQ(ds->state(), dsBrowse);
  EXPECT_EQ(serverNames(), "Jan Kowalski,Anna O'Hara,Jan Nowak,Ewa Zięba,Zofia Żak");
  EXPECT_FALSE(save->Button()->isEnabled());

  // An edit cancelled leaves the server as it was; one saved changes it.
  ASSERT_TRUE(moveTo(ds, "Jan Kowalski"));
  click(edit);
  ds->fieldByName("nazwa")->setValue(QStringLiteral("zmieniony"));
  form.actions->UpdateActions();
  EXPECT_TRUE(cancel->Button()->isEnabled());
  click(cancel);
  EXPECT_EQ(ds->fieldByName("nazwa")->asString(), "Jan Kowalski");
  EXPECT_EQ(serverNames(), "Jan Kowalski,Anna O'Hara,Jan Nowak,Ewa Zięba,Zofia Żak");
  click(edit);
  ds->fieldByName("nazwa")->setValue(QStringLiteral("Jan Kowalski-Nowy"));
  click(save);
  EXPECT_EQ(serverNames(), "Jan Kowalski-Nowy,Anna O'Hara,Jan Nowak,Ewa Zięba,Zofia Żak");

  // Deleting the current row removes it on the server.
  ASSERT_TRUE(moveTo(ds, "Anna O'Hara"));
  ui.service->answer(mbNo);  // "Czy nieodwracalnie usunąć obiekt ?"
  click(del);
  EXPECT_EQ(ds->recordCount(), 5);
  ui.service->answer(mbYes);
  click(del);
  EXPECT_EQ(ui.service->texts().last(), "Czy nieodwracalnie usunąć obiekt ?");
  EXPECT_EQ(ds->recordCount(), 4);
  EXPECT_EQ(serverNames(), "Jan Kowalski-Nowy,Jan Nowak,Ewa Zięba,Zofia Żak");
}

// "Zapisz" of cached changes that the server refuses only at COMMIT (a
// deferred unique key): the user reads why, the server holds nothing and
// the changes are still pending, ready to be mended and saved again.
TEST_F(ProviderActionsPg, ASaveRefusedAtCommitIsShownAndKeepsTheChanges) {
  exec(QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2_nazwa_u UNIQUE (nazwa) DEFERRABLE INITIALLY DEFERRED")
           .arg(table, table.section('.', 1)));
  SchemaInstance()->GetDatasetByName("KLIENCI")->SetCachedUpdates(true);
  TKvUIActionButton* edit = button("Edytuj", atEdit);
  TKvUIActionButton* save = button("Zapisz", atPostApplyUpdates);
  TKvCustomProvider* p = compose();
  ASSERT_NE(p, nullptr);
  KvDataSet* ds = p->DataSet();
  const QString before = serverNames();
  ASSERT_TRUE(moveTo(ds, "Jan Nowak"));
  click(edit);
  ds->fieldByName("nazwa")->setValue(QStringLiteral("Jan Kowalski"));
  click(save);
  ASSERT_EQ(ui.service->texts().size(), 1);
  const QString shown = ui.service->texts().first();
  EXPECT_TRUE(shown.startsWith("Wystąpił błąd. Zmiany nie zostały zapisane do bazy danych\r\n")) << shown.toStdString();
  EXPECT_TRUE(shown.contains("_nazwa_u")) << shown.toStdString();
  EXPECT_EQ(serverNames(), before);
  EXPECT_TRUE(p->UpdatesPending());
  EXPECT_TRUE(save->Button()->isEnabled());
  // Mended, the same change goes through.
  ds->edit();
  ds->fieldByName("nazwa")->setValue(QStringLiteral("Jan Nowak-Kowalski"));
  click(save);
  EXPECT_EQ(ui.service->texts().size(), 1);
  EXPECT_FALSE(p->UpdatesPending());
  EXPECT_EQ(serverNames(), QString(before).replace("Jan Nowak", "Jan Nowak-Kowalski"));
}

// "Zapisz" of cached changes on a data source that saves at once: the user is
// told why nothing was saved.
TEST_F(ProviderActionsPg, ASaveOfCachedChangesOnASourceWithoutThemSaysWhy) {
  TKvUIActionButton* edit = button("Edytuj", atEdit);
  TKvUIActionButton* save = button("Zapisz", atPostApplyUpdates);
  TKvUIActionButton* apply = button("Zatwierdz", atApplyUpdates);
  TKvCustomProvider* p = compose();
  ASSERT_NE(p, nullptr);
  EXPECT_FALSE(apply->Button()->isEnabled());  // nothing is ever pending here
  click(edit);
  p->DataSet()->fieldByName("nazwa")->setValue(QStringLiteral("zmiana"));
  click(save);
  EXPECT_EQ(ui.service->texts(), QStringList{"Nieobsługiwane CachedUpdates przed obiekt biznesowy [KLIENCI]"});
}

TEST_F(ProviderActionsPg, AnEmptyResultDisablesWhatNeedsARow) {
  TKvUIActionButton* add = button("Dodaj", atInsert);
  TKvUIActionButton* edit = button("Edytuj", atEdit);
  TKvUIActionButton* del = button("Usun", atDelete);
  exec(QStringLiteral("DELETE FROM %1").arg(table));
  TKvCustomProvider* p = compose();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->DataSet()->recordCount(), 0);
  EXPECT_TRUE(add->Button()->isEnabled());
  EXPECT_FALSE(edit->Button()->isEnabled());
  EXPECT_FALSE(del->Button()->isEnabled());
}

// The names of the rows the provider shows.
QStringList shownNames(TKvCustomProvider* p) {
  QStringList out;
  KvDataSet* ds = p->DataSet();
  for (ds->first(); !ds->eof(); ds->next()) out << ds->fieldByName("nazwa")->asString();
  return out;
}

TEST_F(ProviderActionsPg, SearchBoxFiltersAQueryProviderByEveryWord) {
  auto* s = new TKvUIBRSearch();
  row->AddElement(s);
  s->SetName("Szukaj");
  s->SetSearchFields("nazwa; miasto");
  s->SetDataset("KLIENCI");
  TKvCustomProvider* p = compose();
  ASSERT_NE(p, nullptr);
  TKvTextEditUISearchItem* box = s->Box();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->Provider(), p);
  struct Case {
    const char* typed;
    QStringList shown;
  };
  const Case cases[] = {
      {"jan", {"Jan Kowalski", "Jan Nowak"}},
      {"jan kraków", {"Jan Kowalski"}},      // every word, in any field
      {"o'hara", {"Anna O'Hara"}},           // the apostrophe is a letter, not the end of the text
      {"' OR 1=1 --", {}},                   // nor a way out of the condition
      {"kraków ewa", {"Ewa Zięba"}},
      {"", {"Jan Kowalski", "Anna O'Hara", "Jan Nowak", "Ewa Zięba"}},
  };
  for (const Case& c : cases) {
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    KvPgPageForm::Type(box, QString::fromUtf8(c.typed));
    box->Filter();  // what the typing delay ends in
    EXPECT_EQ(shownNames(p).join(','), c.shown.join(',')) << c.typed;
    EXPECT_EQ(p->Filters()->FindByName("USERSEARCH") != nullptr, true);
  }
  // The rows on the server are untouched.
  EXPECT_EQ(serverNames(), "Jan Kowalski,Anna O'Hara,Jan Nowak,Ewa Zięba");
}

TEST_F(ProviderActionsPg, SearchBoxLocatesWithoutFiltering) {
  exec(QStringLiteral("INSERT INTO %1 (id, nazwa, miasto) VALUES (5, 'O''Neil Sp. z o.o.', 'Kraków')").arg(table));
  auto* s = new TKvUIBRSearch();
  row->AddElement(s);
  s->SetName("Szukaj");
  s->SetSearchFields("nazwa; miasto");
  s->SetSearchType(KvTypes::stLocate);
  s->SetDataset("KLIENCI");
  TKvCustomProvider* p = compose();
  ASSERT_NE(p, nullptr);
  TKvTextEditUISearchItem* box = s->Box();
  ASSERT_NE(box, nullptr);
  // Each word starts one of the fields; the first such row becomes current.
  struct Case {
    const char* typed;
    const char* current;
  };
  const Case cases[] = {
      {"Kraków Ewa", "Ewa Zięba"}, {"Jan Kraków", "Jan Kowalski"}, {"O'Neil", "O'Neil Sp. z o.o."},
      {"Gdańsk", "Anna O'Hara"},   {"Nikt", "Anna O'Hara"},  // nothing found: the row stays
  };
  for (const Case& c : cases) {
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_Delete);
    KvPgPageForm::Type(box, QString::fromUtf8(c.typed));
    box->Filter();
    EXPECT_EQ(p->DataSet()->recordCount(), 5) << c.typed;
    EXPECT_EQ(p->DataSet()->fieldByName("nazwa")->asString(), QString::fromUtf8(c.current)) << c.typed;
  }
  EXPECT_EQ(p->Filters()->FindByName("USERSEARCH"), nullptr);
}

}  // namespace
