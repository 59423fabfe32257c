#pragma once
// The write half's hands on a dataset's rows (the dataset names this class its
// friend): update status, the copy holding the values as read, hidden rows,
// raw cell values (no events, no read-only checks), the view and the cursor.
// Store rows are addressed by their index in the dataset's row store.

#include "platform/db/dataset/KvDataSetTypes.h"

#include <QtCore/QVariant>

#include <vector>

class KvDataSet;
class KvField;

class KvDataSetRowAccess {
 public:
  explicit KvDataSetRowAccess(KvDataSet& dataSet) : m_ds(dataSet) {}

  int rowCount() const;
  TUpdateStatus status(int row) const;
  void setStatus(int row, TUpdateStatus status);
  // The hidden row holding the values as read (-1: the row itself holds them).
  int original(int row) const;
  bool hidden(int row) const;
  void setHidden(int row, bool hidden);
  // A data row (not an old-value copy, edit buffer or forgotten row).
  bool isDataRow(int row) const { return !hidden(row) || status(row) == usDeleted; }

  QVariant value(int row, const KvField* field) const;
  QVariant oldValue(int row, const KvField* field) const;
  void setValue(int row, const KvField* field, const QVariant& value);

  // The store row under the cursor (-1 on an empty view) and the edit buffer.
  int currentRow() const;
  int editRow() const;
  // The rows of the view (visible rows in order).
  std::vector<int> viewRows() const;
  // Puts the cursor on a row of the view (false when it is not shown).
  bool gotoRow(int row);

  // Makes the row hold its values as read again: a modified row gets them back,
  // a deleted row comes back, an inserted row goes away. The view is not rebuilt.
  void revertRow(int row);
  // A changed row becomes unchanged as it is now (after it was applied).
  void acceptRow(int row);
  // A hidden copy of the row as it is now; its store row.
  int keepCopy(int row);
  // The row's values as read become those of `copy` (a hidden copy made by
  // keepCopy) and the row stays changed against them: a new row becomes a
  // modified one, a new row dropped meanwhile a deleted one.
  void rebase(int row, int copy);
  // A new data row (filled by the caller) and the view around it.
  int appendRow();
  void finishAppended(int firstRow);
  // Rebuilds the view keeping `keepRow` current when possible, and tells the links.
  void rebuildView(int keepRow);
  // Forgets every row.
  void clearRows();
  void refreshCalcFields(int row);

 private:
  KvDataSet& m_ds;
};
