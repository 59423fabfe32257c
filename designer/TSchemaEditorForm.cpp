/*
 * Builds the designer window and ties it to the live schema. The constructor creates the widgets,
 * then the file actions, then starts designing, and only then fills the trees and lists from the
 * model; the destructor ends designing. Selecting a node or list item, or switching tabs, goes
 * through Inspect to one shared inspector. Its edits mark the whole schema modified, a successful
 * save clears that mark, and closing reads it together with the flags the model's items keep
 * themselves.
 */
#include "designer/TSchemaEditorForm.h"

#include "designer/KvDesignerDefinitionTabs.h"
#include "designer/KvDesignerFilter.h"
#include "designer/widgets/KvScriptEditor.h"
#include "designer/KvDesignerMenuTab.h"
#include "designer/KvDesignerPagesTab.h"
#include "designer/propeditors/KvDesignerPropEditors.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/model/TKvStyle.h"
#include "framework/core/persistence/KvPersistenceContext.h"
#include "framework/core/persistence/KvSchemaRows.h"
#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/core/providers/TKvProviderFactory.h"
#include "platform/db/conn/KvConnection.h"
#include "framework/core/session/TKvConnection.h"
#include "framework/core/session/TUser.h"
#include "framework/ui/actions/TKvAction.h"
#include "framework/ui/actions/TKvActionList.h"
#include "framework/ui/gui/TkvGUIDataModule.h"
#include "platform/base/KvErrorText.h"
#include "platform/base/KvUiService.h"
#include "platform/db/dataset/KvQueryDataSet.h"
#include "platform/widgets/propertygrid/KvPropertyGrid.h"
#include "scripting/TKvGlobalScript.h"
#include "shell/forms/TkvConnectionInfoForm.h"
#include "shell/pages/TKvUIApp.h"
#include "shell/pages/TKvUICustomPage.h"

#include <QtCore/QUrl>
#include <QtGui/QTextCharFormat>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDockWidget>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("Kavrin");

void warnOk(const QString& text) {
  KvUiService::instance().messageDialog(text, mtWarning, kvButtons({mbOK}), mbOK);
}

// Takes the icon from the application's data module when there is one. Otherwise a private image
// list, created on the first such call, serves the rest of the run.
QIcon guiIcon(int index) {
  if (TkvGUIDataModule* dm = kvGUIDataModule()) return dm->Images().Icon(index);
  static KvGuiImageList images;
  return images.Icon(index);
}

}  // namespace

TSchemaEditorForm::TSchemaEditorForm(QWidget* owner) : TKvBaseForm(QStringLiteral("SchemaEditorForm"), owner) {
  setWindowTitle(kCaption);
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
  resize(1098, 693);
  // The opener registers the editors as well before it creates the form, so this runs again on
  // that path; a form created directly gets its editors here.
  KvRegisterDesignerPropertyEditors();
  // The order matters: buildActions puts its actions on the toolbar made here, and create() fills
  // the widgets made here.
  buildWindow();
  buildActions();
  // Designing lasts exactly as long as the window: a step that fails ends it
  // again before the error leaves the constructor.
  SchemaInstance()->StartDesigning();
  designing_ = true;
  // A constructor that throws does not reach its own destructor, so the session is ended in the
  // handler. StartDesigning stands outside the try: if it fails itself, there is no session to
  // end.
  try {
    create();
  } catch (...) {
    designing_ = false;
    if (TKvSchema* s = SchemaIfAlive()) s->Designed();
    throw;
  }
}

TSchemaEditorForm::~TSchemaEditorForm() {
  // The inspector lets go of the objects before designing ends.
  if (inspector_) inspector_->Clear();
  // The schema may be gone before the window is; a null result then means there is nothing left to
  // end.
  if (designing_)
    if (TKvSchema* s = SchemaIfAlive()) s->Designed();
}

