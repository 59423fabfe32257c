/*
 * Builds the pages tab (toolbar, add menus, tree popup, history grid) and carries out its commands
 * on the element behind the tree's current node. Commands take that element through FocusedElement
 * when they run, so the tree's current item is the state they all share. A change goes to the
 * element or the page cache first; the nodes are then removed, rebuilt or refreshed to match,
 * which makes node pointers short-lived while element pointers carry over a rebuild. Moving to
 * another node updates the enabled actions and reloads the history. Edits stay in memory until the
 * pages are saved, except for deleting a stored page and reverting to a history row, which write
 * to the database at once.
 */
#include "designer/KvDesignerPagesTab.h"

#include "designer/KvDesignerIcons.h"
#include "designer/KvDesignerLoading.h"
#include "designer/KvDesignerPageEntries.h"
#include "designer/TKvSchemaEditorPagesPagePropertiesFrm.h"
#include "designer/TKvSchemaEditorPropertiesEditorForm.h"
#include "designer/TSchemaEditorForm.h"
#include "designer/widgets/KvImageListEditor.h"
#include "framework/core/persistence/KvPersistenceContext.h"
#include "designer/KvDesignerActions.h"
#include "framework/ui/actions/TKvAction.h"
#include "framework/ui/elements/TKvUIContainer.h"
#include "framework/ui/elements/TKvUIEditItems.h"
#include "framework/ui/views/TKvUICustomView.h"
#include "platform/base/KvErrorText.h"
#include "platform/base/KvUiService.h"
#include "platform/base/meta/KvClassRegistry.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/db/dataset/KvField.h"
#include "platform/db/dataset/KvQueryDataSet.h"
#include "shell/forms/TKvCustomForm.h"
#include "shell/pages/TKvUIApp.h"
#include "shell/pages/TKvUICustomPage.h"
#include "shell/pages/TKvUIPage.h"

#include <QtCore/QEvent>
#include <QtCore/QUuid>
#include <QtGui/QDragMoveEvent>
#include <QtGui/QDropEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace {

const QString kCaption = QStringLiteral("Kavrin");

// Only an explicit Yes counts; any other way out of the box is a No. For the ReadOnly questions a
// No just passes false on, and the import still runs.
bool askYes(const QString& text, TMsgDlgButtons buttons = kvButtons({mbYes, mbNo})) {
  return KvUiService::instance().messageDialog(text, mtConfirmation, buttons, mbYes, kCaption) == mrYes;
}

void showError(const std::exception& e) { KvUiService::instance().showError(kvErrorText(e)); }

// Drops and drags of the page tree: copies only, into containers that take
// the element.
class PagesDropFilter : public QObject {
 public:
  PagesDropFilter(KvDesignerPagesTab* tab, QTreeWidget* tree) : QObject(tree), tab_(tab), tree_(tree) {}

 protected:
  // Returning true keeps the event from the tree, whose own drop handling would shift nodes
  // without touching the elements behind them.
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        // Enter and move events both derive from QDropEvent, so one cast serves the two cases.
        auto* e = static_cast<QDropEvent*>(event);
        if (e->source() != tree_) return false;
        if (target(e)) {
          e->setDropAction(Qt::CopyAction);
          e->accept();
        } else {
          e->ignore();
        }
        return true;
      }
      case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        // The target is worked out again at the drop, from the final position, instead of being
        // remembered from the last move.
        if (e->source() == tree_)
          if (QTreeWidgetItem* node = target(e)) tab_->DropCopy(dragged(), node);
        // The result is forced to a copy because the view that started the drag removes the
        // dragged rows when the drag ends as a move.
        e->setDropAction(Qt::CopyAction);
        e->accept();
        return true;
      }
      default: return false;
    }
  }

 private:
  // The mouse press that starts a drag also makes its node current, so the current item stands for
  // the dragged one and no drag data has to be decoded.
  TKvUIElement* dragged() const {
    return qobject_cast<TKvUIElement*>(TSchemaEditorForm::NodeObject(tree_->currentItem()));
  }
  // The events come from the viewport, so their position suits itemAt without mapping. Over empty
  // space there is no node and the result is null, which refuses the drop.
  QTreeWidgetItem* target(QDropEvent* e) const {
    QTreeWidgetItem* node = tree_->itemAt(e->position().toPoint());
    auto* element = qobject_cast<TKvUIElement*>(TSchemaEditorForm::NodeObject(node));
    return KvDesignerPagesTab::CanDrop(dragged(), element) ? node : nullptr;
  }
  KvDesignerPagesTab* tab_;
  QTreeWidget* tree_;
};

}  // namespace

// The form is the QObject parent, so it deletes this object with itself. form_ must be set before
// build runs, since the tree and the actions are reached through it.
KvDesignerPagesTab::KvDesignerPagesTab(TSchemaEditorForm* form, QWidget* tab, QVBoxLayout* layout)
    : QObject(form), form_(form) {
  setObjectName(QStringLiteral("pagesTab"));
  build(tab, layout);
}

// The action is made for the form under this name, and Action looks it up by the same name.
// Renaming one therefore means changing each lookup too.
TKvAction* KvDesignerPagesTab::makeAction(const QString& name, const QString& caption, int image,
                                          std::function<void()> run) {
  return KvDesignerMakeAction(form_, name, caption, image, std::move(run));
}

