#pragma once
// Saved filter queries: per user in the settings tree, one key
//   Forms\<page name>\Filters\<query name>
// with the values Name, FilterText (readable only, never run), QueryName (the
// statement the query ran on), Custom, Default, RefreshInterval and Filter
// (the criteria bytes). Names are single key names: a "\" or "/" in a query
// name stays part of that name.

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <vector>

class KvGridFilterCriteria;
class TKvOWLStatement;
struct KvFilterColumn;

struct KvSavedQuery {
  QString name;
  QString filterText;
  QString queryName;
  bool custom = true;
  bool isDefault = false;
  QByteArray filter;
};

namespace KvSavedQueries {

QStringList keyNames(const QString& pageName, const QString& queryName);

// Writes (overwrites) one saved query: Default False, RefreshInterval 0.
// Raises "Nie otworzono klucza [\Software\Kavrin\Forms\<page>\Filters\<name>]"
// when the key cannot be opened.
void save(const QString& pageName, const QString& queryName, const QByteArray& filter, const QString& filterText,
          const QString& statementName);

// The saved queries of a page, in the order the settings list them; keys
// without a QueryName are skipped.
std::vector<KvSavedQuery> load(const QString& pageName);

// The SQL condition of a saved query's bytes through the generator, for the
// columns allowed; raises "Nieprawidłowe kryteria zapytania [%s]" (with the
// query's name) when the bytes do not read, and the generator's errors.
QString condition(const KvSavedQuery& query, const QList<KvFilterColumn>& allowlist);

}  // namespace KvSavedQueries
