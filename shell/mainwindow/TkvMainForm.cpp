/*
 * Hosts page forms on tabs and ties the navigation bar, tab pop-up, status bar and keyboard to
 * them. The constructor builds the widgets first, then fills the status texts, the navigation bar,
 * the favourites and last the start pages, since each step uses what the earlier ones made.
 * Commands find their target through the current tab and ask it through IKvDockedForm; a form that
 * does not implement it can still be closed but has no undocking, start-page or focus handling.
 * Closing the window asks the open page forms, then the user, before anything is destroyed. Tool
 * openers are kept outside the window, so they can be registered before it exists.
 */
#include "shell/mainwindow/TkvMainForm.h"
#include "platform/base/KvErrorText.h"

#include "KvVersion.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/persistence/KvPersistenceContext.h"
#include "framework/core/session/TKvConnection.h"
#include "framework/core/session/KvPermissions.h"
#include "framework/core/session/TUser.h"
#include "framework/ui/gui/TkvGUIDataModule.h"
#include "framework/ui/menu/KvGUIMenuApp.h"
#include "framework/ui/menu/TKvGUIMenuComponent.h"
#include "framework/ui/menu/TKvGUIMenuKinds.h"
#include "framework/ui/pagelinks/IKvPageOpener.h"
#include "platform/base/KvError.h"
#include "platform/base/KvUiService.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/db/conn/KvConnectionManager.h"
#include "platform/os/KvSettings.h"
#include "platform/os/KvWindowMessages.h"
#include "platform/widgets/navbar/KvNavBar.h"
#include "shell/dialogs/TKvAppCustomizationForm.h"
#include "shell/mainwindow/IKvDockedForm.h"
#include "shell/mainwindow/KvMenuCaption.h"
#include "shell/mainwindow/KvStartPages.h"
#include "shell/forms/KvModalScheduler.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtGui/QCloseEvent>
#include <QtGui/QCursor>
#include <QtGui/QKeyEvent>
#include <QtGui/QShortcut>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>

namespace {

// QPointer turns null by itself when the window is destroyed, so kvMainForm() cannot hand out a
// dangling pointer.
QPointer<TkvMainForm>& instance() {
  static QPointer<TkvMainForm> form;
  return form;
}

// An empty function means nothing has been registered, so each use tests it before the call.
struct Openers {
  TkvMainForm::ToolOpener options, reportList, schemaDesigner;
  std::function<void()> startFibers;
};
Openers& openers() {
  static Openers o;
  return o;
}

// These names, spelling included, are the addresses of the saved settings: changing one makes the
// values stored under it unreachable.
const QString kOptionsKey = QStringLiteral("Options");
const QString kFavoritesKey = QStringLiteral("Favorities");
const QString kPlacementKey = QStringLiteral("Forms\\kvMainForm");

// Gives nullptr both for a null widget and for one without the interface, so callers need a single
// test.
IKvDockedForm* docked(QWidget* w) { return w ? qobject_cast<IKvDockedForm*>(w) : nullptr; }

QString fileVersion() {
  QStringList parts = QStringLiteral(KAVRIN_VERSION).split(QLatin1Char('.'));
  while (parts.size() < 4) parts << QStringLiteral("0");
  return QStringLiteral("%1.%2.%3.%4").arg(parts[0].toInt()).arg(parts[1].toInt()).arg(parts[2].toInt()).arg(parts[3].toInt());
}

// Calls a tool opener, or says the tool is not part of this build.
void openTool(const TkvMainForm::ToolOpener& opener, QWidget* owner) {
  if (opener) opener(owner);
  else KvUiService::instance().showInfo(QStringLiteral("To narzędzie nie jest dostępne w tej wersji programu."));
}

}  // namespace

TkvMainForm* kvMainForm() { return instance().data(); }

void TkvMainForm::SetOptionsDialogOpener(ToolOpener opener) { openers().options = std::move(opener); }
void TkvMainForm::SetReportListEditorOpener(ToolOpener opener) { openers().reportList = std::move(opener); }
void TkvMainForm::SetSchemaDesignerOpener(ToolOpener opener) { openers().schemaDesigner = std::move(opener); }
void TkvMainForm::SetStartFibers(std::function<void()> start) { openers().startFibers = std::move(start); }