// Finds the menu of a path or makes it along with its missing parents. For "Nowy
// obiekt/ButtonsRow/Item" the last '/' is at 22: the title is "Item", and the call repeats with
// "Nowy obiekt/ButtonsRow", then with "Nowy obiekt", which has no '/' and becomes a toolbar
// button.
QMenu* KvDesignerPagesTab::subMenu(const QString& path) {
  for (const auto& [p, menu] : menus_)
    if (p == path) return menu;
  const int cut = int(path.lastIndexOf(QLatin1Char('/')));
  // Without a '/' cut is -1, so mid(0) yields the whole path as the title.
  const QString title = path.mid(cut + 1);
  QMenu* menu = nullptr;
  if (cut < 0) {
    menu = new QMenu(title, bar_);
    auto* button = new QToolButton(bar_);
    button->setText(title);
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    bar_->addWidget(button);
  } else {
    menu = subMenu(path.left(cut))->addMenu(title);
  }
  menu->setObjectName(path);
  menus_.append({path, menu});
  return menu;
}

// Runs once, from the constructor. All actions have to exist before the closing updateActions,
// which fetches them by name.
void KvDesignerPagesTab::build(QWidget* tab, QVBoxLayout* layout) {
  QTreeWidget* tree = form_->PagesTree();
  bar_ = new QToolBar(QStringLiteral("schemat - strony"), tab);
  bar_->setObjectName(QStringLiteral("dxbPages"));
  layout->insertWidget(0, bar_);

  // 1-3: the add entries, in the table's order within each sub-menu.
  subMenu(QStringLiteral("Nowa strona"));
  subMenu(QStringLiteral("Nowy obiekt"));
  subMenu(QStringLiteral("Nowy widok"));
  for (const KvPageAddEntry& entry : KvPageAddEntries()) {
    // The callback keeps a reference to the row. That holds because the table is a static that
    // outlives the menus.
    TKvAction* a = makeAction(QLatin1String(entry.action), QLatin1String(entry.entry), entry.image,
                              [this, &entry] { Add(entry); });
    subMenu(QLatin1String(entry.menu))->addAction(a);
    addActions_.append({a, &entry});
  }
  // Classes may be registered after the tab is built, so the add entries are checked again each
  // time one of these menus opens. The loop covers the menus made so far, nested ones included;
  // "Zapisz..." comes later and has no add entries.
  for (const auto& [path, menu] : menus_)
    connect(menu, &QMenu::aboutToShow, this, [this] { UpdateAddEntries(); });

  // 4: the tab's own entries.
  auto add = [this](const char* name, const QString& caption, int image, std::function<void()> run) {
    TKvAction* a = makeAction(QLatin1String(name), caption, image, std::move(run));
    bar_->addAction(a);
    return a;
  };
  add("actPagesDel", QStringLiteral("Usuń"), 2, [this] { Delete(); });
  add("actPagesNodeUp", QStringLiteral("Up"), 45, [this] { Move(-1); });
  add("actPagesNodeDown", QStringLiteral("Down"), 46, [this] { Move(1); });
  add("actPagesPreview", QStringLiteral("Podgląd"), 55, [this] { Preview(); });
  templates_ = new QMenu(QStringLiteral("Wzorce"), bar_);
  templates_->setObjectName(QStringLiteral("dxbsiTemplates"));
  // Filled on each opening, since pages and their template state can change in between.
  connect(templates_, &QMenu::aboutToShow, this, [this] { FillTemplatesMenu(); });
  auto* templatesButton = new QToolButton(bar_);
  templatesButton->setText(QStringLiteral("Wzorce"));
  templatesButton->setMenu(templates_);
  templatesButton->setPopupMode(QToolButton::InstantPopup);
  bar_->addWidget(templatesButton);
  add("actPagesCreateTemplate", QStringLiteral("Utwórz wzorzec"), -1, [this] { CreateTemplate(); });
  add("actPagesSort", QStringLiteral("Sortuj"), 125, [this] { form_->SortPagesTree(); });
  add("actPagesNewGUID", QStringLiteral("GUID"), -1, [this] { NewGUID(); });
  // Called here and not earlier because toolbar buttons stand in the order in which they are
  // added.
  auto* save = subMenu(QStringLiteral("Zapisz..."));
  save->addAction(makeAction(QStringLiteral("actPagesSaveToDatabase"), QStringLiteral("Zapisz do bazy"), 6,
                             [this] { SaveToDatabase(); }));
  save->addAction(
      makeAction(QStringLiteral("actPagesSaveToFile"), QStringLiteral("Zapisz do pliku"), 6, [this] { SaveToFile(); }));
  add("actLoadAllPages", QStringLiteral("Wczytaj wszystkie strony"), -1, [this] { LoadAllPages(); });
  add("actPagesEditIcons", QStringLiteral("Edycja ikon 16x16"), -1, [this] { EditIcons(false); });
  add("actPagesEditLargeIcons", QStringLiteral("32"), -1, [this] { EditIcons(true); })->SetHint(
      QStringLiteral("Edytuj ikony 32x32"));
  add("actPagesRefresh", QStringLiteral("Odwież strony"), -1, [this] { form_->RefreshPagesTree(); });
  add("actPagesCopy", QStringLiteral("Kopiuj"), -1, [this] { Copy(); });

  // The popup's own entries (not on the toolbar).
  makeAction(QStringLiteral("actPagesPageProperties"), QStringLiteral("właściwości..."), -1, [this] { PageProperties(); });
  // These actions sit in no menu yet. BuildPopupMenu fetches them by name once it knows what kind
  // of element is focused.
  makeAction(QStringLiteral("actPagesEditorProperties"), QStringLiteral("właściwości..."), -1,
             [this] { EditorProperties(); });
  makeAction(QStringLiteral("actPagesViewImportFields"), QStringLiteral("pobierz kolumny ze schematu"), -1,
             [this] { ImportFields(); });
  // Makes the same call as ImportFields, but with false as the last argument. The answer to the
  // question becomes the first argument.
  makeAction(QStringLiteral("actPagesViewSyncFields"), QStringLiteral("synchronizuj kolumny ze schematem"), -1, [this] {
    if (auto* view = qobject_cast<TKvUICustomView*>(FocusedElement()))
      view->SynchronizeWithDataSet(askYes(QStringLiteral("Czy importować parametr ReadOnly ze schematu?")), false);
  });
  makeAction(QStringLiteral("actPagesViewClearFields"), QStringLiteral("wyczyść wszystkie kolumny"), -1,
             [this] { ClearFields(); });
  popup_ = new QMenu(tree);
  popup_->setObjectName(QStringLiteral("dxbpmPages"));
  tree->setContextMenuPolicy(Qt::CustomContextMenu);
  // The popup is filled anew on every request, as its entries depend on the focused element. For
  // an element without entries it stays empty and is not shown.
  connect(tree, &QTreeWidget::customContextMenuRequested, this, [this, tree](const QPoint& at) {
    QMenu* menu = BuildPopupMenu();
    if (!menu->isEmpty()) menu->popup(tree->viewport()->mapToGlobal(at));
  });

  // The tree: "ID" edits rename, the header sorts, drags copy.
  tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Only a cell the user edits renames; the tree's own updates do not.
  connect(tree, &QTreeWidget::itemDoubleClicked, this, [this, tree](QTreeWidgetItem* node, int column) {
    // With the edit triggers off, this slot is what opens an editor, and only in the "ID" column.
    // editing_ is set before editItem so that the change the editor commits can be told from one
    // made by code.
    if (column != TSchemaEditorForm::pcID) return;
    editing_ = node;
    tree->editItem(node, column);
  });
  // A delegate commits its data before it asks to close the editor, so Rename has already run when
  // the mark is cleared. Cancelling clears it as well.
  connect(tree->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] { editing_ = nullptr; });
  // itemChanged also fires when code sets a text, for instance during a tree refresh; without the
  // test on editing_ such updates would call SetName.
  connect(tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* node, int column) {
    if (column == TSchemaEditorForm::pcID && node == editing_) Rename(node);
  });
  // Without clickable sections the header sends no sectionClicked.
  tree->header()->setSectionsClickable(true);
  connect(tree->header(), &QHeaderView::sectionClicked, this, [this](int section) {
    if (section == TSchemaEditorForm::pcID) form_->SortPagesTree();
  });
  tree->setDragEnabled(true);
  tree->setAcceptDrops(true);
  tree->setDragDropMode(QAbstractItemView::DragDrop);
  tree->setDefaultDropAction(Qt::CopyAction);
  // The filter goes on the viewport because an item view gets its drag and drop events there. It
  // is a child of the tree and is deleted with it.
  tree->viewport()->installEventFilter(new PagesDropFilter(this, tree));
  // RefreshHistory writes into history_, so that table, created just below, must exist before the
  // current node can change.
  connect(tree, &QTreeWidget::currentItemChanged, this, [this] {
    updateActions();
    RefreshHistory();
  });

  // The history of the focused page.
  history_ = new QTableWidget(tab);
  history_->setObjectName(QStringLiteral("cxGrid1"));
  history_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  history_->setSelectionBehavior(QAbstractItemView::SelectRows);
  history_->setSelectionMode(QAbstractItemView::SingleSelection);
  history_->setContextMenuPolicy(Qt::CustomContextMenu);
  auto* historyMenu = new QMenu(history_);
  historyMenu->setObjectName(QStringLiteral("dxbpmPagesHistory"));
  historyMenu->addAction(makeAction(QStringLiteral("actWycofajZmiany"), QStringLiteral("Wycofaj zmiany"), -1,
                                    [this] { RevertChanges(history_->currentRow()); }));
  connect(history_, &QTableWidget::customContextMenuRequested, this, [this, historyMenu](const QPoint& at) {
    // The menu opens only with a current row; the row itself is read again when the action is
    // triggered.
    if (history_->currentRow() >= 0) historyMenu->popup(history_->viewport()->mapToGlobal(at));
  });
  layout->addWidget(history_);
  UpdateAddEntries();
  updateActions();
}

