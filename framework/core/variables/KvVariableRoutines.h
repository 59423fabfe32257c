#pragma once
// Schema variables by name for scripts and database expressions; a variable
// not in memory is read from the database (TKvVariables::FindByName).

#include <QtCore/QString>
#include <QtCore/QVariant>

class TKvVariable;

// EKvException "Nie znaleziono zmiennej [%s]" when there is none.
TKvVariable* FindVariable(const QString& name);
QVariant GetVariableValue(const QString& name);
void SetVariableValue(const QString& name, const QVariant& value);
