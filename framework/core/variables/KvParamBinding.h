#pragma once
// A definition parameter that follows a schema variable: bound, it takes the
// variable's value at once and every later change of it (and from there the
// linked query parameter). The link is a child object of the parameter, so it
// goes away with the parameter and unregisters from the variable then.

#include <QtCore/QString>

class TKvParam;
class TKvVariable;

// Unbinds any earlier variable (the parameter's value becomes Null), then,
// for a non-empty name, binds to the variable of the schema's Variables (read
// from the database on a miss). A global variable registers the parameter and
// gives it its value (an error while reading the value is swallowed and the
// parameter keeps its value). A variable that does not exist raises
// EKvException "Nie znaleziono zmiennej [%s]" and leaves the parameter unbound.
void KvBindParamToVariable(TKvParam* param, const QString& variableName);
// The variable the parameter follows, nullptr when none.
TKvVariable* KvParamBoundVariable(const TKvParam* param);
