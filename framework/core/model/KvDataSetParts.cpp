/*
 * Transfers the active parts of a dataset definition onto a query target. Aggregates and
 * constraints are filtered by a flag and handed over in list order. Macros take more work: each is
 * decided from its constant value and two variable names, looked up through KvVariableSource, and
 * the first matching case wins. The Bind methods defined here throw when the target is null.
 */
#include "framework/core/model/KvDataSetParts.h"

#include "framework/core/KvExceptions.h"
#include "platform/base/KvVariant.h"

namespace {

[[noreturn]] void noTarget() { throw EKvException(QStringLiteral("Brak zbioru danych do powiązania")); }

// Decides whether a switch variable is on; an absent, null or unassigned value counts as off.
bool isTrue(const std::optional<QVariant>& v) {
  if (!v || kvIsNull(*v) || kvIsUnassigned(*v)) return false;
  try {
    return kvVarEquals(*v, QVariant(true));
  } catch (const EKvError&) {
    return false;  // a value that does not compare with True is not True
  }
}

std::optional<QVariant> variable(const QString& name) {
  IKvVariableSource* source = KvVariableSource();
  // A name that is not found and a missing source both give nullopt, so callers need one test.
  return source ? source->VariableValue(name) : std::nullopt;
}

}  // namespace

TKvAggregates::TKvAggregates(QObject* owner)
    : TKvDataSetCollection(owner, &TKvAggregate::staticMetaObject, FactoryOf<TKvAggregate>(), false) {}

// Does not clear the target first; that is left to the caller, through ClearAggregates.
void TKvAggregates::Bind(IKvDataSetBindTarget* target) const {
  if (!target) noTarget();
  for (int i = 0; i < Count(); ++i)
    if (const TKvAggregate* a = Items(i); a->Active())
      target->AddAggregate(a->Name(), a->Expression(), a->GroupingLevel(), a->IndexName());
}

void TKvMacro::SetDataType(KvDef::TFDMacroDataType value) {
  // Setting the same value again ends here, so Changed runs only for a real change.
  if (value == dataType_) return;
  dataType_ = value;
  Changed(false);
}

void TKvMacro::SetVariableEnabled(const QString& value) {
  if (value == variableEnabled_) return;
  variableEnabled_ = value;
  Changed(false);
}

void TKvMacro::SetVariableValue(const QString& value) {
  if (value == variableValue_) return;
  variableValue_ = value;
  Changed(false);
}

void TKvMacro::SetTrustedText(bool value) {
  if (value == trustedText_) return;
  trustedText_ = value;
  Changed(false);
}

TKvMacros::TKvMacros(QObject* owner)
    : TKvDataSetCollection(owner, &TKvMacro::staticMetaObject, FactoryOf<TKvMacro>(), true) {}

void TKvMacros::Bind(IKvMacroTarget* target) const {
  if (!target) noTarget();
  // Binding starts from an empty list, so repeated calls do not pile up macros.
  target->ClearMacros();
  for (int i = 0; i < Count(); ++i) {
    const TKvMacro* m = Items(i);
    const bool noEnabled = m->VariableEnabled().isEmpty();
    const bool noValue = m->VariableValue().isEmpty();
    // Value returns a temporary; the reference extends its life to the end of this pass.
    const QVariant& value = m->Value();
    // a. a raw constant
    if (noEnabled && noValue && m->DataType() == KvDef::mdRaw && !kvIsNull(value) && !kvIsUnassigned(value) &&
        !(value.metaType().id() == QMetaType::QString && value.toString().isEmpty())) {
      // The constant belongs to the definition, so it is passed as trusted whatever TrustedText
      // says. A null or empty constant does not get here and falls through to the variable cases.
      target->AddMacro(m->Name(), m->DataType(), value, true, true);
      continue;
    }
    // Users and scripts change variables: their text is SQL only when the definition trusts it.
    const bool trusted = m->TrustedText();
    const std::optional<QVariant> enabled = variable(m->VariableEnabled());
    // b. switched on, valued by the switch
    if (isTrue(enabled) && noValue) {
      // The switch also serves as the value: if VariableEnabled names a variable holding True and
      // VariableValue is empty, the macro's value is True.
      target->AddMacro(m->Name(), m->DataType(), *enabled, true, trusted);
      continue;
    }
    const std::optional<QVariant> valued = variable(m->VariableValue());
    // c. valued by a variable
    if (noEnabled && valued) {
      // A named switch that is off or not found rules this case out, even when the value variable
      // exists.
      target->AddMacro(m->Name(), m->DataType(), *valued, true, trusted);
      continue;
    }
    // d. switched on and valued when that variable exists
    if (isTrue(enabled) && !noValue) {
      // When the value variable is not found, the macro is still added, with hasValue false; it is
      // the switch that decides whether it appears.
      if (valued) target->AddMacro(m->Name(), m->DataType(), *valued, true, trusted);
      else target->AddMacro(m->Name(), m->DataType(), QVariant(), false, trusted);
      continue;
    }
    // e. nothing
  }
}

TKvIndexes::TKvIndexes(QObject* owner)
    : TKvDataSetCollection(owner, &TKvIndex::staticMetaObject, FactoryOf<TKvIndex>(), false) {}

TKvConstraints::TKvConstraints(QObject* owner)
    : TKvDataSetCollection(owner, &TKvConstraint::staticMetaObject, FactoryOf<TKvConstraint>(), false) {}

// Like the aggregates, this adds to whatever the target already holds; ClearConstraints is a
// separate call.
void TKvConstraints::Bind(IKvDataSetBindTarget* target) const {
  if (!target) noTarget();
  for (int i = 0; i < Count(); ++i)
    if (const TKvConstraint* c = Items(i); c->Enabled())
      target->AddCheckConstraint(c->Name(), c->CustomConstraint(), c->ErrorMessage(), c->CheckTime());
}

TKvEvents::TKvEvents(QObject* owner)
    : TKvDataSetCollection(owner, &TKvEvent::staticMetaObject, FactoryOf<TKvEvent>(), false) {}