TkvMainForm::TkvMainForm(bool openStartPages, QWidget* parent) : QMainWindow(parent) {
  // Set before anything else, because code run from this constructor, the start pages above all,
  // may already call kvMainForm().
  instance() = this;
  setObjectName(QStringLiteral("kvMainForm"));
  setWindowTitle(QStringLiteral("Kavrin"));
  QFont f(QStringLiteral("Tahoma"));
  f.setPixelSize(11);
  setFont(f);

  auto* host = new QWidget(this);
  auto* layout = new QHBoxLayout(host);
  // The navigation bar is a child of host but not in its layout, so the left margin keeps its
  // strip from covering the tabs.
  layout->setContentsMargins(KvNavBar::stripWidth(), 0, 0, 0);
  pages_ = new QTabWidget(host);
  pages_->setObjectName(QStringLiteral("cxpgMainPageControl"));
  pages_->setMovable(true);
  pages_->setTabsClosable(true);
  pages_->setDocumentMode(true);
  layout->addWidget(pages_);
  navBar_ = new KvNavBar(host);
  navBar_->setObjectName(QStringLiteral("dxNavBar1"));
  setCentralWidget(host);
  connect(navBar_, &KvNavBar::linkClicked, this, &TkvMainForm::NavLinkClicked);

  tabMenu_ = new QMenu(this);
  tabMenu_->setObjectName(QStringLiteral("pmTabPopupMenu"));
  tabMenu_->addAction(QStringLiteral("Odśwież"))->setEnabled(false);
  tabMenu_->addAction(QStringLiteral("Przypnij kartę"))->setEnabled(false);
  undockAction_ = tabMenu_->addAction(QStringLiteral("Oddokuj"), this, [this] { UndockActiveTab(QCursor::pos()); });
  tabMenu_->addSeparator();
  closeTabAction_ = tabMenu_->addAction(QStringLiteral("Zamknij kartę"), this, &TkvMainForm::CloseActiveTab);
  closeOthersAction_ = tabMenu_->addAction(QStringLiteral("Zamknij inne karty"), this, &TkvMainForm::CloseOtherTabs);
  tabMenu_->addSeparator();
  startPageAction_ = tabMenu_->addAction(QStringLiteral("Uruchamiaj przy starcie"), this, &TkvMainForm::ToggleStartPage);
  startPageAction_->setCheckable(true);

  connect(pages_, &QTabWidget::currentChanged, this, &TkvMainForm::ActiveTabChanged);
  // The signal covers the whole application; FocusChanged sorts out the moves that concern the
  // active page.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { FocusChanged(now); });
  // Clicking a tab's close button merely emits this signal; the tab goes away only if
  // CloseTabAsked removes it.
  connect(pages_, &QTabWidget::tabCloseRequested, this, &TkvMainForm::CloseTabAsked);

  // The number of widths sets the number of panels: the update methods write panels_[0] to
  // panels_[4] without a range check, so at least five must stay.
  const int widths[] = {100, 200, 200, 150, 80};
  for (int w : widths) {
    auto* panel = new QLabel(this);
    panel->setMinimumWidth(w);
    statusBar()->addWidget(panel);
    panels_ << panel;
  }
  // Hidden is the default; the saved StatusBarVisible value further down may show it again.
  statusBar()->hide();

  for (int key : {Qt::Key_F8, Qt::Key_F9, Qt::Key_F10, Qt::Key_F11, Qt::Key_F12}) {
    // Five keys with two modifier sets make ten shortcuts. Both sets run the same command, as the
    // lambda passes on the bare key.
    for (auto mods : {Qt::CTRL | Qt::SHIFT, Qt::CTRL | Qt::SHIFT | Qt::ALT}) {
      auto* sc = new QShortcut(QKeySequence(mods | key), this);
      // Remembered so that eventFilter leaves these keys to the window instead of offering them to
      // the page.
      ownShortcuts_ << sc->key();
      connect(sc, &QShortcut::activated, this, [this, key] { DeveloperKey(key); });
    }
  }
  // Ctrl+PageUp and Ctrl+PageDown are left out of ownShortcuts_ on purpose of order: the active
  // page may take them first.
  auto* prev = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageUp), this);
  connect(prev, &QShortcut::activated, this, [this] {
    // Hidden tabs are skipped and there is no wrap-around: from tab 3 with tab 2 hidden it goes to
    // tab 1, and from the first tab nothing happens.
    for (int i = pages_->currentIndex() - 1; i >= 0; --i)
      if (pages_->isTabVisible(i)) return pages_->setCurrentIndex(i);
  });
  auto* next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_PageDown), this);
  connect(next, &QShortcut::activated, this, [this] {
    for (int i = pages_->currentIndex() + 1; i < pages_->count(); ++i)
      if (pages_->isTabVisible(i)) return pages_->setCurrentIndex(i);
  });

  // Key events go to the focused control, not to the window, so the filter sits on the
  // application; the destructor takes it off again.
  qApp->installEventFilter(this);

  UpdateStatusBar();
  // Must come before LoadFavorites, which links items and a group that are made here.
  BuildNavBar();
  LoadFavorites();
  if (auto key = KvSettings::user().openKey(kOptionsKey, false))
    if (auto visible = key->readBool(QStringLiteral("StatusBarVisible"))) statusBar()->setVisible(*visible);
  if (openStartPages) {
    // An error is shown and goes no further, since an exception leaving the constructor would mean
    // no main window at all.
    try {
      // Opened by name, as the page's own docking flag says.
      KvStartPages::OpenAll([](const QString& name) {
        IKvPageOpener* opener = KvPageOpener::Instance();
        if (!opener) throw EKvError(QStringLiteral("Nie można otworzyć strony %1").arg(name));
        opener->OpenPageByName(name);
      });
    } catch (const std::exception& e) {
      KvUiService::instance().showError(kvErrorText(e));
    }
  }
}

