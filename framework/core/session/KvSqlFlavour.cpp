/*
 * Maps a database name to the SQL flavour its statements are written in, ignoring letter case. The
 * strict mapping can answer None, while the fallback one always picks a flavour.
 */
#include "framework/core/session/KvSqlFlavour.h"

KvSqlFlavour kvSqlFlavourOf(const QString& databaseName) {
  const QString name = databaseName.toLower();
  if (name == QLatin1String("vdq")) return KvSqlFlavour::Vdq;
  // "KAVRIN_TEST" becomes "kavrin_test" and matches by prefix, but "vdq2" matches neither test and
  // gives None.
  if (name.startsWith(QLatin1String("kavrin"))) return KvSqlFlavour::Kavrin;
  return KvSqlFlavour::None;
}

KvSqlFlavour kvSqlFlavourWithFallback(const QString& databaseName) {
  return databaseName.toLower() == QLatin1String("vdq") ? KvSqlFlavour::Vdq : KvSqlFlavour::Kavrin;
}

QString kvSqlFlavourName(KvSqlFlavour flavour) {
  switch (flavour) {
    case KvSqlFlavour::Vdq: return QStringLiteral("vdq");
    case KvSqlFlavour::Kavrin: return QStringLiteral("kavrin");
    case KvSqlFlavour::None: break;
  }
  return {};
}
