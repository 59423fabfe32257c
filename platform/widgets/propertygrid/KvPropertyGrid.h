#pragma once
// The property grid (object inspector): a tree of name and value columns
// over KvPropertyGridModel, either the published properties of inspected
// objects (held weakly: an object that goes empties the grid) or fixed rows a
// window describes. Editing starts on a click or a key; the context menu
// reverts a property to its declared default.

#include "platform/widgets/propertygrid/KvPropertyGridModel.h"

#include <QtWidgets/QTreeView>

class KvPropertyGridDelegate;

class KvPropertyGrid : public QTreeView {
  Q_OBJECT

 public:
  explicit KvPropertyGrid(QWidget* parent = nullptr);
  ~KvPropertyGrid() override;

  KvPropertyGridModel* Model() const { return model_; }

  void SetShownObject(QObject* object);
  void SetShownObjects(const QList<QObject*>& objects);
  // The first inspected object, nullptr when none (or gone).
  QObject* ShownObject() const;
  QList<QObject*> ShownObjects() const { return model_->Objects(); }
  void SetFixedRows(const QList<KvFixedRowDef>& rows);
  // Asked for every property at every level; rows refused do not show.
  void SetPropertyFilter(KvPropertyFilter filter);
  void Clear();

  // Expands every row, sub-properties included.
  void ExpandAllRows();
  // Re-reads the values (after the objects changed elsewhere).
  void RefreshRows();
  void SetNameColumnWidth(int width);

  KvPropertyRow* FocusedRow() const;
  // The type the focused row's property belongs to ("TKvDataSet") and its
  // name; empty for no row, a category or a fixed row.
  QString FocusedOwnerType() const;
  QString FocusedPropertyName() const;
  // Selects the row of that path of captions; false when there is none.
  bool FocusRow(const QStringList& path);
  // Opens the value editor of the focused row.
  void EditFocusedRow();
  bool RevertFocusedRow();

 signals:
  // The focused row changed (another row, or the grid emptied).
  void FocusedRowChanged();
  // A value was written through the grid.
  void PropertyChanged(KvPropertyRow* row);
  // The inspected objects changed (SetShownObject, Clear, an object went).
  void InspectedChanged();

 protected:
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  KvPropertyGridModel* model_;
  KvPropertyGridDelegate* delegate_;
};
