#pragma once
// The pages tab of the schema designer ("Strony"): the toolbar "schemat -
// strony" over the page tree (add entries, copy, templates, delete, moves,
// GUID, preview, saves and reloads), the tree's popup menu per element kind,
// renames in the "ID" column, drag-copy into accepting containers, and the
// history grid of the focused page with its revert.

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>

class QMenu;
class QTableWidget;
class QToolBar;
class QTreeWidgetItem;
class QVBoxLayout;
class QWidget;
class TKvAction;
class TKvCustomForm;
class TKvUICustomPage;
class TKvUIElement;
class TSchemaEditorForm;
struct KvPageAddEntry;

class KvDesignerPagesTab : public QObject {
  Q_OBJECT

 public:
  KvDesignerPagesTab(TSchemaEditorForm* form, QWidget* tab, QVBoxLayout* layout);

  QToolBar* ToolBar() const { return bar_; }
  QTableWidget* HistoryGrid() const { return history_; }
  QMenu* TemplatesMenu() const { return templates_; }
  // The action of that object name (add entries and the tab's own).
  TKvAction* Action(const QString& name) const;
  // The element of the focused node.
  TKvUIElement* FocusedElement() const;

  // Add entries: the element (or two), then the entry's further step.
  void Add(const KvPageAddEntry& entry);
  // Enables the add entries whose class is registered.
  void UpdateAddEntries();

  void Copy();
  void CreateTemplate();
  void Delete();
  void Move(int step);
  void NewGUID();
  // The page form stays open and non-modal; nullptr when it failed.
  TKvCustomForm* Preview();
  void PageProperties();
  void EditorProperties();
  void ImportFields();
  void ClearFields();
  void SaveToDatabase();
  void LoadAllPages();
  void EditIcons(bool large);
  void SaveToFile();
  // The history of the focused page (-1 without one), newest first.
  void RefreshHistory();
  // Writes the history row back into the client's page row.
  void RevertChanges(int historyRow);
  void FillTemplatesMenu();
  // The tree's popup menu for the focused element (rebuilt each time).
  QMenu* BuildPopupMenu();
  // A drop of `dragged` on `target` would be accepted / does the copy.
  static bool CanDrop(TKvUIElement* dragged, TKvUIElement* target);
  TKvUIElement* DropCopy(TKvUIElement* dragged, QTreeWidgetItem* targetNode);
  // "ID" cell edits rename the element (a refused name reverts the cell).
  void Rename(QTreeWidgetItem* node);

 private:
  void build(QWidget* tab, QVBoxLayout* layout);
  TKvAction* makeAction(const QString& name, const QString& caption, int image, std::function<void()> run);
  QMenu* subMenu(const QString& path);
  void updateActions();
  TKvUICustomPage* focusedPage() const;
  void rebuildChildren(QTreeWidgetItem* parentNode, TKvUIElement* parent);

  TSchemaEditorForm* form_;
  QToolBar* bar_ = nullptr;
  QTableWidget* history_ = nullptr;
  QMenu* templates_ = nullptr;
  QMenu* popup_ = nullptr;
  QList<QPair<QString, QMenu*>> menus_;
  QList<QPair<TKvAction*, const KvPageAddEntry*>> addActions_;
  QList<QPointer<TKvCustomForm>> previews_;
  bool renaming_ = false;
  QTreeWidgetItem* editing_ = nullptr;
};
