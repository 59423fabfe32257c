/*
 * Moves report definitions between TKvReport objects and their table rows, with each statement
 * bound to the context's client. Reading takes two steps: KvReadReportRow copies id, version and
 * blob into a KvReportRow, and KvLoadReportPayload then decodes the blob into an object, so a
 * caller can tell a missing row from an unreadable one. Saving is one step that changes the
 * object's Idx and Modified only after the commit.
 */
#include "reports/definitions/KvReportRows.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/persistence/KvBlob.h"
#include "framework/core/persistence/KvPersistenceContext.h"
#include "platform/db/conn/KvCommand.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/db/conn/KvTransactionGuard.h"
#include "reports/definitions/TKvReport.h"

namespace {

// Builds the statement for both schemas and lets the context choose one, so SQL in this file must
// write the table as @T. Each replace works on its own copy because QString::replace changes the
// string in place.
QString sql(const KvPersistenceContext& ctx, const char* text) {
  QString s = QString::fromLatin1(text);
  return ctx.Choose(QString(s).replace(QLatin1String("@T"), QLatin1String("kavrin.kavrin_raporty")),
                    QString(s).replace(QLatin1String("@T"), QLatin1String("_kavrin.kavrin_raporty")));
}

}  // namespace

bool KvReadReportRow(const QString& name, bool production, bool active, KvReportRow& row) {
  const auto& ctx = KvPersistenceContext::Current();
  KvCommand cmd(&ctx.Connection(),
                sql(ctx, "SELECT * FROM @T WHERE LOWER(nazwa) = LOWER(:P1) AND produkcja = :P2 AND aktywny = :P3 AND "
                         "kavrin_klient_id = :P4"));
  // Both sides are lowered by the server: the client's lower case of a
  // letter can differ from the server's (a database with LC_CTYPE=C lowers
  // only ASCII), and then a name would not even find itself.
  cmd.paramByName(QStringLiteral("P1")).setAsString(name);
  cmd.paramByName(QStringLiteral("P2")).setAsBoolean(production);
  cmd.paramByName(QStringLiteral("P3")).setAsBoolean(active);
  cmd.paramByName(QStringLiteral("P4")).setAsInteger(ctx.clientId);
  const KvResult r = cmd.open();
  // The caller's row is left untouched here, so a fresh KvReportRow keeps id -1 and version 0.
  if (r.rowCount() == 0) return false;
  row.id = r.value(0, QStringLiteral("RAPORT_ID")).toInt();
  row.version = r.value(0, QStringLiteral("WERSJA")).toInt();
  row.payload = r.value(0, QStringLiteral("RAPORT")).toByteArray();
  return true;
}

void KvLoadReportPayload(const KvReportRow& row, TKvReport& report) {
  LoadObjectFromBlobField(row.payload, &report);
}

// Rows are listed whatever their flags, so a name stored in both an active and an inactive row
// comes back twice.
QStringList KvListReportNames() {
  const auto& ctx = KvPersistenceContext::Current();
  KvCommand cmd(&ctx.Connection(),
                sql(ctx, "SELECT nazwa, aktywny, produkcja FROM @T WHERE kavrin_klient_id = :P1 ORDER BY raport_id"));
  cmd.paramByName(QStringLiteral("P1")).setAsInteger(ctx.clientId);
  const KvResult r = cmd.open();
  QStringList names;
  for (int i = 0; i < r.rowCount(); ++i) names << r.value(i, QStringLiteral("NAZWA")).toString();
  return names;
}

void KvSaveReportRow(TKvReport& report) {
  const auto& ctx = KvPersistenceContext::Current();
  // Idx -1 means the report has no row yet. It also decides whether P1 is bound below, because the
  // INSERT has no :P1; a report with Idx 7 updates raport_id 7.
  const bool insert = report.Idx() == -1;
  KvCommand cmd(&ctx.Connection(),
                insert ? sql(ctx, "INSERT INTO @T(raport_opis, raport, sesja_id, aktywny, produkcja, nazwa, "
                                  "kavrin_klient_id) VALUES (:P2, :P3, :P4, :P5, :P6, :P7, :P8) RETURNING raport_id")
                       : sql(ctx, "UPDATE @T SET raport_opis = :P2, raport = :P3, sesja_id = :P4, aktywny = :P5, "
                                  "produkcja = :P6, nazwa = :P7 WHERE raport_id = :P1 AND kavrin_klient_id = :P8"));
  cmd.paramByName(QStringLiteral("P2")).setAsString(report.ReportName());
  ObjectToParam(cmd.paramByName(QStringLiteral("P3")), &report, true, kpmBlob);
  cmd.paramByName(QStringLiteral("P4")).setAsInteger(ctx.sessionId);
  cmd.paramByName(QStringLiteral("P5")).setAsBoolean(report.Active());
  cmd.paramByName(QStringLiteral("P6")).setAsBoolean(report.Production());
  cmd.paramByName(QStringLiteral("P7")).setAsString(report.Name());
  cmd.paramByName(QStringLiteral("P8")).setAsInteger(ctx.clientId);
  if (!insert) cmd.paramByName(QStringLiteral("P1")).setAsInteger(report.Idx());

  KvTransactionGuard tx(ctx.Connection());
  int id = report.Idx();
  if (insert) {
    const KvResult r = cmd.open();
    // RETURNING delivers the new id as a result row, which is why the insert uses open() and not
    // execute(). Without exactly one row there is no id to take, and the throw comes before the
    // commit.
    if (r.rowCount() != 1) throw EKvException(QStringLiteral("Serwer nie zwrócił identyfikatora zapisanego raportu"));
    id = r.value(0, QStringLiteral("RAPORT_ID")).toInt();
  } else if (cmd.execute() != 1) {
    // execute() gives the number of rows changed. If row 7 is gone or belongs to another client
    // the count is 0, and the throw skips the commit and both setters below.
    throw EKvException(QStringLiteral("Nie zapisano raportu [%1]: w tabeli nie ma wiersza %2 klienta %3")
                           .arg(report.Name())
                           .arg(report.Idx())
                           .arg(ctx.clientId));
  }
  tx.commit();
  report.SetIdx(id);
  report.SetModified(false);
}
