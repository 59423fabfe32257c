/*
 * Builds the SQL for the definition tables and runs it on the current persistence context. A kind
 * picks the table and its columns, the context picks the schema name and the client, and both meet
 * in statement texts whose P-numbered parameters keep one meaning across INSERT and UPDATE. Saving
 * serialises the object first and then runs one statement in a transaction; loading reads the
 * newest active row and only then adds an item to the list. The statements that read or update
 * rows filter by client id.
 */
#include "framework/core/persistence/KvDefinitionTables.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/persistence/KvBlob.h"
#include "framework/core/persistence/KvPersistenceContext.h"
#include "platform/base/KvVariant.h"
#include "platform/db/conn/KvCommand.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/db/conn/KvTransactionGuard.h"

#include <QtCore/QObject>
#include <QtCore/QUuid>

namespace {

// The first text is for the Vdq flavour, the second for Kavrin; with no flavour Choose raises, so
// no statement is built. The result is copied out before the temporaries Choose refers to are
// gone.
QString schemaOf(const KvPersistenceContext& c) {
  return c.Choose(QStringLiteral("kavrin"), QStringLiteral("_kavrin"));
}

QString keyColumn(KvDefinitionKind kind, KvDefinitionKey key) {
  switch (key) {
    case KvDefinitionKey::Name: return QStringLiteral("nazwa");
    case KvDefinitionKey::Guid: return QStringLiteral("guid");
    case KvDefinitionKey::Id: return KvDefinitionTableOf(kind).idColumn;
  }
  return {};
}

}  // namespace

const KvDefinitionTable& KvDefinitionTableOf(KvDefinitionKind kind) {
  // The entries stand in the order of KvDefinitionKind, whose value is the index: Lookup is 1 and
  // gives kavrin_lookupy. A new kind needs its entry at the matching position.
  static const KvDefinitionTable tables[] = {
      {QStringLiteral("kavrin_obiekty_biznesowe"), QStringLiteral("obiekt_biznesowy_id"),
       QStringLiteral("obiekt_biznesowy")},
      {QStringLiteral("kavrin_lookupy"), QStringLiteral("lookup_id"), QStringLiteral("lookup")},
      {QStringLiteral("kavrin_definicje_kolumn"), QStringLiteral("kolumna_id"), QStringLiteral("kolumna")},
      {QStringLiteral("kavrin_zmienne"), QStringLiteral("zmienna_id"), QStringLiteral("zmienna")},
  };
  return tables[static_cast<int>(kind)];
}

QString KvDefinitionInsertSql(KvDefinitionKind kind) {
  const auto& t = KvDefinitionTableOf(kind);
  const QString s = schemaOf(KvPersistenceContext::Current());
  if (kind == KvDefinitionKind::BusinessObject)
    return QStringLiteral(
               "INSERT INTO %1.%2(guid, %3, sesja_id, aktywny, nazwa, kavrin_klient_id, obiekt_biznesowy_plain) "
               "VALUES (:P2, :P3, :P4, True, :P7, :P9, :P10) RETURNING %4")
        .arg(s, t.table, t.payloadColumn, t.idColumn);
  return QStringLiteral(
             "INSERT INTO %1.%2(%3, sesja_id, aktywny, nazwa, kavrin_klient_id) VALUES (:P3, :P4, True, :P7, :P9) "
             "RETURNING %4")
      .arg(s, t.table, t.payloadColumn, t.idColumn);
}

// aktywny is left out of the SET list, so an update keeps a row's active state. The client id in
// the WHERE clause makes another client's row count as not found, which the save turns into an
// error.
QString KvDefinitionUpdateSql(KvDefinitionKind kind) {
  const auto& t = KvDefinitionTableOf(kind);
  const QString s = schemaOf(KvPersistenceContext::Current());
  if (kind == KvDefinitionKind::BusinessObject)
    return QStringLiteral(
               "UPDATE %1.%2 SET guid = :P2, %3 = :P3, sesja_id = :P4, nazwa = :P7, obiekt_biznesowy_plain = :P10 "
               "WHERE %4 = :P1 AND kavrin_klient_id = :P9")
        .arg(s, t.table, t.payloadColumn, t.idColumn);
  return QStringLiteral(
             "UPDATE %1.%2 SET %3 = :P3, sesja_id = :P4, nazwa = :P7 WHERE %4 = :P1 AND kavrin_klient_id = :P9")
      .arg(s, t.table, t.payloadColumn, t.idColumn);
}

// Ordering by id descending makes the last inserted duplicate win: with active rows 12 and 15 of
// one name, 15 is returned. An inactive row 18 would be passed over.
QString KvDefinitionSelectSql(KvDefinitionKind kind, KvDefinitionKey key) {
  const auto& t = KvDefinitionTableOf(kind);
  const QString s = schemaOf(KvPersistenceContext::Current());
  return QStringLiteral(
             "SELECT * FROM %1.%2 WHERE %3 = :P1 AND kavrin_klient_id = :P4 AND aktywny ORDER BY %4 DESC LIMIT 1")
      .arg(s, t.table, keyColumn(kind, key), t.idColumn);
}

