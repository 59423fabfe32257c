/*
 * Builds the popup menu of a table grid view and runs the export behind its export items.
 * CreateGridPopupMenu gets the page form from the view and the bar manager from the page, then
 * fills the menu through Builder, which creates each item and links it into a menu or submenu.
 * Item actions call back into the view, its controller or its provider, with the view as the
 * context of each connection, so these end when the view is destroyed. Export items carry one
 * number, the kind, which kindOf turns into a format row and whose parity tells all rows from
 * selected ones.
 */
#include "framework/ui/grid/KvGridPopupMenu.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/KvIntf.h"
#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/ui/grid/TKvGridDBTableView.h"
#include "platform/base/KvUiService.h"
#include "platform/widgets/bars/KvBarItem.h"
#include "platform/widgets/bars/KvBarItemLinks.h"
#include "platform/widgets/bars/KvBarManager.h"
#include "platform/widgets/bars/KvPopupMenu.h"
#include "platform/widgets/grid/KvGridDataController.h"
#include "platform/widgets/grid/KvGridExport.h"

#include <QtGui/QAction>

#include <array>
#include <optional>

namespace {

struct ExportKind {
  const char* extension;
  const char* filter;
  std::optional<KvGridExportFormat> format;  // nullopt: no writer
};

// The order is fixed by the kind numbers, as kindOf finds a row by kind / 2; moving a row changes
// what the menu's numbers mean.
const ExportKind kKinds[] = {
    {"xls", "XLS|*.xls", std::nullopt},
    {"xlsx", "XLSX|*.xlsx", KvGridExportFormat::Xlsx},
    {"html", "HTML|*.html", KvGridExportFormat::Html},
    {"xml", "XML|*.xml", KvGridExportFormat::Xml},
    {"txt", "TXT|*.txt", KvGridExportFormat::Text},
};

// kind 0..9 -> table row (two kinds per format).
const ExportKind* kindOf(int kind) {
  // Kind 7 gives 7 / 2 = 3, the xml row, while 10 would give row 5, past the end of the table.
  if (kind < 0 || kind > 9) return nullptr;
  return &kKinds[kind / 2];
}

class Builder {
 public:
  Builder(KvBarManager* manager, QObject* owner) : manager_(manager), owner_(owner) {}

  KvBarButton* button(KvBarItemLinks* links, const QString& caption, bool beginGroup = false, int image = -1) {
    auto* b = new KvBarButton(manager_, owner_);
    b->setCaption(caption);
    // -1 means no image was asked for and leaves the item as created.
    if (image >= 0) b->setImageIndex(image);
    link(links, b, beginGroup);
    return b;
  }
  KvBarButton* check(KvBarItemLinks* links, const QString& caption) {
    KvBarButton* b = button(links, caption);
    b->action()->setCheckable(true);
    return b;
  }
  // A caption line between groups of a menu.
  void caption(KvBarItemLinks* links, const QString& text) {
    KvBarButton* b = button(links, text, true);
    // Disabled, so the line shows its text and cannot be chosen.
    b->setEnabled(false);
  }
  KvBarSubItem* sub(KvBarItemLinks* links, const QString& caption, bool beginGroup = false) {
    auto* s = new KvBarSubItem(manager_, owner_);
    s->setCaption(caption);
    link(links, s, beginGroup);
    return s;
  }

 private:
  void link(KvBarItemLinks* links, KvBarItem* item, bool beginGroup) {
    KvBarItemLink* l = links->add(item);
    // The group start belongs to the link, not the item, and is set before notifyChanged() so that
    // a reader of the change finds it in place.
    l->beginGroup = beginGroup;
    links->notifyChanged();
  }
  KvBarManager* manager_;
  QObject* owner_;
};

}  // namespace

void ExportGridView(KvGridTableView& view, int kind) {
  const ExportKind* k = kindOf(kind);
  // Checked before the file dialog, so an xls kind or an empty view asks the user nothing.
  if (!k || !k->format || view.controller()->dataRowCount() == 0) return;
  const QString file = KvUiService::instance().saveFileName(
      QStringLiteral("Eksportuj rekordy"), QString::fromLatin1(k->filter),
      QStringLiteral("eksport.") + QString::fromLatin1(k->extension));
  if (file.isEmpty()) return;
  QString target = file;
  if (!target.contains(QLatin1Char('.'))) target += QLatin1Char('.') + QString::fromLatin1(k->extension);
  // The export shows every group open; the user's view keeps its own.
  kvExportGrid(view, *k->format, target, kind % 2 == 1);
}

