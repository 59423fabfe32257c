#pragma once
// Ties a data-aware editor to one field of a data source: the editor shows the
// field of the current record, is read-only when the field or its dataset
// cannot be modified, and writes a changed value into the field when it loses
// the focus, when the record is posted, or at once with ImmediatePost.

#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvDataSource.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

class KvField;
class TcxCustomEdit;

class KvEditDataBinding : public QObject, public KvDataLink {
  Q_OBJECT
  Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
  Q_PROPERTY(KvDataSource* DataSource READ DataSource WRITE SetDataSource)

 public:
  explicit KvEditDataBinding(TcxCustomEdit* editor);
  ~KvEditDataBinding() override;

  QString DataField() const { return dataField_; }
  void SetDataField(const QString& name);
  KvDataSource* DataSource() const { return dataSource(); }
  void SetDataSource(KvDataSource* source);
  // The bound field of the active dataset, nullptr when there is none.
  KvField* Field() const;
  // Whether the field can be written now.
  bool CanModify() const;
  // Shows the field's value in the editor.
  void UpdateDisplay();
  // Writes the editor's value into the field, starting an edit when needed;
  // false when the dataset refused to edit.
  bool StoreValue();
  KvDataSet* DataSet() const { return dataSet(); }

  // How the editor's value is read from and written to the record. The
  // default takes the field's value; a lookup field (fkLookup) reads and
  // writes the values of its key fields instead.
  using ReadRecord = std::function<QVariant(KvField* field)>;
  using WriteRecord = std::function<void(KvField* field, const QVariant& value)>;
  void SetRecordAccess(ReadRecord read, WriteRecord write);

 protected:
  void activeChanged() override;
  void editingChanged() override;
  void recordChanged(KvField* field) override;
  void updateData() override;

 private:
  TcxCustomEdit* editor_;
  QString dataField_;
  ReadRecord read_;
  WriteRecord write_;
};

// The values of the record's key fields ("A;B"): one value for one field, a
// list for several, Null when every value is Null.
QVariant KvReadKeyFields(KvDataSet* record, const QStringList& keyFields);
// Writes a key into the record's key fields: one value per field (a list, or
// a single value for one field). A count that differs from the number of
// fields writes nothing and raises EKvException; an empty key writes Null
// into every key field.
void KvWriteKeyFields(KvDataSet* record, const QStringList& keyFields, const QVariant& key);
