/*
 * Fills the schema's collections from the database. A loader passes its table and collection to
 * loadAll(), which gets the client's names from clientNames() and calls FindByName() for each of
 * them, relying on that lookup to bring the item in. The persistence context supplies the
 * connection, the client id and the choice between two forms of each statement.
 */
#include "designer/KvDesignerLoading.h"

#include "framework/core/model/TKvCollection.h"
#include "framework/core/model/TKvCollectionItem.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/persistence/KvPersistenceContext.h"
#include "platform/db/conn/KvCommand.h"
#include "platform/db/conn/KvConnection.h"
#include "shell/pages/TKvUIApp.h"

#include <QtCore/QStringList>

namespace {

// The NAZWA column of every row of the client's table (cancel dialog shown).
QStringList clientNames(const QString& table) {
  const auto& ctx = KvPersistenceContext::Current();
  const QString sql = ctx.Choose(QStringLiteral("SELECT * FROM kavrin.%1 WHERE kavrin_klient_id = :P1").arg(table),
                                 QStringLiteral("SELECT * FROM _kavrin.%1 WHERE kavrin_klient_id = :P1").arg(table));
  KvCommand cmd(&ctx.Connection(), sql);
  cmd.setExecMode(amCancelDialog);
  // The client id is bound as a parameter; only the table name, a constant of the callers, is put
  // into the text.
  cmd.paramByName(QStringLiteral("P1")).setAsInteger(ctx.clientId);
  const KvResult r = cmd.open();
  QStringList names;
  for (int i = 0; i < r.rowCount(); ++i) names << r.value(i, QStringLiteral("NAZWA")).toString();
  return names;
}

void loadAll(const QString& table, TKvCollection* list, bool skipErrors) {
  // The query comes before the null test, so its errors surface even without a collection.
  const QStringList names = clientNames(table);
  if (!list) return;
  for (const QString& name : names) {
    if (!skipErrors) {
      list->FindByName(name);
      continue;
    }
    // The try sits inside the loop, so one bad item costs only itself. Errors from the name query
    // above are not covered and reach the caller even with skipErrors.
    try {
      list->FindByName(name);
    } catch (const std::exception&) {
      // A column whose stored form cannot be read is left out.
    }
  }
}

}  // namespace

void LoadAllDatasetsFromDatabase() {
  loadAll(QStringLiteral("kavrin_obiekty_biznesowe"), SchemaInstance()->Datasets(), false);
}

void LoadAllVariablesFromDatabase() {
  loadAll(QStringLiteral("kavrin_zmienne"), SchemaInstance()->Variables(), false);
}

void LoadAllLookupsFromDatabase() { loadAll(QStringLiteral("kavrin_lookupy"), SchemaInstance()->Lookups(), false); }

void LoadAllDataDictionaryFromDatabase() {
  TKvDataDictionary* dd = SchemaInstance()->DataDictionary();
  // Without a data dictionary a null list is passed, which loadAll() accepts.
  loadAll(QStringLiteral("kavrin_definicje_kolumn"), dd ? dd->Fields() : nullptr, true);
}

void LoadAllPagesFromDatabase() { UIApp()->GetAllPagesFromDatabase(); }

void FillNameList(QStringList& list, TKvCollection* collection) {
  list.clear();
  // Loading comes before the loop, so when the collection is the variables themselves, the newly
  // read ones are listed too.
  LoadAllVariablesFromDatabase();
  if (!collection) return;
  for (int i = 0; i < collection->Count(); ++i)
    if (auto* item = qobject_cast<TKvCollectionItem*>(collection->Items(i))) list << item->Name();
}

QStringList KvCustomWindowClassNames() {
  const auto& ctx = KvPersistenceContext::Current();
  const QString sql = ctx.Choose(QStringLiteral("SELECT * FROM kavrin.kavrin_definicje_klas_wlasnych_okien"),
                                 QStringLiteral("SELECT * FROM _kavrin.kavrin_definicje_klas_wlasnych_okien"));
  KvCommand cmd(&ctx.Connection(), sql);
  cmd.setExecMode(amBlocking);
  const KvResult r = cmd.open();
  QStringList names;
  for (int i = 0; i < r.rowCount(); ++i) names << r.value(i, QStringLiteral("klasa")).toString();
  return names;
}