KvGridPopupMenuParts CreateGridPopupMenu(TKvGridDBTableView* view) {
  // A null view is reported the same way as a view without a form.
  QObject* form = view ? view->ParentForm() : nullptr;
  if (!form) throw EKvException(QStringLiteral("Nie utworzono PopupMenu"));
  auto* page = qobject_cast<IKvPage*>(form);
  if (!page) throw EKvException(QStringLiteral("Nie utworzono PopupMenu. Nadrzędna forma nie implementuje IKvPage"));
  auto* manager = qobject_cast<KvBarManager*>(page->GetPageBarManager());
  // A page without a bar manager of its own: the view keeps one for its menu.
  if (!manager) manager = new KvBarManager(qobject_cast<QWidget*>(form));
  KvGridPopupMenuParts parts;
  // Paired with endUpdate() on both ways out, since an exception that skipped it would leave the
  // manager in its update state.
  manager->beginUpdate();
  try {
    auto* menu = new KvPopupMenu(manager, form);
    parts.menu = menu;
    // Items get the menu, not the form, as their owner.
    Builder b(manager, menu);
    KvBarItemLinks* top = menu->itemLinks();
    QObject::connect(b.button(top, QStringLiteral("Kopiuj komórkę"), false, 1)->action(), &QAction::triggered, view,
                     [view] { view->copyCell(); });
    QObject::connect(b.button(top, QStringLiteral("Kopiuj wiersze"), false, 1)->action(), &QAction::triggered, view,
                     [view] { view->copyRows(); });
    KvBarItemLinks* list = b.sub(top, QStringLiteral("Operacje na liście"), true)->itemLinks();
    b.caption(list, QStringLiteral("Eksportuj rekordy"));
    // The kinds follow the order of formats below, where txt comes before xml, unlike in kKinds.
    // "Zaznaczone" at index 3 is txt with kind 9: 9 / 2 = 4 is the txt row, and an odd kind means
    // the selected rows.
    const std::pair<const char*, std::array<int, 5>> exports[] = {{"Zaznaczone", {1, 3, 5, 9, 7}},
                                                                  {"Wszystkie", {0, 2, 4, 8, 6}}};
    const char* formats[] = {"excel (xls)", "excel (xlsx)", "html", "txt", "xml"};
    for (const auto& [caption, kinds] : exports) {
      KvBarItemLinks* sub = b.sub(list, QString::fromUtf8(caption))->itemLinks();
      for (int i = 0; i < 5; ++i) {
        KvBarButton* item = b.button(sub, QString::fromLatin1(formats[i]));
        // The handler captures this number by value, as the loop has long ended when the item is
        // clicked.
        const int kind = kinds[size_t(i)];
        item->action()->setData(kind);
        // No writer of the old Excel format yet.
        if (!kindOf(kind)->format) item->setEnabled(false);
        QObject::connect(item->action(), &QAction::triggered, view,
                         view->guarded([view, kind] { ExportGridView(*view, kind); }));
      }
    }
    b.caption(list, QStringLiteral("Inne"));
    QObject::connect(b.button(list, QStringLiteral("Rozwiń wszystko (grupy)"))->action(), &QAction::triggered, view,
                     [view] { view->controller()->expandAll(); });
    b.button(list, QStringLiteral("Rozwiń wszystko (M-D)"))->setEnabled(false);
    // No print preview of grids yet.
    b.button(list, QStringLiteral("Drukuj widok"), false, 2)->setEnabled(false);
    KvBarButton* remove = b.check(list, QStringLiteral("Usuń formatowanie kolumn"));
    QObject::connect(remove->action(), &QAction::toggled, view, [view](bool on) { view->SetRemoveGridProperties(on); });
    KvBarButton* refresh = b.button(list, QStringLiteral("Odśwież"), false, 3);
    refresh->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F5));
    // Reads the provider's rows again.
    QObject::connect(refresh->action(), &QAction::triggered, view, [view] {
      // A view without a provider has nothing to read again, so the click does nothing.
      if (auto* p = view->Provider()) p->Refresh();
    });
    parts.storeFilter = b.check(list, QStringLiteral("Zapamiętaj filtr"));
    // toggled also fires when code changes the check, so showing a stored state through
    // parts.storeFilter calls the setter as well; the other check items behave alike.
    QObject::connect(parts.storeFilter->action(), &QAction::toggled, view,
                     [view](bool on) { view->SetStoreGridFilter(on); });
    parts.storeSorting = b.check(list, QStringLiteral("Zapamiętaj sortowanie"));
    QObject::connect(parts.storeSorting->action(), &QAction::toggled, view,
                     [view](bool on) { view->SetStoreGridSorting(on); });
    parts.showFindPanel = b.check(list, QStringLiteral("Pokaż panel filtrowania"));
    QObject::connect(parts.showFindPanel->action(), &QAction::toggled, view,
                     [view](bool on) { view->SetShowGridFindPanel(on); });
    // A plain button, not a check item: each click opens the dialog and there is no state to show.
    parts.showConditionalFormatting = b.button(list, QStringLiteral("Pokaż panel formatowania warunkowego"));
    QObject::connect(parts.showConditionalFormatting->action(), &QAction::triggered, view,
                     [view] { view->ShowConditionalFormattingDialog(); });
    parts.columnFilteredItemsList = b.check(list, QStringLiteral("Pokaż pełne filtry"));
    // The value is negated: checking "Pokaż pełne filtry" passes false, unchecking it passes true.
    QObject::connect(parts.columnFilteredItemsList->action(), &QAction::toggled, view,
                     [view](bool on) { view->SetColumnFilteredItemsList(!on); });
    KvBarItemLinks* views = b.sub(top, QStringLiteral("Widok"), true)->itemLinks();
    KvBarButton* standard = b.check(views, QStringLiteral("Domyślny"));
    // Disabled right after being checked and given no handler, so it only shows the default view
    // as the current one.
    standard->action()->setChecked(true);
    standard->setEnabled(false);
    b.button(views, QStringLiteral("Nowy..."), true)->setEnabled(false);
    b.button(views, QStringLiteral("Organizuj..."))->setEnabled(false);
    QObject::connect(b.button(top, QStringLiteral("Opcje..."))->action(), &QAction::triggered, view,
                     [view] { view->ShowCustomizationDialog(); });
  } catch (...) {
    manager->endUpdate();
    throw;
  }
  manager->endUpdate();
  return parts;
}
