/*
 * Resolves a variable by name and raises when there is none, so the get and set helpers can use
 * the result without a null check.
 */
#include "framework/core/variables/KvVariableRoutines.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/variables/TKvVariable.h"

TKvVariable* FindVariable(const QString& name) {
  TKvVariables* global = KvSchemaVariables();
  // A released schema ends in the same error as an unknown name.
  TKvVariable* v = global ? global->FindVariable(name) : nullptr;
  if (!v) RaiseKvError(QStringLiteral("Nie znaleziono zmiennej [%s]"), {name});
  return v;
}

QVariant GetVariableValue(const QString& name) { return FindVariable(name)->Value(); }

void SetVariableValue(const QString& name, const QVariant& value) { FindVariable(name)->SetValue(value); }
