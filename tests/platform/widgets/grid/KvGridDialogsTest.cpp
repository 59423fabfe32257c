/*
 * Tests the navigator, the filter builder and the format rules dialog against a live table view.
 * Shown supplies the dataset, source and view; each test then fills the controls as a user would,
 * through the cell widgets of the tables, and checks what arrives in the controller or the view.
 * The builder and the dialog work on their own rows until apply() hands them over, so the checks
 * on the view come after that call.
 */
#include "KvGridFixture.h"

#include "platform/base/KvScriptedUiService.h"
#include "platform/widgets/grid/KvGridDataController.h"
#include "platform/widgets/grid/KvGridFilterBuilder.h"
#include "platform/widgets/grid/KvGridFormatRulesDialog.h"
#include "platform/widgets/grid/KvGridNavigator.h"
#include "platform/widgets/grid/KvGridTableView.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

namespace {

// Declaration order matters: the view is destroyed before the source, and the source before the
// dataset.
struct Shown {
  std::unique_ptr<KvDataSet> ds;
  KvDataSource src;
  KvGridTableView view;
  explicit Shown(std::unique_ptr<KvDataSet> d = kvTowns()) : ds(std::move(d)) {
    // kvTowns() comes already open, while a KvBatchDataSet is passed in closed.
    if (!ds->active()) ds->open();
    src.setDataSet(ds.get());
    view.controller()->setGridMode(false);
    view.controller()->setDataSource(&src);
    // The prefix goes in front of the field name, so the column of LUDNOSC is called TLUDNOSC; the
    // format rules find columns by that name.
    view.controller()->createDefaultColumns(QStringLiteral("T"));
    view.resize(700, 300);
    view.show();
    QApplication::processEvents();
  }
};

TEST(KvGridNavigator, ButtonsFollowTheDataOptionsAndTheInfoCounts) {
  // The batch is larger than the total, so opening the dataset fetches the 120 rows at once and
  // the info text can show the full count.
  Shown s(std::make_unique<KvBatchDataSet>(120, 200));
  kvSetupGridNavigator(&s.view, /*appending*/ true, /*inserting*/ false, /*deleting*/ true, /*editing*/ false, true);
  KvGridNavigator* n = s.view.navigator();
  using B = KvGridNavigator;
  EXPECT_TRUE(n->buttonVisible(B::Append));
  EXPECT_TRUE(n->buttonVisible(B::Delete));
  // Post and Cancel are expected although inserting and editing are off: appending alone already
  // leaves a record to be posted or cancelled.
  EXPECT_TRUE(n->buttonVisible(B::Post));
  EXPECT_TRUE(n->buttonVisible(B::Cancel));
  EXPECT_FALSE(n->buttonVisible(B::Insert));
  EXPECT_FALSE(n->buttonVisible(B::Edit));
  EXPECT_FALSE(n->buttonVisible(B::Filter));
  EXPECT_TRUE(n->button(B::Append)->isVisible());
  EXPECT_FALSE(n->button(B::Edit)->isVisible());
  s.view.setFocusedCell(2, 0);
  // Rows count from 0 and the text from 1, so focused row 2 reads as record 3.
  EXPECT_EQ(n->info()->text(), QStringLiteral("3 z 120"));
  n->button(B::Next)->click();
  EXPECT_EQ(s.ds->recNo(), 4);
  kvSetupGridNavigator(&s.view, false, false, false, false, false);
  EXPECT_FALSE(n->isVisibleTo(&s.view));
}

TEST(KvGridFilterBuilder, BuildsTypedConditionsAndAppliesThem) {
  Shown s;
  KvGridFilterBuilder b(s.view.controller());
  EXPECT_EQ(b.conditionCount(), 0);
  KvGridFilterCondition c;
  c.fieldName = QStringLiteral("LUDNOSC");
  c.op = KvGridFilterOp::Between;
  b.addCondition(c);
  // In the table, column 2 holds the editor of the first value and column 3 that of the second,
  // which Between needs.
  qobject_cast<QLineEdit*>(b.table()->cellWidget(0, 2))->setText(QStringLiteral("500"));
  qobject_cast<QLineEdit*>(b.table()->cellWidget(0, 3))->setText(QStringLiteral("40000"));
  KvGridFilterCondition d;
  d.fieldName = QStringLiteral("DATA");
  d.op = KvGridFilterOp::Less;
  b.addCondition(d);
  // Typed in day.month.year form; the criteria must turn it into a date literal because DATA is a
  // date field, just as LUDNOSC yields unquoted numbers.
  qobject_cast<QLineEdit*>(b.table()->cellWidget(1, 2))->setText(QStringLiteral("01.01.1950"));
  EXPECT_EQ(b.criteria().toText(), QStringLiteral("\"LUDNOSC\" BETWEEN 500 AND 40000 AND \"DATA\" < {d '1950-01-01'}"));
  // Index 1 joins the conditions with OR; one joiner serves the whole list.
  b.joiner()->setCurrentIndex(1);
  EXPECT_EQ(b.criteria().toText(), QStringLiteral("\"LUDNOSC\" BETWEEN 500 AND 40000 OR \"DATA\" < {d '1950-01-01'}"));
  EXPECT_TRUE(b.apply());
  // The range admits 500, 40000 and 27000; the date admits Łódź, Lublin and Zakopane. Zakopane
  // meets both, so 3 + 3 - 1 = 5 rows remain.
  EXPECT_EQ(s.view.controller()->dataRowCount(), 5);
  // Opened again: the same conditions and joiner.
  KvGridFilterBuilder again(s.view.controller());
  ASSERT_EQ(again.conditionCount(), 2);
  EXPECT_EQ(again.joiner()->currentIndex(), 1);
  EXPECT_EQ(again.criteria().toText(), s.view.controller()->filter().toText());
  // A nested filter opens as one expression and applies unchanged.
  KvGridFilterCriteria nested = s.view.controller()->filter();
  KvGridFilterCondition n;
  n.fieldName = QStringLiteral("REGION");
  n.op = KvGridFilterOp::NonBlank;
  KvGridFilterCriteria outer;
  // An OR group inside an AND does not fit a flat list with a single joiner, so the builder is
  // expected to show one row for it.
  outer.root().children.push_back(nested.root());
  outer.root().children.push_back(KvGridFilterNode::makeCondition(n));
  s.view.controller()->setFilter(outer);
  KvGridFilterBuilder third(s.view.controller());
  ASSERT_EQ(third.conditionCount(), 1);
  EXPECT_EQ(third.criteria().toText(), QLatin1Char('(') + outer.toText() + QLatin1Char(')'));
}

TEST(KvGridFilterBuilder, ARefusedFilterIsShownAndKeepsTheOldOne) {
  Shown s;
  auto ui = std::make_unique<KvScriptedUiService>();
  // The service is moved into install(), so this plain pointer is kept for counting calls; do not
  // use it after uninstall().
  KvScriptedUiService* u = ui.get();
  KvUiService::install(std::move(ui));
  KvGridFilterBuilder b(s.view.controller());
  KvGridFilterCondition e;
  e.op = KvGridFilterOp::Expression;
  // BRAK is not a field of the dataset, which makes the expression fail when it is applied.
  e.expression = QStringLiteral("BRAK > 1");
  b.addCondition(e);
  EXPECT_FALSE(b.apply());
  EXPECT_EQ(u->count(KvScriptedUiService::CallKind::Message), 1);
  EXPECT_TRUE(s.view.controller()->filter().isEmpty());
  // Removes the scripted service so that later tests do not run with it. The checks above are
  // EXPECTs, which do not leave the test, so a failed one still gets here.
  KvUiService::uninstall();
}

TEST(KvGridFormatRulesDialog, RulesAreEditedAndApplied) {
  Shown s;
  KvGridFormatRulesDialog d(&s.view);
  EXPECT_EQ(d.table()->rowCount(), 0);
  KvGridFormatRule r;
  r.columnName = QStringLiteral("TLUDNOSC");
  r.kind = KvGridFormatRule::Kind::Range;
  d.addRule(r);
  // Columns 2 and 3 take the two ends of the range, column 4 the colour and column 6 the bold box.
  qobject_cast<QLineEdit*>(d.table()->cellWidget(0, 2))->setText(QStringLiteral("0"));
  qobject_cast<QLineEdit*>(d.table()->cellWidget(0, 3))->setText(QStringLiteral("1000"));
  qobject_cast<QLineEdit*>(d.table()->cellWidget(0, 4))->setText(QStringLiteral("#ff0000"));
  qobject_cast<QCheckBox*>(d.table()->cellWidget(0, 6))->setChecked(true);
  d.apply();
  ASSERT_EQ(s.view.formatRules().size(), 1u);
  EXPECT_EQ(s.view.formatRules().front().style.color, QColor(Qt::red));
  // The bold setting is optional in the style; value_or(false) makes an unset one fail the check.
  EXPECT_TRUE(s.view.formatRules().front().style.bold.value_or(false));
  s.view.viewport()->repaint();
  const QImage img = s.view.viewport()->grab().toImage();
  // Looked up by field, so the test does not depend on the position of the column.
  const int col = s.view.controller()->indexOf(s.view.controller()->columnByField(QStringLiteral("LUDNOSC")));
  const QRect last = s.view.cellRect(6, col);  // 100 lies in 0..1000 (row 0, 500, has the focus)
  EXPECT_EQ(img.pixelColor(last.left() + 6, last.center().y()), QColor(Qt::red));
  const QRect big = s.view.cellRect(1, col);  // 670000 does not
  EXPECT_NE(img.pixelColor(big.left() + 6, big.center().y()), QColor(Qt::red));
}

}  // namespace
