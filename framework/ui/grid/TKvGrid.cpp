/*
 * Extends the grid control with pin menus, file drops and the editing-changed message. addView is
 * the entry point: it hooks a table view's header menu and recomputes whether the grid accepts
 * drops. Drops and messages are then passed on by walking views() and asking each view for the
 * interface concerned, so views without it are skipped.
 */
#include "framework/ui/grid/TKvGrid.h"

#include "framework/core/KvIntf.h"
#include "framework/ui/grid/IKvGridFileDropSite.h"
#include "platform/os/KvPostedEvent.h"
#include "platform/os/KvWindowMessages.h"
#include "platform/widgets/grid/KvGridDataController.h"
#include "platform/widgets/grid/KvGridTableView.h"

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QDropEvent>
#include <QtWidgets/QMenu>

TKvGrid::TKvGrid(QWidget* parent) : KvGridControl(parent) {}

KvGridLevel* TKvGrid::addView(QWidget* view, KvGridLevel* parent, const QString& caption) {
  KvGridLevel* l = addLevel(view, parent, caption);
  if (auto* table = qobject_cast<KvGridTableView*>(view)) {
    // An earlier handler is kept and runs first, so its items stand above the pin items. A handler
    // assigned after addView replaces this chain, pin items included.
    auto previous = table->OnHeaderMenu;
    table->OnHeaderMenu = [this, table, previous](QMenu* m, int column) {
      if (previous) previous(m, column);
      addPinItems(m, table, column);
    };
  }
  updateAcceptDrops();
  return l;
}

void TKvGrid::addPinItems(QMenu* menu, KvGridTableView* view, int column) {
  // The submenu's text is the mark that the items are already there, so it must stay equal to the
  // text used below.
  for (QAction* a : menu->actions())
    if (a->text() == QStringLiteral("Przypnij kolumnę")) return;
  menu->addSeparator();
  QMenu* pin = menu->addMenu(QStringLiteral("Przypnij kolumnę"));
  const std::pair<const char*, KvGridFixedKind> items[] = {{"Do lewej", KvGridFixedKind::Left},
                                                           {"Do prawej", KvGridFixedKind::Right},
                                                           {"Do lewej dynamicznie", KvGridFixedKind::LeftDynamic},
                                                           {"Brak", KvGridFixedKind::None}};
  // column must be an existing column of the view's controller.
  const KvGridFixedKind current = view->controller()->column(column)->fixedKind;
  for (const auto& [text, kind] : items) {
    QAction* a = pin->addAction(QString::fromUtf8(text));
    a->setData(static_cast<int>(kind));  // the tag: the pin kind's number
    a->setCheckable(true);
    a->setChecked(current == kind);
    // view is the connection's context, so the connection ends with the view. The pin kind is read
    // again at the click, not taken from when the menu was built.
    connect(a, &QAction::triggered, view, [view, column, k = kind] {
      // Choosing the column's own pin kind unpins it.
      const KvGridFixedKind now = view->controller()->column(column)->fixedKind;
      view->setColumnFixedKind(column, now == k ? KvGridFixedKind::None : k);
    });
  }
}

// The answer is computed only on this call; when a view's AcceptsFiles changes later, the call has
// to be repeated.
void TKvGrid::updateAcceptDrops() {
  bool accept = false;
  for (QWidget* v : views())
    if (auto* site = dynamic_cast<IKvGridFileDropSite*>(v); site && site->AcceptsFiles()) accept = true;
  setAcceptDrops(accept);
}

bool TKvGrid::event(QEvent* e) {
  if (e->type() == WM_KV_EDITING_CHANGED) {
    // A stale message (the view is gone or no longer ours) is ignored.
    auto* pe = static_cast<KvPostedEvent*>(e);
    // The target is only compared by address with the current views; a method is called on the
    // matching view, not on the pointer from the message.
    QObject* target = pe->wObject();
    for (QWidget* v : views())
      if (v == target)
        if (auto* h = dynamic_cast<IKvViewEditingChangedHandler*>(v)) h->EditingChanged();
    // The message counts as handled even when no view matched, so the base class does not get it.
    return true;
  }
  return KvGridControl::event(e);
}

void TKvGrid::dragEnterEvent(QDragEnterEvent* e) {
  // Any URL will do at this stage; dropEvent sorts out those that are not local files.
  if (acceptDrops() && e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void TKvGrid::dropEvent(QDropEvent* e) {
  QStringList paths;
  for (const QUrl& u : e->mimeData()->urls())
    if (u.isLocalFile()) paths << u.toLocalFile();
  if (paths.isEmpty()) return;
  dropFiles(paths);
  e->acceptProposedAction();
}

void TKvGrid::dropFiles(const QStringList& paths) {
  // Each view is asked again, because the grid accepts drops as soon as one of its views takes
  // files.
  for (QWidget* v : views())
    if (auto* site = dynamic_cast<IKvGridFileDropSite*>(v); site && site->AcceptsFiles()) site->DropFiles(paths);
}
