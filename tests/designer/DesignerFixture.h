/*
 * Builds the shared state that designer tests start from. SetUp fills the schema, page
 * application, menu application and style manager, all reached through free functions, and opens
 * no form. A test can therefore add its own objects before open() builds the form over them.
 * TearDown drops the form and then empties the same stores, so nothing leaks into the next test.
 */
#pragma once
// The designer on a fixture definition of a test client: two pages, a menu
// module with an item, a dataset, a dictionary column, a variable, a lookup
// and a style, in either database flavour.

#include "KvShellTestSupport.h"
#include "PersistenceFixture.h"

#include "designer/TSchemaEditorForm.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/model/TKvStyle.h"
#include "framework/ui/menu/KvGUIMenuApp.h"
#include "framework/ui/menu/TKvGUIMenuKinds.h"
#include "scripting/KvScripting.h"
#include "shell/pages/KvRegisterPageClasses.h"
#include "shell/pages/TKvUIApp.h"
#include "shell/pages/TKvUIPage.h"

#include <QtWidgets/QApplication>

#include <memory>

class DesignerTest : public FlavourTest {
 public:
  void SetUp() override {
    FlavourTest::SetUp();
    KvScripting::install();
    KvRegisterPageClasses();
    KvInstallGUIMenuApp();
    def = SchemaInstance();
    for (const char* name : {"Zeta", "alpha"}) {
      auto* page = new TKvUIPage(UIApp());
      page->SetName(QString::fromLatin1(name));
      UIApp()->AddElement(page);
    }
    // The module gets the menu application as its constructor argument and is also added to it
    // with Add. Tests build their toolbars and pages in the same two steps.
    module = new TKvGUIMenuModule(GUIMenuApp());
    module->SetCaption(QStringLiteral("Sprzedaż"));
    GUIMenuApp()->Add(module);
    auto* dataset = def->Datasets()->Add();
    dataset->SetName(QStringLiteral("KONTRAHENCI"));
    dataset->SetReadOnly(true);
    def->Variables()->Add()->SetName(QStringLiteral("ROK"));
    def->Lookups()->Add()->SetName(QStringLiteral("WALUTY"));
    def->DataDictionary()->Fields()->Add()->SetName(QStringLiteral("NIP"));
    StyleManager()->Styles()->Add()->SetName(QStringLiteral("Czerwony"));
  }
  void TearDown() override {
    // The form goes first because its tree nodes refer to the pages and menu items cleared below.
    form.reset();
    UIApp()->Clear();
    KvFreeGUIMenuApp();
    def->Datasets()->Clear();
    def->Variables()->Clear();
    def->Lookups()->Clear();
    def->DataDictionary()->Fields()->Clear();
    StyleManager()->Styles()->Clear();
    def->SetHistory(QString());
    FlavourTest::TearDown();
  }
  TSchemaEditorForm* open() {
    // On a second call the new form is built before the old one is destroyed, and pointers taken
    // from the old form then dangle.
    form = std::make_unique<TSchemaEditorForm>();
    return form.get();
  }
  int schemaRows() {
    return conn
        ->execSQLScalar(QStringLiteral("SELECT count(*) FROM %1 WHERE kavrin_klient_id = :c").arg(schemaTable()),
                        {kClient})
        .toInt();
  }

  KvShellTestScope scope;
  TKvSchema* def = nullptr;
  TKvGUIMenuModule* module = nullptr;
  std::unique_ptr<TSchemaEditorForm> form;
};