TKvAction* KvDesignerPagesTab::Action(const QString& name) const {
  return KvDesignerFindAction(form_, name);
}

// Null when the node's object is not an element, or when there is none; callers test for it before
// acting.
TKvUIElement* KvDesignerPagesTab::FocusedElement() const {
  return qobject_cast<TKvUIElement*>(TSchemaEditorForm::NodeObject(form_->PagesTree()->currentItem()));
}

TKvUICustomPage* KvDesignerPagesTab::focusedPage() const { return qobject_cast<TKvUICustomPage*>(FocusedElement()); }

void KvDesignerPagesTab::UpdateAddEntries() {
  // A view whose class is not registered yet cannot be added.
  for (const auto& [action, entry] : addActions_)
    action->SetEnabled(KvClassRegistry::Find(QLatin1String(entry->cls)) != nullptr);
}

// Sets the states that depend on the focus or on unsaved pages. Commands that change either call
// it again at their end, since nothing here watches the pages themselves.
void KvDesignerPagesTab::updateActions() {
  TKvUIElement* element = FocusedElement();
  const bool page = qobject_cast<TKvUICustomPage*>(element);
  Action(QStringLiteral("actPagesCopy"))->SetEnabled(page);
  Action(QStringLiteral("actPagesPreview"))->SetEnabled(page);
  Action(QStringLiteral("actPagesEditIcons"))->SetEnabled(page);
  Action(QStringLiteral("actPagesNewGUID"))->SetEnabled(page || qobject_cast<TKvUICustomView*>(element));
  // "Zapisz do bazy" depends on all cached pages, not on the focused one, and the loop stops at
  // the first modified page.
  bool modified = false;
  TKvUIApp* app = UIApp();
  for (int i = 0; i < app->GetCount() && !modified; ++i)
    if (auto* p = qobject_cast<TKvUICustomPage*>(app->GetItem(i))) modified = p->Modified();
  Action(QStringLiteral("actPagesSaveToDatabase"))->SetEnabled(modified);
}

