#include "GridPgSupport.h"
#include "support/KvTestConnectionFactory.h"

#include "framework/core/model/TKvField.h"
#include "framework/core/model/TKvStyle.h"
#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/model/TKvStatement.h"
#include "framework/core/providers/TKvProviderFactory.h"
#include "platform/db/conn/KvConnectionManager.h"
#include "platform/os/KvSettings.h"
#include "platform/widgets/editors/KvEditorClasses.h"
#include "platform/widgets/layout/KvLayoutGroup.h"
#include "support/KvTestConnectionDef.h"
#include "support/KvTestPg.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtWidgets/QVBoxLayout>

KvGridTestPageForm::KvGridTestPageForm() {
  setObjectName(QStringLiteral("StronaTowary"));
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);
  layout = new KvLayoutControl(this);
  box->addWidget(layout);
  // A page's root group fills the page.
  layout->root()->setAlignVert(KvAlignVert::Client);
  resize(800, 600);
}

QObject* KvGridTestPageForm::GetProviderByDatasetName(const QString& name, const QString& statement, bool activate) {
  // One provider per data source and statement, made on first use.
  const QString key = name.toLower() + QLatin1Char('|') + statement.toLower();
  if (QPointer<QObject> known = providers.value(key); known) return known.data();
  QObject* made = ProviderFactory()->CreateProvider(name, statement, objectName(), nullptr, activate);
  providers.insert(key, made);
  return made;
}

void GridPg::SetUp() {
  KV_REQUIRE_PG();
  settingsFile = QDir::temp().filePath(QStringLiteral("kv_grid_pg_%1.ini").arg(QDateTime::currentMSecsSinceEpoch()));
  KvSettings::installUser(std::make_unique<KvSettings>(settingsFile));
  table = QStringLiteral("towary_%1").arg(QDateTime::currentMSecsSinceEpoch() % 100000000);
  kvInstallTestConnectionFactory();
  admin = KvConnectionManager::instance().acquire(QStringLiteral("GRID_ADMIN"));
  admin->execSQL(QStringLiteral("CREATE TABLE public.%1 (id integer PRIMARY KEY, nazwa text NOT NULL, "
                                "cena numeric(12,2), grupa text)")
                     .arg(table));
  admin->execSQL(QStringLiteral("INSERT INTO public.%1 SELECT g, 'towar ' || lpad(g::text, 2, '0'), g * 1.5, "
                                "CASE WHEN g % 2 = 0 THEN 'parzyste' ELSE 'nieparzyste' END "
                                "FROM generate_series(1, 20) g")
                     .arg(table));
  def = SchemaInstance()->Datasets()->Add();
  def->SetName(QStringLiteral("Towary"));
  def->SetCacheable(false);
  TKvStatement* s = def->Statements()->Add(QStringLiteral("SELECT * FROM public.%1 ORDER BY id").arg(table), true);
  s->SetCommandType(arSelect);
  def->SetUpdateTableName(QStringLiteral("public.") + table);
  struct Column {
    const char* name;
    KvDef::TFieldType type;
    const char* label;
  };
  const Column columns[] = {{"id", KvDef::ftInteger, "Nr"},
                            {"nazwa", KvDef::ftWideString, "&Nazwa towaru"},
                            {"cena", KvDef::ftFMTBcd, "Cena"},
                            {"grupa", KvDef::ftWideString, "Grupa"}};
  for (const Column& c : columns) {
    TKvField* f = def->Fields()->Add();
    f->SetName(QString::fromLatin1(c.name));
    f->SetDataType(c.type);
    f->SetDisplayLabel(QString::fromUtf8(c.label));
    if (c.type == KvDef::ftWideString) f->SetSize(100);
    if (c.type == KvDef::ftFMTBcd) {
      f->SetDecimalPrecision(12);
      f->SetDecimalScale(2);
    }
    if (qstrcmp(c.name, "id") == 0) f->SetProviderFlags(f->ProviderFlags() | KvDef::pfInKey);
  }
  previousCheck = TKvCustomQuery::SetPermissionCheck([](const QString&) { return true; });
  form = std::make_unique<KvGridTestPageForm>();
}

void GridPg::TearDown() {
  TKvCustomQuery::SetPermissionCheck(previousCheck);
  form.reset();
  KvFreeProviderFactory();
  SchemaInstance()->Datasets()->Clear();
  if (admin) {
    admin->execSQL(QStringLiteral("DROP TABLE IF EXISTS public.%1").arg(table));
    KvConnectionManager::instance().release(admin);
  }
  KvConnectionManager::instance().closeAll();
  KvConnectionManager::instance().setConnectionFactory({});
  KvSettings::installUser(nullptr);
  if (!settingsFile.isEmpty()) QFile::remove(settingsFile);
}

void GridEditorsPg::SetUp() {
  GridViewPg::SetUp();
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
