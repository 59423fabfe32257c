#pragma once
// What a variable needs of its own script engine: the script text and calls of
// its routines by name ("GETDEFAULTVALUE", "ONCHANGE"). The scripting layer
// installs a factory that makes one provider per variable; without one a
// variable has no provider and computes no default.

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <functional>
#include <memory>

class TKvVariable;

class IKvVariableScriptProvider {
 public:
  virtual ~IKvVariableScriptProvider() = default;
  // Compiles (or keeps) the variable's script.
  virtual void SetScript(const QString& script) = 0;
  // Calls the routine with the arguments; for a routine the script lacks the
  // provider gives its own answer (not an error).
  virtual QVariant CallFunction(const QString& name, const QVariantList& args) = 0;
};

using KvVariableScriptProviderFactory = std::function<std::unique_ptr<IKvVariableScriptProvider>(TKvVariable*)>;
// Installs the factory used by variables created from now on; returns the
// previous one.
KvVariableScriptProviderFactory KvSetVariableScriptProviderFactory(KvVariableScriptProviderFactory factory);
const KvVariableScriptProviderFactory& KvVariableScriptProviderFactoryInstalled();