// Adds the row's element, then applies the row's step to it. For "PageControl" that means a
// TKvUIPageControl first and then, with the focus on it, a TKvUITabSheet.
void KvDesignerPagesTab::Add(const KvPageAddEntry& entry) {
  using S = KvPageAddEntry::Step;
  const QMetaObject* cls = KvClassRegistry::Find(QLatin1String(entry.cls));
  // A class that is not registered adds nothing; its menu entry is normally disabled already.
  if (!cls) return;
  form_->AddPageElement(QLatin1String(entry.caption), entry.image, cls);
  // The step goes to the focused element when it is of the entry's class:
  // the new one, or an item that was focused and so took nothing.
  TKvUIElement* focused = FocusedElement();
  // If the focus ended on some other kind of element, the step is dropped, so an unrelated element
  // does not get the property or the second element.
  if (!focused || !focused->metaObject()->inherits(cls)) return;
  switch (entry.step) {
    case S::None: break;
    case S::EditPropertiesClass:
      // Set by property name, so this code needs no knowledge of the concrete item class.
      focused->setProperty("EditPropertiesClass", QLatin1String(entry.value));
      form_->SchemaChanged();
      break;
    case S::ScaleType: focused->setProperty("ScaleType", QLatin1String(entry.value)); break;
    case S::Second:
      // If the second class is not registered, the first element stays without it.
      if (const QMetaObject* second = KvClassRegistry::Find(QLatin1String(entry.value)))
        form_->AddPageElement(QLatin1String(entry.secondCaption), -1, second);
      break;
  }
  updateActions();
}

// Makes a new page of the source's own class and assigns the source to it. The new node knows
// nothing of the children that Assign brings, hence the full refresh at the end.
void KvDesignerPagesTab::Copy() {
  TKvUICustomPage* source = focusedPage();
  if (!source) return;
  QTreeWidgetItem* node = form_->AddPageElement(QStringLiteral("Copy"), 37, source->metaObject());
  if (auto* copy = qobject_cast<TKvUICustomPage*>(TSchemaEditorForm::NodeObject(node))) {
    // Each BeginCopy needs its EndCopy, on the error path too; no guard object does this, so a new
    // early return must call it as well.
    copy->BeginCopy();
    try {
      copy->Assign(source);
    } catch (const std::exception& e) {
      copy->EndCopy();
      showError(e);
      form_->RefreshPagesTree();
      return;
    }
    copy->EndCopy();
  }
  form_->RefreshPagesTree();
}

void KvDesignerPagesTab::CreateTemplate() {
  // Only a TKvUIPage or a class derived from it can become a template; for other focused pages the
  // command does nothing.
  auto* source = qobject_cast<TKvUIPage*>(FocusedElement());
  if (!source) return;
  // The first name no cached page has: TEMPLATE, TEMPLATE1, TEMPLATE2 ...
  TKvUIApp* app = UIApp();
  QString name = QStringLiteral("TEMPLATE");
  // With TEMPLATE and TEMPLATE1 in the cache, n = 1 gives TEMPLATE1, which is taken, n = 2 gives
  // TEMPLATE2, which is free, and the loop ends.
  for (int n = 1; app->FindCachedPage(name); ++n) name = QStringLiteral("TEMPLATE%1").arg(n);
  // Copied and named before it joins the cache, so the source's name is
  // never taken twice among the pages.
  auto page = std::make_unique<TKvUIPage>();
  try {
    page->Assign(source);
    page->SetName(name);
    app->AddElement(page.get());
  } catch (const std::exception& e) {
    showError(e);
    return;
  }
  // Released only after AddElement has succeeded. If any step before it throws, the unique_ptr
  // still owns the page and deletes it.
  page.release();
  form_->SchemaChanged();
}

