// What the page script sees of editing in a grid and what the user sees
// back: the in-place editor's keys, the content style of painted cells, the
// editor's buttons, the new-item row adding a record, the
// required-value icon, the token column's filter drop-down and the standard
// mouse wheel.

#include "GridPgSupport.h"

#include "framework/core/model/TKvField.h"
#include "framework/core/model/TKvStyle.h"
#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/core/providers/TKvDBProviderFilters.h"
#include "platform/base/KvColor.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvField.h"
#include "platform/widgets/editors/KvEditorClasses.h"
#include "platform/widgets/editors/TcxCustomEdit.h"
#include "platform/widgets/grid/KvGridEditorKindProperties.h"

#include <QtGui/QAction>
#include <QtGui/QImage>
#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>

namespace {

class GridEditingScriptsPg : public GridEditorsPg {
 protected:
  QStringList callsOf(const QString& name) const {
    QStringList out;
    for (const QString& c : form->script.calls)
      if (c.startsWith(name + QLatin1Char('('))) out << c;
    return out;
  }
};

TEST_F(GridEditingScriptsPg, TheInPlaceEditorsKeysPassThePageScript) {
  TKvGridDBTableView* rt = editable();
  ASSERT_NE(rt, nullptr);
  form->script.defined << QStringLiteral("TowaryGridView_OnEditKeyDown") << QStringLiteral("TowaryGridView_OnEditKeyPress");
  // Key down: Q becomes W, F12 is taken; key press: a becomes b, x is dropped.
  form->script.routines.insert(QStringLiteral("TowaryGridView_OnEditKeyDown"), [](QVariantList& args) {
    if (args[3].toInt() == 'Q') args[3] = int('W');
    if (args[3].toInt() == 0x7B) args[3] = 0;
  });
  form->script.routines.insert(QStringLiteral("TowaryGridView_OnEditKeyPress"), [](QVariantList& args) {
    if (args[3].toString() == QStringLiteral("a")) args[3] = QStringLiteral("b");
    if (args[3].toString() == QStringLiteral("x")) args[3] = QString();
  });
  const int nazwa = columnOf(rt, QStringLiteral("nazwa"));
  provider->Edit();
  ASSERT_TRUE(rt->startEditing(0, nazwa));
  auto* edit = qobject_cast<QLineEdit*>(rt->editor());
  ASSERT_NE(edit, nullptr);
  edit->clear();
  QTest::keyClicks(edit, QStringLiteral("axcq"));
  QTest::keyClick(edit, Qt::Key_F12);
  EXPECT_EQ(edit->text(), QStringLiteral("bcw"));
  // The scripts get the view, the column, the editor and the key.
  const QStringList down = callsOf(QStringLiteral("TowaryGridView_OnEditKeyDown"));
  ASSERT_EQ(down.size(), 5);
  EXPECT_TRUE(down[0].startsWith(QStringLiteral("TowaryGridView_OnEditKeyDown(TowaryGridView,Towarynazwa,")));
  EXPECT_TRUE(down[0].endsWith(QStringLiteral(",65,0)"))) << down[0].toStdString();
  // Q went on as W without a key press of its own; F12 types nothing.
  EXPECT_EQ(callsOf(QStringLiteral("TowaryGridView_OnEditKeyPress")).size(), 3);
  // Enter writes the text into the record; the grid shows it.
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(provider->DataSet()->fieldByName(QStringLiteral("nazwa"))->asString(), QStringLiteral("bcw"));
  EXPECT_EQ(rt->controller()->displayText(0, nazwa), QStringLiteral("bcw"));
  provider->Cancel();
}

TEST_F(GridEditingScriptsPg, TheContentStyleScriptColoursTheCellsItChooses) {
  TKvStyle* red = StyleManager()->Styles()->Add();
  red->SetName(QStringLiteral("Alarm"));
  red->SetColor(clRed);
  TKvUIGridView* view = compose(QStringLiteral("Towary"));
  showForm();
  TKvGridDBTableView* rt = view->RuntimeView();
  ASSERT_NE(rt, nullptr);
  form->script.defined << QStringLiteral("TowaryGridView_OnGetContentStyle");
  form->script.routines.insert(QStringLiteral("TowaryGridView_OnGetContentStyle"), [&](QVariantList& args) {
    // The record's key and the column's name; the style so far comes in.
    ASSERT_NE(args[3].value<QObject*>(), nullptr);
    if (args[1].toInt() == 3 && args[2].toString() == QStringLiteral("Towarynazwa")) args[3] = QVariant::fromValue<QObject*>(red);
    else args[3] = 0;
  });
  rt->setFocusedCell(0, columnOf(rt, QStringLiteral("id")));
  const QImage shot = rt->viewport()->grab().toImage();
  const auto background = [&](int row, const char* f) {
    const QRect r = rt->cellRect(row, columnOf(rt, QString::fromLatin1(f)));
    return shot.pixelColor(r.right() - 2, r.top() + 2);
  };
  EXPECT_EQ(background(2, "nazwa"), QColor(Qt::red));
  EXPECT_NE(background(2, "grupa"), QColor(Qt::red));
  EXPECT_NE(background(3, "nazwa"), QColor(Qt::red));
  EXPECT_FALSE(callsOf(QStringLiteral("TowaryGridView_OnGetContentStyle")).isEmpty());
}

TEST_F(GridEditingScriptsPg, AnEditorButtonCallsTheFieldsScript) {
  field("nazwa")->SetEditorPropertiesClassName(QStringLiteral("TcxButtonEditProperties"));
  TKvGridDBTableView* rt = editable();
  ASSERT_NE(rt, nullptr);
  form->script.defined << QStringLiteral("TowaryGridView_nazwa_OnButtonClick");
  const int nazwa = columnOf(rt, QStringLiteral("nazwa"));
  provider->Edit();
  ASSERT_TRUE(rt->startEditing(0, nazwa));
  auto* edit = qobject_cast<TcxCustomEdit*>(rt->editor());
  ASSERT_NE(edit, nullptr);
  auto* button = edit->findChild<QAction*>(QStringLiteral("Button0"));
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->isVisible());
  button->trigger();
  const QStringList calls = callsOf(QStringLiteral("TowaryGridView_nazwa_OnButtonClick"));
  ASSERT_EQ(calls.size(), 1);
  EXPECT_TRUE(calls[0].endsWith(QStringLiteral(",0)"))) << calls[0].toStdString();
  rt->cancelEditing();
  provider->Cancel();
}

