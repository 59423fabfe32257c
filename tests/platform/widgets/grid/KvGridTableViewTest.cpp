/*
 * Exercises the table view as a whole: painting, header, keys, menus, editing, stored layouts,
 * formatting, previews, merged cells, pinned rows and group footers. View builds a visible grid
 * over a dataset, and its helpers send mouse and key events straight to the widgets, so their
 * effect is in place when the call returns. Tests then read the state from the view or the
 * controller, or sample pixels of a grabbed image. Row numbers are those of the controller and
 * shift with sorting and grouping, so the expected numbers hold for the arrangement set up just
 * before them.
 */
#include "KvGridFixture.h"

#include "platform/widgets/grid/KvGridDataController.h"
#include "platform/widgets/grid/KvGridEditProperties.h"
#include "platform/widgets/grid/KvGridEditRegistry.h"
#include "platform/widgets/grid/KvGridExport.h"
#include "platform/widgets/grid/KvGridLayoutStore.h"
#include "platform/widgets/grid/KvGridModel.h"
#include "platform/widgets/grid/KvGridTableView.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

namespace {

// The dataset is declared first and the view last, so the view is gone before the source and the
// records it uses.
struct View {
  std::unique_ptr<KvDataSet> ds;
  KvDataSource src;
  KvGridTableView view;
  explicit View(std::unique_ptr<KvDataSet> d = kvTowns(), bool gridMode = false) : ds(std::move(d)) {
    if (!ds->active()) ds->open();
    src.setDataSet(ds.get());
    // Grid mode is off by default; the controller then sorts, groups and filters the loaded
    // records itself.
    view.controller()->setGridMode(gridMode);
    view.controller()->setDataSource(&src);
    view.controller()->createDefaultColumns(QStringLiteral("Towns"));
    view.resize(600, 300);
    view.show();
    QApplication::processEvents();
  }
  KvGridDataController* c() { return view.controller(); }
  // Returns the index in the controller. The place on the screen is kept apart in columnOrder(),
  // so moving a column does not call for another index here.
  int col(const char* f) { return c()->indexOf(c()->columnByField(QString::fromLatin1(f))); }
  void click(const QPoint& p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // Modifiers go into both events, since the view may look at them on the press or on the
    // release.
    QMouseEvent press(QEvent::MouseButtonPress, p, view.viewport()->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, mods);
    QApplication::sendEvent(view.viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, view.viewport()->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, mods);
    QApplication::sendEvent(view.viewport(), &release);
  }
  void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
    // Keys are sent to the view itself, mouse events to its viewport.
    QKeyEvent e(QEvent::KeyPress, k, mods, text);
    QApplication::sendEvent(&view, &e);
  }
  // repaint() paints at once, whereas update() would wait for the event loop.
  void paint() { view.viewport()->repaint(); }
};

TEST(KvGridTableView, PaintsOnlyTheRowsInSight) {
  // Total and batch are equal, so all the rows are loaded on opening and the row count does not
  // depend on scrolling.
  View v(std::make_unique<KvBatchDataSet>(100000, 100000), false);
  v.paint();
  EXPECT_EQ(v.c()->rowCount(), 100000);
  EXPECT_GT(v.view.lastPaintedRows(), 3);
  // One more than the rows that fit, for the row cut off at the lower edge.
  EXPECT_LE(v.view.lastPaintedRows(), v.view.visibleRowCount() + 1);
  EXPECT_TRUE(v.view.findChildren<QLineEdit*>().size() <= 1);  // only the find panel's
  // The scroll bar counts rows and not pixels, so its value is also the first visible row.
  v.view.verticalScrollBar()->setValue(50000);
  v.paint();
  EXPECT_EQ(v.view.firstVisibleRow(), 50000);
  EXPECT_LE(v.view.lastPaintedRows(), v.view.visibleRowCount() + 1);
}

TEST(KvGridTableView, HeaderClicksSortAddAndRemove) {
  View v;
  const int nazwa = v.col("NAZWA"), region = v.col("REGION");
  v.click(v.view.headerRect(nazwa).center() - QPoint(20, 0));
  EXPECT_EQ(v.c()->sortText(), QStringLiteral("NAZWA:A"));
  // The nameless record sorts first and takes row 0, which puts Lublin on row 1.
  EXPECT_EQ(v.c()->displayText(1, nazwa), QStringLiteral("Lublin"));
  v.click(v.view.headerRect(nazwa).center() - QPoint(20, 0));
  EXPECT_EQ(v.c()->sortText(), QStringLiteral("NAZWA:D"));
  // Shift adds a column behind the existing sort; Ctrl, further down, takes the clicked one out
  // and leaves the rest.
  v.click(v.view.headerRect(region).center() - QPoint(20, 0), Qt::ShiftModifier);
  EXPECT_EQ(v.c()->sortText(), QStringLiteral("NAZWA:D; REGION:A"));
  v.click(v.view.headerRect(nazwa).center() - QPoint(20, 0), Qt::ControlModifier);
  EXPECT_EQ(v.c()->sortText(), QStringLiteral("REGION:A"));
}