// Takes one of two ways. An element whose parent node is a container is removed from that
// container; otherwise a page is removed from the cache, and on request from the database.
void KvDesignerPagesTab::Delete() {
  QTreeWidget* tree = form_->PagesTree();
  QTreeWidgetItem* node = tree->currentItem();
  auto* element = qobject_cast<TKvUIElement*>(TSchemaEditorForm::NodeObject(node));
  if (!node || !element) return;
  if (!askYes(QStringLiteral("Czy usunąć węzeł wraz z \"dziećmi\"?"))) return;
  // Read now, because the node is gone when the indexes of its former siblings are updated.
  QTreeWidgetItem* parentNode = node->parent();
  try {
    if (auto* container = qobject_cast<TKvUIContainer*>(TSchemaEditorForm::NodeObject(parentNode))) {
      // The inspector lets go of the element before it is removed, so it does not go on showing
      // something that has left the schema.
      form_->Inspect(nullptr);
      container->RemoveElement(element);
    } else if (auto* page = qobject_cast<TKvUICustomPage*>(element)) {
      // Without a context, a connection or an SQL flavour, the page is removed from memory only
      // and no second question is asked.
      if (KvPersistenceContext* ctx = KvPersistenceContext::CurrentOrNull();
          ctx && ctx->connection && ctx->flavour != KvSqlFlavour::None) {
        const bool vdq = ctx->flavour == KvSqlFlavour::Vdq;
        const QString question = vdq ? QStringLiteral("Czy usunąć stronę z tabeli kavrin.kavrin_strony?")
                                     : QStringLiteral("Czy usunąć stronę z tabeli _kavrin.kavrin_strony?");
        // A No here keeps the database row but still removes the page from the cache, so loading
        // all pages can bring it back.
        if (askYes(question)) {
          // Only the row of this client; an error keeps the page.
          ctx->connection->execSQL(
              ctx->Choose(
                  QStringLiteral("DELETE FROM kavrin.kavrin_strony WHERE strona_id = :P1 AND kavrin_klient_id = :P2"),
                  QStringLiteral("DELETE FROM _kavrin.kavrin_strony WHERE strona_id = :P1 AND kavrin_klient_id = :P2")),
              {page->ID(), ctx->clientId});
        }
      }
      form_->Inspect(nullptr);
      UIApp()->RemoveElement(page);
    } else {
      return;
    }
  } catch (const std::exception& e) {
    showError(e);
    return;
  }
  // Reached only when the removal succeeded. Deleting the item also takes its child nodes out of
  // the tree.
  delete node;
  form_->UpdatePageNodeIndexes(parentNode);
  updateActions();
}

// Replaces the nodes below a parent, or all of them when parentNode is null. Every node pointer
// into that part is dead afterwards, so callers must find their nodes again through the element.
void KvDesignerPagesTab::rebuildChildren(QTreeWidgetItem* parentNode, TKvUIElement* parent) {
  QTreeWidget* tree = form_->PagesTree();
  if (parentNode) {
    qDeleteAll(parentNode->takeChildren());
    form_->AddPageTreeNodes(parentNode, parent);
    parentNode->setExpanded(true);
  } else {
    // The page cache: every top-level node, in cache order.
    tree->clear();
    // For a cache of A, B, C the top level reads C, B, A at this point. Taking item 0 each time
    // and prepending it to the list gives A, B, C again.
    form_->AddPageTreeNodes(nullptr, UIApp());
    // The routine puts each page on top: turned round into cache order.
    QList<QTreeWidgetItem*> top;
    while (tree->topLevelItemCount() > 0) top.prepend(tree->takeTopLevelItem(0));
    tree->addTopLevelItems(top);
  }
}

