#include "framework/core/variables/TKvVariable.h"

#include "framework/core/IKvScriptingProvider.h"
#include "framework/core/KvExceptions.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/persistence/KvDefinitionTables.h"
#include "framework/core/persistence/KvPersistenceContext.h"
#include "framework/core/routines/KvUtils.h"
#include "framework/core/variables/IKvVariableListeners.h"
#include "platform/base/KvVariant.h"

#include <algorithm>

namespace {

// The platform comparison; values it cannot compare count as different.
bool sameValue(const QVariant& a, const QVariant& b) {
  try {
    return kvVarEquals(a, b);
  } catch (const EKvError&) {
    return false;
  }
}

// Code order of the platform's variant type table.
const char* const kVarTypeNames[] = {"Empty",   "Null",    "Smallint", "Integer", "Single",   "Double",
                                     "Currency", "Date",   "OleStr",   "Dispatch", "Error",   "Boolean",
                                     "Variant", "Unknown", "Decimal",  "$0F",      "ShortInt", "Byte",
                                     "Word",    "LongWord", "Int64",   "UInt64"};

}  // namespace

TKvVariable::TKvVariable() : value_(kvNull()) {
  if (const auto& factory = KvVariableScriptingProviderFactory()) provider_ = factory(this);
}

TKvVariable::~TKvVariable() = default;

void TKvVariable::markModified() {
  const TKvSchema* schema = SchemaIfAlive();
  if (schema && schema->CanMarkModified()) modified_ = true;
}

void TKvVariable::SetScript(const QString& value) {
  if (value == script_) return;
  script_ = value;
  if (provider_) provider_->SetScript(value);
  markModified();
}

void TKvVariable::SetVarType(const QString& value) {
  if (value != varType_) varType_ = value;
  for (int code = 0; code < static_cast<int>(std::size(kVarTypeNames)); ++code) {
    if (value == QStringLiteral("var") + QLatin1String(kVarTypeNames[code])) {
      varType2_ = static_cast<quint16>(code);
      break;
    }
  }
  markModified();
}

void TKvVariable::SetVarType2(quint16 value) {
  if (value == varType2_) return;
  varType2_ = value;
  markModified();
}

void TKvVariable::SetDataset(const QString& value) {
  if (value == dataset_) return;
  dataset_ = value;
  globalScope_ = value.isEmpty();
  markModified();
}

QVariant TKvVariable::DefaultValue() {
  if (!provider_) return QVariant();
  return provider_->CallFunction(QStringLiteral("GETDEFAULTVALUE"), kvNull());
}

QVariant TKvVariable::Value() {
  // Only "nothing assigned yet" (or an assigned Unassigned) takes the default.
  // An assigned 0, '' or False is a value, and so is Null: recomputing the
  // default over it would lose what was set (a filter variable cleared to
  // Null must stay cleared).
  if (!assigned_ || kvIsUnassigned(value_)) SetValue(DefaultValue());
  if (varType_.isEmpty()) RaiseKvError(QStringLiteral("Zmienna [%s] nie ma określonego typu (VarType)"), {Name()});
  return CastVariant(value_, varType_);
}

void TKvVariable::SetValue(const QVariant& value) {
  // A value that does not convert to the variable's type is refused before
  // anything is stored or announced, so the variable keeps a readable value.
  if (!varType_.isEmpty()) CastVariant(value, varType_);
  if (sameValue(value, value_)) {
    // Setting the value it holds still makes it assigned (Null over the
    // initial Null: the default must not come back at the next read); a 0
    // over Unassigned compares equal but is kept, quietly.
    if (!kvIsUnassigned(value)) {
      if (kvIsUnassigned(value_)) value_ = value;
      assigned_ = true;
    }
    return;
  }
  value_ = value;
  assigned_ = true;
  if (locked_) return;
  locked_ = true;
  struct Unlock {
    bool& flag;
    ~Unlock() { flag = false; }
  } unlock{locked_};
  if (provider_) provider_->CallFunction(QStringLiteral("ONCHANGE"), QVariantList{QVariant::fromValue<QObject*>(this)});
  NotifyValueChanged();
  if (params_.empty()) return;
  const QVariant current = Value();
  const auto bound = params_;  // a parameter may unregister meanwhile
  for (IKvVariableBoundParam* p : bound)
    if (std::find(params_.begin(), params_.end(), p) != params_.end()) p->SetValue(current);
}

void TKvVariable::NotifyValueChanged() {
  const auto list = listeners_;
  for (auto it = list.rbegin(); it != list.rend(); ++it) (*it)->VariableChanged(this);
}

void TKvVariable::AddVariableListener(IKvVariableChangeListener* listener) {
  if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
    listeners_.push_back(listener);
}

void TKvVariable::RemoveVariableListener(IKvVariableChangeListener* listener) { std::erase(listeners_, listener); }

void TKvVariable::RegisterParam(IKvVariableBoundParam* param) {
  if (param && std::find(params_.begin(), params_.end(), param) == params_.end()) params_.push_back(param);
}

void TKvVariable::UnregisterParam(IKvVariableBoundParam* param) { std::erase(params_, param); }

bool TKvVariable::SaveToRDBMS() {
  const int id = KvSaveDefinitionRow(KvDefinitionKind::Variable, this, idx_, Name());
  idx_ = id;
  modified_ = false;
  return true;
}

// ----------------------------------------------------------------------------

TKvVariables::TKvVariables(QObject* owner)
    : TKvCollection(owner, &TKvVariable::staticMetaObject, FactoryOf<TKvVariable>()) {}

TKvVariable* TKvVariables::Add(const QString& script) {
  TKvVariable* v = Add();
  v->SetScript(script);
  v->SetValue(v->DefaultValue());
  return v;
}

TKvCollectionItem* TKvVariables::FindByName(const QString& name) {
  if (TKvCollectionItem* item = TKvCollection::FindByName(name)) return item;
  return LoadByName(name);
}

TKvVariable* TKvVariables::LoadByName(const QString& name) {
  if (!KvPersistenceContext::CurrentOrNull()) return nullptr;
  return static_cast<TKvVariable*>(KvLoadDefinition(KvDefinitionKind::Variable, KvDefinitionKey::Name, name,
                                                    [this] { return static_cast<QObject*>(Add()); }, false));
}