TEST_F(GridEditingScriptsPg, TheNewItemRowAddsARecord) {
  TKvGridDBTableView* rt = editable([](TKvUIGridView* v) { v->OptionsView()->SetNewItemRow(true); });
  ASSERT_NE(rt, nullptr);
  form->script.defined << QStringLiteral("TowaryGridView_OnFocusedRecordChanged");
  // The row lies between the header and the first record.
  const QRect newRow = rt->newItemRowRect();
  const int nazwa = columnOf(rt, QStringLiteral("nazwa"));
  ASSERT_TRUE(newRow.isValid());
  EXPECT_EQ(newRow.top(), rt->headerRect(nazwa).bottom() + 1);
  EXPECT_GE(rt->cellRect(0, nazwa).top(), newRow.bottom());
  EXPECT_EQ(rt->controller()->dataRowCount(), 20);
  // A click in its name cell adds a record and edits that cell.
  QTest::mouseClick(rt->viewport(), Qt::LeftButton, {}, QPoint(rt->headerRect(nazwa).center().x(), newRow.center().y()));
  ASSERT_EQ(provider->State(), dsInsert);
  EXPECT_TRUE(rt->inNewItemRow());
  ASSERT_TRUE(rt->isEditing());
  EXPECT_EQ(rt->focusedColumn(), nazwa);
  // The focused-record script learns that the focus is in the new-item row.
  const QStringList focused = callsOf(QStringLiteral("TowaryGridView_OnFocusedRecordChanged"));
  ASSERT_FALSE(focused.isEmpty());
  EXPECT_TRUE(focused.last().endsWith(QStringLiteral(",,true)"))) << focused.last().toStdString();
  // The editor stands in the new-item row, under the name's header.
  auto* edit = qobject_cast<QLineEdit*>(rt->editor());
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->geometry().top(), newRow.top());
  EXPECT_EQ(edit->geometry().left(), rt->headerRect(nazwa).left());
  edit->setText(QStringLiteral("nowy towar"));
  ASSERT_TRUE(rt->commitEditing());
  // The typed name is in the record being added; cancelling drops it.
  EXPECT_EQ(provider->DataSet()->fieldByName(QStringLiteral("nazwa"))->asString(), QStringLiteral("nowy towar"));
  EXPECT_EQ(provider->State(), dsInsert);
  provider->Cancel();
  EXPECT_FALSE(rt->inNewItemRow());
  EXPECT_EQ(rt->controller()->dataRowCount(), 20);
  // Without the option there is no such row.
  TKvUIGridView* plain = compose(QStringLiteral("Bez"));
  EXPECT_FALSE(plain->RuntimeView()->newItemRowRect().isValid());
  EXPECT_FALSE(plain->RuntimeView()->startNewItem());
}

