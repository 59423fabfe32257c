#pragma once
// The script of a report template, compiled for one run under the global
// script: it sees USER, Report (the run, as TfrxReport), every data set of
// the run and every named object of the template. Its main block runs once
// when it is installed; the template's events call its procedures with the
// object as sender.

#include "scripting/TKvCustomFastScriptingProvider.h"

#include <QtCore/QPointer>

#include <optional>

class TKvfrxReport;
class TKvReportTemplate;

class TKvReportScript : public TKvCustomFastScriptingProvider {
 public:
  explicit TKvReportScript(TKvfrxReport* run);

  // Compiles the template's script and runs its main block; a compile error
  // raises "Błędy podczas kompilacji skryptu..." with the position. Then
  // every event of the template's pages, bands and objects must name a
  // procedure of the script, else "Błąd szablonu raportu: obiekt [%s] wywołuje
  // brakującą procedurę [%s]".
  void Install(const TKvReportTemplate& report);
  // Calls the procedure with the sender; a failing script stops the run.
  void Event(const QString& procedure, QObject* sender);
  // The value of a global variable of the script, when it declares one.
  std::optional<QVariant> VariableValue(const QString& name) const;

  // Every event name of the template's report pages, bands and objects with
  // the object's name, in template order.
  static QList<QPair<QString, QString>> EventsOf(const TKvReportTemplate& report);

 protected:
  void RegisterContext(KvScriptEngine& engine) const override;

 private:
  QPointer<TKvfrxReport> run_;
};