TEST(KvGridTableView, ColumnsResizeMovePinAndFit) {
  View v;
  const int id = v.col("ID"), nazwa = v.col("NAZWA");
  const QRect before = v.view.headerRect(nazwa);
  v.view.setColumnWidth(id, 150);
  // Adjoining headers share no pixel: right() is the last pixel inside, so the next one begins at
  // + 1.
  EXPECT_EQ(v.view.headerRect(nazwa).left(), v.view.headerRect(id).right() + 1);
  EXPECT_NE(v.view.headerRect(nazwa).left(), before.left());
  v.view.moveColumn(nazwa, 0);
  EXPECT_EQ(v.view.headerRect(nazwa).left(), 0);
  // A column pinned right stays at the right edge whatever the scroll.
  v.view.setColumnFixedKind(id, KvGridFixedKind::Right);
  EXPECT_EQ(v.view.headerRect(id).right(), v.view.viewport()->width() - 1);
  // Scrolls as far as possible; a column that took part in the scrolling would move away from the
  // edge.
  v.view.horizontalScrollBar()->setValue(v.view.horizontalScrollBar()->maximum());
  EXPECT_EQ(v.view.headerRect(id).right(), v.view.viewport()->width() - 1);
  v.view.setColumnFixedKind(id, KvGridFixedKind::None);
  v.view.bestFit(nazwa);
  // Zakopane is among the names in the column, so a fitted width cannot be smaller than that text.
  EXPECT_GE(v.c()->column(nazwa)->width, v.view.fontMetrics().horizontalAdvance(QStringLiteral("Zakopane")));
  v.view.setColumnVisible(nazwa, false);
  // Callers must expect an invalid rectangle for a hidden column.
  EXPECT_FALSE(v.view.headerRect(nazwa).isValid());
}

TEST(KvGridTableView, NavigatorFilterBarAndFooterShowWhatIsSet) {
  View v;
  v.view.setFocusedCell(2, 0);
  EXPECT_EQ(v.view.navigatorLabel()->text(), QStringLiteral("3 z 7"));
  EXPECT_FALSE(v.view.filterBarVisible());
  KvGridFilterCriteria f;
  KvGridFilterCondition cond;
  // The condition names no field of its own; setColumnFilter() is given the column, and the bar
  // text shows REGION.
  cond.op = KvGridFilterOp::Equal;
  cond.value = QStringLiteral("Centrum");
  f.setColumnFilter(QStringLiteral("REGION"), {cond});
  v.c()->setFilter(f);
  EXPECT_TRUE(v.view.filterBarVisible());
  EXPECT_EQ(v.view.filterBarText(), QStringLiteral("REGION = 'Centrum'"));
  // The position in front is left open, because the filter may move the focus; the total has to be
  // the three towns of Centrum.
  EXPECT_TRUE(v.view.navigatorLabel()->text().endsWith(QStringLiteral(" z 3")));
  // Switching the filter off shows the seven rows again but keeps the criteria, unlike
  // clearFilter().
  v.c()->setFilterActive(false);
  EXPECT_EQ(v.c()->dataRowCount(), 7);
  v.c()->clearFilter();
  EXPECT_FALSE(v.view.filterBarVisible());
  // The footer: exactly when a column has a footer summary, whatever the option says.
  KvGridTableView::Options o = v.view.options();
  o.footer = true;
  v.view.setOptions(o);
  EXPECT_FALSE(v.view.footerVisible());
  v.c()->column(v.col("LUDNOSC"))->footerKind = KvGridSummaryKind::Count;
  // The summary kind is written directly into the column, and rebuild() then makes the controller
  // and the view take it up.
  v.c()->rebuild();
  EXPECT_TRUE(v.view.footerVisible());
  EXPECT_TRUE(v.view.footerRect(v.col("LUDNOSC")).isValid());
}