TkvMainForm::~TkvMainForm() {
  qApp->removeEventFilter(this);
  KvSettings& settings = KvSettings::user();
  settings.deleteKey(QStringLiteral("MainMenu"));
  // isVisibleTo(this) reads the bar's own state. By now the window itself is usually hidden, and
  // isVisible() would then store false for a bar the user had switched on.
  if (auto key = settings.openKey(kOptionsKey, true))
    key->writeBool(QStringLiteral("StatusBarVisible"), statusBar()->isVisibleTo(this));
  // The favourites are read from the navigation bar, which still exists here; child widgets are
  // deleted after this destructor body.
  SaveFavorites();
  settings.sync();
  // A window created later has put itself in this place, and its registration must survive the end
  // of this one.
  if (instance() == this) instance() = nullptr;
}

QObject* TkvMainForm::ActivePageForm() { return CurrentPage(); }

QObject* TkvMainForm::PageHostControl() { return pages_; }

QWidget* TkvMainForm::CurrentPage() { return pages_->currentWidget(); }

// value() returns nullptr for an index out of range.
QLabel* TkvMainForm::StatusPanel(int index) const { return panels_.value(index); }

// The tab widget becomes the form's parent. The returned index holds only until tabs are moved,
// added before it or removed.
int TkvMainForm::DockForm(QWidget* form, const QString& caption) {
  const int index = pages_->addTab(form, caption);
  pages_->setCurrentIndex(index);
  return index;
}

// Needs a current user, as the pointer is used without a test.
void TkvMainForm::UpdateStatusBar() {
  setWindowTitle(QStringLiteral("Kavrin"));
  TUser* user = CurrentUser();
  panels_[0]->setText(QStringLiteral("(UID : %1)").arg(user->UzytkownikID()));
  // Both names go into one arg call, so a percent sign followed by a digit in the first is not
  // taken for a placeholder of the second.
  panels_[1]->setText(QStringLiteral(" %1 %2").arg(user->Imie().toUpper(), user->Nazwisko().toUpper()));
  panels_[2]->setText(QStringLiteral(" %1 %2 : %3").arg(QStringLiteral("Kavrin"), fileVersion()).arg(SchemaInstance()->Version()));
  panels_[3]->setText(QStringLiteral("(SID : %1)").arg(user->SesjaID()));
  UpdateDatabasePanel();
}