TEST_F(GridEditingScriptsPg, AnEmptyRequiredValueShowsTheErrorIconWhileValidating) {
  field("grupa")->SetRequired(true);
  admin->execSQL(QStringLiteral("UPDATE public.%1 SET grupa = '' WHERE id = 2; UPDATE public.%1 SET grupa = NULL WHERE id = 3").arg(table));
  for (bool validate : {true, false}) {
    TKvUIGridView* view = compose(validate ? QStringLiteral("Towary") : QStringLiteral("Bez"),
                                  [&](TKvUIGridView* v) {
                                    v->SetReadOnly(false);  // a read-only view answers every field read-only
                                    v->SetCanValidate(validate);
                                  });
    TKvGridDBTableView* rt = view->RuntimeView();
    ASSERT_NE(rt, nullptr);
    const int grupa = columnOf(rt, QStringLiteral("grupa"));
    const QString error = validate ? QStringLiteral("Wpisz wymaganą wartość do pola Grupa") : QString();
    EXPECT_EQ(rt->cellErrorText(0, grupa), QString()) << validate;  // a value
    EXPECT_EQ(rt->cellErrorText(1, grupa), error) << validate;      // an empty text
    EXPECT_EQ(rt->cellErrorText(2, grupa), error) << validate;      // Null
    EXPECT_EQ(rt->cellErrorText(1, columnOf(rt, QStringLiteral("nazwa"))), QString()) << validate;  // not required
  }
}

TEST_F(GridEditingScriptsPg, ATokenColumnOffersEachTokenOnceAndFiltersWithContains) {
  admin->execSQL(QStringLiteral("UPDATE public.%1 SET grupa = CASE WHEN id % 2 = 0 THEN 'a,b' ELSE 'b,c' END").arg(table));
  admin->execSQL(QStringLiteral("UPDATE public.%1 SET grupa = NULL WHERE id = 5").arg(table));
  field("grupa")->SetEditorPropertiesClassName(QStringLiteral("TdxTokenEditProperties"));
  field("grupa")->SetEditPropertiesXML(QStringLiteral("<Root><EditValueDelimiter>,</EditValueDelimiter></Root>"));
  TKvUIGridView* view = compose(QStringLiteral("Towary"));
  showForm();
  TKvGridDBTableView* rt = view->RuntimeView();
  ASSERT_NE(rt, nullptr);
  const int grupa = columnOf(rt, QStringLiteral("grupa"));
  std::unique_ptr<QMenu> menu(rt->createFilterMenu(grupa));
  QStringList offered;
  for (QAction* a : menu->actions())
    if (!a->isSeparator()) offered << a->text();
  EXPECT_EQ(offered, (QStringList{"(Wszystkie)", "Własny...", "(Puste)", "(Niepuste)", "a", "b", "c"}));
  // Choosing "a" keeps the records holding the token a.
  for (QAction* a : menu->actions())
    if (a->text() == QStringLiteral("a")) a->trigger();
  EXPECT_EQ(rt->controller()->dataRowCount(), 10);
  EXPECT_NE(view->CurrentProvider()->Filters()->FindByName(QStringLiteral("GRIDFILTER"))->Filter(), QString());
  EXPECT_EQ(rt->controller()->displayText(0, grupa), QStringLiteral("a,b"));
}

TEST_F(GridEditingScriptsPg, TheStandardWheelMovesTheFocusByOneRecord) {
  for (bool standard : {true, false}) {
    TKvUIGridView* view = compose(standard ? QStringLiteral("Towary") : QStringLiteral("Inne"), [&](TKvUIGridView* v) {
      v->SetGridMode(false);
      v->OptionsSelection()->SetUseStandardMouseWheel(standard);
    });
    showForm();
    TKvGridDBTableView* rt = view->RuntimeView();
    ASSERT_NE(rt, nullptr);
    rt->resize(rt->width(), 120);  // fewer rows than the data
    rt->setFocusedCell(5, 0);
    const int top = rt->firstVisibleRow();
    const auto roll = [&](int delta) {
      const QPoint at = rt->viewport()->rect().center();
      QWheelEvent e(at, rt->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
      QApplication::sendEvent(rt->viewport(), &e);
    };
    roll(-120);  // toward the user
    if (standard) {
      EXPECT_EQ(rt->focusedRow(), 6);
      roll(120);
      roll(120);
      EXPECT_EQ(rt->focusedRow(), 4);
    } else {
      EXPECT_EQ(rt->focusedRow(), 5);  // the grid scrolls instead
      EXPECT_GT(rt->firstVisibleRow(), top);
    }
  }
}

}  // namespace
