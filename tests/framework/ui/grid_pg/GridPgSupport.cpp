/*
 * Builds the fixtures that the grid tests share and finds menu actions by their texts.
 * GridPg::SetUp makes the server table first, then the data source over it, then the page form;
 * TearDown drops the form before the server side is finished. GridEditorsPg wraps the same steps:
 * it registers the editor classes after them and clears the styles before the views go.
 */
#include "GridPgSupport.h"

#include "framework/core/model/TKvStyle.h"
#include "platform/widgets/editors/KvEditorClasses.h"
#include "platform/widgets/layout/KvLayoutGroup.h"

KvGridTestPageForm::KvGridTestPageForm()
    : KvFixtureScriptedPageForm(QStringLiteral("StronaTowary"), {800, 600}, KvTestScript::ObjectName) {
  reuseProviders = true;
  // A page's root group fills the page.
  layout->root()->setAlignVert(KvAlignVert::Client);
}

void GridPg::SetUp() {
  KV_REQUIRE_PG();
  pg.start(QStringLiteral("GRID_ADMIN"), QStringLiteral("towary"),
           QStringLiteral("id integer PRIMARY KEY, nazwa text NOT NULL, cena numeric(12,2), grupa text"),
           {QStringLiteral("INSERT INTO %1 SELECT g, 'towar ' || lpad(g::text, 2, '0'), g * 1.5, "
                           "CASE WHEN g % 2 = 0 THEN 'parzyste' ELSE 'nieparzyste' END "
                           "FROM generate_series(1, 20) g")});
  def = pg.define(QStringLiteral("Towary"), QStringLiteral("SELECT * FROM %1 ORDER BY id"),
                  {{"id", KvDef::ftInteger, "Nr", false, "", KvDef::pfInKey},
                   {"nazwa", KvDef::ftWideString, "&Nazwa towaru"},
                   {"cena", KvDef::ftFMTBcd, "Cena"},
                   {"grupa", KvDef::ftWideString, "Grupa"}});
  form = std::make_unique<KvGridTestPageForm>();
}

void GridPg::TearDown() {
  form.reset();
  pg.finish();
}

void GridEditorsPg::SetUp() {
  GridViewPg::SetUp();
  // A skip inside the base SetUp returns from that function only, so this one has to stop by
  // itself.
  if (IsSkipped()) return;
  KvRegisterEditorClasses();
}

void GridEditorsPg::TearDown() {
  StyleManager()->Styles()->Clear();
  GridViewPg::TearDown();
}

TKvField* GridEditorsPg::field(const char* name) {
  return qobject_cast<TKvField*>(def->Fields()->FindByName(QString::fromLatin1(name)));
}

QAction* kvFindMenuAction(QMenu* m, const QString& path) {
  QMenu* menu = m;
  const QStringList parts = path.split(QLatin1Char('/'));
  for (int i = 0; i < parts.size(); ++i) {
    QAction* hit = nullptr;
    // Texts must match exactly, a mnemonic's & included; of several equal texts the last action
    // wins.
    for (QAction* a : menu->actions())
      if (a->text() == parts[i]) hit = a;
    if (!hit) return nullptr;
    if (i + 1 == parts.size()) return hit;
    menu = hit->menu();
    if (!menu) return nullptr;
  }
  return nullptr;
}