void TkvMainForm::UpdateDatabasePanel() {
  TUser* user = CurrentUser();
  QString driver, defName, database;
  if (KvConnection* c = user->Connection()) {
    driver = QStringLiteral("PG");
    defName = c->connectionDefName();
    // A failing database name must not cost the rest of the panel; it then shows empty brackets.
    try {
      database = c->database();
    } catch (const std::exception&) {
      database.clear();
    }
  }
  // Width 3 pads on the left with spaces: 7 becomes "  7", while 1234 stays whole.
  const QString client = QStringLiteral("%1").arg(user->KlientID(), 3);
  QLabel* panel = panels_[4];
  QFont font = panel->font();
  // Both branches set text, colour and weight, so switching tracing off undoes everything that
  // switching it on did.
  if (user->Tracing()) {
    panel->setText(QStringLiteral("(DB [TRACING] : %1 %2 [%3] KLIENT : %4)").arg(driver, defName, database, client));
    panel->setStyleSheet(QStringLiteral("color: red;"));
    font.setBold(true);
  } else {
    panel->setText(QStringLiteral("(DB : %1 %2 [%3] KLIENT : %4)").arg(driver, defName, database, client));
    panel->setStyleSheet(QStringLiteral("color: black;"));
    font.setBold(false);
  }
  panel->setFont(font);
}

// Each build makes new groups and replaces favorites_ and options_, so LoadFavorites has to run
// again after a rebuild.
void TkvMainForm::BuildNavBar() {
  navBar_->beginUpdate();
  navBar_->clear();
  // The data module may be absent; the bar is then built without icons.
  const KvGuiImageList* images = kvGUIDataModule() ? &kvGUIDataModule()->Images() : nullptr;
  auto icon = [images](int index) { return images ? images->Icon(index) : QIcon(); };
  favorites_ = navBar_->addGroup(QStringLiteral("Ulubione"));
  favorites_->icon = icon(17);
  navBar_->setDropGroup(favorites_);
  options_ = navBar_->addGroup(QStringLiteral("Opcje"));
  options_->alignBottom = true;
  options_->icon = icon(16);
  // This item carries no menu node; NavLinkClicked knows it by its group and returns before
  // reading the data.
  KvNavBarItem* optionsItem = navBar_->addItem(QStringLiteral("Opcje"));
  optionsItem->icon = icon(16);
  navBar_->addLink(options_, optionsItem);
  AddMenuNodes(GUIMenuApp(), nullptr);
  navBar_->endUpdate();
}

// Walks the menu tree depth first: a node with children becomes a collapsed group, a leaf becomes
// an item. An invisible node hides its whole branch.
void TkvMainForm::AddMenuNodes(TKvGUIMenuCompositeBase* node, KvNavBarGroup* group) {
  const KvGuiImageList* images = kvGUIDataModule() ? &kvGUIDataModule()->Images() : nullptr;
  for (int i = 0; i < node->GetCount(); ++i) {
    TKvGUIMenuCompositeBase* child = node->GetChild(i);
    if (!child || !child->Visible()) continue;
    if (!child->HasChildren()) {
      KvNavBarItem* item = navBar_->addItem(kvNavBarCaption(child->Caption()));
      // The link back to the menu node, by which clicks open it and favourites are matched and
      // saved.
      item->data = child;
      item->enabled = child->Enabled();
      int image = child->ImageIndex();
      // -1 means the node names no icon of its own. The default one is tried next, and if that
      // raises, the entry simply stays without an icon.
      if (image == -1) {
        try {
          image = child->GetDefaultIconImageIndex();
        } catch (const std::exception&) {
          image = -1;
        }
      }
      if (images && image >= 0) item->icon = images->Icon(image);
      // A leaf at the top level has no group and gets no link, but LoadFavorites can still find
      // it, as it searches the items and not the groups.
      if (group) navBar_->addLink(group, item);
    } else {
      KvNavBarGroup* sub = navBar_->addGroup(kvNavBarCaption(child->Caption()), group);
      if (images && child->ImageIndex() != -1) sub->icon = images->Icon(child->ImageIndex());
      sub->expanded = false;
      AddMenuNodes(child, sub);
    }
  }
}

