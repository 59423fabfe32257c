#pragma once
// The scripting provider of a script owner (a data source's query, a page
// form, a variable): the owner's script, whether it runs, and calls of its
// routines by name. The scripting layer implements it and installs the
// factories; without a factory an owner has no provider and calls nothing.

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <functional>
#include <memory>

class QObject;

// How a call treats a script error: carry on (the error box is shown, the
// call returns) or veto (the box, then the silent abort, so the operation
// that raised the event does not happen).
enum class KvScriptCallMode { CarryOn, Veto };

class IKvScriptingProvider {
 public:
  virtual ~IKvScriptingProvider() = default;
  virtual QString Script() const = 0;
  virtual void SetScript(const QString& script) = 0;
  virtual bool Enabled() const = 0;
  virtual void SetEnabled(bool enabled) = 0;
  // Whether the owner's own script defines the routine.
  virtual bool FindLocal(const QString& name) const = 0;
  // Calls a routine of the owner's script: a list gives the arguments by
  // position, Null none. A routine the script lacks gives Null.
  virtual QVariant CallFunction(const QString& name, const QVariant& params,
                                KvScriptCallMode mode = KvScriptCallMode::CarryOn) = 0;
  // The same, writing every parameter back into the list.
  virtual QVariant CallFunction1(const QString& name, QVariant& params,
                                 KvScriptCallMode mode = KvScriptCallMode::CarryOn) = 0;
};

// Makes the provider of a dataset owner (the query of a data source).
using KvDatasetScriptingProviderFactory = std::function<std::unique_ptr<IKvScriptingProvider>(QObject* dataSet)>;
// Installs the factory; returns the previous one.
KvDatasetScriptingProviderFactory KvSetDatasetScriptingProviderFactory(KvDatasetScriptingProviderFactory factory);
const KvDatasetScriptingProviderFactory& KvDatasetScriptingProviderFactoryInstalled();
