#pragma once
// The rows of kavrin_raporty (schema "kavrin" in the vdq flavour, "_kavrin"
// otherwise), on the persistence context's connection and client.

#include <QtCore/QByteArray>
#include <QtCore/QStringList>

class TKvReport;

struct KvReportRow {
  int id = -1;
  int version = 0;
  QByteArray payload;  // the compressed definition blob
};

// The row of the current client whose lower-cased name equals the name
// lower-cased, with those flags; false when there is none.
bool KvReadReportRow(const QString& name, bool production, bool active, KvReportRow& row);
// Reads the payload into the report (raises when it does not read).
void KvLoadReportPayload(const KvReportRow& row, TKvReport& report);
// The names of the current client's rows, in table order.
QStringList KvListReportNames();
// Inserts or updates the report's row (one transaction); Idx takes the new id
// and Modified is cleared only when the row was written.
void KvSaveReportRow(TKvReport& report);
