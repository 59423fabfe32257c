#pragma once
// The fixture of the edit-view tests on the test server: a table of
// contractors, its data-source definition "Kontrahenci", a page form and the
// helpers that compose a view on it, type into its editors and read the
// server row. Settings go to a private file for the test.

#include "EditViewTestSupport.h"
#include "KvPgTableFixture.h"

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
#include "platform/os/KvSettings.h"
#include "platform/widgets/editors/TcxCustomEdit.h"
#include "platform/widgets/editors/TcxCustomEditProperties.h"
#include "platform/widgets/layout/KvLayoutGroup.h"
#include "platform/widgets/layout/KvLayoutItems.h"
#include "support/KvTestConnectionDef.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

#include <memory>

class EditViewPgFixture : public KvPgViewTest {
 protected:
  // The columns of the definition (the SELECT may leave some out).
  using Column = KvPgTableFixture::Column;

  void SetUp() override {
    KV_REQUIRE_PG();
    KvRegisterUIClasses();
    pg.start(QStringLiteral("EDITVIEW_ADMIN"), QStringLiteral("kontrahenci"),
             QStringLiteral("id integer PRIMARY KEY, nazwa text NOT NULL, miasto text, uwagi text"),
             {QStringLiteral("INSERT INTO %1 VALUES (1, 'Alfa', 'Kraków', 'stały'), (2, 'Beta', 'Gdańsk', NULL), "
                             "(3, 'Gamma', NULL, NULL)")});
  }
  void TearDown() override {
    if (HasFailure() && !ui.scripted().texts().isEmpty())
      ADD_FAILURE() << "shown: " << ui.scripted().texts().join(" | ").toStdString();
    view.reset();
    form.reset();
    plainForm.reset();
    pg.finish();
  }

  // The definition "Kontrahenci" over the table; `select` lists the columns
  // read. Every field is written and compared; "id" is the key.
  void define(const QList<Column>& columns = defaultColumns(), const QString& select = QStringLiteral("*")) {
    QList<Column> fields = columns;
    for (Column& c : fields)
      c.providerFlags = KvDef::pfInWhere | KvDef::pfInUpdate | (qstrcmp(c.name, "id") == 0 ? KvDef::pfInKey : 0);
    def = pg.define(QStringLiteral("Kontrahenci"), QStringLiteral("SELECT %1 FROM %2 ORDER BY id").arg(select, QStringLiteral("%1")), fields);
  }
  static QList<Column> defaultColumns() {
    return {{"id", KvDef::ftInteger, "Numer", true},
            {"nazwa", KvDef::ftWideString, "Nazwa", true},
            {"miasto", KvDef::ftWideString, "Miasto", false},
            {"uwagi", KvDef::ftWideString, "", false}};
  }

  // The view with one field per name (editable unless it is "id").
  TKvUIEditView* makeView(const QStringList& names = {"id", "nazwa", "miasto", "uwagi"}) {
    if (!def) define();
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
  // Composes the view on the page form (or on `owner`) and shows the form.
  void compose(KvLayoutGroup* owner = nullptr, QWidget* window = nullptr) {
    view->Compose(owner ? owner : form->layout->root());
    provider = view->CurrentProvider();
    QWidget* w = window ? window : form.get();
    w->show();
    w->activateWindow();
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
    return admin
        ->execSQLScalar(
            QStringLiteral("SELECT coalesce(%1, '<null>') FROM public.%2 WHERE id = %3").arg(column, table).arg(id))
        .toString();
  }
  // Replaces the text of a line editor as the user does (ASCII only).
  void type(const QString& field, const QString& text) {
    QLineEdit* l = line(field);
    l->setFocus(Qt::OtherFocusReason);
    l->selectAll();
    if (text.isEmpty()) QTest::keyClick(l, Qt::Key_Delete);
    else QTest::keyClicks(l, text);
  }

  std::unique_ptr<KvEditViewPageForm> form = std::make_unique<KvEditViewPageForm>();
  std::unique_ptr<KvEditViewPlainForm> plainForm;
  std::unique_ptr<TKvUIEditView> view;
  TKvCustomProvider* provider = nullptr;
};
