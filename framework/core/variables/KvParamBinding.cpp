/*
 * Ties a parameter to a variable through a link object that the parameter owns and the variable
 * notifies. No separate table of bindings exists: the link is found again by searching the
 * parameter's children, and binding removes the old link before adding another, which keeps at
 * most one per parameter.
 */
#include "framework/core/variables/KvParamBinding.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/model/TKvParam.h"
#include "framework/core/variables/IKvVariableListeners.h"
#include "framework/core/variables/TKvVariable.h"
#include "platform/base/KvVariant.h"

#include <QtCore/QPointer>

namespace {

class ParamVariableLink : public QObject, public IKvVariableBoundParam {
 public:
  ParamVariableLink(TKvParam* param, TKvVariable* variable) : QObject(param), param_(param), variable_(variable) {
    setObjectName(QStringLiteral("KvVariableLink"));
    variable->RegisterParam(this);
  }
  ~ParamVariableLink() override {
    // The QPointer turns null when the variable is destroyed first, so the link does not call into
    // a dead object.
    if (!variable_.isNull()) variable_->UnregisterParam(this);
  }
  void SetValue(const QVariant& value) override { param_->SetValue(value); }
  TKvVariable* variable() const { return variable_.data(); }

 private:
  TKvParam* param_;
  QPointer<TKvVariable> variable_;
};

ParamVariableLink* linkOf(const TKvParam* param) {
  for (QObject* child : param->children())
    if (auto* link = dynamic_cast<ParamVariableLink*>(child)) return link;
  return nullptr;
}

}  // namespace

void KvBindParamToVariable(TKvParam* param, const QString& variableName) {
  if (ParamVariableLink* old = linkOf(param)) {
    // Deleting at once unregisters the link, so the old variable can no longer overwrite the Null
    // set next.
    delete old;
    param->SetValue(kvNull());
  }
  if (variableName.isEmpty()) return;
  TKvVariable* variable = KvSchemaVariables()->FindVariable(variableName);
  if (!variable) RaiseKvError(QStringLiteral("Nie znaleziono zmiennej [%s]"), {variableName});
  if (!variable->GlobalScope()) return;  // dataset-owned variables bind through their dataset
  // The parameter owns the link through the QObject parent passed to its constructor.
  new ParamVariableLink(param, variable);
  try {
    param->SetValue(variable->Value());
  } catch (const std::exception&) {
    // The parameter keeps its value; the variable reports the error when read.
  }
}

TKvVariable* KvParamBoundVariable(const TKvParam* param) {
  ParamVariableLink* link = linkOf(param);
  return link ? link->variable() : nullptr;
}
