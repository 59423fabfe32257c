/*
 * Checks the designer's property editors without opening the designer. Editors are mostly obtained
 * through the registry, so the tests also prove that the right editor class is registered for a
 * property. Each test then reads the offered values or sets one and looks at the edited object.
 * The choices come from several sources: database rows of the current client, server sequences,
 * the schema and style singletons, and the registered page link classes.
 */
#include "KvShellTestSupport.h"
#include "PersistenceFixture.h"

#include "designer/propeditors/KvDesignerPropEditors.h"
#include "framework/core/model/TKvDataSet.h"
#include "framework/core/model/TKvLookup.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/model/TKvStyle.h"
#include "framework/core/persistence/KvDefinitionPersistence.h"
#include "framework/ui/elements/TKvUIButton.h"
#include "framework/ui/pagelinks/KvPageLinkClasses.h"
#include "framework/ui/pagelinks/TKvPageLinks.h"
#include "platform/base/meta/KvMetaInfo.h"
#include "platform/widgets/propertygrid/KvPropertyEditorRegistry.h"
#include "platform/widgets/propertygrid/KvPropertyGrid.h"
#include "shell/pages/KvRegisterPageClasses.h"
#include "shell/pages/TKvUIApp.h"
#include "shell/pages/TKvUIPage.h"
#include "support/KvQStringPrinter.h"

#include <memory>