void TSchemaEditorForm::buildWindow() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  fileBar_ = new QToolBar(QStringLiteral("plik"), this);
  fileBar_->setObjectName(QStringLiteral("plik"));
  fileBar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  layout->addWidget(fileBar_);

  // A QMainWindow makes itself a top-level window even when it is given a parent. Reparenting it
  // with the plain Qt::Widget flag embeds it in the form, which is how the inspector can dock
  // inside the designer.
  inner_ = new QMainWindow(nullptr);
  inner_->setParent(this, Qt::Widget);
  inner_->setObjectName(QStringLiteral("innerWindow"));
  layout->addWidget(inner_, 1);

  pageControl_ = new QTabWidget(inner_);
  pageControl_->setObjectName(QStringLiteral("cxpcSchemaEditor"));
  inner_->setCentralWidget(pageControl_);

  // GUI: the dock panel "Moduły" (caption hidden) with the toolbar "schemat -
  // moduły" over the menu tree.
  auto* modules = new QMainWindow(nullptr);
  modules->setObjectName(QStringLiteral("cxtsModules"));
  modules->setCentralWidget(new QWidget(modules));
  auto* modulesDock = new QDockWidget(QStringLiteral("Moduły"), modules);
  modulesDock->setObjectName(QStringLiteral("dxdpGUI"));
  // An empty title bar widget is what hides the caption, and without dock features the panel can
  // be neither closed, moved nor floated.
  modulesDock->setTitleBarWidget(new QWidget(modulesDock));
  modulesDock->setFeatures(QDockWidget::NoDockWidgetFeatures);
  auto* modulesBody = new QWidget(modulesDock);
  auto* ml = new QVBoxLayout(modulesBody);
  ml->setContentsMargins(2, 2, 2, 2);
  auto* modulesBar = new QToolBar(QStringLiteral("schemat - moduły"), modulesBody);
  modulesBar->setObjectName(QStringLiteral("dxbMenu"));
  addMenu_ = new QMenu(QStringLiteral("Dodaj"), modulesBar);
  addMenu_->setObjectName(QStringLiteral("dxbsiAdd"));
  auto* addButton = new QToolButton(modulesBar);
  addButton->setText(QStringLiteral("Dodaj"));
  addButton->setMenu(addMenu_);
  addButton->setPopupMode(QToolButton::InstantPopup);
  modulesBar->addWidget(addButton);
  ml->addWidget(modulesBar);
  menuTree_ = new QTreeWidget(modulesBody);
  menuTree_->setObjectName(QStringLiteral("cxtlModules"));
  menuTree_->setColumnCount(2);
  menuTree_->setHeaderLabels({QStringLiteral("nazwa"), QStringLiteral("klasa")});
  menuTree_->header()->resizeSection(0, 220);
  ml->addWidget(menuTree_, 1);
  modulesDock->setWidget(modulesBody);
  modules->addDockWidget(Qt::LeftDockWidgetArea, modulesDock);
  modules->resizeDocks({modulesDock}, {345}, Qt::Horizontal);
  menuTab_ = new KvDesignerMenuTab(this, modulesBar, addMenu_);
  pageControl_->addTab(modules, QStringLiteral("GUI"));

  // Strony: the page tree.
  auto* pages = new QWidget;
  pages->setObjectName(QStringLiteral("cxtsPages"));
  auto* pl = new QVBoxLayout(pages);
  pl->setContentsMargins(2, 2, 2, 2);
  pagesTree_ = new QTreeWidget(pages);
  pagesTree_->setObjectName(QStringLiteral("cxtlPages"));
  pagesTree_->setColumnCount(7);
  pagesTree_->setHeaderLabels({QStringLiteral("ID"), QStringLiteral("Klasa"), QStringLiteral("indeks"),
                               QStringLiteral("Typ okna"), QStringLiteral("Dokowalna"), QStringLiteral("Aktywna"),
                               QStringLiteral("Produkcja")});
  // Shown as ID, Dokowalna, Aktywna, Produkcja, Klasa, Typ okna; "indeks" is hidden.
  for (int column : {pcDocked, pcActive, pcProduction})
    pagesTree_->header()->moveSection(pagesTree_->header()->visualIndex(column), column - pcDocked + 1);
  // The loop above moved Dokowalna, Aktywna and Produkcja, logical columns 4, 5 and 6, to the
  // visual places 1, 2 and 3 (4 - 4 + 1 and so on). Hiding goes by logical column, as do item
  // texts, so the pc constants stay valid whatever the order on screen.
  pagesTree_->setColumnHidden(pcIndex, true);
  pagesTree_->header()->resizeSection(0, 220);
  pl->addWidget(pagesTree_, 1);
  pagesTab_ = new KvDesignerPagesTab(this, pages, pl);
  pageControl_->addTab(pages, QStringLiteral("Strony"));

  // Tabs have to be added in the order of the Tab values. GUI and Strony took 0 and 1, so this one
  // lands at 2; a tab inserted before it shifts the index of each later one and calls for the same
  // change in the enum.
  datasetsList_ = addListTab(tabSchema, QStringLiteral("cxtsSchema"), QStringLiteral("Źródła danych"));
  datasetsList_->setObjectName(QStringLiteral("lvDatasets"));
  dataDictionaryList_ = addListTab(tabDataDictionary, QStringLiteral("cxtsDataDictionary"), QStringLiteral("Słownik kolumn"));
  dataDictionaryList_->setObjectName(QStringLiteral("lvDataDictionary"));
  variablesList_ = addListTab(tabVariables, QStringLiteral("cxtsVariables"), QStringLiteral("Zmienne"));
  variablesList_->setObjectName(QStringLiteral("lvVariables"));
  lookupsList_ = addListTab(tabLookups, QStringLiteral("cxtsLookups"), QStringLiteral("Lookup'y"));
  lookupsList_->setObjectName(QStringLiteral("lvLookups"));
  stylesList_ = addListTab(tabStyles, QStringLiteral("cxtsStyles"), QStringLiteral("Style"));
  stylesList_->setObjectName(QStringLiteral("lvStyles"));

  auto* script = new QWidget;
  script->setObjectName(QStringLiteral("cxtsGlobalScript"));
  auto* sl = new QVBoxLayout(script);
  sl->setContentsMargins(2, 2, 2, 2);
  globalScript_ = new KvScriptEditor(script);
  globalScript_->setObjectName(QStringLiteral("fsSyntaxMemo1"));
  sl->addWidget(globalScript_);
  pageControl_->addTab(script, QStringLiteral("Globalny skrypt"));
  definitionTabs_ = new KvDesignerDefinitionTabs(this, globalScript_);

  auto* history = new QWidget;
  history->setObjectName(QStringLiteral("cxtsHistory"));
  auto* hl = new QVBoxLayout(history);
  hl->setContentsMargins(2, 2, 2, 2);
  historyMemo_ = new QPlainTextEdit(history);
  historyMemo_->setObjectName(QStringLiteral("cxmHistory"));
  hl->addWidget(historyMemo_);
  pageControl_->addTab(history, QStringLiteral("Historia zmian schematu"));

  // The object inspector, docked on the right; it can only be hidden.
  inspectorDock_ = new QDockWidget(QStringLiteral("object inspector"), inner_);
  inspectorDock_->setObjectName(QStringLiteral("dxdpObjectInspector"));
  inspectorDock_->setFeatures(QDockWidget::DockWidgetClosable);
  inspectorDock_->setAllowedAreas(Qt::RightDockWidgetArea);
  auto* dockBody = new QWidget(inspectorDock_);
  auto* dl = new QVBoxLayout(dockBody);
  dl->setContentsMargins(0, 0, 0, 0);
  dl->setSpacing(0);
  auto* inspectorBar = new QToolBar(QStringLiteral("schemat - object inspector"), dockBody);
  inspectorBar->setObjectName(QStringLiteral("dxbObjectInspector"));
  dl->addWidget(inspectorBar);
  inspector_ = new KvPropertyGrid(dockBody);
  inspector_->setObjectName(QStringLiteral("cxrttiObjectInspector"));
  inspector_->SetPropertyFilter(&KvDesignerPropertyFilter);
  inspector_->SetNameColumnWidth(143);
  dl->addWidget(inspector_, 1);
  inspectorDock_->setWidget(dockBody);
  inner_->addDockWidget(Qt::RightDockWidgetArea, inspectorDock_);
  inner_->resizeDocks({inspectorDock_}, {300}, Qt::Horizontal);
  actExpandAll_ = new TKvAction(this);
  actExpandAll_->setObjectName(QStringLiteral("actObjectInspectorExpandAll"));
  actExpandAll_->setIcon(guiIcon(112));
  actExpandAll_->SetHint(QStringLiteral("Rozwiń wszystko"));
  actExpandAll_->SetOnExecute([this](QObject*) { inspector_->ExpandAllRows(); });
  inspectorBar->addAction(actExpandAll_);

  // The help pane: three lines, links open with the desktop.
  description_ = new QTextBrowser(this);
  description_->setObjectName(QStringLiteral("cxreDescription"));
  description_->setReadOnly(true);
  // The browser must not follow links itself, or it would try to load the target into this small
  // pane. It still emits anchorClicked, which is handled below.
  description_->setOpenLinks(false);
  const int lineHeight = description_->fontMetrics().lineSpacing();
  // Three text lines plus the frame and the document margin on both sides. With a line spacing of
  // 15, a frame of 1 and a margin of 4 that is 45 + 2 + 8 = 55 pixels.
  description_->setFixedHeight(lineHeight * 3 + 2 * description_->frameWidth() +
                               int(description_->document()->documentMargin() * 2));
  connect(description_, &QTextBrowser::anchorClicked, this,
          [](const QUrl& url) { KvUiService::instance().openWithDesktop(url.toString()); });
  layout->addWidget(description_);

  // Connected after the tabs are in place, because adding the first tab already changes the
  // current index, and at that moment the inspector and the help pane that Inspect uses did not
  // exist. Leaving a tab drops the inspected object.
  connect(pageControl_, &QTabWidget::currentChanged, this, [this] { Inspect(nullptr); });
  connect(inspector_, &KvPropertyGrid::FocusedRowChanged, this, [this] { ShowPropertyHelp(inspector_); });
  connect(inspector_, &KvPropertyGrid::PropertyChanged, this, [this] { inspectorPropertyChanged(); });
  // The signal also comes when the code sets the text. Without the flag, opening the window would
  // write the history straight back and mark the schema modified. A user's edit reaches the schema
  // object at once, and the database only with a save.
  connect(historyMemo_, &QPlainTextEdit::textChanged, this, [this] {
    if (loadingHistory_) return;
    SchemaInstance()->SetHistory(historyMemo_->toPlainText());
    SchemaChanged();
  });
  connect(menuTree_, &QTreeWidget::currentItemChanged, this, [this] { treeFocusChanged(menuTree_); });
  connect(pagesTree_, &QTreeWidget::currentItemChanged, this, [this] { treeFocusChanged(pagesTree_); });
}

