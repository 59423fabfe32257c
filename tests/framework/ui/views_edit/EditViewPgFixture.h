#pragma once
// The fixture of the edit-view tests on the test server: a table of
// contractors, its data-source definition "Kontrahenci", a page form and the
// helpers that compose a view on it, type into its editors and read the
// server row. Settings go to a private file for the test.

#include "EditViewTestSupport.h"
#include "support/KvTestConnectionFactory.h"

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

class EditViewPgFixture : public ::testing::Test {
 protected:
  // The columns of the definition (the SELECT may leave some out).
  struct Column {
    const char* name;
    const char* label;
    KvDef::TFieldType type;
    bool required;
    const char* editProperties = "";  // settings class of the field's editor
  };

  void SetUp() override {
    KV_REQUIRE_PG();
    KvRegisterUIClasses();
    KvSettings::installUser(std::make_unique<KvSettings>(settingsDir.path() + QStringLiteral("/Kavrin.ini")));
    table = QStringLiteral("kontrahenci_%1").arg(QDateTime::currentMSecsSinceEpoch() % 100000000);
    kvInstallTestConnectionFactory();
    admin = KvConnectionManager::instance().acquire(QStringLiteral("EDITVIEW_ADMIN"));
    admin->execSQL(QStringLiteral("CREATE TABLE public.%1 (id integer PRIMARY KEY, nazwa text NOT NULL, "
                                  "miasto text, uwagi text)")
                       .arg(table));
    admin->execSQL(QStringLiteral("INSERT INTO public.%1 VALUES (1, 'Alfa', 'Kraków', 'stały'), "
                                  "(2, 'Beta', 'Gdańsk', NULL), (3, 'Gamma', NULL, NULL)")
                       .arg(table));
    previousCheck = TKvCustomQuery::SetPermissionCheck([](const QString&) { return true; });
  }
  void TearDown() override {
    if (HasFailure() && !ui.scripted().texts().isEmpty())
      ADD_FAILURE() << "shown: " << ui.scripted().texts().join(" | ").toStdString();
    TKvCustomQuery::SetPermissionCheck(previousCheck);
    view.reset();
    form.reset();
    plainForm.reset();
    KvFreeProviderFactory();
    SchemaInstance()->Datasets()->Clear();
    if (admin) {
      admin->execSQL(QStringLiteral("DROP TABLE IF EXISTS public.%1").arg(table));
      KvConnectionManager::instance().release(admin);
    }
    KvConnectionManager::instance().closeAll();
    KvConnectionManager::instance().setConnectionFactory({});
    KvSettings::installUser(nullptr);
  }

  // The definition "Kontrahenci" over the table; `select` lists the columns read.
  void define(const QList<Column>& columns = defaultColumns(), const QString& select = QStringLiteral("*")) {
    def = SchemaInstance()->Datasets()->Add();
    def->SetName(QStringLiteral("Kontrahenci"));
    def->SetCacheable(false);
    TKvStatement* s =
        def->Statements()->Add(QStringLiteral("SELECT %1 FROM public.%2 ORDER BY id").arg(select, table), true);
    s->SetCommandType(arSelect);
    def->SetUpdateTableName(QStringLiteral("public.") + table);
    for (const Column& c : columns) {
      TKvField* f = def->Fields()->Add();
      f->SetName(QString::fromLatin1(c.name));
      f->SetDataType(c.type);
      f->SetDisplayLabel(QString::fromUtf8(c.label));
      f->SetRequired(c.required);
      f->SetEditorPropertiesClassName(QString::fromLatin1(c.editProperties));
      f->SetProviderFlags(QLatin1String(c.name) == QLatin1String("id")
                              ? KvDef::pfInKey | KvDef::pfInWhere | KvDef::pfInUpdate
                              : KvDef::pfInWhere | KvDef::pfInUpdate);
      if (c.type == KvDef::ftWideString) f->SetSize(100);
    }
  }
  static QList<Column> defaultColumns() {
    return {{"id", "Numer", KvDef::ftInteger, true},
            {"nazwa", "Nazwa", KvDef::ftWideString, true},
            {"miasto", "Miasto", KvDef::ftWideString, false},
            {"uwagi", "", KvDef::ftWideString, false}};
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

  QTemporaryDir settingsDir;
  KvScopedUiService ui;
  TKvCustomQuery::PermissionCheck previousCheck;
  KvConnection* admin = nullptr;
  QString table;
  TKvDataSet* def = nullptr;
  std::unique_ptr<KvEditViewPageForm> form = std::make_unique<KvEditViewPageForm>();
  std::unique_ptr<KvEditViewPlainForm> plainForm;
  std::unique_ptr<TKvUIEditView> view;
  TKvCustomProvider* provider = nullptr;
};
