// Edit views composed on a page form over real providers on the test server:
// what the user sees (values, captions, geometry), editing through the
// keyboard down to the server row, the compose errors, and the read-only
// and automatic-edit switches.

#include "EditViewTestSupport.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/model/TKvDataSet.h"
#include "framework/core/model/TKvField.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/model/TKvStatement.h"
#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/core/providers/TKvProviderFactory.h"
#include "framework/core/query/TKvCustomQuery.h"
#include "framework/ui/elements/KvRegisterUIClasses.h"
#include "framework/ui/views/edit/TKvEditViewItem.h"
#include "framework/ui/views/edit/TKvEditViewLayoutGroup.h"
#include "framework/ui/views/edit/TKvUIEditView.h"
#include "platform/base/KvScriptedUiService.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/db/conn/KvConnectionManager.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvField.h"
#include "platform/widgets/editors/TcxCustomEdit.h"
#include "platform/widgets/editors/TcxCustomEditProperties.h"
#include "platform/widgets/layout/KvLayoutGroup.h"
#include "platform/widgets/layout/KvLayoutItems.h"
#include "support/KvTestConnectionDef.h"

#include <QtCore/QDateTime>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

class EditViewPg : public ::testing::Test {
 protected:
  void SetUp() override {
    KV_REQUIRE_PG();
    KvRegisterUIClasses();
    table = QStringLiteral("kontrahenci_%1").arg(QDateTime::currentMSecsSinceEpoch() % 100000000);
    KvConnectionManager::instance().setConnectionFactory([](const QString& name) {
      auto c = std::make_unique<KvConnection>();
      c->setConnectionName(name);
      const KvConnectionDef def = kvTestConnectionDef(name, QStringLiteral("kavrin_test"));
      for (const auto& p : def.params()) c->params().setValue(p.first, p.second);
      c->open();
      return c;
    });
    admin = KvConnectionManager::instance().acquire(QStringLiteral("EDITVIEW_ADMIN"));
    admin->execSQL(QStringLiteral("CREATE TABLE public.%1 (id integer PRIMARY KEY, nazwa text NOT NULL, "
                                  "miasto text, uwagi text)")
                       .arg(table));
    admin->execSQL(QStringLiteral("INSERT INTO public.%1 VALUES (1, 'Alfa', 'Kraków', 'stały'), "
                                  "(2, 'Beta', 'Gdańsk', NULL), (3, 'Gamma', NULL, NULL)")
                       .arg(table));
    def = SchemaInstance()->Datasets()->Add();
    def->SetName(QStringLiteral("Kontrahenci"));
    def->SetCacheable(false);
    TKvStatement* s = def->Statements()->Add(QStringLiteral("SELECT * FROM public.%1 ORDER BY id").arg(table), true);
    s->SetCommandType(arSelect);
    def->SetUpdateTableName(QStringLiteral("public.") + table);
    const struct {
      const char* name;
      const char* label;
      KvDef::TFieldType type;
      bool required;
    } columns[] = {{"id", "Numer", KvDef::ftInteger, true},
                   {"nazwa", "Nazwa", KvDef::ftWideString, true},
                   {"miasto", "Miasto", KvDef::ftWideString, false},
                   {"uwagi", "", KvDef::ftWideString, false}};
    for (const auto& c : columns) {
      TKvField* f = def->Fields()->Add();
      f->SetName(QString::fromLatin1(c.name));
      f->SetDataType(c.type);
      f->SetDisplayLabel(QString::fromUtf8(c.label));
      f->SetRequired(c.required);
      f->SetProviderFlags(QLatin1String(c.name) == QLatin1String("id")
                              ? KvDef::pfInKey | KvDef::pfInWhere | KvDef::pfInUpdate
                              : KvDef::pfInWhere | KvDef::pfInUpdate);
      if (c.type == KvDef::ftWideString) f->SetSize(100);
    }
    previousCheck = TKvCustomQuery::SetPermissionCheck([](const QString&) { return true; });
  }
  void TearDown() override {
    if (HasFailure() && !ui.scripted().texts().isEmpty())
      ADD_FAILURE() << "shown: " << ui.scripted().texts().join(" | ").toStdString();
    TKvCustomQuery::SetPermissionCheck(previousCheck);
    view.reset();
    form.reset();
    KvFreeProviderFactory();
    SchemaInstance()->Datasets()->Clear();
    if (admin) {
      admin->execSQL(QStringLiteral("DROP TABLE IF EXISTS public.%1").arg(table));
      KvConnectionManager::instance().release(admin);
    }
    KvConnectionManager::instance().closeAll();
    KvConnectionManager::instance().setConnectionFactory({});
  }