void TkvMainForm::LoadFavorites() {
  auto key = KvSettings::user().openKey(kFavoritesKey, false);
  if (!key) return;
  // Favourites are kept by the GUIDs of their menu nodes, which survive a
  // change of the menu; an entry whose node is gone is skipped.
  for (const QString& guid : key->keyNames()) {
    TKvGUIMenuCompositeBase* node = GUIMenuApp()->FindByItemGUID(guid);
    if (!node) continue;
    for (KvNavBarItem* item : navBar_->items())
      if (item->data == node) {
        navBar_->addLink(favorites_, item);
        break;
      }
  }
}

void TkvMainForm::SaveFavorites() {
  KvSettings& settings = KvSettings::user();
  // Deleting the old key first keeps removed favourites from coming back. It also drops for good
  // the saved entries whose menu node was not found at loading, as they have no link to be written
  // from.
  settings.deleteKey(kFavoritesKey);
  auto key = settings.openKey(kFavoritesKey, true);
  if (!key || !favorites_) return;
  // Each favourite is a subkey named by the GUID, with no values in it; LoadFavorites reads just
  // the names.
  for (KvNavBarItem* item : favorites_->links())
    if (auto* node = qobject_cast<TKvGUIMenuCompositeBase*>(item->data.data())) key->openKey(node->GUID(), true);
}

void TkvMainForm::NavLinkClicked(KvNavBarGroup* group, KvNavBarItem* item, Qt::KeyboardModifiers modifiers) {
  // Ctrl+click in the favourites removes the link instead of opening the page; the item and its
  // links in other groups stay.
  if (group == favorites_ && (modifiers & Qt::ControlModifier)) {
    navBar_->removeLink(favorites_, item);
    return;
  }
  navBar_->setExpanded(false);
  // Lets the bar collapse and repaint before a dialog or a slow page opening takes over.
  QCoreApplication::processEvents();
  if (group == options_) {
    if (openers().options) {
      openers().options(this);
    } else {
      TKvAppCustomizationForm dialog;
      dialog.showModal();
    }
    return;
  }
  auto* entry = qobject_cast<TKvGUIMenuComponent*>(item->data.data());
  // Enabled is asked again because the item's own flag was copied when the bar was built and may
  // be out of date.
  if (!entry || !entry->CanOpenInTab() || !entry->Enabled()) return;
  try {
    entry->Open();
  } catch (const std::exception& e) {
    KvUiService::instance().showError(kvErrorText(e));
  }
}

// Takes the bare key, without modifiers. Errors of every command end in one message here.
void TkvMainForm::DeveloperKey(int key) {
  TUser* user = CurrentUser();
  try {
    switch (key) {
      case Qt::Key_F8:
        statusBar()->setVisible(!statusBar()->isVisibleTo(this));
        break;
      case Qt::Key_F9:
      case Qt::Key_F11: {
        const bool reports = key == Qt::Key_F9;
        if (!KvPermissions::Has(reports ? QStringLiteral("narzprog_raporty.show")
                                            : QStringLiteral("narzprog_schemat.show")))
          throw EKvError(QStringLiteral("Brak uprawnień do otwarcia narzędzi programisty"));
        openTool(reports ? openers().reportList : openers().schemaDesigner, this);
        break;
      }
      case Qt::Key_F10: {
        // The user's flag decides the new state and the connections are set to it, not flipped one
        // by one, so they cannot drift apart.
        const bool tracing = !user->Tracing();
        user->SetTracing(tracing);
        KvConnectionManager& manager = KvConnectionManager::instance();
        for (const QString& name : manager.connectionNames())
          if (KvConnection* c = manager.find(name)) c->setTracing(tracing);
        // The user's connection is set separately in case the manager does not list it; setting
        // the same value twice changes nothing.
        if (KvConnection* c = user->Connection()) c->setTracing(tracing);
        UpdateDatabasePanel();
        break;
      }
      case Qt::Key_F12:
        user->RefreshPermissions();
        KvUiService::instance().showInfo(QStringLiteral("Uprawnienia zostały odświeżone"));
        break;
      default:
        break;
    }
  } catch (const std::exception& e) {
    KvUiService::instance().showError(kvErrorText(e));
  }
}