// Shifts the element by one place among its siblings, rebuilds their nodes and puts the focus back
// on it.
void KvDesignerPagesTab::Move(int step) {
  QTreeWidget* tree = form_->PagesTree();
  QTreeWidgetItem* node = tree->currentItem();
  auto* element = qobject_cast<TKvUIElement*>(TSchemaEditorForm::NodeObject(node));
  if (!element) return;
  QTreeWidgetItem* parentNode = node->parent();
  // A top-level node has no parent node; its siblings are the pages of the application object,
  // which then acts as the parent.
  auto* parent = parentNode ? qobject_cast<TKvUIElement*>(TSchemaEditorForm::NodeObject(parentNode))
                            : static_cast<TKvUIElement*>(UIApp());
  // Painting is off while the nodes are replaced. Nothing may return between here and the matching
  // call, or the tree would stay frozen.
  tree->setUpdatesEnabled(false);
  element->SetIndex(element->Index() + step);  // beeps at the ends
  rebuildChildren(parentNode, parent);
  // The moved element keeps the focus.
  QTreeWidgetItem* at = nullptr;
  // The rebuild deleted the old node, so the new one is found by comparing element pointers, which
  // the rebuild leaves as they were.
  const int count = parentNode ? parentNode->childCount() : tree->topLevelItemCount();
  for (int i = 0; i < count && !at; ++i) {
    QTreeWidgetItem* child = parentNode ? parentNode->child(i) : tree->topLevelItem(i);
    if (TSchemaEditorForm::NodeObject(child) == element) at = child;
  }
  if (at) tree->setCurrentItem(at);
  tree->setUpdatesEnabled(true);
  if (parent) parent->Changed(ectLight);
  // A moved top-level page is marked modified itself, so that SaveToDatabase, which skips
  // unmodified pages, picks it up.
  if (auto* page = qobject_cast<TKvUICustomPage*>(element); page && !parentNode) page->SetModified(true);
  updateActions();
}

void KvDesignerPagesTab::NewGUID() {
  // QUuid writes its hex digits in lower case, hence the conversion.
  const QString guid = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
  TKvUIElement* element = FocusedElement();
  if (auto* view = qobject_cast<TKvUICustomView*>(element))
    view->SetGUID(guid);
  else if (auto* page = qobject_cast<TKvUICustomPage*>(element))
    page->SetGUID(guid);
  else
    return;
  // Inspected again so that the inspector shows the new value.
  form_->Inspect(element);
  form_->SchemaChanged();
}

// Opens the focused page as a live form and returns it, or null when no page is focused or the
// form could not be made.
TKvCustomForm* KvDesignerPagesTab::Preview() {
  TKvUICustomPage* page = focusedPage();
  if (!page) return nullptr;
  TKvCustomForm* made = nullptr;
  try {
    made = TKvCustomForm::Create(form_, nullptr, page);
    // A window of its own above the (modal) designer, which it belongs to.
    made->setWindowFlag(Qt::Window, true);
    made->setAttribute(Qt::WA_DeleteOnClose, true);
    made->show();
  } catch (const std::exception& e) {
    // made is still null if Create threw, and deleting null does nothing; if a later step threw,
    // this frees the half-shown form.
    delete made;
    KvUiService::instance().messageDialog(kvErrorText(e), mtError, kvButtons({mbOK}), mbOK);
    return nullptr;
  }
  previews_.append(made);
  return made;
}

void KvDesignerPagesTab::PageProperties() {
  TKvUICustomPage* page = focusedPage();
  if (!page) return;
  TKvSchemaEditorPagesPagePropertiesFrm window(nullptr, page);
  window.showModal();
  // Closing the window without a change leaves the page unmodified, so it is not written at the
  // next save.
  if (window.Changed()) page->SetModified(true);
  updateActions();
}

// Serves both item classes, which are reached through property names and so need no common type
// here.
void KvDesignerPagesTab::EditorProperties() {
  TKvUIElement* item = FocusedElement();
  if (!qobject_cast<TKvUIBRItem*>(item) && !qobject_cast<TKvUIBarItem*>(item)) return;
  try {
    TKvSchemaEditorPropertiesEditorForm window(nullptr, item->property("EditPropertiesClass").toString(),
                                               item->property("EditProperties").toString());
    // The item keeps its old properties unless the window is closed with OK.
    if (window.showModal() != mrOk) return;
    item->setProperty("EditProperties", window.EditProperties());
    form_->SchemaChanged();
  } catch (const std::exception& e) {
    showError(e);
  }
}

void KvDesignerPagesTab::ImportFields() {
  auto* view = qobject_cast<TKvUICustomView*>(FocusedElement());
  if (!view) return;
  view->SynchronizeWithDataSet(askYes(QStringLiteral("Czy importować parametr ReadOnly ze schematu?")), true);
}

void KvDesignerPagesTab::ClearFields() {
  auto* view = qobject_cast<TKvUICustomView*>(FocusedElement());
  if (!view || !askYes(QStringLiteral("Czy usunąć wszystkie kolumny z widoku?"))) return;
  // A view may have no field list, in which case there is nothing to clear.
  if (TKvCustomViewFields* fields = view->Fields()) fields->Clear();
}

// Saves the modified pages one after another. The first error ends the loop, so pages before it
// have been saved and those after it keep their changes in memory; tree and actions are updated
// either way.
void KvDesignerPagesTab::SaveToDatabase() {
  TKvUIApp* app = UIApp();
  try {
    for (int i = 0; i < app->GetCount(); ++i)
      if (auto* page = qobject_cast<TKvUICustomPage*>(app->GetItem(i)); page && page->Modified()) page->SaveToRDBMS();
  } catch (const std::exception& e) {
    showError(e);
  }
  form_->RefreshPagesTree();
  updateActions();
}