  // The view with one field per name (editable unless listed read-only).
  TKvUIEditView* makeView(const QStringList& names = {"id", "nazwa", "miasto", "uwagi"}) {
    view = std::make_unique<TKvUIEditView>();
    view->SetName(QStringLiteral("evKontrahent"));
    view->SetDataset(QStringLiteral("Kontrahenci"));
    for (const QString& n : names) {
      TKvEditViewField* f = static_cast<TKvEditViewFields*>(view->Fields())->Add();
      f->SetName(n);
      f->SetFieldName(n);
      f->SetReadOnly(n == QLatin1String("id"));
    }
    return view.get();
  }
  TKvEditViewField* viewField(const QString& name) {
    return static_cast<TKvEditViewField*>(view->Fields()->FieldByName(name));
  }
  // Composes the view and shows the form.
  void compose() {
    view->Compose(form->layout->root());
    provider = view->CurrentProvider();
    ASSERT_NE(provider, nullptr) << ui.scripted().texts().join('\n').toStdString();
    form->show();
    form->activateWindow();
    QCoreApplication::processEvents();
  }
  TKvEditViewItem* item(const QString& field) {
    for (TKvEditViewItem* i : view->Items())
      if (i->ViewField() && i->ViewField()->FieldName() == field) return i;
    return nullptr;
  }
  TcxCustomEdit* editor(const QString& field) {
    TKvEditViewItem* i = item(field);
    return i ? i->Edit() : nullptr;
  }
  QLineEdit* line(const QString& field) { return qobject_cast<QLineEdit*>(editor(field)->Control()); }
  QString server(const QString& column, int id) {
    return admin->execSQLScalar(QStringLiteral("SELECT coalesce(%1, '<null>') FROM public.%2 WHERE id = %3")
                                    .arg(column, table)
                                    .arg(id))
        .toString();
  }
  // Replaces the text of a line editor as the user does.
  void type(const QString& field, const QString& text) {
    QLineEdit* l = line(field);
    l->setFocus(Qt::OtherFocusReason);
    l->selectAll();
    QTest::keyClicks(l, text);
  }

  KvScopedUiService ui;
  TKvCustomQuery::PermissionCheck previousCheck;
  KvConnection* admin = nullptr;
  QString table;
  TKvDataSet* def = nullptr;
  std::unique_ptr<KvEditViewPageForm> form = std::make_unique<KvEditViewPageForm>();
  std::unique_ptr<TKvUIEditView> view;
  TKvCustomProvider* provider = nullptr;
};

TEST_F(EditViewPg, ShowsTheCurrentRowInCaptionedEditors) {
  makeView();
  compose();
  EXPECT_EQ(form->asks, QStringList{QStringLiteral("Kontrahenci||1")});
  auto* group = qobject_cast<TKvEditViewLayoutGroup*>(view->LayoutItem());
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->GetView(), view.get());
  EXPECT_EQ(group->caption(), QStringLiteral("Widok, szczegóły"));
  EXPECT_FALSE(group->captionOptions().visible);
  ASSERT_EQ(view->Items().size(), 4);
  EXPECT_EQ(view->Items()[1]->name(), QStringLiteral("evKontrahent_nazwa_nazwa"));
  EXPECT_STREQ(editor("id")->metaObject()->className(), "TcxDBSpinEdit");
  EXPECT_STREQ(editor("nazwa")->metaObject()->className(), "TcxDBTextEdit");
  EXPECT_EQ(line("nazwa")->text(), QStringLiteral("Alfa"));
  EXPECT_EQ(line("miasto")->text(), QStringLiteral("Kraków"));
  // Captions: the display label with a colon; none without a label.
  EXPECT_EQ(item("nazwa")->EditorItem()->caption(), QStringLiteral("Nazwa:"));
  EXPECT_EQ(item("uwagi")->EditorItem()->caption(), QString());
  // Geometry: each editor is shown, wide, right of its caption, one row under the other.
  int lastBottom = -1;
  for (const QString& f : {"nazwa", "miasto"}) {
    TcxCustomEdit* e = editor(f);
    ASSERT_TRUE(e->isVisible()) << f.toStdString();
    const QRect r(e->mapTo(form.get(), QPoint(0, 0)), e->size());
    EXPECT_GT(r.width(), 150) << f.toStdString();
    EXPECT_GE(r.height(), 15) << f.toStdString();
    EXPECT_GT(r.top(), lastBottom) << f.toStdString();
    lastBottom = r.bottom();
    QLabel* label = item(f)->EditorItem()->captionLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisible());
    EXPECT_LT(label->mapTo(form.get(), QPoint(label->width(), 0)).x(), r.left() + 1) << f.toStdString();
  }
  // Browsing: nothing can be typed.
  EXPECT_TRUE(editor("nazwa")->Properties()->ReadOnly());
  EXPECT_TRUE(line("nazwa")->isReadOnly());
  // Scrolling shows the next row.
  provider->Next();
  EXPECT_EQ(line("nazwa")->text(), QStringLiteral("Beta"));
}

