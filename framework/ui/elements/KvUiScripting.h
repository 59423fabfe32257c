#pragma once
// How elements reach the script of the page form that shows them: the form
// that contains an object (the nearest ancestor that is a page or a scripted
// object; docked page forms are not windows) and the calls the elements make
// on its scripting provider. The calls go through IKvUiScriptCalls, which the
// page's scripting provider implements; tests use a fake one.

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>

class IKvScriptedObject;

class IKvUiScriptCalls {
 public:
  virtual ~IKvUiScriptCalls() = default;
  // Whether the provider's own script defines the routine.
  virtual bool FindLocal(const QString& name) = 0;
  // Calls the routine; params is a list of arguments by position, Null for none.
  virtual QVariant CallFunction(const QString& name, const QVariant& params) = 0;
  // Calls the routine and writes every argument back into params.
  virtual QVariant CallFunction1(const QString& name, QVariantList& params) = 0;
};

Q_DECLARE_INTERFACE(IKvUiScriptCalls, "{C4D1A9E3-7B2F-4C6A-8E15-9F0B3D7A2C61}")

namespace KvUiScripting {
// The nearest object from `object` upwards (itself included) that implements
// IKvPage or IKvScriptedObject; nullptr when none.
QObject* FormOf(const QObject* object);
// The scripting calls of the form, when it is a scripted object whose provider
// exists and answers them; nullptr otherwise.
IKvUiScriptCalls* ScriptCallsOf(QObject* form);
}  // namespace KvUiScripting