void TkvMainForm::FocusChanged(QWidget* now) {
  // The page on the active tab remembers its focused control as the focus
  // moves inside it: by the time the active tab has changed, the switch has
  // already taken the focus away from the page it leaves.
  QWidget* form = CurrentPage();
  IKvDockedForm* page = docked(form);
  // Focus that moves to the navigation bar, another window or nowhere leaves the remembered
  // control as it was, and so does a page with a modal child.
  if (!page || !now || !form->isAncestorOf(now) || page->HasFormModalChildren()) return;
  page->SaveFocus();
}

// When the last tab goes, the index is -1: the widget is then null and nothing is restored.
void TkvMainForm::ActiveTabChanged(int index) {
  QWidget* form = pages_->widget(index);
  if (IKvDockedForm* now = docked(form))
    if (!now->HasFormModalChildren()) now->RestoreFocus();
  PlaceOptionsButton();
}

void TkvMainForm::PlaceOptionsButton() {
  // The active tab carries the button. A removed tab takes its buttons with
  // it (the tab bar deletes them), so each placement makes its own button
  // and no other reference to it is kept.
  QTabBar* bar = pages_->tabBar();
  const int index = pages_->currentIndex();
  for (int i = 0; i < bar->count(); ++i)
    if (i != index)
      if (QWidget* old = bar->tabButton(i, QTabBar::LeftSide)) {
        // setTabButton only hides the button it replaces, so the old one is deleted here, and
        // later rather than at once because this may run inside its own click.
        bar->setTabButton(i, QTabBar::LeftSide, nullptr);
        old->deleteLater();
      }
  // A button already in place is kept, so calling this repeatedly is harmless.
  if (index < 0 || bar->tabButton(index, QTabBar::LeftSide)) return;
  auto* button = new QToolButton(bar);
  button->setObjectName(QStringLiteral("tabOptionsButton"));
  button->setText(QStringLiteral("▾"));
  button->setToolTip(QStringLiteral("Opcje"));
  button->setAutoRaise(true);
  connect(button, &QToolButton::clicked, this, [this] {
    // The states are worked out at each opening, since pages, permissions and modal children
    // change between two openings.
    PrepareTabPopupMenu();
    tabMenu_->popup(QCursor::pos());
  });
  bar->setTabButton(index, QTabBar::LeftSide, button);
}

void TkvMainForm::PrepareTabPopupMenu() {
  QWidget* form = CurrentPage();
  IKvDockedForm* page = docked(form);
  const bool modalChildren = page && page->HasFormModalChildren();
  closeTabAction_->setEnabled(form && !modalChildren);
  closeOthersAction_->setEnabled(pages_->count() > 1);
  undockAction_->setEnabled(page && !modalChildren);
  // Starts from disabled and unchecked, which is what remains for a form without a positive page
  // ID.
  startPageAction_->setEnabled(false);
  startPageAction_->setChecked(false);
  if (!page || page->PageID() <= 0) return;
  try {
    startPageAction_->setEnabled(!KvStartPages::IsRoleStartPage(page->PageID()));
    startPageAction_->setChecked(KvStartPages::IsUserStartPage(page->PageID()));
  } catch (const std::exception&) {
    // The second query may fail after the first has already enabled the action, so it is disabled
    // again.
    startPageAction_->setEnabled(false);
  }
}

// Does not ask about unsaved changes; callers do that first. It may also refuse, so a caller
// cannot take the tab as gone afterwards.
void TkvMainForm::DestroyTab(int index) {
  QWidget* form = pages_->widget(index);
  // Code of the form waits (a dialog, a message box, a window modal to it):
  // it resumes in the form, which therefore stays.
  if (IKvDockedForm* page = docked(form); page && page->HasFormModalChildren()) return;
  // removeTab leaves the page widget alive, hence the explicit delete below.
  pages_->removeTab(index);
  if (form) {
    try {
      // Gives the form its close event before it is deleted. Neither a refusal nor an exception
      // there stops the deletion.
      form->close();
    } catch (const std::exception&) {
    }
    delete form;
  }
  PlaceOptionsButton();
}

void TkvMainForm::CloseTabAsked(int index) {
  QWidget* form = pages_->widget(index);
  if (IKvDockedForm* page = docked(form)) {
    if (!page->CloseQuery(true)) return;
  }
  DestroyTab(index);
}

