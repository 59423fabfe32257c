#pragma once
// The one model of the property grid: two columns (name, value) over a tree
// of KvPropertyRow. Its rows come from the inspected objects or from fixed
// row descriptions. Sub-rows are made when first asked for. Every write goes
// through the row; a refused write shows the error and the row shows again
// what the object kept.

#include "platform/widgets/propertygrid/KvFixedRow.h"
#include "platform/widgets/propertygrid/KvPropertyEditor.h"

#include <QtCore/QAbstractItemModel>
#include <QtCore/QPointer>

class KvPropertyGridModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  enum Roles { RowRole = Qt::UserRole + 1, CategoryRole, ReadOnlyRole };

  explicit KvPropertyGridModel(QObject* parent = nullptr);
  ~KvPropertyGridModel() override;

  // Inspects the objects (empty: nothing); their common properties show.
  void SetObjects(const QList<QObject*>& objects);
  QList<QObject*> Objects() const;
  void SetFixedRows(const QList<KvFixedRowDef>& rows);
  void SetFilter(KvPropertyFilter filter);
  void Clear();
  // Re-reads every value and rebuilds the sub-rows of object values that
  // changed.
  void RefreshValues();
  // Builds the whole tree (what expand-all shows).
  void BuildAll();

  static KvPropertyRow* RowOf(const QModelIndex& index);
  QModelIndex IndexOf(const KvPropertyRow* row, int column = 0) const;
  // The top rows (for tests and walks).
  const std::vector<std::unique_ptr<KvPropertyRow>>& TopRows() const { return rows_; }
  // The row with that path of captions ("Font", "Size"), or nullptr.
  KvPropertyRow* FindRow(const QStringList& path);
  QModelIndex FindIndex(const QStringList& path, int column = 0);
  // Whether the row is still part of the tree (rows of a replaced object
  // value go when the tree is refreshed).
  bool ContainsRow(const KvPropertyRow* row) const;

  // Writes a value through the row; shows the error and answers false on a
  // refusal. Emits ValueChanged after a write that went through.
  bool WriteRow(KvPropertyRow* row, const QVariant& value);
  bool RunRowDialog(KvPropertyRow* row, QWidget* parent);
  bool RevertRow(KvPropertyRow* row);

  // QAbstractItemModel
  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  bool hasChildren(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 signals:
  // A value was written through a row (the row is still valid when emitted).
  void ValueChanged(KvPropertyRow* row);

 private:
  void ensureChildren(KvPropertyRow* row) const;
  void rebuild();
  void refreshStale(KvPropertyRow* row, const QModelIndex& index);
  void buildAll(KvPropertyRow* row);
  // Whether the row's object value already shows above it (no endless unfolding).
  bool isCycle(KvPropertyRow* row) const;

  std::vector<std::unique_ptr<KvPropertyRow>> rows_;
  QList<QPointer<QObject>> objects_;
  QList<KvFixedRowDef> fixed_;
  KvPropertyFilter filter_;
  QList<QMetaObject::Connection> watches_;
};