QListWidget* TSchemaEditorForm::addListTab(Tab tab, const QString& name, const QString& caption) {
  auto* page = new QWidget;
  page->setObjectName(name);
  auto* l = new QVBoxLayout(page);
  l->setContentsMargins(2, 2, 2, 2);
  auto* list = new QListWidget(page);
  l->addWidget(list);
  const int at = pageControl_->addTab(page, caption);
  // Checked in debug builds only. FormShow selects its tab by the same enum, so the values and the
  // real positions have to agree.
  Q_ASSERT(at == tab);
  Q_UNUSED(at);
  Q_UNUSED(tab);
  // The list is captured so that one handler can serve all the list tabs.
  connect(list, &QListWidget::itemSelectionChanged, this, [this, list] { listSelectionChanged(list); });
  return list;
}

void TSchemaEditorForm::buildActions() {
  actions_ = new TKvActionList(this);
  // Each action goes into the action list and onto the toolbar, so the order of the calls below is
  // the order of the buttons.
  auto make = [this](const char* name, const QString& caption, int image, TKvAction::Handler run) {
    auto* a = new TKvAction(this);
    a->setObjectName(QLatin1String(name));
    a->SetCaption(caption);
    a->setIcon(guiIcon(image));
    a->SetOnExecute(std::move(run));
    actions_->AddAction(a);
    fileBar_->addAction(a);
    return a;
  };
  actSave_ = make("actSave", QStringLiteral("Zapisz GUI"), 6, [this](QObject*) { Save(); });
  // Lasts only until the next update cycle. The enabled state therefore says nothing about unsaved
  // work; wholeSchemaModified_ records that.
  actSave_->SetEnabled(false);
  // Every update cycle enables it again (after a save disabled it).
  actSave_->SetOnUpdate([](QObject* sender) { static_cast<TKvAction*>(sender)->SetEnabled(true); });
  actSaveToFile_ = make("actSaveToFile", QStringLiteral("Zapisz do pliku"), 6, [this](QObject*) { SaveToFile(); });
  actRefreshPermissions_ = make("actOdswiezUprawnienia", QStringLiteral("Odśwież uprawnienia"), 3,
                                [this](QObject*) { RefreshPermissions(); });
  actConnectionInfo_ = make("actConnectionInfo", QStringLiteral("Połączenie info"), 9, [this](QObject*) { ConnectionInfo(); });
  actClearCache_ = make("actClearCache", QStringLiteral("Czyść cache"), 0, [this](QObject*) { ClearCache(); });
}

