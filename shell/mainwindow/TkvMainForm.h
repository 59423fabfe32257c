#pragma once
// The main window: page forms docked on tabs, the navigation bar built from the
// menu tree (with the favourites and options groups), the status bar, the
// developer keys, the user's start pages and the close question.

#include "framework/core/KvIntf.h"

#include <QtCore/QPointer>
#include <QtGui/QKeySequence>
#include <QtWidgets/QMainWindow>

#include <functional>

class KvNavBar;
class KvNavBarGroup;
class KvNavBarItem;
class QAction;
class QLabel;
class QMenu;
class QTabWidget;
class QToolButton;
class TKvGUIMenuCompositeBase;

class TkvMainForm : public QMainWindow, public IKvMainForm {
  Q_OBJECT
  Q_INTERFACES(IKvMainForm)

 public:
  // The creation sequence: status texts, navigation bar, favourites, status
  // bar visibility and, when `openStartPages`, the start pages.
  explicit TkvMainForm(bool openStartPages = true, QWidget* parent = nullptr);
  ~TkvMainForm() override;

  // IKvMainForm
  QObject* ActivePageForm() override;
  QObject* PageHostControl() override;
  QWidget* CurrentPage();
  QTabWidget* PageControl() const { return pages_; }

  // Docks a form on a new tab and activates it.
  int DockForm(QWidget* form, const QString& caption);

  void UpdateStatusBar();
  void UpdateDatabasePanel();
  void BuildNavBar();
  void LoadFavorites();
  QLabel* StatusPanel(int index) const;
  KvNavBar* NavBar() const { return navBar_; }
  KvNavBarGroup* FavoritesGroup() const { return favorites_; }
  KvNavBarGroup* OptionsGroup() const { return options_; }
  QMenu* TabPopupMenu() const { return tabMenu_; }
  // Fills the tab pop-up's states for the active tab (as when it opens).
  void PrepareTabPopupMenu();

  // The tab pop-up's commands.
  void CloseActiveTab();
  void CloseOtherTabs();
  void UndockActiveTab(const QPoint& globalPos);
  void ToggleStartPage();
  // The close button of a tab: the form is asked first.
  void CloseTabAsked(int index);
  // The developer keys (F8 to F12 with Ctrl and Shift).
  void DeveloperKey(int key);

  // Openers of the tools other modules register: the appearance dialog
  // ("Opcje"), the report list editor (F9) and the schema designer (F11).
  using ToolOpener = std::function<void(QWidget* owner)>;
  static void SetOptionsDialogOpener(ToolOpener opener);
  static void SetReportListEditorOpener(ToolOpener opener);
  static void SetSchemaDesignerOpener(ToolOpener opener);
  // Called once after the first showing (the form-modal machinery starts).
  static void SetStartFibers(std::function<void()> start);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;
  // Keys of the window go to the active page form's shortcuts before the tab
  // switching keys (Ctrl+PageUp, Ctrl+PageDown) and the controls.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool CloseQueryAll();
  // The page forms on the tabs, then those shown as windows.
  QList<QWidget*> OpenPageForms() const;
  void SaveFavorites();
  void SavePlacement();
  void RestorePlacement();
  void NavLinkClicked(KvNavBarGroup* group, KvNavBarItem* item, Qt::KeyboardModifiers modifiers);
  void AddMenuNodes(TKvGUIMenuCompositeBase* node, KvNavBarGroup* group);
  void FocusChanged(QWidget* now);
  void ActiveTabChanged(int index);
  void PlaceOptionsButton();
  void DestroyTab(int index);

  QTabWidget* pages_ = nullptr;
  KvNavBar* navBar_ = nullptr;
  KvNavBarGroup* favorites_ = nullptr;
  KvNavBarGroup* options_ = nullptr;
  QMenu* tabMenu_ = nullptr;
  QAction* undockAction_ = nullptr;
  QAction* closeTabAction_ = nullptr;
  QAction* closeOthersAction_ = nullptr;
  QAction* startPageAction_ = nullptr;
  QList<QLabel*> panels_;
  QList<QKeySequence> ownShortcuts_;
  int swallowKey_ = 0;
  bool shownOnce_ = false;
  bool closeConfirmed_ = false;
};

// The main window while it exists (kvMainForm), else nullptr.
TkvMainForm* kvMainForm();
