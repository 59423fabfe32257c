/*
 * Carries one blob field's bytes to a document control and back, reaching the control only through
 * callbacks. Notifications from the data source end in LoadFromField, which shows the bytes,
 * clears the control or records a message. The user's edits come in through UserChanged, and
 * updateData offers the document once more, writing it only if the bytes differ.
 */
#include "framework/ui/views/KvDocumentFieldLink.h"

#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvField.h"
#include "platform/db/dataset/KvFieldKinds.h"

namespace {

// Resets a flag on every way out.
struct KvFlagScope {
  explicit KvFlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~KvFlagScope() { flag_ = false; }
  bool& flag_;
};

}  // namespace

KvDocumentFieldLink::KvDocumentFieldLink(QString badDocument) : badDocument_(std::move(badDocument)) {
  setVisualControl(true);
}

// Unlinks while the members still exist, because a notification raised by this call lands in the
// overrides here and may run the callbacks.
KvDocumentFieldLink::~KvDocumentFieldLink() { setDataSource(nullptr); }

void KvDocumentFieldLink::SetFieldName(const QString& name) {
  if (name == fieldName_) return;
  fieldName_ = name;
  LoadFromField();
}

KvField* KvDocumentFieldLink::BlobField() const {
  KvDataSet* ds = dataSet();
  if (!ds || !ds->active() || fieldName_.isEmpty()) return nullptr;
  return qobject_cast<KvBlobField*>(ds->findField(fieldName_));
}

bool KvDocumentFieldLink::ReadOnly() const {
  if (!message_.isEmpty()) return true;
  KvField* f = BlobField();
  return !f || !f->canModify() || readOnly();
}

// LoadFromField calls this with loading_ still set, so a save attempted from OnStateChanged does
// nothing.
void KvDocumentFieldLink::setShown(bool loaded, const QString& message) {
  loaded_ = loaded;
  message_ = message;
  if (OnStateChanged) OnStateChanged();
}

void KvDocumentFieldLink::LoadFromField() {
  if (saving_) return;
  KvFlagScope scope(loading_);
  KvField* f = BlobField();
  KvDataSet* ds = dataSet();
  // No record (an empty data set, or one being appended) is a null field too.
  if (!f || f->isNull() || !ds || (ds->isEmpty() && ds->state() == dsBrowse)) {
    if (OnClear) OnClear();
    setShown(false, QString());
    return;
  }
  if (OnShow && OnShow(f->asBytes())) {
    setShown(true, QString());
    return;
  }
  // Also reached when OnShow is not set. For a field named Opis, "Pole %1 nie zawiera dokumentu
  // RTF" becomes "Pole Opis nie zawiera dokumentu RTF".
  if (OnClear) OnClear();
  setShown(false, badDocument_.arg(f->fieldName()));
}

void KvDocumentFieldLink::SaveToField(bool onlyWhenChanged) {
  if (loading_ || saving_ || !OnSave) return;
  KvField* f = BlobField();
  if (!f || !message_.isEmpty() || !f->canModify()) return;
  KvFlagScope scope(saving_);
  write(f, onlyWhenChanged);
}

void KvDocumentFieldLink::write(KvField* f, bool onlyWhenChanged) {
  const QByteArray bytes = OnSave();
  // A null field and an empty document count as equal, so posting an untouched record does not
  // turn null into an empty value.
  if (onlyWhenChanged && (f->isNull() ? bytes.isEmpty() : f->asBytes() == bytes)) return;
  f->setAsBytes(bytes);
  // A document begun in a null field now belongs to the record, so updateData will consider it on
  // posting.
  loaded_ = true;
}

bool KvDocumentFieldLink::UserChanged() {
  if (loading_ || saving_ || ReadOnly() || !OnSave) return false;
  // Entering edit mode must not load the record's document over the change.
  KvFlagScope scope(saving_);
  if (!editing() && !edit()) return false;
  KvField* f = BlobField();
  if (!f) return false;
  write(f, false);
  return true;
}

void KvDocumentFieldLink::activeChanged() { LoadFromField(); }

void KvDocumentFieldLink::editingChanged() {
  if (OnStateChanged) OnStateChanged();
}

void KvDocumentFieldLink::recordChanged(KvField* field) {
  // A null field means the whole record changed, which reloads too.
  if (field && field->fieldName().compare(fieldName_, Qt::CaseInsensitive) != 0) return;
  LoadFromField();
}

void KvDocumentFieldLink::updateData() {
  // Posting writes back only a document this record gave and the user changed.
  if (loaded_) SaveToField(true);
}
