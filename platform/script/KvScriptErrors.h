#pragma once
// Exceptions that leave the script engine. Host exceptions raised inside a
// handler and not handled by the script pass through unchanged; these two
// are the engine's own, so callers can tell them apart.

#include <QtCore/QString>

#include <exception>
#include <string>

// A run-time error of a script: an error the engine detected (division by
// zero, bad conversion, unknown member, freed object) or an exception object
// the script raised and nobody handled.
class KvScriptError : public std::exception {
 public:
  KvScriptError(QString message, QString className = QStringLiteral("Exception"), int line = 0, int col = 0);
  const char* what() const noexcept override { return m_what.c_str(); }

  const QString& message() const { return m_message; }
  // Script class of the exception ("Exception", "EDivByZero", "EConvertError", ...).
  const QString& className() const { return m_className; }
  int line() const { return m_line; }
  int col() const { return m_col; }
  bool hasPosition() const { return m_line > 0; }
  void setPosition(int line, int col);

 private:
  void rebuild();
  QString m_message;
  QString m_className;
  int m_line = 0;
  int m_col = 0;
  std::string m_what;
};

// The silent abort (`Abort` in a script): the operation that raised the
// event is cancelled and nothing is shown.
class KvScriptAbort : public std::exception {
 public:
  const char* what() const noexcept override { return "Operation aborted"; }
};
