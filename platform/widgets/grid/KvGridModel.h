#pragma once
// The Qt item model of a grid: one row per shown row of the data controller
// (data and group rows), one column per grid column. Cells are read from the
// dataset by row when asked; a changed record updates its row, never a reset.
// Writing a cell edits the dataset's current record (the row is focused
// first); a refused value keeps the cell as it was and records the error
// (ErrorRole) for the view's error icon.

#include <QtCore/QAbstractTableModel>
#include <QtCore/QHash>
#include <QtCore/QPointer>

class KvGridDataController;

class KvGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum Role {
    NullRole = Qt::UserRole + 1,  // the value is Null (not merely empty)
    ValueRole,                    // the field's value
    GroupRowRole,                 // a group row
    StoreRowRole,                 // the dataset's store row (-1 for a group row)
    LevelRole,                    // grouping level of the row
    ErrorRole,                    // the last refused value's message
    RecordIdRole                  // the key value(s)
  };

  explicit KvGridModel(KvGridDataController* controller, QObject* parent = nullptr);
  KvGridDataController* controller() const { return m_c; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;

  // Cells may be edited (the owner's data options and read-only state).
  bool editable() const { return m_editable; }
  void setEditable(bool e) { m_editable = e; }
  QString cellError(int row, int column) const;
  void clearCellError(int row, int column);

 private:
  KvGridDataController* m_c;
  bool m_editable = false;
  int m_columns = 0;
  QHash<quint64, QString> m_errors;  // (store row, column) -> message
};
