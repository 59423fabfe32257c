#pragma once
// The collection editor: a small stay-on-top tool window listing the items
// of one collection property ("%d - %s"), with commands to add, delete and
// move them and drag reordering, while the inspector that opened it shows the
// selected item (the collection itself when nothing is selected). One window
// per (inspector, object, collection, property name without case): opening
// it again raises it. It closes with its inspector. Size, position, toolbar
// and labels are kept per collection class under
// Designer\CollectionEditors\<class> in the tool's own settings file.
//
// The report designer's twin is the same window in list-and-drag mode: no
// commands, several rows may be selected, nothing is stored.

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class KvPropertyGrid;
class QAction;
class QListWidget;
class QToolBar;
class TCollection;

class KvCollectionEditor : public QWidget {
  Q_OBJECT

 public:
  enum Option { coAdd = 1, coDelete = 2, coMove = 4 };
  Q_DECLARE_FLAGS(Options, Option)
  enum class Mode { Commands, ListAndDrag };

  // The open editor for these keys, raised, or a new one shown.
  static KvCollectionEditor* Show(KvPropertyGrid* inspector, QObject* component, TCollection* collection,
                                  const QString& propertyName, Options options = Options(coAdd | coDelete | coMove),
                                  Mode mode = Mode::Commands);
  static QList<KvCollectionEditor*> OpenEditors();
  // Where the windows keep their settings (the tool's own file).
  static QString SettingsFileName();

  ~KvCollectionEditor() override;

  TCollection* Collection() const { return collection_; }
  QObject* Component() const { return component_; }
  KvPropertyGrid* Inspector() const;
  QString PropertyName() const { return propertyName_; }
  QListWidget* List() const { return list_; }
  QToolBar* ToolBar() const { return toolbar_; }
  QAction* acAdd() const { return acAdd_; }
  QAction* acDelete() const { return acDelete_; }
  QAction* acMoveUp() const { return acMoveUp_; }
  QAction* acMoveDown() const { return acMoveDown_; }
  QAction* acSelectAll() const { return acSelectAll_; }
  QAction* acToolbar() const { return acToolbar_; }
  QAction* acTextLabels() const { return acTextLabels_; }

  void Add();
  void Delete();
  void MoveUp();
  void MoveDown();
  void SelectAll();
  // Moves the selected items to the index of the row `target` (a drop).
  void DropOn(int target);
  // Refills the list and restores the selection (the items changed elsewhere).
  void ItemsModified();
  // The item texts as the list shows them.
  QStringList ItemTexts() const;
  // The indexes of the selected rows.
  QList<int> SelectedRows() const;
  void SelectRows(const QList<int>& rows);

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  KvCollectionEditor(KvPropertyGrid* inspector, QObject* component, TCollection* collection,
                     const QString& propertyName, Options options, Mode mode);
  void UpdateListbox();
  void SetSelection();
  void GetSelection();
  void postDeferred(int kind);
  void updateActions();
  void readSettings();
  void writeSettings();
  void keepOnScreen();
  void closeQuietly();

  QPointer<KvPropertyGrid> inspector_;
  QPointer<QObject> component_;
  QPointer<TCollection> collection_;
  QString propertyName_;
  QString collectionClassName_;
  Options options_;
  Mode mode_;
  QListWidget* list_ = nullptr;
  QToolBar* toolbar_ = nullptr;
  QAction* acAdd_ = nullptr;
  QAction* acDelete_ = nullptr;
  QAction* acMoveUp_ = nullptr;
  QAction* acMoveDown_ = nullptr;
  QAction* acSelectAll_ = nullptr;
  QAction* acToolbar_ = nullptr;
  QAction* acTextLabels_ = nullptr;
  QList<int> itemIds_;
  int stateLock_ = 0;
  bool closing_ = false;
  bool selectionError_ = false;
  bool deferredPending_ = false;
  bool settingsRead_ = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(KvCollectionEditor::Options)

// The inspector's editor for a collection value: a dialog button that opens
// the collection editor; the value itself cannot be replaced.
#include "platform/widgets/propertygrid/KvPropertyEditor.h"

class KvCollectionPropertyEditor : public KvPropertyEditor {
 public:
  KvPropertyAttributes GetAttributes() const override { return paSubProperties | paDialog | paReadOnly | paMultiSelect; }
  QString GetValue() const override;
  void Edit(QWidget* parent) override;
  bool IsDefaultValue() const override { return false; }
};

// Registers KvCollectionPropertyEditor for every TCollection value.
void KvRegisterCollectionPropertyEditor();