// Closing a tab from the pop-up asks its form like the tab's close button
// does: closing without asking lost unsaved edits and cached updates.
void TkvMainForm::CloseActiveTab() {
  const int index = pages_->currentIndex();
  if (index < 0) return;
  IKvDockedForm* page = docked(pages_->widget(index));
  // Returns before the question, because DestroyTab would refuse this page whatever the answer.
  if (page && page->HasFormModalChildren()) return;
  CloseTabAsked(index);
}

void TkvMainForm::CloseOtherTabs() {
  QWidget* keep = CurrentPage();
  // Runs from the last tab to the first, so a removal does not shift the tabs still to visit: with
  // four tabs and tab 1 kept, the order is 3, 2, 0.
  for (int i = pages_->count() - 1; i >= 0; --i) {
    QWidget* form = pages_->widget(i);
    if (form == keep) continue;
    if (IKvDockedForm* page = docked(form))
      if (!page->CloseQuery(true)) return;
    // The index is looked up again, so the right tab goes even if tabs moved while the form was
    // asking.
    DestroyTab(pages_->indexOf(form));
  }
}

void TkvMainForm::UndockActiveTab(const QPoint& globalPos) {
  QWidget* form = CurrentPage();
  IKvDockedForm* page = docked(form);
  if (!page || page->HasFormModalChildren()) return;
  // The form outlives its removal from the tabs, so page is still valid for Undock.
  pages_->removeTab(pages_->currentIndex());
  PlaceOptionsButton();
  page->Undock(globalPos);
}

void TkvMainForm::ToggleStartPage() {
  IKvDockedForm* page = docked(CurrentPage());
  if (!page || page->PageID() <= 0) return;
  try {
    // Qt flips a checkable action before it reports the click, so isChecked() is already the state
    // the user wants.
    KvStartPages::SetUserStartPage(page->PageID(), startPageAction_->isChecked());
  } catch (const std::exception& e) {
    KvUiService::instance().showError(kvErrorText(e));
  }
}

// Tabs come first, then visible top-level windows; hidden windows are left out, and so are not
// asked at closing.
QList<QWidget*> TkvMainForm::OpenPageForms() const {
  QList<QWidget*> out;
  for (int i = 0; i < pages_->count(); ++i)
    if (docked(pages_->widget(i))) out << pages_->widget(i);
  // Page forms shown as windows of their own (undocked pages among them).
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != this && w->isVisible() && docked(w) && !out.contains(w)) out << w;
  return out;
}

bool TkvMainForm::CloseQueryAll() {
  // A caller waits for a window (a page modal to a page or to this window,
  // a dialog): its code resumes only when that window closes, so the
  // application waits for it.
  if (KvModalScheduler::Instance().WaitingCount() > 0) {
    KvUiService::instance().showInfo(
        QStringLiteral("Nie można zamknąć okna\r\nZamknij wszystkie otwarte, podrzędne okienka"));
    return false;
  }
  // Ask every page form first, tabs and windows alike, without discarding
  // anything; a No at the last question must keep every change.
  const QList<QWidget*> forms = OpenPageForms();
  // The first refusal stops the closing while every form is still open and unchanged by it.
  for (QWidget* form : forms)
    if (!docked(form)->CloseQuery(false)) return false;
  if (KvUiService::instance().messageDialog(QStringLiteral("Czy zamknąć aplikację?"), mtConfirmation,
                                           kvButtons({mbYes, mbNo}), mbNo, {}) != mrYes)
    return false;
  // Guarded pointers, because destroying the tabs may also delete some of these windows.
  QList<QPointer<QWidget>> windows;
  for (QWidget* form : forms) {
    // Changes are dropped only here, after the last Yes; from this point there is no way back.
    docked(form)->DiscardChanges();
    // A docked form is not a window and goes with its tab below; an undocked one has to be
    // collected for separate removal.
    if (form->isWindow()) windows << form;
  }
  // Stops the tab area from repainting for each tab that disappears.
  pages_->setUpdatesEnabled(false);
  for (int i = pages_->count() - 1; i >= 0; --i) DestroyTab(i);
  pages_->setUpdatesEnabled(true);
  for (const QPointer<QWidget>& window : windows)
    if (window) {
      window->hide();
      window->deleteLater();
    }
  return true;
}

