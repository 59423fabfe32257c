/*
 * Holds one script with the engine it was compiled on, and calls its routines for the host. Each
 * install compiles on a new engine whose parent is the global one, and swaps it in only after the
 * compile succeeds. Calls then go to that engine while the script is enabled, and call decides
 * which errors are passed on and which are shown to the user.
 */
#include "scripting/TKvCustomFastScriptingProvider.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/KvScriptEventNames.h"
#include "framework/core/routines/KvUtils.h"
#include "platform/base/KvUiService.h"
#include "platform/base/KvVariant.h"
#include "platform/db/dataset/KvDataSetError.h"
#include "platform/script/KvScriptEngine.h"
#include "platform/script/KvScriptErrors.h"
#include "platform/script/KvScriptHostTools.h"
#include "scripting/KvGlobalScriptEngine.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

namespace {

const QString kCompileError = QStringLiteral("Błędy podczas kompilacji skryptu.\r\nbłąd : %1\r\npozycja : %2");

// Only completely empty lines are dropped, so "a\r\n\r\nb" and "a\nb" both give a and b, while a
// line of spaces still counts.
QStringList significantLines(const QString& text) {
  static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
  QStringList lines = text.split(breaks);
  lines.removeIf([](const QString& l) { return l.isEmpty(); });
  return lines;
}

QString withCrLf(const QString& text) {
  // The CRLF pair has to come first in the pattern; otherwise its two characters would match
  // separately and become two line breaks.
  static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
  QString out = text;
  out.replace(breaks, QStringLiteral("\r\n"));
  return out;
}

// Enabled after an assignment: not the empty template (line breaks left out)
// and not blank.
bool enabledFor(const QString& text) {
  // "begin\r\n\r\nend." shrinks to "beginend." and is disabled, whereas "begin end." keeps its
  // space and differs from the template.
  if (!KvScriptIsPresent(text)) return false;
  QString compact = text;
  compact.remove(QLatin1Char('\r'));
  compact.remove(QLatin1Char('\n'));
  return compact != QLatin1String("beginend.");
}

}  // namespace

// This first engine has only its parent; aliases and context arrive with the engine that install
// makes.
TKvCustomFastScriptingProvider::TKvCustomFastScriptingProvider() : engine_(std::make_shared<KvScriptEngine>()) {
  engine_->setParent(&KvGlobalScriptEngine::engine());
}

TKvCustomFastScriptingProvider::~TKvCustomFastScriptingProvider() = default;

const QList<QPair<QString, QString>>& TKvCustomFastScriptingProvider::LegacyClassNames() {
  static const QList<QPair<QString, QString>> names = {
      {QStringLiteral("TKvDBProvider"), QStringLiteral("TKvCustomProvider")},
      {QStringLiteral("TADQuery"), QStringLiteral("TFDQuery")},
      {QStringLiteral("TADCustomConnection"), QStringLiteral("TFDCustomConnection")},
      {QStringLiteral("TADConnection"), QStringLiteral("TFDConnection")},
      {QStringLiteral("TfrxADQuery"), QStringLiteral("TfrxFDQuery")},
  };
  return names;
}

bool TKvCustomFastScriptingProvider::SameScript(const QString& a, const QString& b) {
  return significantLines(a) == significantLines(b);
}

QString TKvCustomFastScriptingProvider::Script() const { return withCrLf(text_); }

void TKvCustomFastScriptingProvider::RegisterContext(KvScriptEngine&) const {}

// Aliases and context objects are set before any text is compiled, so the script can refer to
// them.
std::shared_ptr<KvScriptEngine> TKvCustomFastScriptingProvider::newEngine() const {
  auto e = std::make_shared<KvScriptEngine>();
  e->setParent(&KvGlobalScriptEngine::engine());
  kvScriptSetIdentifierAliases(*e, LegacyClassNames());
  RegisterContext(*e);
  return e;
}

// A compile error is raised before engine_ and text_ change, so the previous script stays in use.
// compiled_ turns true only after execute returns; if execute throws, the new engine and text
// remain and a later Compile tries again.
void TKvCustomFastScriptingProvider::install(const QString& script) {
  auto e = newEngine();
  e->setText(script);
  if (!e->compile()) RaiseKvErrorMsg(kCompileError.arg(e->errorMessage(), e->errorPos()));
  engine_ = e;
  text_ = script;
  compiled_ = false;
  e->execute();
  compiled_ = true;
}

// A text that differs only in empty lines or line-break style is ignored, and the stored text
// stays as it was.
void TKvCustomFastScriptingProvider::SetScript(const QString& script) {
  if (SameScript(script, text_)) return;
  install(script);
  enabled_ = enabledFor(script);
}

void TKvCustomFastScriptingProvider::Compile() {
  if (compiled_) return;
  install(text_);
}

// Works on a temporary engine and never executes it, so the provider's own script and state are
// untouched.
KvScriptCheckResult TKvCustomFastScriptingProvider::CheckCompile(const QString& script) const {
  auto e = newEngine();
  e->setText(script);
  if (e->compile()) return {};
  return {e->errorMessage(), e->errorPos()};
}

bool TKvCustomFastScriptingProvider::FindLocal(const QString& name) const {
  return engine_->findLocal(name).has_value();
}

int TKvCustomFastScriptingProvider::ParamCount(const QString& name) const { return engine_->paramCount(name); }

QVariant TKvCustomFastScriptingProvider::CallFunction(const QString& name, const QVariant& params,
                                                      KvScriptCallMode mode) {
  // The engine works on a list that call may write back; the copy keeps the caller's const value
  // out of that.
  QVariant copy = params;
  return call(name, copy, false, mode);
}

QVariant TKvCustomFastScriptingProvider::CallFunction1(const QString& name, QVariant& params, KvScriptCallMode mode) {
  return call(name, params, true, mode);
}

// The local shared_ptr keeps the running engine alive even if the routine causes a new script to
// be installed, which replaces engine_.
QVariant TKvCustomFastScriptingProvider::call(const QString& name, QVariant& params, bool writeBack,
                                              KvScriptCallMode mode) {
  if (!enabled_) return QVariant();
  // The engine answers Null for a name that is no routine of its own script
  // and then leaves the arguments as they were.
  const std::shared_ptr<KvScriptEngine> engine = engine_;
  // Anything other than a list is not passed on: a plain 5 calls the routine with no arguments.
  const bool isList = params.typeId() == QMetaType::QVariantList;
  QVariantList args = isList ? params.toList() : QVariantList();
  QVariant result;
  try {
    result = engine->callFunction(name, args);
  } catch (const KvScriptAbort&) {
    // Aborts and the application's own exceptions leave unchanged; these handlers must stay ahead
    // of the std::exception one, which shows a dialog.
    throw;
  } catch (const EKvAbort&) {
    throw;
  } catch (const EKvException&) {
    throw;
  } catch (const std::exception& e) {
    KvUiService::instance().messageDialog(
        QStringLiteral("W funkcji [") + name + QStringLiteral("] wystąpił błąd") + QStringLiteral("\r\n") +
            DBErrorMessage(e),
        mtError, kvButtons({mbOK}), mbOK);
    // A validation or Before... event stops its operation, whatever mode the
    // caller asked for: the rule of which events veto lives with the names.
    if (mode == KvScriptCallMode::Veto || KvScriptEventName::isVeto(name)) throw EKvAbort();
    return QVariant();
  }
  // Reached only on success, so after a failed call the caller's arguments are unchanged.
  if (writeBack && isList) params = args;
  return result;
}
