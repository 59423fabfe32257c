#pragma once
// The schema designer: one window that edits the live definition of the
// logged-in client (menu tree, page cache, dataset definitions, data
// dictionary, variables, lookups, styles, global script, change history) and
// saves the whole definition as a new version. The schema is in its designing
// state exactly while the window exists. Tabs report every edit through
// SchemaChanged(); the close question comes only when something is unsaved.

#include "framework/ui/forms/TKvBaseForm.h"

#include <QtCore/QPointer>

class KvDesignerDefinitionTabs;
class KvDesignerMenuTab;
class KvScriptEditor;
class KvDesignerPagesTab;
class KvPropertyGrid;
class KvQueryDataSet;
class QDockWidget;
class QListWidget;
class QListWidgetItem;
class QMainWindow;
class QMenu;
class QPlainTextEdit;
class QTabWidget;
class QTextBrowser;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TKvAction;
class TKvActionList;
class TKvDataSet;
class TKvGUIMenuComposite;
class TKvGUIMenuCompositeBase;
class TKvUIElement;

class TSchemaEditorForm : public TKvBaseForm {
  Q_OBJECT

 public:
  enum Tab { tabModules, tabPages, tabSchema, tabDataDictionary, tabVariables, tabLookups, tabStyles, tabGlobalScript,
             tabHistory };
  // Page-tree columns.
  enum PageColumn { pcID, pcType, pcIndex, pcShortType, pcDocked, pcActive, pcProduction };

  explicit TSchemaEditorForm(QWidget* owner = nullptr);
  ~TSchemaEditorForm() override;

  // The one call every tab makes after an edit: "Zapisz GUI" becomes enabled
  // and the whole-schema row counts as unsaved.
  void SchemaChanged();
  // Whether the whole-schema row (menu, dictionary, settings, styles, global
  // script, history) has changes not yet saved with "Zapisz GUI".
  bool WholeSchemaModified() const { return wholeSchemaModified_; }
  // What is unsaved, one line per kind ("Strony: A, B"); empty when nothing.
  QStringList UnsavedChanges() const;

  // The frame's actions.
  void Save();
  void SaveToFile();
  void RefreshPermissions();
  void ConnectionInfo();
  void ClearCache();

  // Fills the help pane for the focused row of an inspector of the window.
  void ShowPropertyHelp(KvPropertyGrid* inspector);
  // Shows an object in the object inspector (nullptr empties it).
  void Inspect(QObject* object);

  // Trees and lists (the designer's routines).
  void RefreshMenuTree();
  void AddMenuTreeNodes(QTreeWidgetItem* parent, TKvGUIMenuCompositeBase* composite);
  QTreeWidgetItem* AddMenuItem(const QString& caption, int imageIndex, const QMetaObject* menuClass);
  void RefreshPagesTree();
  void AddPageTreeNodes(QTreeWidgetItem* parent, TKvUIElement* element);
  QTreeWidgetItem* AddPageElement(const QString& caption, int imageIndex, const QMetaObject* elementClass);
  void UpdatePageNodeIndexes(QTreeWidgetItem* node);
  void SortPagesTree();
  static int ComparePageNodes(const QTreeWidgetItem* a, const QTreeWidgetItem* b);
  void RefreshDatasetsList();
  void RefreshDataDictionaryList();
  void RefreshVariablesList();
  void RefreshLookupsList();
  void RefreshStylesList();
  void LoadCustomWindowClasses();

  // The object a tree node or list item shows (nullptr when it has gone).
  static QObject* NodeObject(const QTreeWidgetItem* node);
  static QObject* ItemObject(const QListWidgetItem* item);

