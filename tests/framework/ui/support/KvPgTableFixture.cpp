/*
 * Sets up one database table for a test together with state the whole process shares: the
 * connection factory, the permission check and the schema's data sets. The table name made by
 * start is what define and scalar put into their SQL, so start comes first; finish takes the
 * shared state back and drops the table. A separate small class swaps the user settings for a file
 * in a temporary directory and puts the old ones back when it is destroyed.
 */
#include "KvPgTableFixture.h"

#include "support/KvTestConnectionFactory.h"

#include "framework/core/model/TKvDataSet.h"
#include "framework/core/model/TKvField.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/model/TKvStatement.h"
#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/core/providers/TKvProviderFactory.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/db/conn/KvConnectionManager.h"
#include "platform/os/KvSettings.h"

#include <QtCore/QDateTime>

void KvPgTableFixture::start(const QString& adminName, const QString& prefix, const QString& columns,
                             const QStringList& fill) {
  // Set before the steps that can fail, so a finish after a half-done start still cleans up.
  m_started = true;
  // The remainder is the last eight digits of the millisecond clock: 1700000123456 gives
  // "<prefix>_123456". Names can repeat after about 28 hours.
  table = QStringLiteral("%1_%2").arg(prefix).arg(QDateTime::currentMSecsSinceEpoch() % 100000000);
  // Must come before acquire, so that the admin connection is already made by the test factory.
  kvInstallTestConnectionFactory();
  admin = KvConnectionManager::instance().acquire(adminName);
  admin->execSQL(QStringLiteral("CREATE TABLE public.%1 (%2)").arg(table, columns));
  for (const QString& sql : fill) admin->execSQL(sql.arg(QStringLiteral("public.") + table));
  m_previousCheck = TKvCustomQuery::SetPermissionCheck([](const QString&) { return true; });
}

TKvDataSet* KvPgTableFixture::define(const QString& name, const QString& select, const QList<Column>& fields) {
  TKvDataSet* def = SchemaInstance()->Datasets()->Add();
  def->SetName(name);
  def->SetCacheable(false);
  TKvStatement* s = def->Statements()->Add(select.arg(QStringLiteral("public.") + table), true);
  s->SetCommandType(arSelect);
  def->SetUpdateTableName(QStringLiteral("public.") + table);
  for (const Column& c : fields) {
    TKvField* f = def->Fields()->Add();
    f->SetName(QString::fromLatin1(c.name));
    f->SetDataType(c.type);
    f->SetDisplayLabel(QString::fromUtf8(c.label));
    f->SetRequired(c.required);
    f->SetEditorPropertiesClassName(QString::fromLatin1(c.editProperties));
    f->SetProviderFlags(KvDef::TProviderFlags::fromInt(c.providerFlags));
    if (c.type == KvDef::ftWideString) f->SetSize(100);
    if (c.type == KvDef::ftFMTBcd) {
      f->SetDecimalPrecision(12);
      f->SetDecimalScale(2);
    }
  }
  return def;
}

void KvPgTableFixture::finish() {
  // Makes a second call, or a call without start, do nothing.
  if (!m_started) return;
  m_started = false;
  TKvCustomQuery::SetPermissionCheck(m_previousCheck);
  KvFreeProviderFactory();
  SchemaInstance()->Datasets()->Clear();
  if (admin) {
    // The drop runs on admin, so it has to precede its release and closeAll.
    admin->execSQL(QStringLiteral("DROP TABLE IF EXISTS public.%1").arg(table));
    KvConnectionManager::instance().release(admin);
    admin = nullptr;
  }
  KvConnectionManager::instance().closeAll();
  KvConnectionManager::instance().setConnectionFactory({});
}

QVariant KvPgTableFixture::scalar(const QString& sql) const {
  return admin->execSQLScalar(sql.arg(QStringLiteral("public.") + table));
}

KvScopedUserSettings::KvScopedUserSettings() {
  m_previous = KvSettings::installUser(std::make_unique<KvSettings>(fileName()));
}

// The body runs before m_dir is destroyed, so the private settings are replaced while their
// directory still exists.
KvScopedUserSettings::~KvScopedUserSettings() { KvSettings::installUser(std::move(m_previous)); }

QString KvScopedUserSettings::fileName() const { return m_dir.filePath(QStringLiteral("Kavrin.ini")); }
