/*
 * Reads a template's events by reflection, compiles its script and lets the engine fire those
 * events as procedure calls. Install comes first: it compiles the text and then checks that the
 * script has a local item for each event found by EventsOf. After that, Event and VariableValue
 * work on the compiled script. The component walk behind EventsOf also serves RegisterContext,
 * which offers the same components to the script by name.
 */
#include "reports/run/TKvReportScript.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/session/TUser.h"
#include "platform/report/template/TKvReportTemplate.h"
#include "platform/script/KvScriptEngine.h"
#include "reports/run/TKvfrxReport.h"
#include "reports/run/TfrxDBDataset.h"
#include "scripting/KvScriptContextObjects.h"

#include <QtCore/QMetaProperty>

namespace {

// Depth first, parent before children. Child lists are recognised by the property's type name, so
// a container's children are reached only if its list is a declared property of exactly that type.
// An object that is no component is not listed itself, but its lists are still followed.
void collect(QObject* o, QList<TKvReportComponent*>& out) {
  if (auto* c = qobject_cast<TKvReportComponent*>(o)) out << c;
  const QMetaObject* m = o->metaObject();
  for (int i = 0; i < m->propertyCount(); ++i) {
    const QMetaProperty p = m->property(i);
    if (qstrcmp(p.typeName(), "TKvReportObjectList*") != 0) continue;
    if (auto* list = p.read(o).value<TKvReportObjectList*>())
      for (QObject* child : list->Items()) collect(child, out);
  }
}

QList<TKvReportComponent*> componentsOf(const TKvReportTemplate& report) {
  QList<TKvReportComponent*> out;
  for (TKvReportPage* page : report.ReportPages()) collect(page, out);
  return out;
}

}  // namespace

TKvReportScript::TKvReportScript(TKvfrxReport* run) : run_(run) {}

QList<QPair<QString, QString>> TKvReportScript::EventsOf(const TKvReportTemplate& report) {
  QList<QPair<QString, QString>> out;
  for (TKvReportComponent* c : componentsOf(report)) {
    const QMetaObject* m = c->metaObject();
    for (int i = 0; i < m->propertyCount(); ++i) {
      const QMetaProperty p = m->property(i);
      // Only string properties whose name begins with a capital "On" count as events; the
      // property's value is the procedure to call, and a blank one means no handler.
      if (!QByteArray(p.name()).startsWith("On") || p.metaType().id() != QMetaType::QString) continue;
      const QString procedure = p.read(c).toString().trimmed();
      if (!procedure.isEmpty()) out.append({c->Name(), procedure});
    }
  }
  return out;
}

void TKvReportScript::Install(const TKvReportTemplate& report) {
  const QString text = report.ScriptText().join(QStringLiteral("\r\n"));
  if (!text.trimmed().isEmpty()) SetScript(text);
  // FindLocal looks in the script just compiled, so this check has to follow SetScript. A blank
  // text is never compiled, so a single assigned event is then enough to raise the error.
  for (const auto& [object, procedure] : EventsOf(report))
    if (text.trimmed().isEmpty() || !FindLocal(procedure))
      throw EKvException(QStringLiteral("Błąd szablonu raportu: obiekt [%1] wywołuje brakującą procedurę [%2]")
                             .arg(object, procedure));
}

void TKvReportScript::Event(const QString& procedure, QObject* sender) {
  CallFunction(procedure, QVariantList{QVariant::fromValue<QObject*>(sender)}, KvScriptCallMode::Veto);
}

std::optional<QVariant> TKvReportScript::VariableValue(const QString& name) const {
  if (!Compiled()) return std::nullopt;
  const auto item = ScriptEngine().findLocal(name);
  // A procedure of the same name gives no value, as does a name the script does not declare.
  if (!item || item->kind != KvScriptEngine::ItemKind::Variable) return std::nullopt;
  return ScriptEngine().variable(name);
}

void TKvReportScript::RegisterContext(KvScriptEngine& engine) const {
  KvScriptContextObjects::registerObject(engine, QStringLiteral("USER"), QStringLiteral("TUser"), CurrentUser());
  KvScriptContextObjects::registerObject(engine, QStringLiteral("Report"), QStringLiteral("TfrxReport"), run_.data());
  if (!run_) return;
  for (TfrxDBDataset* d : run_->EnabledDataSets())
    if (!d->Name().isEmpty()) engine.addObject(d->Name(), d);
  // Components come last and yield to names already taken: one named "Report" or like a data set
  // stays hidden from the script, and of two components with the same name the first in template
  // order wins.
  if (const TKvReportTemplate* t = run_->Template())
    for (TKvReportComponent* c : componentsOf(*t))
      if (!c->Name().isEmpty() && !engine.find(c->Name())) engine.addObject(c->Name(), c);
}
