/*
 * Keeps what one field row of a mass change holds and the collection those rows live in. A value
 * enters through SetValue, which compares it with the stored one by ValuesDiffer and can raise the
 * changed flag but not lower it. Controls are held by guarded pointers, and Assign copies
 * everything but them.
 */
#include "framework/ui/grid/TKvMassChange.h"

#include "framework/core/model/TKvField.h"
#include "platform/base/KvError.h"
#include "platform/base/KvVariant.h"
#include "platform/widgets/editors/KvOtherEdits.h"
#include "platform/widgets/editors/TcxCustomEdit.h"

#include <QtWidgets/QPushButton>

TKvMassChange::TKvMassChange() = default;

TKvMassChange::~TKvMassChange() {
  // A guarded pointer reads null once a parent widget has deleted the control, so either side may
  // go first.
  delete checkBox_.data();
  delete edit_.data();
  delete clearButton_.data();
}

TKvCustomField* TKvMassChange::Field() const { return field_.data(); }
TcxCustomEdit* TKvMassChange::Edit() const { return edit_.data(); }
TcxCheckBox* TKvMassChange::CheckBox() const { return checkBox_.data(); }
QPushButton* TKvMassChange::ClearButton() const { return clearButton_.data(); }
void TKvMassChange::SetField(TKvCustomField* field) { field_ = field; }

bool TKvMassChange::ValuesDiffer(const QVariant& a, const QVariant& b) {
  if (kvIsUnassigned(a) || kvIsUnassigned(b)) return kvIsUnassigned(a) != kvIsUnassigned(b);
  if (kvIsNull(a) || kvIsNull(b)) return kvIsNull(a) != kvIsNull(b);
  try {
    return !kvVarEquals(a, b);
  } catch (const EKvError&) {
    return true;  // values that cannot be compared are different
  }
}

void TKvMassChange::SetValue(const QVariant& value) {
  const bool differs = ValuesDiffer(value, value_);
  value_ = value;
  // Going 5, 7, 5 leaves the flag true: returning to the first value does not lower it,
  // SetChanged(false) does.
  if (differs) changed_ = true;
}

void TKvMassChange::SetControls(TcxCheckBox* checkBox, TcxCustomEdit* edit, QPushButton* clearButton) {
  checkBox_ = checkBox;
  edit_ = edit;
  clearButton_ = clearButton;
}

void TKvMassChange::Assign(const QObject* source) {
  auto* src = qobject_cast<const TKvMassChange*>(source);
  if (!src) {
    TCollectionItem::Assign(source);
    return;
  }
  // The controls stay with the row that owns them.
  field_ = src->field_;
  readOnly_ = src->readOnly_;
  // Copied directly, since SetValue would compare with this row's old value and could raise the
  // flag.
  changed_ = src->changed_;
  value_ = src->value_;
}

TKvMassChanges::TKvMassChanges(QObject* owner)
    : TCollection(owner, &TKvMassChange::staticMetaObject, TCollection::FactoryOf<TKvMassChange>()) {}

void TKvMassChanges::SetItem(int AIndex, TKvMassChange* AValue) { GetItem(AIndex)->Assign(AValue); }
