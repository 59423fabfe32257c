#pragma once
// The scripting provider of one owner: an engine of its own under the global
// engine, holding the owner's script. Descendants register the owner's
// context names (PAGE, DS, VARIABLE ...) before each compile.
//
// Assigning a text that differs from the current one (line ends and empty
// lines do not count) compiles it in a new engine and, when that succeeds,
// takes the new engine and runs its main block once. A compile error raises
// EKvException "Błędy podczas kompilacji skryptu.\r\nbłąd : %s\r\npozycja : %s"
// and leaves the provider as it was: program, text and Enabled.
//
// Legacy class names of stored scripts (TADQuery, TADConnection, ...) are
// compiled as their current names; the text is not changed.

#include "framework/core/IKvScriptingProvider.h"

#include <QtCore/QString>

#include <memory>
#include <optional>

class KvScriptEngine;

// The result of a check compile: empty message when the text compiles.
struct KvScriptCheckResult {
  QString message;
  QString position;  // "line:col"
  bool ok() const { return message.isEmpty(); }
};

class TKvCustomFastScriptingProvider : public IKvScriptingProvider {
 public:
  TKvCustomFastScriptingProvider();
  ~TKvCustomFastScriptingProvider() override;
  TKvCustomFastScriptingProvider(const TKvCustomFastScriptingProvider&) = delete;
  TKvCustomFastScriptingProvider& operator=(const TKvCustomFastScriptingProvider&) = delete;

  QString Script() const override;
  void SetScript(const QString& script) override;
  bool Enabled() const override { return enabled_; }
  void SetEnabled(bool enabled) override { enabled_ = enabled; }
  bool FindLocal(const QString& name) const override;
  int ParamCount(const QString& name) const override;
  QVariant CallFunction(const QString& name, const QVariant& params = QVariant(),
                        KvScriptCallMode mode = KvScriptCallMode::CarryOn) override;
  QVariant CallFunction1(const QString& name, QVariant& params,
                         KvScriptCallMode mode = KvScriptCallMode::CarryOn) override;

  // Compiles the current text again when it is not compiled (after a failed
  // main block); raises as SetScript does.
  void Compile();
  bool Compiled() const { return compiled_; }
  // Compiles the text as this owner would, without running it and without
  // changing anything (the designer's check).
  KvScriptCheckResult CheckCompile(const QString& script) const;

  // The engine of the current program.
  KvScriptEngine& ScriptEngine() const { return *engine_; }

  // Whether two texts count as the same script: lines compared with line
  // ends normalised (CR LF, LF, CR) and empty lines left out.
  static bool SameScript(const QString& a, const QString& b);
  // The names that stored scripts may still use, and what they compile as.
  static const QList<QPair<QString, QString>>& LegacyClassNames();

 protected:
  // Registers the owner's context names on a new engine before it compiles.
  virtual void RegisterContext(KvScriptEngine& engine) const;

 private:
  std::shared_ptr<KvScriptEngine> newEngine() const;
  void install(const QString& script);
  QVariant call(const QString& name, QVariant& params, bool writeBack, KvScriptCallMode mode);

  // Shared with running calls: a script that assigns its own owner's script
  // finishes on the engine it started on.
  std::shared_ptr<KvScriptEngine> engine_;
  QString text_;
  bool compiled_ = false;
  bool enabled_ = true;
};
