#pragma once
// Plain text of prepared pages: a UTF-8 character grid (10 columns per inch;
// a line per text line and per frame edge, in page order), frames drawn with
// "+", "-" and "|", empty lines and empty columns dropped, a form feed
// between pages.

#include <QtCore/QString>

class KvPreparedReport;

QString kvReportToText(const KvPreparedReport& report);
// Returns the file written; raises "Nie zapisano pliku %s: %s".
QString kvExportText(const KvPreparedReport& report, const QString& fileName);