TEST_F(EditViewPg, EditTypeAndF2WriteTheServerRow) {
  makeView();
  compose();
  form->editingChanged.clear();
  provider->Edit();
  QCoreApplication::processEvents();
  ASSERT_EQ(form->editingChanged.size(), 1);
  EXPECT_EQ(form->editingChanged[0], view.get());
  EXPECT_FALSE(editor("nazwa")->Properties()->ReadOnly());
  EXPECT_TRUE(editor("id")->Properties()->ReadOnly());  // a read-only view field stays so
  EXPECT_EQ(editor("nazwa")->Control()->palette().color(QPalette::Base), QColor(255, 239, 210));
  type(QStringLiteral("nazwa"), QStringLiteral("Alfa Sp. z o.o."));
  EXPECT_EQ(line("nazwa")->text(), QStringLiteral("Alfa Sp. z o.o."));
  EXPECT_EQ(editor("nazwa")->EditValue().toString(), QStringLiteral("Alfa Sp. z o.o."));
  QTest::keyClick(line("nazwa"), Qt::Key_F2);
  EXPECT_EQ(provider->State(), dsBrowse);
  EXPECT_EQ(provider->DataSet()->fieldByName("nazwa")->asString(), QStringLiteral("Alfa Sp. z o.o."));
  EXPECT_EQ(server(QStringLiteral("nazwa"), 1), QStringLiteral("Alfa Sp. z o.o."));
  QCoreApplication::processEvents();
  EXPECT_EQ(form->editingChanged.size(), 2);
  EXPECT_TRUE(editor("nazwa")->Properties()->ReadOnly());
  EXPECT_EQ(editor("nazwa")->Control()->palette().color(QPalette::Base), QColor(Qt::white));
}

TEST_F(EditViewPg, EscCancelsAndEnterMovesToTheNextEditableEditor) {
  makeView();
  compose();
  provider->Edit();
  type(QStringLiteral("nazwa"), QStringLiteral("Zmieniona"));
  QTest::keyClick(line("nazwa"), Qt::Key_Return);
  EXPECT_EQ(QApplication::focusWidget(), line("miasto"));
  QTest::keyClick(line("miasto"), Qt::Key_Escape);
  EXPECT_EQ(provider->State(), dsBrowse);
  EXPECT_EQ(server(QStringLiteral("nazwa"), 1), QStringLiteral("Alfa"));
  EXPECT_EQ(line("nazwa")->text(), QStringLiteral("Alfa"));
}

TEST_F(EditViewPg, AutoEditTypesWhileBrowsing) {
  makeView()->SetAutoEdit(true);
  compose();
  EXPECT_EQ(provider->State(), dsBrowse);
  EXPECT_FALSE(editor("miasto")->Properties()->ReadOnly());
  // Esc while browsing does nothing.
  QTest::keyClick(line("miasto"), Qt::Key_Escape);
  type(QStringLiteral("miasto"), QStringLiteral("Poznan"));
  EXPECT_EQ(provider->State(), dsEdit);
  QTest::keyClick(line("miasto"), Qt::Key_F2);
  EXPECT_EQ(server(QStringLiteral("miasto"), 1), QStringLiteral("Poznan"));
}

TEST_F(EditViewPg, ComposeErrors) {
  struct Case {
    QString dataset;
    QStringList fields;
    bool allHidden;
    QString message;
  };
  const QList<Case> cases = {
      {QString(), {"nazwa"}, false, QStringLiteral("Niezdefiniowana właściwość Dataset [evKontrahent]")},
      {QStringLiteral("Kontrahenci"), {"nazwa"}, true,
       QStringLiteral("Brak widocznych kolumn dla źródła danych [Kontrahenci]")},
      {QStringLiteral("Kontrahenci"), {}, false, QStringLiteral("Brak widocznych kolumn dla źródła danych [Kontrahenci]")},
      {QStringLiteral("Kontrahenci"), {"nazwa", "telefon"}, false, QStringLiteral("brak pola [telefon] w schemacie")},
  };
  for (const Case& c : cases) {
    form = std::make_unique<KvEditViewPageForm>();
    makeView(c.fields);
    view->SetDataset(c.dataset);
    if (c.allHidden)
      for (int i = 0; i < view->Fields()->Count(); ++i) view->Fields()->Items(i)->SetVisible(false);
    try {
      view->Compose(form->layout->root());
      ADD_FAILURE() << "composed: " << c.message.toStdString();
    } catch (const EKvException& e) {
      EXPECT_EQ(e.message(), c.message);
    }
    view.reset();
    form.reset();
    KvFreeProviderFactory();
  }
}

TEST_F(EditViewPg, ReadOnlyViewShowsButNeverEdits) {
  makeView()->SetReadOnly(true);
  view->SetAutoEdit(true);
  EXPECT_FALSE(view->AutoEdit());  // never on a read-only view
  compose();
  provider->Edit();
  QCoreApplication::processEvents();
  EXPECT_EQ(line("nazwa")->text(), QStringLiteral("Alfa"));
  EXPECT_TRUE(editor("nazwa")->Properties()->ReadOnly());
  EXPECT_EQ(editor("nazwa")->focusPolicy(), Qt::ClickFocus);
  provider->Cancel();
}

}  // namespace