void TSchemaEditorForm::create() {
  TKvSchema* schema = SchemaInstance();
  // The flag covers just this assignment, so that later typing is passed on to the schema.
  loadingHistory_ = true;
  historyMemo_->setPlainText(schema->History());
  loadingHistory_ = false;
  RefreshMenuTree();
  RefreshPagesTree();
  RefreshDatasetsList();
  RefreshDataDictionaryList();
  RefreshVariablesList();
  RefreshLookupsList();
  RefreshStylesList();
  globalScript_->setPlainText(TKvGlobalScript::instance()->GlobalScript());
  LoadCustomWindowClasses();
  if (ProviderFactory()->HasProviders())
    warnOk(QStringLiteral("Znaleziono aktywne DBProviders\r\nzmiany zostaną wprowadzone po ponownym uruchomieniu programu"));
  preparePageHistory();
}

void TSchemaEditorForm::preparePageHistory() {
  const QString vdqSql = QStringLiteral(
      "select * from cienie.kavrin_kavrin_strony_c where strona_id = :P1 order by data_utworzenia desc");
  const QString kavrinSql = QStringLiteral(
      "select * from _kavrin_cienie._kavrin_kavrin_strony_c_v2 where strona_id = :P1 order by data_utworzenia desc");
  KvPersistenceContext* ctx = KvPersistenceContext::CurrentOrNull();
  // Without a database connection no statement is chosen and no history dataset is made; the rest
  // of the designer is already filled by then.
  if (!ctx || !ctx->connection) return;
  // The statement follows the database flavour, not the exact database name
  // (a "kavrin_demo" database is of the kavrin flavour).
  switch (ctx->flavour) {
    case KvSqlFlavour::Vdq: pageHistorySql_ = vdqSql; break;
    case KvSqlFlavour::Kavrin: pageHistorySql_ = kavrinSql; break;
    // A flavour without its own statement gets the Vdq text and an error message naming the
    // database, then leaves before the dataset is created. pageHistorySql_ being set thus does not
    // imply that pageHistory_ is.
    default:
      pageHistorySql_ = vdqSql;
      KvUiService::instance().messageDialog(
          QStringLiteral("Nie zdefiniowano obsługi bazy ") + ctx->connection->database().toLower(), mtError,
          kvButtons({mbOK}), mbOK);
      return;
  }
  pageHistory_ = new KvQueryDataSet(this);
  pageHistory_->setObjectName(QStringLiteral("qPageHistory"));
  pageHistory_->setConnection(ctx->connection.data());
  pageHistory_->setSQL(pageHistorySql_);
  pageHistory_->paramByName(QStringLiteral("P1")).setAsInteger(0);
  // With P1 null the condition strona_id = :P1 holds for no row, so the first open fetches nothing
  // but still fails when the table cannot be read.
  pageHistory_->paramByName(QStringLiteral("P1")).clear();
  // The dataset object is kept even when opening fails, so code that uses pageHistory_ has to
  // check that it is open and not merely that it exists.
  try {
    pageHistory_->open();
  } catch (const std::exception& e) {
    // The shadow tables are optional: the pages tab shows no history then.
    qWarning("page history: %s", e.what());
  }
}

