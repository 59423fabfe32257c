/*
 * Turns a grid's layout into compact JSON and back. Saving reads the columns in display order and
 * the formatting rules from the view, and sorting, footers and the filter as the options ask.
 * Restoring checks the whole document's form first, then writes straight into the controller's
 * columns, repairs the order and the group and sort indexes, and hands rules, detail height and
 * column order to the view. The rows are rebuilt only after that, so that they are built from the
 * finished column settings.
 */
#include "platform/widgets/grid/KvGridLayoutStore.h"

#include "platform/widgets/grid/KvGridDataController.h"
#include "platform/widgets/grid/KvGridTableView.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace {
const QString kFormat = QStringLiteral("kavrin-grid-layout");

// An unset colour becomes JSON null, which colorFrom reads as unset again. The ARGB form keeps the
// alpha, as in "#80ff0000".
QJsonValue colorOf(const std::optional<QColor>& c) { return c ? QJsonValue(c->name(QColor::HexArgb)) : QJsonValue(); }
// Text that is not a colour counts as unset, so one bad entry does not stop the restore.
std::optional<QColor> colorFrom(const QJsonValue& v) {
  if (!v.isString()) return std::nullopt;
  const QColor c = QColor::fromString(v.toString());
  return c.isValid() ? std::optional<QColor>(c) : std::nullopt;
}
// JSON has no date type, so a date is stored as text and comes back as text.
QJsonValue variantOf(const QVariant& v) { return v.isValid() ? QJsonValue::fromVariant(v) : QJsonValue(); }
}  // namespace

