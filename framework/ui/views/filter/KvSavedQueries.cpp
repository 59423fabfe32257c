/*
 * Keeps a user's filter queries in the settings and turns a stored one back into an SQL condition.
 * Writing and listing meet in the key path that keyNames builds, so a change to that path moves
 * both. Listing copies the criteria bytes without reading them, so a query with damaged bytes
 * still appears in the list and fails only when condition parses it.
 */
#include "framework/ui/views/filter/KvSavedQueries.h"

#include "framework/core/KvExceptions.h"
#include "framework/ui/views/filter/TKvFilterControlCriteria.h"
#include "platform/db/filter/KvFilterSql.h"
#include "platform/os/KvSettings.h"

// A null queryName gives the path of the Filters key itself, which load needs for listing. An
// empty but non-null one is still appended.
QStringList KvSavedQueries::keyNames(const QString& pageName, const QString& queryName) {
  QStringList names{QStringLiteral("Forms"), pageName, QStringLiteral("Filters")};
  if (!queryName.isNull()) names << queryName;
  return names;
}

void KvSavedQueries::save(const QString& pageName, const QString& queryName, const QByteArray& filter,
                          const QString& filterText, const QString& statementName) {
  std::optional<KvSettingsKey> key;
  // An empty page or query name leaves key unset, so it ends in the same error as a key that does
  // not open.
  if (!pageName.isEmpty() && !queryName.isEmpty()) key = KvSettings::user().openKey(keyNames(pageName, queryName), true);
  bool ok = key.has_value();
  if (ok) {
    ok = key->writeString(QStringLiteral("Name"), queryName) && key->writeString(QStringLiteral("FilterText"), filterText) &&
         key->writeString(QStringLiteral("QueryName"), statementName) && key->writeBool(QStringLiteral("Custom"), true) &&
         key->writeBool(QStringLiteral("Default"), false) && key->writeInteger(QStringLiteral("RefreshInterval"), 0) &&
         key->writeBinary(QStringLiteral("Filter"), filter);
  }
  if (!ok)
    throw EKvError(QStringLiteral("Nie otworzono klucza [\\Software\\Kavrin\\Forms\\") + pageName +
                   QStringLiteral("\\Filters\\") + queryName + QStringLiteral("]"));
  KvSettings::user().sync();
}

std::vector<KvSavedQuery> KvSavedQueries::load(const QString& pageName) {
  std::vector<KvSavedQuery> out;
  auto filters = KvSettings::user().openKey(keyNames(pageName, QString()), false);
  if (!filters) return out;
  for (const QString& name : filters->keyNames()) {
    auto key = KvSettings::user().openKey(keyNames(pageName, name), false);
    if (!key) continue;
    KvSavedQuery q;
    q.queryName = key->readString(QStringLiteral("QueryName")).value_or(QString());
    if (q.queryName.isEmpty()) continue;
    // Without a Name value the settings key's own name stands in, so the query can still be shown.
    q.name = key->readString(QStringLiteral("Name")).value_or(name);
    q.filterText = key->readString(QStringLiteral("FilterText")).value_or(QString());
    q.custom = key->readBool(QStringLiteral("Custom")).value_or(true);
    q.isDefault = key->readBool(QStringLiteral("Default")).value_or(false);
    q.filter = key->readBinary(QStringLiteral("Filter")).value_or(QByteArray());
    out.push_back(q);
  }
  return out;
}

QString KvSavedQueries::condition(const KvSavedQuery& query, const QList<KvFilterColumn>& allowlist) {
  KvGridFilterCriteria criteria;
  try {
    // Only the parsing is inside the try: its error is replaced by one naming the query, while the
    // generator's errors pass through unchanged.
    criteria = TKvFilterControlCriteria::readBytes(query.filter);
  } catch (const EKvError&) {
    RaiseKvError(QStringLiteral("Nieprawidłowe kryteria zapytania [%s]"), {query.name});
  }
  return KvFilterSql::condition(criteria, allowlist);
}