// Empties the cache and loads it again from the database. The question is skipped when the cache
// is empty, as nothing can be lost then.
void KvDesignerPagesTab::LoadAllPages() {
  TKvUIApp* app = UIApp();
  if (app->GetCount() > 0 && !askYes(QStringLiteral("Czy wczytać wszystkie strony? Niezapisane dane zostaną utracone")))
    return;
  // Must come before Clear, which drops the page the inspector may be showing.
  form_->Inspect(nullptr);
  try {
    app->Clear();
    LoadAllPagesFromDatabase();
  } catch (const std::exception& e) {
    showError(e);
  }
  // Runs after an error too, because the old nodes belong to pages that have already been cleared.
  form_->RefreshPagesTree();
  updateActions();
}

void KvDesignerPagesTab::EditIcons(bool large) {
  TKvUICustomPage* page = focusedPage();
  if (!page) return;
  // The editor calls back with the new text while its window is open. If the page has been deleted
  // by then, the guard is null and the text is dropped.
  QPointer<TKvUICustomPage> guard(page);
  KvImageListEditor editor(large ? page->LargeImagesString() : page->ImagesString(), large ? 32 : 24,
                           [guard, large](const QString& text) {
                             if (!guard) return;
                             if (large) guard->SetLargeImagesString(text);
                             else guard->SetImagesString(text);
                           });
  editor.showModal();
}

void KvDesignerPagesTab::SaveToFile() {
  if (TKvUICustomPage* page = focusedPage()) try {
      page->SaveToFile();
    } catch (const std::exception& e) {
      showError(e);
    }
}

// Runs on each change of the current node. Without a history query the grid is left alone.
void KvDesignerPagesTab::RefreshHistory() {
  KvQueryDataSet* query = form_->PageHistoryQuery();
  if (!query) return;
  auto* page = focusedPage();
  // Emptied before the query runs, so a failure leaves no rows of the previously focused page
  // behind.
  history_->setRowCount(0);
  try {
    query->close();
    // With no page focused the query still runs, with -1 as the page id, and the columns are set
    // up from its fields all the same.
    query->paramByName(QStringLiteral("P1")).setAsInteger(page ? page->ID() : -1);
    query->open();
  } catch (const std::exception& e) {
    // Logged instead of shown, since a message box would otherwise come up at every step through
    // the tree.
    qWarning("page history: %s", e.what());
    return;
  }
  // A column for every field of the result, in its order.
  const QList<KvField*> fields = query->fields();
  QStringList headers;
  for (KvField* f : fields) headers << f->fieldName();
  history_->setColumnCount(int(headers.size()));
  history_->setHorizontalHeaderLabels(headers);
  int row = 0;
  for (query->first(); !query->eof(); query->next(), ++row) {
    history_->insertRow(row);
    for (int c = 0; c < fields.size(); ++c) {
      const QVariant v = fields.at(c)->value();
      // Binary values appear as their size: 2048 bytes read "(2048 B)".
      auto* cell = new QTableWidgetItem(v.typeId() == QMetaType::QByteArray
                                            ? QStringLiteral("(%1 B)").arg(v.toByteArray().size())
                                            : v.toString());
      // The raw value is kept beside the text because RevertChanges writes the stored document
      // back, and the shown text holds only its size.
      cell->setData(Qt::UserRole, v);
      history_->setItem(row, c, cell);
    }
  }
  history_->resizeColumnsToContents();
}

// Writes the document of one history row back into the page's table row, then loads all pages
// again so that memory matches.
void KvDesignerPagesTab::RevertChanges(int historyRow) {
  if (historyRow < 0 || historyRow >= history_->rowCount()) return;
  // Columns are found by field name, ignoring case, because the grid takes them from the query in
  // whatever order it delivers.
  auto column = [this](const QString& name) {
    for (int c = 0; c < history_->columnCount(); ++c)
      if (history_->horizontalHeaderItem(c)->text().compare(name, Qt::CaseInsensitive) == 0) return c;
    return -1;
  };
  const int pageColumn = column(QStringLiteral("strona")), idColumn = column(QStringLiteral("strona_id"));
  if (pageColumn < 0 || idColumn < 0) return;
  if (KvUiService::instance().messageDialog(QStringLiteral("Czy wycofać zmiany wprowadzone na stronie?"),
                                            mtConfirmation, kvButtons({mbYes, mbNo, mbCancel}), mbYes,
                                            kCaption) != mrYes)
    return;
  // Document and id are copied out before the update, as the reload at the end can refill the grid
  // they come from.
  const QByteArray document = history_->item(historyRow, pageColumn)->data(Qt::UserRole).toByteArray();
  const int id = history_->item(historyRow, idColumn)->data(Qt::UserRole).toInt();
  try {
    const KvPersistenceContext& ctx = KvPersistenceContext::Current();
    // The flavour's own table and only this client's row: exactly one row.
    const qint64 rows = ctx.Connection().execSQL(
        ctx.Choose(
            QStringLiteral("UPDATE kavrin.kavrin_strony SET strona = :P1 WHERE strona_id = :P2 AND kavrin_klient_id = :P3"),
            QStringLiteral("UPDATE _kavrin.kavrin_strony SET strona = :P1 WHERE strona_id = :P2 AND kavrin_klient_id = :P3")),
        {document, id, ctx.clientId});
    // An update that hits no row raises no error of its own, so the count is checked. The
    // exception goes to the handler below, which shows it and skips the reload.
    if (rows != 1)
      throw std::runtime_error(
          QStringLiteral("Nie znaleziono strony o identyfikatorze %1 tego klienta").arg(id).toStdString());
  } catch (const std::exception& e) {
    showError(e);
    return;
  }
  form_->repaint();
  // This asks its own question if pages are cached. After a No the database holds the old document
  // while the page in memory is still the newer one.
  LoadAllPages();
}