QByteArray KvGridLayoutStore::save(const KvGridTableView& view, const Options& options, int detailHeight) {
  KvGridDataController* c = view.controller();
  QJsonObject root;
  root.insert(QStringLiteral("format"), kFormat);
  root.insert(QStringLiteral("version"), version);
  QJsonArray cols;
  const std::vector<int>& order = view.columnOrder();
  // The position is the place in the display order, while the name identifies the column, so a
  // layout still fits after the grid's columns were rearranged in code.
  for (size_t pos = 0; pos < order.size(); ++pos) {
    const KvGridColumn* col = c->column(order[pos]);
    QJsonObject o;
    o.insert(QStringLiteral("name"), col->name);
    o.insert(QStringLiteral("position"), static_cast<int>(pos));
    o.insert(QStringLiteral("width"), col->width);
    o.insert(QStringLiteral("visible"), col->visible);
    o.insert(QStringLiteral("fixedKind"), static_cast<int>(col->fixedKind));
    o.insert(QStringLiteral("groupIndex"), col->groupIndex);
    // An unsorted column gets no sort entries; restore reads their absence as unsorted.
    if (options.sorting && col->sortOrder != KvGridSortOrder::None) {
      o.insert(QStringLiteral("sortOrder"), col->sortOrder == KvGridSortOrder::Descending ? QStringLiteral("D") : QStringLiteral("A"));
      o.insert(QStringLiteral("sortIndex"), col->sortIndex);
    }
    if (options.summaries && col->footerKind != KvGridSummaryKind::None) {
      o.insert(QStringLiteral("footer"), static_cast<int>(col->footerKind));
      o.insert(QStringLiteral("footerFormat"), col->footerFormat);
    }
    cols.append(o);
  }
  root.insert(QStringLiteral("columns"), cols);
  QJsonArray rules;
  // The cast is needed because formatRules() is called on a const view; the loop only reads the
  // rules.
  for (const KvGridFormatRule& r : const_cast<KvGridTableView&>(view).formatRules()) {
    QJsonObject o;
    o.insert(QStringLiteral("column"), r.columnName);
    o.insert(QStringLiteral("kind"), static_cast<int>(r.kind));
    o.insert(QStringLiteral("value"), variantOf(r.value));
    o.insert(QStringLiteral("value2"), variantOf(r.value2));
    o.insert(QStringLiteral("expression"), r.expression);
    o.insert(QStringLiteral("color"), colorOf(r.style.color));
    o.insert(QStringLiteral("textColor"), colorOf(r.style.textColor));
    // Written only when set, so that restore can tell "not bold" from "no say about bold".
    if (r.style.bold) o.insert(QStringLiteral("bold"), *r.style.bold);
    o.insert(QStringLiteral("wholeRow"), r.wholeRow);
    rules.append(o);
  }
  root.insert(QStringLiteral("rules"), rules);
  // A negative height from the caller means the view's own height is used, if it has details. With
  // neither, the entry is left out.
  if (detailHeight < 0 && view.hasDetails()) detailHeight = view.detailHeight();
  if (detailHeight >= 0) root.insert(QStringLiteral("detailHeight"), detailHeight);
  if (options.filter && !c->filter().isEmpty()) root.insert(QStringLiteral("filter"), c->filter().toText());
  return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// The tests for JSON, format name and version come before the first change to the grid, so a false
// result leaves it as it was. A version above the present one is refused.
bool KvGridLayoutStore::restore(KvGridTableView& view, const QByteArray& data, const Options& options, int* detailHeight) {
  QJsonParseError err;
  const QJsonDocument doc = QJsonDocument::fromJson(data, &err);
  if (err.error != QJsonParseError::NoError || !doc.isObject()) return false;
  const QJsonObject root = doc.object();
  if (root.value(QStringLiteral("format")).toString() != kFormat) return false;
  const int v = root.value(QStringLiteral("version")).toInt(0);
  if (v < 1 || v > version) return false;
  KvGridDataController* c = view.controller();
  // The filter is read first: a filter the fields no longer admit is left out.
  KvGridFilterCriteria filter;
  bool haveFilter = false;
  if (options.filter && root.contains(QStringLiteral("filter"))) {
    try {
      // Unreadable filter text raises an exception, which is swallowed: the rest of the layout is
      // still restored, and haveFilter stays false.
      filter = KvGridFilterCriteria::fromText(root.value(QStringLiteral("filter")).toString());
      haveFilter = true;
    } catch (...) {
    }
  }
  struct Placed {
    int column;
    int position;
  };
  std::vector<Placed> placed;
  bool sortingStored = false;
  for (const QJsonValue& cv : root.value(QStringLiteral("columns")).toArray()) {
    const QJsonObject o = cv.toObject();
    KvGridColumn* col = c->columnByName(o.value(QStringLiteral("name")).toString());
    if (!col) continue;  // a column the grid no longer has
    const int idx = c->indexOf(col);
    // An entry without a position takes the number of columns placed so far, that is, its place in
    // the stored array.
    placed.push_back({idx, o.value(QStringLiteral("position")).toInt(static_cast<int>(placed.size()))});
    // Widths below 8 are raised to 8; a missing width or visibility keeps the column's present
    // one.
    col->width = std::max(8, o.value(QStringLiteral("width")).toInt(col->width));
    col->visible = o.value(QStringLiteral("visible")).toBool(col->visible);
    const int fk = o.value(QStringLiteral("fixedKind")).toInt(0);
    // Numbers outside the range are replaced before the cast, so a damaged layout cannot put an
    // undefined value into the enum.
    col->fixedKind = (fk >= 0 && fk <= 3) ? static_cast<KvGridFixedKind>(fk) : KvGridFixedKind::None;
    // Taken as stored, gaps included; the indexes are renumbered after the loop. A column that may
    // not be grouped now loses its stored grouping.
    col->groupIndex = col->canGroup ? o.value(QStringLiteral("groupIndex")).toInt(-1) : -1;
    if (options.sorting) {
      // With the sorting option on, a column listed without a sort order becomes unsorted. Columns
      // the layout does not mention keep their sorting.
      const QString so = o.value(QStringLiteral("sortOrder")).toString();
      col->sortOrder = so == u"A" ? KvGridSortOrder::Ascending : so == u"D" ? KvGridSortOrder::Descending : KvGridSortOrder::None;
      col->sortIndex = col->sortOrder == KvGridSortOrder::None ? -1 : o.value(QStringLiteral("sortIndex")).toInt(0);
      if (!col->canSort) {
        col->sortOrder = KvGridSortOrder::None;
        col->sortIndex = -1;
      }
      sortingStored = true;
    }
    if (options.summaries) {
      const int fk2 = o.value(QStringLiteral("footer")).toInt(0);
      col->footerKind = (fk2 >= 0 && fk2 <= 5) ? static_cast<KvGridSummaryKind>(fk2) : KvGridSummaryKind::None;
      col->footerFormat = o.value(QStringLiteral("footerFormat")).toString();
    }
  }
  (void)sortingStored;
  // Stable, so entries with equal positions keep their order in the array.
  std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.position < b.position; });
  // Stored columns in their stored order; the others keep their place after them.
  std::vector<int> order;
  // A layout holding C, A restored into a view ordered A, B, C gives C, A, B.
  for (const Placed& p : placed) order.push_back(p.column);
  for (int i : view.columnOrder())
    if (std::find(order.begin(), order.end(), i) == order.end()) order.push_back(i);
  // Group indexes made dense again (a dropped column may leave a gap).
  QList<KvGridColumn*> groups = c->groupingColumns();
  // If the stored indexes were 0, 1, 2 and the column with 1 is gone, 0 and 2 become 0 and 1. The
  // sort indexes below are closed up the same way.
  for (int i = 0; i < groups.size(); ++i) groups[i]->groupIndex = i;
  QList<KvGridColumn*> sorted = c->sortedColumns();
  for (int i = 0; i < sorted.size(); ++i) sorted[i]->sortIndex = i;

  std::vector<KvGridFormatRule> rules;
  for (const QJsonValue& rv : root.value(QStringLiteral("rules")).toArray()) {
    const QJsonObject o = rv.toObject();
    KvGridFormatRule r;
    r.columnName = o.value(QStringLiteral("column")).toString();
    // A rule for a column the grid does not have is dropped.
    if (!c->columnByName(r.columnName)) continue;
    const int k = o.value(QStringLiteral("kind")).toInt(0);
    r.kind = (k >= 0 && k <= 4) ? static_cast<KvGridFormatRule::Kind>(k) : KvGridFormatRule::Kind::Value;
    r.value = o.value(QStringLiteral("value")).toVariant();
    r.value2 = o.value(QStringLiteral("value2")).toVariant();
    r.expression = o.value(QStringLiteral("expression")).toString();
    r.style.color = colorFrom(o.value(QStringLiteral("color")));
    r.style.textColor = colorFrom(o.value(QStringLiteral("textColor")));
    if (o.contains(QStringLiteral("bold"))) r.style.bold = o.value(QStringLiteral("bold")).toBool();
    r.wholeRow = o.value(QStringLiteral("wholeRow")).toBool();
    rules.push_back(r);
  }
  // Replaces the view's rules altogether, also with an empty list when the layout has none.
  view.setFormatRules(std::move(rules));
  // The caller gets the stored height, or -1 if there is none, even when the view has no details
  // to apply it to.
  const int storedHeight = root.value(QStringLiteral("detailHeight")).toInt(-1);
  if (detailHeight) *detailHeight = storedHeight;
  if (storedHeight > 0 && view.hasDetails()) view.setDetailHeight(storedHeight);
  view.setColumnOrder(order);
  // In grid mode the handler is told the new sort text; this comes after the renumbering so that
  // the text reflects the final sort order.
  if (c->gridMode() && c->OnSortChanged) c->OnSortChanged(c->sortText());
  // The columns were changed directly, so the rows must be built anew. Without a filter, or when
  // setFilter refuses it, rebuild() is called here.
  if (haveFilter) {
    try {
      c->setFilter(filter);
    } catch (...) {
      c->rebuild();
    }
  } else {
    c->rebuild();
  }
  // Comes last, so listeners such as KvGridModel see the finished columns and rows.
  emit c->layoutChanged();
  return true;
}
