#pragma once
// Ties a document control (rich text, PDF) to one blob field of a data
// source. Moving to another record, a refresh or a change of the field loads
// that record's document; a null field shows an empty one; a field whose
// bytes are not a document of the control's kind shows the message given
// ("Pole %1 nie zawiera dokumentu RTF") and the record's document stays
// read-only, so those bytes are never overwritten. Loading never asks for
// edit mode; only the control's own changes are written back. A field that
// is no blob field is not followed, and neither shown nor written.
//
// The two flags keep loading and saving from feeding each other: while a
// document is loaded it is not written back, and while it is written back
// the data change it raises does not load it again.

#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvDataSource.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>

class KvField;

class KvDocumentFieldLink : public KvDataLink {
 public:
  // `badDocument` is the message for bytes the control cannot read, with %1
  // for the field's name.
  explicit KvDocumentFieldLink(QString badDocument);
  ~KvDocumentFieldLink() override;

  QString FieldName() const { return fieldName_; }
  void SetFieldName(const QString& name);
  // The linked field of the active data set when it is a blob field.
  KvField* BlobField() const;
  // Whether the document the control shows came from the current record
  // (false for a null field, a field that is no blob field, unreadable bytes
  // or no record).
  bool DocumentLoaded() const { return loaded_; }
  // The message shown instead of a document (empty when none is).
  QString Message() const { return message_; }
  // Whether the control must not change the document: no linked blob field,
  // unreadable bytes, or a data set or field that cannot be modified.
  bool ReadOnly() const;
  bool Loading() const { return loading_; }
  bool Saving() const { return saving_; }

  // Reads the field into the control.
  void LoadFromField();
  // Writes the control's document into the field (unless it is loading or
  // read-only); `onlyWhenChanged` leaves a field holding the same bytes alone.
  void SaveToField(bool onlyWhenChanged);
  // The user changed the document: asks for edit mode and writes it at once.
  // False when the record could not be edited (nothing written).
  bool UserChanged();

  // What the control does.
  std::function<bool(const QByteArray& bytes)> OnShow;  // false: not a document of its kind
  std::function<void()> OnClear;
  std::function<QByteArray()> OnSave;
  std::function<void()> OnStateChanged;  // read-only or the message changed

 protected:
  void activeChanged() override;
  void editingChanged() override;
  void recordChanged(KvField* field) override;
  void updateData() override;

 private:
  void setShown(bool loaded, const QString& message);
  void write(KvField* field, bool onlyWhenChanged);

  QString fieldName_;
  QString badDocument_;
  QString message_;
  bool loaded_ = false;
  bool loading_ = false;
  bool saving_ = false;
};
