#pragma once
// The grid control of a grid view definition: hosts its views as levels,
// adds "Przypnij kolumnę" to the column-header menu of table views, hands
// dropped files to the views that take them and routes the posted
// editing-changed message to the view it names (when still one of its own).

#include "platform/widgets/grid/KvGridControl.h"

class KvGridTableView;

class TKvGrid : public KvGridControl {
  Q_OBJECT
 public:
  explicit TKvGrid(QWidget* parent = nullptr);

  // Adds a level; a table view gets the pin items in its header menu.
  KvGridLevel* addView(QWidget* view, KvGridLevel* parent = nullptr, const QString& caption = {});
  // Accepts dropped files exactly when a view takes them.
  void updateAcceptDrops();
  // The header menu's pin items for `column` of `view` (added once).
  void addPinItems(QMenu* menu, KvGridTableView* view, int column);
  // Dropped files (local paths) go to every view that takes files, in view order.
  void dropFiles(const QStringList& paths);

 protected:
  bool event(QEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;
};
