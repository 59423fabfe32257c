/*
 * Connects an editor to one field of a data set, in both directions. Notifications from the data
 * source lead to UpdateDisplay(), which loads the field into the editor, while updateData() and
 * StoreValue() write a modified editor value back. The editor's showing_ flag is shared by both
 * paths: it is set during a store so that notifications caused by the write do not reload the
 * editor. Lookup fields are read and written through their key fields, unless record access
 * functions take over.
 */
#include "platform/widgets/editors/KvEditDataBinding.h"

#include "platform/base/KvError.h"
#include "platform/base/KvVariant.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvField.h"
#include "platform/widgets/editors/TcxCustomEdit.h"

KvEditDataBinding::KvEditDataBinding(TcxCustomEdit* editor) : QObject(editor), editor_(editor) {
  setVisualControl(true);
}

KvEditDataBinding::~KvEditDataBinding() {
  // The editor is being destroyed: leave the source without showing anything.
  editor_ = nullptr;
  setDataSource(nullptr);
}

void KvEditDataBinding::SetDataField(const QString& name) {
  dataField_ = name;
  UpdateDisplay();
}

void KvEditDataBinding::SetDataSource(KvDataSource* source) {
  setDataSource(source);
  UpdateDisplay();
}

KvField* KvEditDataBinding::Field() const {
  KvDataSet* ds = dataSet();
  // The field is looked up on each call, so no pointer is kept across a closed or reopened data
  // set.
  if (!ds || !ds->active() || dataField_.isEmpty()) return nullptr;
  return ds->findField(dataField_);
}

namespace {

QStringList namesOf(const QString& list) {
  QStringList out;
  // The list "A; B;;" gives "A" and "B".
  for (const QString& s : list.split(QLatin1Char(';'), Qt::SkipEmptyParts)) out.append(s.trimmed());
  return out;
}

bool isEmptyValue(const QVariant& v) { return !v.isValid() || kvIsNull(v); }

}  // namespace

QVariant KvReadKeyFields(KvDataSet* record, const QStringList& keyFields) {
  // One key field gives its plain value, several give a list in the order of the names. The values
  // 5 and null give the list (5, null), but a key made only of nulls is returned as a single null.
  if (!record || keyFields.isEmpty()) return kvNull();
  if (keyFields.size() == 1) {
    KvField* f = record->findField(keyFields.first());
    return f ? f->value() : kvNull();
  }
  QVariantList values;
  bool allNull = true;
  for (const QString& name : keyFields) {
    KvField* f = record->findField(name);
    values.append(f ? f->value() : kvNull());
    if (!isEmptyValue(values.last())) allNull = false;
  }
  return allNull ? kvNull() : QVariant(values);
}

void KvWriteKeyFields(KvDataSet* record, const QStringList& keyFields, const QVariant& key) {
  if (!record) return;
  QList<KvField*> fields;
  // The fields are collected before the first write, so the count can be compared while the record
  // is still untouched.
  for (const QString& name : keyFields) fields.append(record->fieldByName(name));
  QVariantList values;
  if (isEmptyValue(key)) {
    // An empty key clears every key field.
    values = QVariantList(fields.size(), kvNull());
  } else if (key.metaType().id() == QMetaType::QVariantList) {
    values = key.toList();
  } else {
    // A single value fits one key field only: the key 7 for two fields makes 1 against 2 and
    // throws below.
    values = {key};
  }
  // Every count is checked before anything is written.
  if (values.size() != fields.size())
    throw EKvError(QStringLiteral("Liczba wartości klucza (%1) nie zgadza się z liczbą pól klucza (%2)")
                       .arg(values.size())
                       .arg(fields.size()));
  for (int i = 0; i < fields.size(); ++i) {
    if (isEmptyValue(values[i])) fields[i]->clear();
    else fields[i]->setValue(values[i]);
  }
}

void KvEditDataBinding::SetRecordAccess(ReadRecord read, WriteRecord write) {
  read_ = std::move(read);
  write_ = std::move(write);
  UpdateDisplay();
}

bool KvEditDataBinding::CanModify() const {
  KvField* f = Field();
  if (!f || readOnly()) return false;
  // With a write function set, a lookup field is judged by its own canModify() instead.
  if (f->fieldKind() == fkLookup && !write_) {
    // A lookup field is changed through its key fields.
    const QStringList keys = namesOf(f->keyFields());
    if (keys.isEmpty() || !dataSet()->canModify()) return false;
    for (const QString& k : keys) {
      KvField* kf = dataSet()->findField(k);
      if (!kf || !kf->canModify()) return false;
    }
    return true;
  }
  return f->canModify();
}

void KvEditDataBinding::UpdateDisplay() {
  // During a store the editor still holds the user's input, which a reload would overwrite.
  if (!editor_ || editor_->showing_) return;
  KvField* f = Field();
  QVariant v = kvNull();
  // The read function has priority over the lookup keys and the field's own value.
  if (f && read_) v = read_(f);
  else if (f && f->fieldKind() == fkLookup) v = KvReadKeyFields(dataSet(), namesOf(f->keyFields()));
  else if (f) v = f->value();
  editor_->modified_ = false;
  editor_->setValue(v, false);
  editor_->UpdateReadOnly();
}

bool KvEditDataBinding::StoreValue() {
  KvField* f = Field();
  if (!editor_) return false;
  if (!f || !CanModify()) return false;
  if (!editing()) {
    // Entering edit mode can send notifications; the flag keeps them from replacing the input
    // before it is read below.
    editor_->showing_ = true;
    const bool ok = edit();
    editor_->showing_ = false;
    if (!ok) return false;
  }
  const QVariant v = editor_->EditValue();
  editor_->showing_ = true;
  // A write function comes first, then lookup keys, then clearing for null. A string for a field
  // of a non-text type goes through setText(), other values through setValue().
  try {
    if (write_) write_(f, v);
    else if (f->fieldKind() == fkLookup) KvWriteKeyFields(dataSet(), namesOf(f->keyFields()), v);
    else if (!v.isValid() || kvIsNull(v)) f->clear();
    else if (v.metaType().id() == QMetaType::QString && f->dataType() != ftString && f->dataType() != ftWideString &&
             f->dataType() != ftMemo && f->dataType() != ftWideMemo && f->dataType() != ftFixedChar &&
             f->dataType() != ftFixedWideChar)
      f->setText(v.toString());
    else f->setValue(v);
  } catch (...) {
    // The flag must be lowered on failure too, or UpdateDisplay() would do nothing from then on.
    // modified_ stays set, so the input still counts as unsaved.
    editor_->showing_ = false;
    throw;
  }
  editor_->showing_ = false;
  editor_->modified_ = false;
  return true;
}

void KvEditDataBinding::activeChanged() { UpdateDisplay(); }

void KvEditDataBinding::editingChanged() {
  if (editor_) editor_->UpdateReadOnly();
}

void KvEditDataBinding::recordChanged(KvField* field) {
  // A null field means that the whole record may have changed. Changes to other fields matter only
  // to a lookup field or a read function, whose value can depend on them.
  KvField* own = Field();
  // A lookup field follows its key fields.
  if (field && field != own && !(own && (own->fieldKind() == fkLookup || read_))) return;
  UpdateDisplay();
}

void KvEditDataBinding::updateData() {
  // Pending input is committed first because it can change the value and the modified_ flag tested
  // next.
  if (editor_) editor_->CommitPendingInput();
  if (editor_ && editor_->modified_) StoreValue();
}
