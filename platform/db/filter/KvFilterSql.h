#pragma once
// Turns the criteria of a filter view into an SQL condition the server runs.
// Only columns of the allowlist may appear (each a column reference whose
// dot-separated parts are plain or "quoted" identifiers); every value is
// checked against its field's type and written as a literal of that type
// (texts through the standard quoting), so nothing the user typed can leave
// its literal. Free expressions are refused. Empty criteria give an empty
// text; anything else is one parenthesised condition.

#include "platform/db/conn/KvDbTypes.h"
#include "platform/db/filter/KvGridFilterCriteria.h"

#include <QtCore/QList>
#include <QtCore/QString>

// One field the criteria may name.
struct KvFilterColumn {
  QString fieldName;  // the name the criteria use (compared without case)
  QString column;     // the column reference written into the SQL
  TFieldType type = ftWideString;
};

namespace KvFilterSql {

// The condition. Raises EKvError:
//  "Niedozwolona nazwa kolumny filtra [%s]" for a field outside the allowlist
//    or a column reference that is not made of identifiers;
//  "Nieprawidłowa wartość [%s] dla pola %s" for a value not of the field's type;
//  "Nieprawidłowe kryteria zapytania [%s]" for a free expression.
QString condition(const KvGridFilterCriteria& criteria, const QList<KvFilterColumn>& allowlist);

// Whether `column` is a column reference of plain or quoted identifiers.
bool isColumnReference(const QString& column);

}  // namespace KvFilterSql