void TSchemaEditorForm::FormShow() {
  TKvBaseForm::FormShow();
  // The window starts on the GUI tab each time it is shown, whichever tab was current before.
  pageControl_->setCurrentIndex(tabModules);
  // The width is applied again because buildWindow set it before the window was laid out at its
  // shown size.
  inner_->resizeDocks({inspectorDock_}, {300}, Qt::Horizontal);
}

// --- whole schema --------------------------------------------------------------

void TSchemaEditorForm::SchemaChanged() {
  // Raised by inspector edits and by typing in the history memo. It covers the schema as a whole,
  // apart from the modified flags of single pages, datasets and other items.
  wholeSchemaModified_ = true;
  actSave_->SetEnabled(true);
}

void TSchemaEditorForm::Save() {
  // The inspector is detached before anything is written, here and in SaveToFile, so no row stays
  // bound to a schema object during the save.
  Inspect(nullptr);
  TKvProviderFactory* factory = ProviderFactory();
  if (factory->HasProviders()) {
    warnOk(QStringLiteral("Znaleziono aktywne DBProviders\r\nCzyszczenie cache"));
    // Live providers are cleared when the factory allows it. When it does not, the user decides:
    // No is the default, and any answer but Yes leaves before the schema is written, with the
    // modified mark untouched.
    if (factory->CanClear()) {
      factory->Clear();
    } else if (KvUiService::instance().messageDialog(
                   QStringLiteral("Nie można wyczyścić cache\r\nCzy na pewno zapisać schemat?"), mtWarning,
                   kvButtons({mbYes, mbNo}), mbNo, kCaption) != mrYes) {
      return;
    }
  }
  // The mark goes only when the save reports success. After a failed one the schema is still
  // listed as unsaved on closing, even though the action is disabled for the moment.
  if (SaveSchemaToDatabase()) wholeSchemaModified_ = false;
  actSave_->SetEnabled(false);
}

