#pragma once
// The four definition tables (business objects, lookups, column definitions,
// variables): one object per row and client, the one save pattern (INSERT ...
// RETURNING id, or UPDATE by id and client) and the readers by name, GUID and
// id, in both SQL flavours. The statements run on the persistence context's
// main connection (KvPersistenceContext).
//
// Differences from the plain pattern, all deliberate:
//   - a save runs in one transaction: a save cancelled (or failing) after the
//     server ran the statement leaves no row behind;
//   - an UPDATE that matches no row (another client's row, a deleted row)
//     raises instead of reporting success, so the caller keeps Modified;
//   - readers take only active rows, newest first, so that duplicates left by
//     earlier versions can never load in place of the current row.

#include "platform/db/conn/KvDbTypes.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <functional>
#include <optional>

class QObject;

enum class KvDefinitionKind { BusinessObject, Lookup, DDField, Variable };

struct KvDefinitionTable {
  QString table;          // without schema: "kavrin_lookupy"
  QString idColumn;       // "lookup_id"
  QString payloadColumn;  // "lookup"
};
const KvDefinitionTable& KvDefinitionTableOf(KvDefinitionKind kind);

// The statement texts of the flavour of the current context.
QString KvDefinitionInsertSql(KvDefinitionKind kind);
QString KvDefinitionUpdateSql(KvDefinitionKind kind);

enum class KvDefinitionKey { Name, Guid, Id };
QString KvDefinitionSelectSql(KvDefinitionKind kind, KvDefinitionKey key);

// Writes the row of `object` and returns its id: a new row when `idx` is -1
// (the id the server returned), else the row `idx` of the current client,
// updated. `guid` is used by business objects only. The object's own Idx and
// Modified are left to the caller, which sets them only after success.
// Errors pass to the caller; nothing is written then.
int KvSaveDefinitionRow(KvDefinitionKind kind, const QObject* object, int idx, const QString& name,
                        const QString& guid = {}, TFDStanAsyncMode mode = amBlocking);

struct KvDefinitionRow {
  int id = -1;
  QVariant payload;  // bytes, or Null
};
// The newest active row of the current client for the key; nullopt when none.
// The business-object reader by id raises "Nieobsługiwane" on vdq.
std::optional<KvDefinitionRow> KvReadDefinitionRow(KvDefinitionKind kind, KvDefinitionKey key,
                                                   const QVariant& value);

// The lazy load of a list: inside the schema's loading bracket, reads the row;
// when there is one, `add` makes a new item of the list, which is filled from
// the payload, given the row id as its "Idx" property and, with `setName`, the
// key as its "Name". Returns the item, or nullptr when no row matched (the list
// is unchanged). An item whose payload does not read is removed again and the
// error passes on.
QObject* KvLoadDefinition(KvDefinitionKind kind, KvDefinitionKey key, const QVariant& value,
                          const std::function<QObject*()>& add, bool setName);

// Appends the distinct names of the current client's active dataset
// definitions, in the server's order.
void GetAllDatasetsNamesFromDatabase(QStringList& names);
