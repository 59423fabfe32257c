#pragma once
// The process-wide objects page scripts reach by name (PAGES, STYLES,
// PANELFACTORY, REPORTMANAGER, PROVIDERFACTORY). Their owning layers register
// a getter at start-up; a name nobody registered, or a getter that answers
// nullptr, gives the script a nil variable of the object's class, so page
// scripts compile before the owner exists.

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>

class QObject;
class KvScriptEngine;

class KvScriptContextObjects {
 public:
  using Getter = std::function<QObject*()>;
  struct Entry {
    QString name;
    QString className;
    Getter getter;
  };

  // Replaces the getter of a name; returns the previous one.
  static Getter setGetter(const QString& name, Getter getter);
  // The names in the order they are registered on an engine.
  static QList<Entry> entries();
  // Registers every name on the engine: the object, or a nil variable of its class.
  static void registerOn(KvScriptEngine& engine);
  // The object, or a nil variable of the class, under the name.
  static void registerObject(KvScriptEngine& engine, const QString& name, const QString& className, QObject* object);
};