void TSchemaEditorForm::SaveToFile() {
  Inspect(nullptr);
  SaveSchemaToFiles();
}

void TSchemaEditorForm::RefreshPermissions() { CurrentUser()->RefreshPermissions(); }

void TSchemaEditorForm::ConnectionInfo() {
  TkvConnectionInfoForm form(this);
  form.describe(CurrentUser()->Connection());
  form.showModal();
}

void TSchemaEditorForm::ClearCache() {
  TKvProviderFactory* factory = ProviderFactory();
  if (!factory->HasProviders()) return;
  warnOk(QStringLiteral("Znaleziono aktywne DBProviders\r\nCzyszczenie cache"));
  // Providers that cannot be cleared are left as they are, and unlike in Save no question follows,
  // since nothing else depends on the answer.
  if (factory->CanClear()) factory->Clear();
}

// Collects one line per kind that has modified items, for example "Strony: a, b" for two changed
// pages, and leaves out kinds without any. An empty result means the window may close without
// asking.
QStringList TSchemaEditorForm::UnsavedChanges() const {
  QStringList lines;
  auto add = [&](const QString& kind, const QStringList& names) {
    if (!names.isEmpty()) lines << kind + QStringLiteral(": ") + names.join(QStringLiteral(", "));
  };
  QStringList pages;
  TKvUIApp* app = UIApp();
  // Entries of the application that are not TKvUICustomPage fail the cast and are skipped.
  for (int i = 0; i < app->GetCount(); ++i)
    if (auto* page = qobject_cast<TKvUICustomPage*>(app->GetItem(i)); page && page->Modified()) pages << page->Name();
  add(QStringLiteral("Strony"), pages);
  TKvSchema* schema = SchemaInstance();
  QStringList datasets, columns, variables, lookups;
  // Each collection of the schema may be null, which counts as having no changes.
  if (TKvDatasets* d = schema->Datasets())
    for (int i = 0; i < d->Count(); ++i)
      if (d->Items(i)->Modified()) datasets << d->Items(i)->Name();
  if (TKvDataDictionary* dd = schema->DataDictionary())
    for (int i = 0; i < dd->Fields()->Count(); ++i)
      if (dd->Fields()->Items(i)->Modified()) columns << dd->Fields()->Items(i)->Name();
  if (TKvVariables* v = schema->Variables())
    for (int i = 0; i < v->Count(); ++i)
      if (v->Items(i)->Modified()) variables << v->Items(i)->Name();
  if (TKvLookups* l = schema->Lookups())
    for (int i = 0; i < l->Count(); ++i)
      if (l->Items(i)->Modified()) lookups << l->Items(i)->Name();
  add(QStringLiteral("Źródła danych"), datasets);
  add(QStringLiteral("Kolumny"), columns);
  add(QStringLiteral("Zmienne"), variables);
  add(QStringLiteral("Lookup'y"), lookups);
  // An inspector edit sets this flag whatever object it touched, so a dataset changed there can
  // appear by name above and again through this line.
  if (wholeSchemaModified_) lines << QStringLiteral("Schemat (Zapisz GUI)");
  return lines;
}

