#pragma once
// The script of one owner (a page form, a query of a data source, a schema
// variable) as the components that raise its events see it. The scripting
// layer implements it; an owner exposes its provider through
// IKvScriptedObject (framework/core/KvIntf.h).
//
// Arguments travel as one QVariant: a QVariantList gives the routine's
// arguments by position, Null (or an invalid QVariant) gives none. Objects
// travel as QObject* inside the QVariants.

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <functional>
#include <memory>

class QObject;

// What a call does when the routine fails with an error that is neither a
// silent abort nor an EKvException: both show the error box; a veto event
// (BeforePost, BeforeDelete, ...) then raises the silent abort, so the
// operation that asked the script stops instead of going on.
enum class KvScriptCallMode { CarryOn, Veto };

class IKvScriptingProvider {
 public:
  virtual ~IKvScriptingProvider() = default;

  // The text as it was assigned, lines ending in CR LF.
  virtual QString Script() const = 0;
  // Compiles and runs the main block once when the text changed (line ends
  // and empty lines do not count). A compile error raises EKvException and
  // keeps the previous program, text and Enabled.
  virtual void SetScript(const QString& script) = 0;

  // A disabled provider calls nothing. Set from the text by the template rule
  // (KvScriptIsPresent) after each successful assignment.
  virtual bool Enabled() const = 0;
  virtual void SetEnabled(bool enabled) = 0;

  // Whether the owner's own script (not the global script, not the library)
  // declares a procedure, function or variable of that name (case ignored).
  virtual bool FindLocal(const QString& name) const = 0;
  // How many parameters the owner's own routine of that name declares; -1
  // when there is none or the provider cannot tell.
  virtual int ParamCount(const QString& name) const {
    (void)name;
    return -1;
  }

  // Calls a routine of the owner's own script. Disabled: returns an invalid
  // QVariant and calls nothing. No such routine: Null, params untouched.
  // Missing arguments take the defaults of their types; surplus arguments are
  // an error. The silent abort and EKvException (with descendants) pass to the
  // caller; any other error shows "W funkcji [name] wystąpił błąd" with the
  // error text and the call returns an invalid QVariant (mode Veto, and any
  // veto event by KvScriptEventName::isVeto: then the silent abort is raised).
  virtual QVariant CallFunction(const QString& name, const QVariant& params = QVariant(),
                                KvScriptCallMode mode = KvScriptCallMode::CarryOn) = 0;
  // The same; afterwards every element of a list `params` holds the current
  // value of its parameter (by-reference or not).
  virtual QVariant CallFunction1(const QString& name, QVariant& params,
                                 KvScriptCallMode mode = KvScriptCallMode::CarryOn) = 0;
};

// The template rule: a script counts as present when it is not the empty
// template "begin\r\n\r\nend." and not blank.
bool KvScriptIsPresent(const QString& script);

// The provider of an owner that implements IKvScriptedObject, else nullptr.
IKvScriptingProvider* KvScriptingProviderOf(QObject* owner);

// Factories the scripting layer installs at start-up; owners in lower layers
// make their providers through them. Without a factory an owner has no
// provider and raises no script events. Setting returns the previous factory.
using KvScriptingProviderFactory = std::function<std::unique_ptr<IKvScriptingProvider>(QObject* owner)>;
KvScriptingProviderFactory KvSetDatasetScriptingProviderFactory(KvScriptingProviderFactory factory);
const KvScriptingProviderFactory& KvDatasetScriptingProviderFactory();
KvScriptingProviderFactory KvSetVariableScriptingProviderFactory(KvScriptingProviderFactory factory);
const KvScriptingProviderFactory& KvVariableScriptingProviderFactory();