namespace {

// The registry's editor for the property of the objects.
std::unique_ptr<KvPropertyEditor> editorFor(const QList<QObject*>& objects, const char* property) {
  // Only the first object supplies the property information and the class, though the editor is
  // initialized with all of them. The list must not be empty. An unknown property gives null, as
  // does one for which the registry creates no editor.
  const QMetaObject* mo = objects.first()->metaObject();
  const KvPropInfo* info = KvMetaInfo::Find(mo, property);
  if (!info) return nullptr;
  // The current value matters only for properties that hold an object. For other kinds the
  // registry gets null.
  const QObject* value = info->kind == KvPropKind::Class ? info->property.read(objects.first()).value<QObject*>() : nullptr;
  auto e = KvPropertyEditorRegistry::CreateEditor(*info, mo, value);
  if (e) e->Initialize(objects, *info, QString::fromLatin1(mo->className()));
  return e;
}

QStringList valuesOf(KvPropertyEditor* e) {
  QStringList v;
  e->GetValues(v);
  return v;
}

class PropEditorsTest : public FlavourTest {
 protected:
  void SetUp() override {
    FlavourTest::SetUp();
    KvRegisterPageClasses();
    KvRegisterDesignerPropertyEditors();
  }
  KvShellTestScope scope;
};

TEST_P(PropEditorsTest, DatasetNamesAreTheClientsAndAReadErrorIsAWarning) {
  // One dataset is stored per client under different names. Back on the first client, only
  // "WLASNY" may be offered.
  for (int client : {kClient, kOtherClient}) {
    useClient(client);
    TKvDataSet ds;
    ds.SetName(client == kClient ? "WLASNY" : "CUDZY");
    ASSERT_TRUE(KvSaveDataSet(ds));
  }
  useClient(kClient);
  TKvLookup lookup;
  auto e = editorFor({&lookup}, "LookupSource");
  // The cast gives null for a missing editor as well as for one of another class, so it covers
  // both.
  ASSERT_TRUE(dynamic_cast<KvDatasetNameProperty*>(e.get()));
  EXPECT_EQ(valuesOf(e.get()), QStringList({"WLASNY"}));
  const KvPropertyAttributes a = e->GetAttributes();
  EXPECT_TRUE(a.testFlag(paValueList) && a.testFlag(paSortList) && a.testFlag(paFreeText));
  EXPECT_EQ(e->EditorKind(), KvRowEditorKind::List);

  // A database of neither flavour: a warning, and no names.
  KvPersistenceContext broken = KvPersistenceContext::Current();
  broken.flavour = KvSqlFlavour::None;
  KvPersistenceContext::Install(broken);
  scope.ui().clear();
  EXPECT_EQ(valuesOf(e.get()), QStringList());
  ASSERT_EQ(scope.ui().texts().size(), 1);
  EXPECT_EQ(scope.ui().lastCall().type, mtWarning);
  EXPECT_TRUE(scope.ui().texts().first().startsWith("Nieobsługiwana baza danych"));
}

TEST_P(PropEditorsTest, SequencesOfUserSchemasQualifiedAsTheServerQuotes) {
  conn->execSQL("CREATE SCHEMA IF NOT EXISTS projekt_test");
  // The name has a capital letter, which PostgreSQL keeps only inside quotes. The offered value
  // must carry the quotes to be usable in SQL as it is.
  conn->execSQL("CREATE SEQUENCE IF NOT EXISTS projekt_test.\"Licznik\"");
  TKvDataSet ds;
  auto e = editorFor({&ds}, "GeneratorName");
  ASSERT_TRUE(dynamic_cast<KvGeneratorNameProperty*>(e.get()));
  const QStringList names = valuesOf(e.get());
  EXPECT_TRUE(names.contains("projekt_test.\"Licznik\"")) << names.join(' ').toStdString();
  for (const QString& n : names) {
    EXPECT_FALSE(n.startsWith("pg_catalog.")) << n.toStdString();
    EXPECT_FALSE(n.startsWith("information_schema.")) << n.toStdString();
  }
}

TEST_P(PropEditorsTest, PageNamesAndTheDialogButtonStepsToTheNextNameWrapping) {
  // The test compares the complete list of names, so no other pages of these clients may remain.
  conn->execSQL(QStringLiteral("DELETE FROM %1.kavrin_strony WHERE kavrin_klient_id IN (%2, %3)")
                    .arg(schema()).arg(kClient).arg(kOtherClient));
  for (const char* name : {"PB", "PA", "PC"})
    conn->execSQL(QStringLiteral("INSERT INTO %1.kavrin_strony(nazwa, klasa, strona, kavrin_klient_id%2) "
                                 "VALUES (:n, 'TKvUIPage', '\\x00', :c%3)")
                      .arg(schema(), QString::fromLatin1(vdq() ? ", produkcja" : ""), QString::fromLatin1(vdq() ? ", true" : "")),
                  {QString::fromLatin1(name), kClient});
  std::unique_ptr<TKvCustomPageLink> link(PageLinkClasses().CreateLink("TKvModalPageLink"));
  ASSERT_TRUE(link);
  auto e = editorFor({link.get()}, "Page");
  ASSERT_TRUE(dynamic_cast<KvPageNameProperty*>(e.get()));
  EXPECT_TRUE(e->HasDialog());
  QStringList names = e->Values();
  // The rows went in as PB, PA, PC, so this order shows that the names are sorted.
  EXPECT_EQ(names, QStringList({"PA", "PB", "PC"}));
  link->setProperty("Page", "PB");
  e->Edit(nullptr);
  EXPECT_EQ(link->property("Page").toString(), "PC");
  e->Edit(nullptr);
  EXPECT_EQ(link->property("Page").toString(), "PA");  // wraps
  // A name that is not in the list has no successor, so the step leads to the first one.
  link->setProperty("Page", "NIEZNANA");
  e->Edit(nullptr);
  EXPECT_EQ(link->property("Page").toString(), "PA");
  UIApp()->Clear();
}

TEST_P(PropEditorsTest, VariableStyleAndGaugeNames) {
  TKvSchema* s = SchemaInstance();
  s->Variables()->Add()->SetName("ROK");
  s->Variables()->Add()->SetName("MIESIAC");
  StyleManager()->Styles()->Add()->SetName("Czerwony");
  KvVariableNameProperty variables;
  // Names come in the order in which they were added, not sorted: ROK before MIESIAC.
  EXPECT_EQ(valuesOf(&variables), QStringList({"ROK", "MIESIAC"}));
  KvStyleNameProperty styles;
  EXPECT_EQ(valuesOf(&styles), QStringList({"Czerwony"}));
  KvGaugeScaleStyleNameProperty gauge;
  const QStringList g = valuesOf(&gauge);
  EXPECT_EQ(g.size(), 22);
  EXPECT_EQ(g.first(), "AfricaSunset");
  EXPECT_EQ(g.last(), "White");
  // These stores are shared beyond this test, and this suite's own fixture does not clear them.
  s->Variables()->Clear();
  StyleManager()->Styles()->Clear();
}

TEST_P(PropEditorsTest, ThePageLinkChooser) {
  auto* page = new TKvUIPage(UIApp());
  page->SetName("STRONA");
  UIApp()->AddElement(page);
  auto* a = new TKvUIButton(page);
  a->SetName("A");
  page->AddElement(a);
  auto* b = new TKvUIButton(page);
  b->SetName("B");
  page->AddElement(b);
  // The following checks run in design mode, which is switched on here and ended by Designed() at
  // the bottom.
  SchemaInstance()->StartDesigning();

  // The class-name property is hidden; the chooser shows the link.
  EXPECT_FALSE(editorFor({a}, "LinkClassName"));
  auto e = editorFor({a}, "PageLink");
  ASSERT_TRUE(dynamic_cast<KvPageLinkClassProperty*>(e.get()));
  EXPECT_EQ(valuesOf(e.get()), PageLinkClasses().DisplayNames());
  EXPECT_EQ(e->GetValue(), "");

  struct Case {
    const char* typed;
    const char* linkClass;  // nullptr: no link
    const char* shown;
  };
  // The order matters, as all cases run on one button. A link can be chosen by class name or by
  // display name, and an empty text removes it. It is then set again, so that the unknown name
  // also has a link to remove.
  const Case cases[] = {{"TKvModalPageLink", "TKvModalPageLink", "ModalPageLink"},
                        {"DockedPageLink", "TKvDockedPageLink", "DockedPageLink"},
                        {"", nullptr, ""},
                        {"DockedPageLink", "TKvDockedPageLink", "DockedPageLink"},
                        {"NieMaTakiej", nullptr, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Cleared in every round, so the check at the end shows that this very choice marked the page,
    // including the choices that remove a link.
    page->SetModified(false);
    e->SetValue(QString::fromLatin1(c.typed));
    if (c.linkClass) {
      ASSERT_TRUE(a->PageLink());
      EXPECT_EQ(QLatin1String(a->PageLink()->metaObject()->className()), QLatin1String(c.linkClass));
    } else {
      EXPECT_FALSE(a->PageLink());
    }
    EXPECT_EQ(a->LinkClassName(), QString::fromLatin1(c.linkClass ? c.linkClass : ""));
    EXPECT_EQ(e->GetValue(), QString::fromLatin1(c.shown));
    EXPECT_TRUE(page->Modified());
  }

  // The link's own properties unfold below the chooser.
  e->SetValue("ModalPageLink");
  std::vector<std::unique_ptr<KvPropertyRow>> rows;
  ASSERT_TRUE(e->HasSubRows());
  e->BuildSubRows(rows);
  QStringList captions;
  for (const auto& r : rows) captions << r->Caption();
  EXPECT_TRUE(captions.contains("Page"));
  EXPECT_TRUE(captions.contains("OpenInNewPage"));

  // Two objects, one linked: no value; a choice links both.
  auto both = editorFor({a, b}, "PageLink");
  ASSERT_TRUE(both);
  EXPECT_EQ(both->GetValue(), "");
  both->SetValue("DockedPageLink");
  ASSERT_TRUE(a->PageLink() && b->PageLink());
  EXPECT_EQ(QLatin1String(b->PageLink()->metaObject()->className()), QLatin1String("TKvDockedPageLink"));
  EXPECT_EQ(both->GetValue(), "DockedPageLink");

  SchemaInstance()->Designed();
  UIApp()->Clear();
}

KV_BOTH_FLAVOURS(PropEditorsTest);

}  // namespace
