#pragma once
// The global script of the definition: its routines, functions and variables
// are visible to every owner script; its main block never runs. Stored with
// the whole-schema row (KvSchemaParts::globalScript) and streamed as XML.

#include "platform/base/meta/KvMeta.h"

#include <QtCore/QObject>

class TKvGlobalScript : public QObject {
  Q_OBJECT
  KV_PROP(QString, GlobalScript, "TScript", "")

 public:
  Q_INVOKABLE explicit TKvGlobalScript(QObject* parent = nullptr);

  QString GlobalScript() const { return globalScript_; }
  // A changed text is stored and compiled into the global engine (when it
  // exists; else it is compiled when the engine is made). A failed compile
  // keeps the last good program and is reported.
  void SetGlobalScript(const QString& value);

  // The one instance of the process, made on first use.
  static TKvGlobalScript* instance();

 private:
  QString globalScript_ = QStringLiteral("begin\r\nend.");
};