  // Its widgets, for the tabs and the tests.
  QTabWidget* PageControl() const { return pageControl_; }
  QMainWindow* InnerWindow() const { return inner_; }
  QDockWidget* InspectorDock() const { return inspectorDock_; }
  KvPropertyGrid* Inspector() const { return inspector_; }
  QTextBrowser* HelpPane() const { return description_; }
  QTreeWidget* MenuTree() const { return menuTree_; }
  QTreeWidget* PagesTree() const { return pagesTree_; }
  KvDesignerPagesTab* PagesTab() const { return pagesTab_; }
  KvDesignerMenuTab* MenuTab() const { return menuTab_; }
  QListWidget* DatasetsList() const { return datasetsList_; }
  QListWidget* DataDictionaryList() const { return dataDictionaryList_; }
  QListWidget* VariablesList() const { return variablesList_; }
  QListWidget* LookupsList() const { return lookupsList_; }
  QListWidget* StylesList() const { return stylesList_; }
  QPlainTextEdit* HistoryMemo() const { return historyMemo_; }
  KvScriptEditor* GlobalScriptEditor() const { return globalScript_; }
  KvDesignerDefinitionTabs* DefinitionTabs() const { return definitionTabs_; }
  QMenu* AddMenu() const { return addMenu_; }
  QToolBar* FileToolBar() const { return fileBar_; }
  TKvActionList* Actions() const { return actions_; }
  TKvAction* actSave() const { return actSave_; }
  TKvAction* actSaveToFile() const { return actSaveToFile_; }
  TKvAction* actOdswiezUprawnienia() const { return actRefreshPermissions_; }
  TKvAction* actConnectionInfo() const { return actConnectionInfo_; }
  TKvAction* actClearCache() const { return actClearCache_; }
  TKvAction* actObjectInspectorExpandAll() const { return actExpandAll_; }
  // The page-history statement chosen at creation, and its query.
  QString PageHistorySql() const { return pageHistorySql_; }
  KvQueryDataSet* PageHistoryQuery() const { return pageHistory_; }

 protected:
  bool closeQuery() override;
  void FormShow() override;

 private:
  void buildWindow();
  void buildActions();
  void create();
  void preparePageHistory();
  QListWidget* addListTab(Tab tab, const QString& name, const QString& caption);
  void inspectorPropertyChanged();
  void listSelectionChanged(QListWidget* list);
  void treeFocusChanged(QTreeWidget* tree);
  void setPageNodeColumns(QTreeWidgetItem* node, TKvUIElement* element, bool classAsName);

  QMainWindow* inner_ = nullptr;
  QToolBar* fileBar_ = nullptr;
  QTabWidget* pageControl_ = nullptr;
  QDockWidget* inspectorDock_ = nullptr;
  KvPropertyGrid* inspector_ = nullptr;
  QTextBrowser* description_ = nullptr;
  QTreeWidget* menuTree_ = nullptr;
  QTreeWidget* pagesTree_ = nullptr;
  KvDesignerPagesTab* pagesTab_ = nullptr;
  KvDesignerMenuTab* menuTab_ = nullptr;
  QListWidget* datasetsList_ = nullptr;
  QListWidget* dataDictionaryList_ = nullptr;
  QListWidget* variablesList_ = nullptr;
  QListWidget* lookupsList_ = nullptr;
  QListWidget* stylesList_ = nullptr;
  QPlainTextEdit* historyMemo_ = nullptr;
  KvScriptEditor* globalScript_ = nullptr;
  KvDesignerDefinitionTabs* definitionTabs_ = nullptr;
  QMenu* addMenu_ = nullptr;
  TKvActionList* actions_ = nullptr;
  TKvAction* actSave_ = nullptr;
  TKvAction* actSaveToFile_ = nullptr;
  TKvAction* actRefreshPermissions_ = nullptr;
  TKvAction* actConnectionInfo_ = nullptr;
  TKvAction* actClearCache_ = nullptr;
  TKvAction* actExpandAll_ = nullptr;
  KvQueryDataSet* pageHistory_ = nullptr;
  QString pageHistorySql_;
  bool wholeSchemaModified_ = false;
  bool designing_ = false;
  bool loadingHistory_ = false;
};
