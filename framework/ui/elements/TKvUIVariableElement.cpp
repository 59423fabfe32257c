/*
 * Ties an element to a schema variable found by name. SetVariable moves both listener
 * registrations from the old variable to the new one; the callbacks then follow renames, refuse
 * deletion and push new values into the edit control. In the other direction WriteVariable stores
 * the control's value in the variable. The element keeps no value of its own, so Value() without a
 * control is an invalid QVariant.
 */
#include "framework/ui/elements/TKvUIVariableElement.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/variables/TKvVariable.h"
#include "framework/ui/elements/KvEditValue.h"

TKvUIVariableElement::~TKvUIVariableElement() {
  MarkDestroying();
  StopListening();
}

TKvVariable* TKvUIVariableElement::FindVar(const QString& name) {
  if (name.isEmpty()) return nullptr;
  TKvVariables* vars = KvSchemaVariables();
  if (!vars) return nullptr;
  // A lookup that raises EKvException becomes nullptr, leaving each caller to choose between its
  // own error and carrying on; other exceptions pass through.
  try {
    return vars->FindVariable(name);
  } catch (const EKvException&) {
    return nullptr;
  }
}

void TKvUIVariableElement::StopListening() {
  // With the schema gone or being destroyed, its variables must not be reached for.
  if (variable_.isEmpty() || !SchemaIfAlive() || SchemaIfAlive()->IsDestroing()) return;
  if (TKvVariables* vars = KvSchemaVariables()) {
    // Only a variable in memory can hold the listener; none is read for this.
    for (int i = 0; i < vars->Count(); ++i) {
      TKvVariable* v = vars->Items(i);
      v->RemoveListener(this);
      v->RemoveVariableListener(this);
    }
  }
}

void TKvUIVariableElement::SetVariable(const QString& value) {
  if (value == variable_) return;
  if (TKvVariable* old = FindVar(variable_)) {
    old->RemoveListener(this);
    old->RemoveVariableListener(this);
  }
  TKvVariable* next = FindVar(value);
  // A missing name raises only when all of this holds: it is not empty, the element is strict and
  // not being read, and no schema is loading. Otherwise the name is stored with no listener.
  if (!next && !value.isEmpty() && StrictVariable() && !IsReading()) {
    TKvSchema* schema = SchemaIfAlive();
    if (!schema || !schema->IsLoading())
      throw EKvException(QStringLiteral("Nie znaleziono zmiennej [%1]").arg(value));
  }
  variable_ = value;
  Changed(ectLight);
  if (next) {
    next->AddListener(this);
    next->AddVariableListener(this);
  }
}

QVariant TKvUIVariableElement::Value() const {
  QObject* control = EditControl();
  return control ? KvEditValue::Get(control) : QVariant();
}

void TKvUIVariableElement::SetValue(const QVariant& value) {
  if (QObject* control = EditControl()) KvEditValue::Set(control, value);
}

QVariant TKvUIVariableElement::ComposeValue() const {
  if (variable_.isEmpty()) return {};
  TKvVariable* v = FindVar(variable_);
  if (!v) throw EKvException(QStringLiteral("Nie znaleziono zmiennej [%1]").arg(variable_));
  return v->Value();
}

void TKvUIVariableElement::WriteVariable() {
  if (variable_.isEmpty()) return;
  TKvVariable* v = FindVar(variable_);
  if (!v) throw EKvException(QStringLiteral("Nie znaleziono zmiennej [%1]").arg(variable_));
  v->SetValue(Value());
}

void TKvUIVariableElement::Detach() { StopListening(); }

void TKvUIVariableElement::ItemDeleting(TKvCollectionItem* item) {
  TKvUIElement* root = FindRootElement(this);
  throw EKvError(QStringLiteral("Nie można usunąć zmiennej %1. Wykorzystywane w %2 %3 na stronie %4")
                     .arg(item ? item->Name() : QString(), KindWord(), Name(), root ? root->Name() : QString()));
}

void TKvUIVariableElement::ItemRenamed(TKvCollectionItem* item, const QString& oldName) {
  if (!item || variable_ != oldName) return;
  // The variable already answers to its new name: only the name changes here.
  variable_ = item->Name();
  Changed(ectLight);
}

// The name stays; only the edit is emptied.
void TKvUIVariableElement::ItemDestroyed(TKvCollectionItem*) { SetValue(QVariant()); }

void TKvUIVariableElement::VariableChanged(TKvVariable* variable) {
  if (!variable || !EditControl()) return;
  const QVariant v = variable->Value();
  // An equal value is not set again, which spares the control a needless write when the change
  // came from it.
  if (Value() != v) SetValue(v);
}
