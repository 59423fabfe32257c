#pragma once
// The global engine: parent of every owner engine, child of the library
// engine. It holds ADMANAGER, CLIPBOARD, KLIENTID, sLineBreak and, after a
// login, USER and MAINCONNECTION (nil before), and the compiled global script (its main
// block never runs). Made on first use.
//
// A global script that does not compile keeps the last good program; the
// error is shown through the UI service ("Nie skompilowano globalnego
// skryptu" ...) and kept for the designer (lastError).

#include <QtCore/QString>

class KvScriptEngine;
class QObject;

class KvGlobalScriptEngine {
 public:
  static KvScriptEngine& engine();
  static bool exists();

  // Compiles the text as the global script; false (and the old program
  // kept, the error shown and kept) when it does not compile.
  static bool compile(const QString& text);
  // The last compile error ("" after a good compile) and its "line:col".
  static QString lastError();
  static QString lastErrorPos();

  // Registers a global object, or gives the one registered under the name its
  // new value in place (compiled scripts see it).
  static void setObject(const QString& name, QObject* object);
  // KLIENTID from the current user.
  static void refreshClientId();
};
