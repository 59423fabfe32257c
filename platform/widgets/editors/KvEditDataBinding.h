#pragma once
// Ties a data-aware editor to one field of a data source: the editor shows the
// field of the current record, is read-only when the field or its dataset
// cannot be modified, and writes a changed value into the field when it loses
// the focus, when the record is posted, or at once with ImmediatePost.

#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvDataSource.h"

#include <QtCore/QObject>
#include <QtCore/QString>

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

 protected:
  void activeChanged() override;
  void editingChanged() override;
  void recordChanged(KvField* field) override;
  void updateData() override;

 private:
  TcxCustomEdit* editor_;
  QString dataField_;
};
