#include "platform/widgets/editors/KvEditDataBinding.h"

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
  if (!ds || !ds->active() || dataField_.isEmpty()) return nullptr;
  return ds->findField(dataField_);
}

bool KvEditDataBinding::CanModify() const {
  KvField* f = Field();
  return f && !readOnly() && f->canModify();
}

void KvEditDataBinding::UpdateDisplay() {
  if (!editor_ || editor_->showing_) return;
  KvField* f = Field();
  QVariant v = f ? f->value() : kvNull();
  editor_->modified_ = false;
  editor_->setValue(v, false);
  editor_->UpdateReadOnly();
}

bool KvEditDataBinding::StoreValue() {
  KvField* f = Field();
  if (!editor_) return false;
  if (!f || !CanModify()) return false;
  if (!editing()) {
    editor_->showing_ = true;
    const bool ok = edit();
    editor_->showing_ = false;
    if (!ok) return false;
  }
  const QVariant v = editor_->EditValue();
  editor_->showing_ = true;
  try {
    if (!v.isValid() || kvIsNull(v)) f->clear();
    else if (v.metaType().id() == QMetaType::QString && f->dataType() != ftString && f->dataType() != ftWideString &&
             f->dataType() != ftMemo && f->dataType() != ftWideMemo && f->dataType() != ftFixedChar &&
             f->dataType() != ftFixedWideChar)
      f->setText(v.toString());
    else f->setValue(v);
  } catch (...) {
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
  if (field && field != Field()) return;
  UpdateDisplay();
}

void KvEditDataBinding::updateData() {
  if (editor_ && editor_->modified_) StoreValue();
}