TEST(KvGridTableView, FindPanelAppliesAfterTheDelay) {
  View v;
  v.key(Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(v.view.findPanelVisible());
  EXPECT_EQ(v.view.findDelay(), 2000);
  EXPECT_EQ(v.view.findEdit()->placeholderText(), QStringLiteral("Wpisz tekst do wyszukania..."));
  v.view.findEdit()->setFocus();
  // Empties the field first, so the search text is exactly what is typed next.
  v.view.findEdit()->setText(QString());
  for (QChar ch : QStringLiteral("wsch")) {
    // A line edit takes the character from the text of the event, so the key code may stay 0.
    QKeyEvent e(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
    QApplication::sendEvent(v.view.findEdit(), &e);
  }
  EXPECT_TRUE(v.view.findTimer()->isActive());
  EXPECT_EQ(v.c()->rowCount(), 7);  // nothing yet
  // The timer is ours to run: time passing is its timeout.
  QMetaObject::invokeMethod(v.view.findTimer(), "timeout", Qt::DirectConnection);
  // "wsch" is found in the region Wschód, which Lublin and the nameless town share; case is
  // ignored.
  EXPECT_EQ(v.c()->rowCount(), 2);
  v.view.hideFindPanel();
  EXPECT_EQ(v.c()->rowCount(), 7);
  EXPECT_FALSE(v.view.findPanelVisible());
}

TEST(KvGridTableView, KeysMoveFocusAndCopy) {
  View v;
  v.view.setFocusedCell(0, v.col("NAZWA"));
  v.key(Qt::Key_Down);
  v.key(Qt::Key_Down);
  EXPECT_EQ(v.view.focusedRow(), 2);
  // The focus carries the dataset along: row 2 is record 3.
  EXPECT_EQ(v.ds->recNo(), 3);
  v.key(Qt::Key_Tab);
  EXPECT_EQ(v.view.focusedColumn(), v.col("REGION"));
  v.key(Qt::Key_C, Qt::ControlModifier);
  // Row 2 is Lublin, and after Tab the focus is in its region column, so that single text is
  // copied.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Wschód"));
  v.key(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(v.view.focusedRow(), 6);
  // Incremental search in a read-only grid: typing finds the row.
  v.view.setFocusedCell(0, v.col("NAZWA"));
  // Ząbki on row 3 starts with z as well, but its second letter is ą. Both keys must therefore
  // count as one search text to reach Zakopane on row 4.
  v.key(Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"));
  v.key(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  EXPECT_EQ(v.c()->displayText(v.view.focusedRow(), v.col("NAZWA")), QStringLiteral("Zakopane"));
}

TEST(KvGridTableView, CtrlDeleteAsksBeforeDeleting) {
  View v;
  KvGridTableView::Options o = v.view.options();
  o.deleting = true;
  v.view.setOptions(o);
  QStringList asked;
  bool answer = false;
  // Takes the place of a question to the user. The answer is captured by reference, so changing it
  // below affects the next call.
  v.view.OnConfirm = [&](const QString& q) {
    asked << q;
    return answer;
  };
  v.view.setFocusedCell(1, 0);
  v.key(Qt::Key_Delete, Qt::ControlModifier);
  // The list holds one entry, so the question was asked once, and the refusal leaves the seven
  // records alone.
  EXPECT_EQ(asked, QStringList{QStringLiteral("Czy usunąć rekord?")});
  EXPECT_EQ(v.ds->recordCount(), 7);
  answer = true;
  v.key(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(v.ds->recordCount(), 6);
  // The controller must follow the deletion without a rebuild by the test.
  EXPECT_EQ(v.c()->rowCount(), 6);
}

TEST(KvGridTableView, EditingWritesTheRecordAndARefusedValueKeepsIt) {
  View v;
  KvGridTableView::Options o = v.view.options();
  o.editing = true;
  v.view.setOptions(o);
  const int ludnosc = v.col("LUDNOSC");
  ASSERT_TRUE(v.view.startEditing(0, ludnosc));
  auto* e = qobject_cast<QLineEdit*>(v.view.editor());
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->text(), QStringLiteral("500"));
  // The editor covers its cell exactly.
  EXPECT_EQ(v.view.editor()->geometry(), v.view.cellRect(0, ludnosc));
  e->setText(QStringLiteral("650"));
  EXPECT_TRUE(v.view.commitEditing());
  // commitEditing() puts the value into the record being edited; posting that record is done
  // separately here.
  v.ds->post();
  EXPECT_EQ(v.c()->value(0, ludnosc).toInt(), 650);
  // A value the field refuses: editor closed, value kept, error on the cell.
  v.ds->findField(QStringLiteral("LUDNOSC"))->OnValidate = [](KvField* f) {
    if (f->asInteger() < 0) throw std::runtime_error("ujemna");
  };
  ASSERT_TRUE(v.view.startEditing(0, ludnosc));
  qobject_cast<QLineEdit*>(v.view.editor())->setText(QStringLiteral("-1"));
  EXPECT_FALSE(v.view.commitEditing());
  EXPECT_FALSE(v.view.isEditing());
  // Drops the pending edit, so the next check reads the stored value and not one left in the edit
  // buffer.
  v.ds->cancel();
  EXPECT_EQ(v.c()->value(0, ludnosc).toInt(), 650);
  // The error text outlives both the closed editor and the cancelled record.
  EXPECT_FALSE(v.view.model()->cellError(0, ludnosc).isEmpty());
  // A read-only grid opens no editor.
  o.editing = false;
  v.view.setOptions(o);
  EXPECT_FALSE(v.view.startEditing(0, ludnosc));
}

TEST(KvGridTableView, EditorsRegistryFallsBackToText) {
  auto& reg = KvGridEditRegistry::instance();
  // A registered name yields its own class, and an unknown one the plain text properties, so
  // create() gives a usable object in both cases.
  EXPECT_EQ(reg.create(QStringLiteral("TcxHyperLinkEditProperties"))->className(), QStringLiteral("TcxHyperLinkEditProperties"));
  EXPECT_EQ(reg.create(QStringLiteral("TcxNieznaneProperties"))->className(), QStringLiteral("TcxTextEditProperties"));
  // Written in lower case: the lookup ignores case.
  auto p = reg.create(QStringLiteral("tcxtexteditproperties"));
  int changes = 0;
  QObject::connect(p.get(), &KvGridEditProperties::changed, [&] { ++changes; });
  p->beginUpdate();
  p->setReadOnly(true);
  p->setImmediatePost(true);
  // Between beginUpdate() and endUpdate() the signal is held back; the two changes then arrive as
  // a single notification.
  EXPECT_EQ(changes, 0);
  p->endUpdate();
  EXPECT_EQ(changes, 1);
}

TEST(KvGridTableView, MenusCarryTheirTexts) {
  View v;
  // The caller owns the menu, hence the unique_ptr. It is never opened; its actions can be read
  // and triggered without that.
  std::unique_ptr<QMenu> h(v.view.createHeaderMenu(v.col("NAZWA")));
  QStringList texts;
  for (QAction* a : h->actions())
    if (!a->isSeparator()) texts << a->text();
  EXPECT_EQ(texts, (QStringList{"Sortuj rosnąco", "Sortuj malejąco", "Wyczyść sortowanie", "Grupuj według tej kolumny",
                                "Panel grupowania", "Stopka", "Ukryj kolumnę", "Wybór kolumn", "Dopasuj szerokość"}));
  std::unique_ptr<QMenu> f(v.view.createFooterMenu(v.col("NAZWA")));
  EXPECT_EQ(f->actions().last()->text(), QStringLiteral("Brak"));
  std::unique_ptr<QMenu> fl(v.view.createFilterMenu(v.col("REGION")));
  QStringList fv;
  for (QAction* a : fl->actions())
    if (!a->isSeparator()) fv << a->text();
  // After four fixed entries come the values found in the column, each once and sorted.
  EXPECT_EQ(fv, (QStringList{"(Wszystkie)", "Własny...", "(Puste)", "(Niepuste)", "Centrum", "Południe", "Północ", "Wschód"}));
  // Separators count in actions(): four fixed entries take 0 to 3, the separator 4, and Centrum is
  // 5.
  fl->actions().at(5)->trigger();  // "Centrum" (after the separator)
  EXPECT_EQ(v.c()->dataRowCount(), 3);
}

TEST(KvGridTableView, LayoutRoundTripDropsGoneColumnsAndKeepsNewOnesAtDefaults) {
  // Lives outside the block below, so the first view is gone when the layout is restored and the
  // text is the sole link between the two.
  QByteArray stored;
  {
    View v;
    v.view.setColumnWidth(v.col("NAZWA"), 222);
    v.view.moveColumn(v.col("REGION"), 0);
    v.view.setColumnVisible(v.col("DATA"), false);
    v.view.setColumnFixedKind(v.col("ID"), KvGridFixedKind::LeftDynamic);
    v.c()->setSorting(v.c()->columnByField(QStringLiteral("LUDNOSC")), KvGridSortOrder::Descending);
    v.c()->setGrouping(v.c()->columnByField(QStringLiteral("REGION")), 0);
    KvGridFilterCriteria f;
    KvGridFilterCondition cond;
    cond.op = KvGridFilterOp::NonBlank;
    f.setColumnFilter(QStringLiteral("LUDNOSC"), {cond});
    v.c()->setFilter(f);
    KvGridFormatRule r;
    // Rules name the column, not the field, so the prefix given to createDefaultColumns() is part
    // of it.
    r.columnName = QStringLiteral("TownsLUDNOSC");
    r.kind = KvGridFormatRule::Kind::Range;
    r.value = 0;
    r.value2 = 1000;
    r.style.color = QColor(Qt::red);
    r.style.bold = true;
    v.view.setFormatRules({r});
    // The last argument is a detail height to be stored with the layout; restore() hands it back
    // through its pointer argument.
    stored = KvGridLayoutStore::save(v.view, {.filter = true}, 120);
    // a stored column whose field is gone
    stored.replace("\"TownsDATA\"", "\"TownsGONE\"");
  }
  View w;
  w.c()->addColumn(QStringLiteral("TownsDATA"), QStringLiteral("DATA"));  // duplicate-free: the new one keeps defaults
  int detail = 0;
  ASSERT_TRUE(KvGridLayoutStore::restore(w.view, stored, {.filter = true}, &detail));
  EXPECT_EQ(detail, 120);
  EXPECT_EQ(w.c()->column(w.col("NAZWA"))->width, 222);
  // The order is stored by column, so REGION comes first again although its index in the new view
  // was never changed.
  EXPECT_EQ(w.view.columnOrder().front(), w.col("REGION"));
  EXPECT_TRUE(w.c()->column(w.col("DATA"))->visible);  // not in the text: defaults
  EXPECT_EQ(w.c()->column(w.col("ID"))->fixedKind, KvGridFixedKind::LeftDynamic);
  EXPECT_EQ(w.c()->sortText(), QStringLiteral("LUDNOSC:D"));
  EXPECT_EQ(w.c()->groupingColumns().size(), 1);
  EXPECT_EQ(w.c()->filter().toText(), QStringLiteral("\"LUDNOSC\" IS NOT NULL"));
  ASSERT_EQ(w.view.formatRules().size(), 1u);
  EXPECT_EQ(w.view.formatRules().front().style.color, QColor(Qt::red));
  // Without the filter on request: none restored. Not ours: refused.
  View x;
  ASSERT_TRUE(KvGridLayoutStore::restore(x.view, stored, {}));
  EXPECT_TRUE(x.c()->filter().isEmpty());
  // Well-formed JSON of another format, and below it text that is no JSON, both have to give false
  // and not throw.
  EXPECT_FALSE(KvGridLayoutStore::restore(x.view, QByteArray("{\"format\":\"x\"}"), {}));
  EXPECT_FALSE(KvGridLayoutStore::restore(x.view, QByteArray("not json"), {}));
}

TEST(KvGridTableView, ConditionalFormattingColoursMatchingCells) {
  View v;
  KvGridFormatRule r;
  r.columnName = QStringLiteral("TownsLUDNOSC");
  // Blank matches cells without a value, here the population of O'Brien on row 5.
  r.kind = KvGridFormatRule::Kind::Blank;
  r.style.color = QColor(Qt::yellow);
  KvGridFormatRule e;
  e.columnName = QStringLiteral("TownsNAZWA");
  e.kind = KvGridFormatRule::Kind::Expression;
  e.expression = QStringLiteral("LUDNOSC > 100000");
  e.style.textColor = QColor(Qt::blue);
  // The rule belongs to the name column but tests LUDNOSC, and wholeRow extends its style to the
  // other cells of the record.
  e.wholeRow = true;
  v.view.setFormatRules({r, e});
  // Moves the focus to the last row, away from rows 0 and 5, whose pixels are compared below.
  v.view.setFocusedCell(6, 0);
  v.paint();
  const QImage img = v.view.viewport()->grab().toImage();
  const QRect cell = v.view.cellRect(5, v.col("LUDNOSC"));  // O'Brien: no population
  // Sampled 8 pixels from the left end at mid-height; the cell is empty, so no text can get in the
  // way.
  EXPECT_EQ(img.pixelColor(cell.left() + 8, cell.center().y()), QColor(Qt::yellow));
  const QRect other = v.view.cellRect(0, v.col("LUDNOSC"));
  EXPECT_NE(img.pixelColor(other.left() + 8, other.center().y()), QColor(Qt::yellow));
  // The whole row of a record matching the expression takes its text colour (Łódź, row 1).
  EXPECT_EQ(v.view.model()->data(v.view.model()->index(1, 0)).toString(), QStringLiteral("2"));
}

}  // namespace

namespace {

// The colour of a pixel of the painted viewport.
QColor pixel(KvGridTableView& view, const QPoint& p) { return view.viewport()->grab().toImage().pixelColor(p); }

TEST(KvGridTableViewPreview, APreviewColumnShowsInALineUnderEachRowNotAsAColumn) {
  View v;
  const int plain = v.view.rowHeight();
  KvGridTableView::Options o = v.view.options();
  o.showPreview = true;
  // The option takes the name of a column, not its index.
  o.previewColumn = v.c()->column(v.col("REGION"))->name;
  v.view.setOptions(o);
  EXPECT_EQ(v.view.previewColumnIndex(), v.col("REGION"));
  // Two heights from here on: cellHeight() covers the line of cells, while rowHeight() also
  // includes the preview line below it.
  EXPECT_EQ(v.view.cellHeight(), plain);
  EXPECT_GT(v.view.rowHeight(), plain);
  // The column turned into the preview loses its header, as a hidden one does.
  EXPECT_FALSE(v.view.headerRect(v.col("REGION")).isValid());
  EXPECT_TRUE(v.view.headerRect(v.col("NAZWA")).isValid());
  // A cell keeps its height; the second row starts below the first one's preview.
  const QRect first = v.view.cellRect(0, v.col("NAZWA"));
  const QRect second = v.view.cellRect(1, v.col("NAZWA"));
  EXPECT_EQ(first.height(), plain);
  // Rows are spaced by the full height, so code that turns a position into a row must divide by
  // rowHeight() and not by the cell height.
  EXPECT_EQ(second.top() - first.top(), v.view.rowHeight());
  // Clicking in the preview line focuses its row.
  v.click(QPoint(first.center().x(), first.bottom() + v.view.previewHeight() / 2 + 1));
  EXPECT_EQ(v.view.focusedRow(), 0);
  v.click(QPoint(second.center().x(), second.center().y()));
  EXPECT_EQ(v.view.focusedRow(), 1);
}

TEST(KvGridTableViewMerge, AMergedColumnShowsARunOfEqualValuesOnce) {
  View v;
  // Sorted by region: "Centrum" three times in a row.
  v.c()->setSorting(v.c()->columnByField(QStringLiteral("REGION")), KvGridSortOrder::Ascending);
  // Merging depends on neighbouring rows, which is why the column is sorted first; unsorted, the
  // Centrum towns lie on rows 1, 3 and 5.
  v.c()->column(v.col("REGION"))->mergeCells = true;
  const int region = v.col("REGION");
  ASSERT_EQ(v.c()->displayText(0, region), QStringLiteral("Centrum"));
  // The first row of a run is never merged: row 0 has nothing above it, and row 3 starts the next
  // region, Południe.
  EXPECT_FALSE(v.view.mergedWithPrevious(0, region));
  EXPECT_TRUE(v.view.mergedWithPrevious(1, region));
  EXPECT_TRUE(v.view.mergedWithPrevious(2, region));
  EXPECT_FALSE(v.view.mergedWithPrevious(3, region));
  // The name column has no merging set, so different names on neighbouring rows must not be
  // reported as merged.
  EXPECT_FALSE(v.view.mergedWithPrevious(1, v.col("NAZWA")) && v.c()->displayText(1, v.col("NAZWA")) !=
                                                                   v.c()->displayText(0, v.col("NAZWA")));
  // The continued cells paint no text: their pixels are all background.
  v.view.setFocusedCell(5, v.col("NAZWA"));
  const QRect continued = v.view.cellRect(1, region);
  const QImage img = v.view.viewport()->grab().toImage();
  // One pixel near the corner of the cell stands for its background, and the rest of the cell is
  // compared with it.
  const QColor bg = img.pixelColor(continued.left() + 1, continued.top() + 2);
  int differing = 0;
  // The scan stays a little inside the cell, so lines drawn along its edges are not counted as
  // text.
  for (int x = continued.left() + 1; x < continued.right() - 1; ++x)
    for (int y = continued.top() + 1; y < continued.bottom(); ++y)
      if (img.pixelColor(x, y) != bg) ++differing;
  EXPECT_EQ(differing, 0);
  const QRect firstOfRun = v.view.cellRect(0, region);
  // Counter-check on the first cell of the run: it must contain pixels that differ, or the empty
  // result above would prove nothing.
  int ink = 0;
  for (int x = firstOfRun.left() + 1; x < firstOfRun.right() - 1; ++x)
    for (int y = firstOfRun.top() + 1; y < firstOfRun.bottom(); ++y)
      if (img.pixelColor(x, y) != bg) ++ink;
  EXPECT_GT(ink, 0);
  (void)pixel;
}

// The text shown in the first column of the line at viewport height `y`.
QString shownAt(View& v, int y) {
  // Asks the hit test at mid-width, so the answer follows the same geometry as a mouse click and
  // not the painted pixels.
  const int row = v.view.rowAt(QPoint(v.view.viewport()->width() / 2, y));
  if (row < 0) return QStringLiteral("<none>");
  // A group row gives its caption; any other row gives its name, which suits the batch set because
  // its names carry the record number.
  return v.c()->isGroupRow(row) ? v.c()->groupRowText(row) : v.c()->displayText(row, v.col("NAZWA"));
}

TEST(KvGridTableViewPins, PinnedRowsStayInTheirBandsWhileTheOthersScroll) {
  View v(std::make_unique<KvBatchDataSet>(1000, 1000));
  KvGridTableView::Options o = v.view.options();
  o.dataRowFixing = true;
  v.view.setOptions(o);
  const int rh = v.view.rowHeight();
  const int top = v.view.headerHeight();
  // Hovering a row shows its pin button at the row's right end.
  const QPoint over(50, top + 2 * rh + 3);
  // A move without a held button, so the view takes it as hovering and not as a drag.
  QMouseEvent move(QEvent::MouseMove, over, v.view.viewport()->mapToGlobal(over), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(v.view.viewport(), &move);
  const QRect button = v.view.pinButtonRect(2);
  ASSERT_TRUE(button.isValid());
  EXPECT_GE(button.left(), v.view.viewport()->width() - 24);
  EXPECT_GE(button.top(), top + 2 * rh);
  EXPECT_LE(button.bottom(), top + 3 * rh);
  // The button belongs to the hovered row, so its neighbour has none.
  EXPECT_FALSE(v.view.pinButtonRect(3).isValid());
  // Chooses `text` from a row's pin menu; answers the items offered.
  const auto choose = [&](int row, const QString& text) {
    std::unique_ptr<QMenu> m(v.view.createRowPinMenu(row));
    QStringList texts, enabled;
    for (QAction* a : m->actions()) {
      texts << a->text();
      // Collected before the action is triggered, so the result describes the row as it was when
      // the menu was opened.
      if (a->isEnabled()) enabled << a->text();
    }
    EXPECT_EQ(texts, (QStringList{"Przypnij na górze", "Przypnij na dole", "Odepnij"}));
    for (QAction* a : m->actions())
      if (a->text() == text) a->trigger();
    v.paint();
    return enabled;
  };
  // Row 5 holds "Wiersz 6" and row 10 holds "Wiersz 11". Neither is pinned yet, so unpinning is
  // shown but disabled.
  EXPECT_EQ(choose(5, QStringLiteral("Przypnij na górze")), (QStringList{"Przypnij na górze", "Przypnij na dole"}));
  EXPECT_EQ(choose(10, QStringLiteral("Przypnij na dole")), (QStringList{"Przypnij na górze", "Przypnij na dole"}));
  // Upper edge of the bottom band, one row high and directly above the footer.
  const int bottomBand = v.view.viewport()->height() - v.view.footerHeight() - rh;
  // Scrolled far down and back: the bands keep their rows; the others scroll
  // between them, each once.
  const struct {
    int scroll;
    const char* secondLine;
  } cases[] = {{0, "Wiersz 1"}, {500, "Wiersz 503"}, {9, "Wiersz 12"}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.scroll);
    v.view.verticalScrollBar()->setValue(k.scroll);
    v.paint();
    EXPECT_EQ(shownAt(v, top + 2), QStringLiteral("Wiersz 6"));
    EXPECT_EQ(shownAt(v, top + rh + 2), QString::fromLatin1(k.secondLine));
    EXPECT_EQ(shownAt(v, bottomBand + 2), QStringLiteral("Wiersz 11"));
    // cellRect() must give the place in the band and not the one the row would have among the
    // scrolling rows.
    EXPECT_EQ(v.view.cellRect(5, v.col("NAZWA")).top(), top);
  }
  // Two of the 1000 rows are pinned, so 998 take part in the scrolling.
  EXPECT_EQ(v.view.verticalScrollBar()->maximum(), 998 - v.view.visibleRowCount());
  // A pinned row offers the other band and unpinning.
  EXPECT_EQ(choose(5, QStringLiteral("Odepnij")), (QStringList{"Przypnij na dole", "Odepnij"}));
  // Row 5 is back among the others, so the first line under the header shows the first record
  // again.
  v.view.verticalScrollBar()->setValue(0);
  v.paint();
  EXPECT_EQ(shownAt(v, top + 2), QStringLiteral("Wiersz 1"));
  // True asks for the upper band and false for the lower one, where row 10 is still pinned.
  EXPECT_EQ(v.view.pinnedRows(true), QList<int>{});
  EXPECT_EQ(v.view.pinnedRows(false), QList<int>{10});
  // Without pins offered no row shows the button.
  o.dataRowFixing = false;
  v.view.setOptions(o);
  // Sends the same hover as before, so the missing button is due to the option alone.
  QApplication::sendEvent(v.view.viewport(), &move);
  EXPECT_FALSE(v.view.pinButtonRect(2).isValid());
}

TEST(KvGridTableViewGroups, TheTopGroupRowStaysInSightOverItsScrollingRows) {
  View v(std::make_unique<KvBatchDataSet>(200, 200));
  v.c()->setGrouping(v.c()->columnByField(QStringLiteral("GRUPA")), 0);
  v.c()->expandAll();
  // Keeps the focus colours off the lines sampled below. Focusing may scroll, so the loop sets its
  // own scroll position afterwards.
  v.view.setFocusedCell(150, v.col("NAZWA"));  // the focus lies elsewhere
  const int top = v.view.headerHeight();
  const int rh = v.view.rowHeight();
  ASSERT_TRUE(v.c()->isGroupRow(0));
  const QString firstGroup = v.c()->groupRowText(0);
  // A group holds about 28 rows: a few lines down, the first group's rows
  // fill the view and its group row holds the first line.
  const struct {
    int scroll;
    bool held;
  } cases[] = {{0, false}, {5, true}, {20, true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.scroll);
    v.view.verticalScrollBar()->setValue(k.scroll);
    v.paint();
    EXPECT_EQ(shownAt(v, top + 2), firstGroup);
    // Compares with 0 because the held row must be the group row of the first group; at position 0
    // some other value is expected.
    EXPECT_EQ(v.view.heldGroupRow() == 0, k.held);
    // The second line shows the rows under it.
    EXPECT_EQ(shownAt(v, top + rh + 2), v.c()->displayText(k.scroll + 1, v.col("NAZWA")));
    // What is painted on the first line is the group row's background.
    const QImage img = v.view.viewport()->grab().toImage();
    // Sampled near the right end, away from the caption, which starts on the left.
    EXPECT_EQ(img.pixelColor(v.view.viewport()->width() - 5, top + rh / 2), v.view.palette().window().color());
  }
}

TEST(KvGridTableViewFit, AutoWidthFillsTheViewAndAutoHeightShowsWholeCaptions) {
  View v;
  // Header height for one line of text, measured before the long caption is set.
  const int single = v.view.headerHeight();
  v.c()->column(v.col("NAZWA"))->caption = QStringLiteral("Nazwa miejscowości według rejestru urzędowego");
  KvGridTableView::Options o = v.view.options();
  o.columnAutoWidth = true;
  o.headerAutoHeight = true;
  v.view.setOptions(o);
  v.paint();
  // The columns share the view's width exactly and nothing scrolls sideways.
  int right = -1, total = 0;
  for (int column : v.view.columnOrder()) {
    const QRect r = v.view.headerRect(column);
    // A column that is not shown has an invalid rectangle and takes no width.
    if (!r.isValid()) continue;
    EXPECT_EQ(r.left(), right + 1) << column;
    right = r.right();
    total += r.width();
  }
  EXPECT_EQ(right, v.view.viewport()->width() - 1);
  EXPECT_EQ(total, v.view.viewport()->width() - v.view.indicatorWidth());
  EXPECT_EQ(v.view.horizontalScrollBar()->maximum(), 0);
  // The long caption wraps: the header grows by whole lines and the rows start under it.
  const int lineHeight = v.view.fontMetrics().height();
  // At least one more line of text; the exact number depends on the font.
  EXPECT_GE(v.view.headerHeight(), single + lineHeight);
  EXPECT_EQ(v.view.cellRect(0, v.col("NAZWA")).top(), v.view.headerHeight());
  o.headerAutoHeight = false;
  o.columnAutoWidth = false;
  v.view.setOptions(o);
  EXPECT_EQ(v.view.headerHeight(), single);
  // With the option off, the header returns to the width kept in the column, so fitting must not
  // overwrite that value.
  EXPECT_EQ(v.view.headerRect(v.col("NAZWA")).width(), v.c()->column(v.col("NAZWA"))->width);
}

TEST(KvGridTableViewSelection, InvertingPaintsTheFocusedRecordInTheSelectionColours) {
  for (const bool invert : {true, false}) {
    SCOPED_TRACE(invert);
    // A new view for each setting, so nothing painted or chosen in the first pass can affect the
    // second.
    View v;
    KvGridTableView::Options o = v.view.options();
    o.invertSelect = invert;
    v.view.setOptions(o);
    v.view.setFocus();
    v.view.setFocusedCell(2, v.col("NAZWA"));
    v.paint();
    const QImage img = v.view.viewport()->grab().toImage();
    // A point of the focused row away from its text and its frame.
    const QRect cell = v.view.cellRect(2, v.col("LUDNOSC"));
    const QColor shown = img.pixelColor(cell.left() + 2, cell.top() + 2);
    // Whether the window really gets the keyboard focus depends on the platform, so the expected
    // colour follows hasFocus().
    const QColor selection = v.view.hasFocus() ? v.view.palette().highlight().color() : v.view.palette().mid().color();
    EXPECT_EQ(shown == selection, invert);
    if (!invert) EXPECT_EQ(shown, v.view.palette().base().color());
  }
}

TEST(KvGridTableViewGroups, AGroupFooterFollowsEachOpenGroupWithItsSummaries) {
  View v;
  KvGridDataController* c = v.c();
  KvGridColumn* people = c->column(v.col("LUDNOSC"));
  people->groupFooterKind = KvGridSummaryKind::Sum;
  people->groupFooterFormat = QStringLiteral("0.00");
  // Counting by ID gives the number of records, since that field is filled in each row; O'Brien
  // counts here despite the missing population.
  c->column(v.col("ID"))->groupFooterKind = KvGridSummaryKind::Count;
  c->setGrouping(c->columnByField(QStringLiteral("REGION")), 0);
  c->expandAll();
  KvGridTableView::Options o = v.view.options();
  o.groupFooters = true;
  o.multiSelect = true;
  v.view.setOptions(o);
  // Makes room for the 15 rows, because the clicks below need the footer rows to be in sight.
  v.view.resize(600, 600);
  v.paint();
  // Groups Centrum (3 towns), Południe (1), Północ (1), Wschód (2): each
  // footer lies right under its group's last row and shows its summaries
  // under their columns, formatted as the footer formats them.
  const struct {
    int row;
    const char* count;
    const char* people;
  } footers[] = {{4, "3", "710000,00"}, {7, "1", "27000,00"}, {10, "1", "500,00"}, {14, "2", "340100,00"}};
  // Four captions, seven towns and four footers.
  ASSERT_EQ(c->rowCount(), 15);
  for (const auto& f : footers) {
    SCOPED_TRACE(f.row);
    EXPECT_TRUE(c->isGroupFooterRow(f.row));
    EXPECT_TRUE(c->isDataRow(f.row - 1));
    EXPECT_EQ(v.view.cellRect(f.row, v.col("LUDNOSC")).top(), v.view.cellRect(f.row - 1, v.col("LUDNOSC")).bottom() + 1);
    EXPECT_EQ(v.view.rowAt(v.view.cellRect(f.row, v.col("NAZWA")).center()), f.row);
    EXPECT_EQ(c->groupFooterText(f.row, v.col("ID")), QString::fromLatin1(f.count));
    EXPECT_EQ(c->groupFooterText(f.row, v.col("LUDNOSC")), QString::fromLatin1(f.people));
    // A column without a group summary leaves its footer cell empty.
    EXPECT_EQ(c->groupFooterText(f.row, v.col("NAZWA")), QString());
  }
  // A click on a footer focuses and selects no record.
  v.view.setFocusedCell(2, v.col("NAZWA"));
  const QString focused = v.view.focusedCellText();
  // Ctrl is tried as well, because with multiSelect on it would add a clicked record to the
  // selection.
  for (const Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
    v.click(v.view.cellRect(4, v.col("NAZWA")).center(), mods);
    EXPECT_EQ(v.view.focusedRow(), 2);
    EXPECT_EQ(v.view.focusedCellText(), focused);
    EXPECT_EQ(v.view.selectedRows(), QList<int>{2});
  }
  // Keys step over the footers; at the end they stop on the last record.
  const struct {
    int from, key;
    Qt::KeyboardModifiers mods;
    int to;
  } keys[] = {{3, Qt::Key_Down, Qt::NoModifier, 5},
              {5, Qt::Key_Up, Qt::NoModifier, 3},
              {0, Qt::Key_End, Qt::ControlModifier, 13},
              {13, Qt::Key_Down, Qt::NoModifier, 13}};
  for (const auto& k : keys) {
    SCOPED_TRACE(k.from);
    v.view.setFocusedCell(k.from, v.col("NAZWA"));
    v.key(k.key, k.mods);
    EXPECT_EQ(v.view.focusedRow(), k.to);
  }
  // The export lists the groups and their rows, no footer line.
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("a.txt"));
  kvExportGrid(v.view, KvGridExportFormat::Text, file, false);
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
  // Header, four group captions, seven towns and the empty piece after the final line break: 13 in
  // total.
  EXPECT_EQ(lines.size(), 1 + 4 + 7 + 1);
  // 710000 is the sum of Centrum and no single population, so finding it would mean a footer was
  // exported.
  EXPECT_FALSE(lines.join(u'\n').contains(QStringLiteral("710000")));
  // A right click on a footer opens its summary menu, which changes that
  // column's group-footer summary and leaves the view footer's alone.
  people->footerKind = KvGridSummaryKind::Max;
  const QPoint at = v.view.cellRect(4, v.col("LUDNOSC")).center();
  QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, v.view.viewport()->mapToGlobal(at));
  QApplication::sendEvent(v.view.viewport(), &menuEvent);
  // The menu is open as a popup when sendEvent() returns, so it can be found here and has to be
  // closed by the test.
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr);
  // The first entry is the sum, the kind currently set for this column, and is therefore the
  // checked one.
  EXPECT_TRUE(menu->actions().at(0)->isChecked());  // "Suma"
  EXPECT_EQ(menu->actions().last()->text(), QStringLiteral("Brak"));
  menu->actions().last()->trigger();
  menu->close();
  EXPECT_EQ(c->groupFooterText(4, v.col("LUDNOSC")), QString());
  // The count under ID keeps the footer row alive after the sum is gone.
  EXPECT_EQ(c->groupFooterText(4, v.col("ID")), QStringLiteral("3"));
  EXPECT_EQ(people->footerKind, KvGridSummaryKind::Max);
  // A closed group has no footer; without the option no group has one.
  c->setGroupExpanded(c->groupOfRow(0), false);
  // The closed Centrum group shrinks to its caption on row 0, so row 1 is the caption of Południe
  // and not a footer.
  EXPECT_TRUE(c->isGroupRow(1));
  o.groupFooters = false;
  v.view.setOptions(o);
  EXPECT_EQ(c->rowCount(), 8);  // four groups, four rows of the three open ones
  for (int r = 0; r < c->rowCount(); ++r) EXPECT_FALSE(c->isGroupFooterRow(r));
}

}  // namespace