bool TSchemaEditorForm::closeQuery() {
  const QStringList unsaved = UnsavedChanges();
  if (unsaved.isEmpty()) return true;
  const QString text = QStringLiteral("Nie zapisano wszystkich zmian do tabel\r\nKontynuować?\r\n\r\n") +
                       unsaved.join(QStringLiteral("\r\n"));
  // Yes closes the window without saving anything. No is the default, so confirming the box with
  // Enter keeps the window and the changes.
  return KvUiService::instance().messageDialog(text, mtInformation, kvButtons({mbYes, mbNo}), mbNo, kCaption) == mrYes;
}

// --- inspector -------------------------------------------------------------------

void TSchemaEditorForm::Inspect(QObject* object) {
  // A null object empties the inspector. The help pane is refreshed in the same step so that it
  // does not go on describing a row of the previous object.
  inspector_->SetShownObject(object);
  ShowPropertyHelp(inspector_);
}

void TSchemaEditorForm::inspectorPropertyChanged() {
  // The class and its method are both addressed by name through the meta-object, so the designer
  // needs no header of the editor settings classes.
  QObject* object = inspector_->ShownObject();
  // Editor settings tell their editors to redraw.
  if (object && object->inherits("TcxCustomEditProperties")) QMetaObject::invokeMethod(object, "Changed");
  // Any property edit counts as a change to the whole schema, including one on a page or dataset
  // that has a modified flag of its own.
  SchemaChanged();
  ShowPropertyHelp(inspector_);
}

void TSchemaEditorForm::ShowPropertyHelp(KvPropertyGrid* inspector) {
  // Cleared first, so that each early return below leaves the pane empty instead of showing old
  // help.
  description_->clear();
  if (!inspector || !inspector->ShownObject()) return;
  KvPropertyRow* row = inspector->FocusedRow();
  if (!row) return;
  QWidget* focus = QApplication::focusWidget();
  // Help appears only while the keyboard focus is in the inspector or in a widget inside it, such
  // as a cell editor. Selecting a node in a tree therefore shows the object's properties but
  // leaves the pane blank until the user enters the inspector.
  if (!focus || !(focus == inspector || inspector->isAncestorOf(focus))) return;
  try {
    const QString type = row->OwnerTypeName();
    const QString property = row->PropertyName();
    if (type.isEmpty() || property.isEmpty()) return;
    QTextCursor cursor(description_->document());
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    // Type "TKvUIPage" and property "Name" give a bold heading "TKvUIPage.Name", followed by the
    // help text and, on its own line, the link.
    cursor.insertText(type + QLatin1Char('.') + property, bold);
    cursor.insertBlock();
    // A fresh format is passed on purpose: text inserted without one would go on in the cursor's
    // bold.
    QTextCharFormat plain;
    if (!row->HelpText().isEmpty()) cursor.insertText(row->HelpText(), plain);
    if (!row->HelpUrl().isEmpty()) {
      cursor.insertBlock();
      QTextCharFormat link;
      // The anchor properties are what make the text clickable and let the browser emit
      // anchorClicked. Colour and underline have to be set by hand, because text inserted through
      // a cursor does not get the look of an HTML link.
      link.setAnchor(true);
      link.setAnchorHref(row->HelpUrl());
      link.setForeground(palette().link());
      link.setFontUnderline(true);
      cursor.insertText(row->HelpUrl(), link);
    }
  } catch (const std::exception& e) {
    // A row that fails while giving its texts is reported in a message and does not break the
    // focus change; whatever was already inserted stays in the pane.
    KvUiService::instance().showError(kvErrorText(e));
  }
}

void TSchemaEditorForm::listSelectionChanged(QListWidget* list) {
  QListWidgetItem* item = list->currentItem();
  // The selection signal also comes when an item is deselected, and the current item can outlive
  // its selection. In that case the inspector keeps the object it shows.
  if (!item || !item->isSelected()) return;
  Inspect(ItemObject(item));
}

void TSchemaEditorForm::treeFocusChanged(QTreeWidget* tree) {
  QTreeWidgetItem* node = tree->currentItem();
  // The current item becomes null when the tree is emptied, as in a rebuild. That is not treated
  // as a selection, so the inspector is left alone here.
  if (!node) return;
  Inspect(NodeObject(node));
}