int KvSaveDefinitionRow(KvDefinitionKind kind, const QObject* object, int idx, const QString& name,
                        const QString& guid, TFDStanAsyncMode mode) {
  const auto& ctx = KvPersistenceContext::Current();
  // Only -1 means a new row; any other value, 0 included, is taken as the id to update.
  const bool insert = idx == -1;
  KvCommand cmd(&ctx.Connection(), insert ? KvDefinitionInsertSql(kind) : KvDefinitionUpdateSql(kind));
  cmd.setExecMode(mode);
  ObjectToParam(cmd.paramByName(QStringLiteral("P3")), object, true, kpmBlob);
  cmd.paramByName(QStringLiteral("P4")).setAsInteger(ctx.sessionId);
  cmd.paramByName(QStringLiteral("P7")).setAsString(name);
  cmd.paramByName(QStringLiteral("P9")).setAsInteger(ctx.clientId);
  if (kind == KvDefinitionKind::BusinessObject) {
    KvParam& p2 = cmd.paramByName(QStringLiteral("P2"));
    const QUuid uuid(guid);
    // A text that does not parse as a GUID is stored as NULL; a valid one is written without
    // braces, the form the reader by GUID searches for.
    if (uuid.isNull())
      p2.setValue(kvNull());
    else
      p2.setValue(uuid.toString(QUuid::WithoutBraces));
    ObjectToParam(cmd.paramByName(QStringLiteral("P10")), object, false, kpmXml);
  }
  if (!insert) cmd.paramByName(QStringLiteral("P1")).setAsInteger(idx);

  KvTransactionGuard tx(ctx.Connection());
  int id = idx;
  if (insert) {
    const KvResult r = cmd.open();
    if (r.rowCount() != 1) RaiseKvErrorMsg(QStringLiteral("Serwer nie zwrócił identyfikatora zapisanego wiersza"));
    id = r.value(0, KvDefinitionTableOf(kind).idColumn.toUpper()).toInt();
  } else if (cmd.execute() == 0) {
    // Raised before the commit and before the caller's setters, so the object keeps its Idx and
    // Modified flag.
    RaiseKvError(QStringLiteral("Nie zapisano definicji [%s]: w tabeli %s nie ma wiersza %d klienta %d"),
                 {name, KvDefinitionTableOf(kind).table, idx, ctx.clientId});
  }
  tx.commit();
  return id;
}

std::optional<KvDefinitionRow> KvReadDefinitionRow(KvDefinitionKind kind, KvDefinitionKey key, const QVariant& value) {
  const auto& ctx = KvPersistenceContext::Current();
  if (kind == KvDefinitionKind::BusinessObject && key == KvDefinitionKey::Id && ctx.flavour == KvSqlFlavour::Vdq)
    throw EKvError(QStringLiteral("Nieobsługiwane"));
  KvCommand cmd(&ctx.Connection(), KvDefinitionSelectSql(kind, key));
  cmd.setExecMode(amBlocking);
  KvParam& p1 = cmd.paramByName(QStringLiteral("P1"));
  switch (key) {
    case KvDefinitionKey::Name:
      p1.setAsString(value.toString());
      break;
    case KvDefinitionKey::Guid: {
      const QUuid uuid(value.toString());
      // A text that is no GUID matches no row (rather than a cast error).
      if (uuid.isNull()) return std::nullopt;
      p1.setValue(uuid.toString(QUuid::WithoutBraces));
      break;
    }
    case KvDefinitionKey::Id:
      p1.setAsInteger(value.toInt());
      break;
  }
  cmd.paramByName(QStringLiteral("P4")).setAsInteger(ctx.clientId);
  const KvResult r = cmd.open();
  if (r.rowCount() == 0) return std::nullopt;
  const auto& t = KvDefinitionTableOf(kind);
  return KvDefinitionRow{r.value(0, t.idColumn).toInt(), r.value(0, t.payloadColumn)};
}

QObject* KvLoadDefinition(KvDefinitionKind kind, KvDefinitionKey key, const QVariant& value,
                          const std::function<QObject*()>& add, bool setName) {
  // Declared first so that the loading bracket also covers adding and filling the item, up to the
  // return.
  KvSchemaLoading loading;
  const auto row = KvReadDefinitionRow(kind, key, value);
  if (!row) return nullptr;
  QObject* item = add();
  try {
    LoadObjectFromBlobField(row->payload, item);
    // Set after the payload, so the row's id overrides an Idx the payload may carry, and a later
    // save updates this row. Both properties go by text name: renaming one in the class would
    // still compile but no longer reach it.
    item->setProperty("Idx", row->id);
    if (setName) item->setProperty("Name", value.toString());
  } catch (...) {
    delete item;
    throw;
  }
  return item;
}

// Appends without clearing the list first; DISTINCT folds rows that share a name into one entry.
void GetAllDatasetsNamesFromDatabase(QStringList& names) {
  const auto& ctx = KvPersistenceContext::Current();
  const QString sql = ctx.Choose(
      QStringLiteral(
          "SELECT DISTINCT nazwa FROM kavrin.kavrin_obiekty_biznesowe WHERE aktywny AND kavrin_klient_id = :P1"),
      QStringLiteral(
          "SELECT DISTINCT nazwa FROM _kavrin.kavrin_obiekty_biznesowe WHERE aktywny AND kavrin_klient_id = :P1"));
  KvCommand cmd(&ctx.Connection(), sql);
  cmd.setExecMode(amBlocking);
  cmd.paramByName(QStringLiteral("P1")).setAsInteger(ctx.clientId);
  const KvResult r = cmd.open();
  for (int i = 0; i < r.rowCount(); ++i) names.append(r.value(i, QStringLiteral("NAZWA")).toString());
}