void KvDesignerPagesTab::FillTemplatesMenu() {
  // Cleared first, or each opening would list the templates once more. The text is the page's
  // caption, while its name goes into the object name.
  templates_->clear();
  TKvUIApp* app = UIApp();
  for (int i = 0; i < app->GetCount(); ++i)
    if (auto* page = qobject_cast<TKvUIPage*>(app->GetItem(i)); page && page->IsTemplate())
      templates_->addAction(page->Caption())->setObjectName(page->Name());
}

// Refills the one popup and returns it. Pages, views and editor items have entries; for other
// elements it comes back empty.
QMenu* KvDesignerPagesTab::BuildPopupMenu() {
  popup_->clear();
  TKvUIElement* element = FocusedElement();
  if (qobject_cast<TKvUICustomPage*>(element)) {
    popup_->addAction(Action(QStringLiteral("actPagesPageProperties")));
  } else if (qobject_cast<TKvUICustomView*>(element)) {
    popup_->addAction(Action(QStringLiteral("actPagesViewImportFields")));
    popup_->addAction(Action(QStringLiteral("actPagesViewSyncFields")));
    popup_->addAction(Action(QStringLiteral("actPagesViewClearFields")));
  } else if (qobject_cast<TKvUIBRItem*>(element) || qobject_cast<TKvUIBarItem*>(element)) {
    popup_->addAction(Action(QStringLiteral("actPagesEditorProperties")));
  }
  return popup_;
}

// Answers for the drag feedback as well as for the drop itself, and changes neither element.
// Whether a container takes the element is left to its Validate.
bool KvDesignerPagesTab::CanDrop(TKvUIElement* dragged, TKvUIElement* target) {
  auto* container = qobject_cast<TKvUIContainer*>(target);
  if (!dragged || !container || dragged == target) return false;
  try {
    return container->Validate(dragged);
  } catch (...) {
    // An exception from Validate counts as a refusal, since this runs on every mouse move of a
    // drag, where an error box would be in the way.
    return false;
  }
}

// Makes an independent copy of the dragged element inside the target and returns it, or null if
// the target refuses or a step fails. The dragged element stays where it is.
TKvUIElement* KvDesignerPagesTab::DropCopy(TKvUIElement* dragged, QTreeWidgetItem* targetNode) {
  auto* target = qobject_cast<TKvUIContainer*>(TSchemaEditorForm::NodeObject(targetNode));
  if (!CanDrop(dragged, target)) return nullptr;
  try {
    // Created from the class name, so the copy has the same concrete class as the original. The
    // unique_ptr deletes it on every exit before the release.
    std::unique_ptr<QObject> made(KvClassRegistry::Create(QLatin1String(dragged->metaObject()->className()), nullptr));
    auto* copy = qobject_cast<TKvUIElement*>(made.get());
    if (!copy) return nullptr;
    // Copied outside the target, then given the first name its new siblings
    // do not have: the dragged one's, or with 1, 2 ... appended.
    copy->Assign(dragged);
    auto taken = [target](const QString& name) {
      for (int i = 0; i < target->GetCount(); ++i)
        if (target->GetItem(i)->Name().compare(name, Qt::CaseInsensitive) == 0) return true;
      return false;
    };
    QString name = dragged->Name();
    // Dragging "Grid" to where "grid" and "Grid1" exist tries Grid, then Grid1, and settles on
    // Grid2. An empty name is kept as it is, even if a sibling has none either.
    for (int n = 1; !name.isEmpty() && taken(name); ++n) name = dragged->Name() + QString::number(n);
    copy->SetName(name);
    target->AddElement(copy);
    made.release();
    // Replaces all child nodes of the target. The dragged element's own node may be among them, so
    // only elements are used from here on.
    rebuildChildren(targetNode, target);
    form_->SchemaChanged();
    return copy;
  } catch (const std::exception& e) {
    showError(e);
    return nullptr;
  }
}

// Carries an edited "ID" cell over to the element's name. If SetName refuses the text, the cell
// goes back to the name the element still has.
void KvDesignerPagesTab::Rename(QTreeWidgetItem* node) {
  if (renaming_) return;
  auto* element = qobject_cast<TKvUIElement*>(TSchemaEditorForm::NodeObject(node));
  if (!element) return;
  const QString text = node->text(TSchemaEditorForm::pcID);
  // Leaving the cell with the same text does not count as a change to the schema.
  if (text == element->Name()) return;
  renaming_ = true;
  try {
    element->SetName(text);
    form_->SchemaChanged();
  } catch (const std::exception& e) {
    // Setting the text fires itemChanged again while the node may still be marked as edited.
    // renaming_ is still true at this point, so that nested call returns at once.
    node->setText(TSchemaEditorForm::pcID, element->Name());
    renaming_ = false;
    showError(e);
    return;
  }
  renaming_ = false;
}