void TkvMainForm::closeEvent(QCloseEvent* event) {
  // Once confirmed, a further close event, such as one that quit() may cause, does not ask again.
  if (!closeConfirmed_ && !CloseQueryAll()) {
    event->ignore();
    return;
  }
  closeConfirmed_ = true;
  SavePlacement();
  event->accept();
  // The application ends with its main window, also when some other window
  // is still shown: the fibers' loop returns, then the application's loop.
  KvModalScheduler::Instance().Terminate();
  // Outside a running event loop there is nothing to quit.
  if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::quit();
}

void TkvMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (shownOnce_) return;
  // Set before RestorePlacement, whose showMaximized() can bring another show event.
  shownOnce_ = true;
  RestorePlacement();
  // Posted, not called, so the start waits until this showing is finished and control is back in
  // the event loop. Qt deletes the event.
  QCoreApplication::postEvent(this, new QEvent(WM_KV_START_FIBERS));
}

bool TkvMainForm::event(QEvent* event) {
  if (event->type() == WM_KV_START_FIBERS) {
    if (openers().startFibers) openers().startFibers();
    return true;
  }
  return QMainWindow::event(event);
}

// Works in two steps. ShortcutOverride comes first and offers the key to the active page; if the
// page takes it, the combination is noted in swallowKey_ and the KeyPress that follows is stopped
// before it reaches the control.
bool TkvMainForm::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  // Dialogs and undocked pages have a window of their own, so their keys pass untouched.
  if (!widget || !widget->isWidgetType() || widget->window() != this) return false;
  auto* ke = static_cast<QKeyEvent*>(event);
  const int key = ke->keyCombination().toCombined();
  if (type == QEvent::KeyPress) {
    // The key a page form's shortcut took does not reach the control.
    const bool swallow = swallowKey_ != 0 && swallowKey_ == key;
    // Cleared at each key press, so one taken shortcut stops at most one press and a later,
    // different key is not lost.
    swallowKey_ = 0;
    return swallow;
  }
  switch (ke->key()) {
    // A modifier pressed alone is no shortcut yet.
    case Qt::Key_Control: case Qt::Key_Shift: case Qt::Key_Alt: case Qt::Key_Meta: case Qt::Key_unknown: return false;
    default: break;
  }
  // The window's own shortcuts first.
  if (ownShortcuts_.contains(QKeySequence(key))) return false;
  IKvDockedForm* page = docked(CurrentPage());
  if (!page || !page->IsShortCut(key)) return false;
  swallowKey_ = key;
  // Accepting the override tells Qt to deliver the key as a plain key press, so a window shortcut
  // on the same keys does not fire.
  event->accept();
  return true;
}

void TkvMainForm::SavePlacement() {
  auto key = KvSettings::user().openKey(kPlacementKey, true);
  if (!key) return;
  // The geometry of the unmaximized window, so that a window closed maximized still has a sensible
  // size to return to.
  const QRect g = normalGeometry();
  key->writeInteger(QStringLiteral("Height"), g.height());
  key->writeInteger(QStringLiteral("Left"), g.x());
  key->writeInteger(QStringLiteral("Top"), g.y());
  key->writeInteger(QStringLiteral("Width"), g.width());
  // Stored as 0 for normal, 1 for minimized and 2 for maximized.
  key->writeInteger(QStringLiteral("WindowState"), isMaximized() ? 2 : isMinimized() ? 1 : 0);
}

void TkvMainForm::RestorePlacement() {
  auto key = KvSettings::user().openKey(kPlacementKey, false);
  if (!key) {
    showMaximized();
    return;
  }
  const auto h = key->readInteger(QStringLiteral("Height"));
  const auto l = key->readInteger(QStringLiteral("Left"));
  const auto t = key->readInteger(QStringLiteral("Top"));
  const auto w = key->readInteger(QStringLiteral("Width"));
  // Applied only when all four values are present, and before maximizing, so it becomes the size
  // the window returns to.
  if (h && l && t && w) setGeometry(*l, *t, *w, *h);
  // A missing state counts as maximized. A stored 1 opens as a normal window, so the program does
  // not start minimized.
  const int state = key->readInteger(QStringLiteral("WindowState")).value_or(2);
  if (state == 2) showMaximized();
}
