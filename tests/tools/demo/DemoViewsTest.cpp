// The demo application's calendar and documents walked as a user walks them,
// after the program's own start-up as DEMO: "Terminarz dostaw" shows this
// week's deliveries and the weekly "Narada", a drag moves a delivery in the
// database; "Harmonogram" shows them as a plan; the contractor's "Notatka"
// keeps typed text as RTF; "Karty katalogowe" shows the product's sheet and
// follows the row.

#include "KvDemoClicks.h"
#include "KvDemoStartFixture.h"

#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/ui/grid/TKvGridDBTableView.h"
#include "framework/ui/grid/TKvUIGridView.h"
#include "framework/ui/views/pdf/TKvPDFViewer.h"
#include "framework/ui/views/pdf/TKvUIPDFView.h"
#include "framework/ui/views/richtext/TKvRichEditControl.h"
#include "framework/ui/views/richtext/TKvUIRichEditView.h"
#include "framework/ui/views/scheduler/TKvUISchedulerView.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/widgets/buttons/KvButton.h"
#include "platform/widgets/grid/KvGridDataController.h"
#include "platform/widgets/navbar/KvNavBar.h"
#include "platform/widgets/richtext/KvRtf.h"
#include "platform/widgets/scheduler/KvDateNavigator.h"
#include "shell/forms/TKvCustomForm.h"
#include "shell/pages/TKvPanelFactory.h"
#include "shell/pages/TKvUICustomPage.h"

#include <QtGui/QTextDocument>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTabWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

void settle(int rounds = 5) { kvDemoSettle(rounds); }

std::string joined(const QStringList& list) { return list.join(QLatin1Char('|')).toStdString(); }

// Clicks the menu entry with that caption and returns the page it opened.
TKvCustomForm* openFromMenu(TkvMainForm* form, const QString& caption) {
  if (!kvDemoClickMenu(form, caption)) return nullptr;
  settle();
  return qobject_cast<TKvCustomForm*>(form->PageControl()->currentWidget());
}

// The captions the scheduler shows, each with its day and time.
QStringList shownCaptions(TKvScheduler* s) {
  QStringList out;
  for (const KvSchedulerView::Shown& shown : s->view()->shownItems())
    out << s->storage()->eventOf(shown.item).caption + shown.item.start.toString(QStringLiteral(" yyyy-MM-dd HH:mm"));
  out.sort();
  return out;
}

// Share of the sampled pixels of the widget close to the colour.
double share(QWidget* w, const QColor& c) {
  const QImage img = w->grab().toImage();
  int hit = 0, all = 0;
  for (int y = 0; y < img.height(); y += 3)
    for (int x = 0; x < img.width(); x += 3, ++all) {
      const QColor p = img.pixelColor(x, y);
      if (qAbs(p.red() - c.red()) < 24 && qAbs(p.green() - c.green()) < 24 && qAbs(p.blue() - c.blue()) < 24) ++hit;
    }
  return all ? double(hit) / all : 0;
}

}  // namespace

class DemoViewsTest : public KvDemoStartFixture {
 protected:
  void startAndWalk(const std::function<void(TkvMainForm*)>& walk) {
    TkvMainForm* form = start();
    ASSERT_NE(form, nullptr) << shown();
    showAndWalk(form, [&] { walk(form); });
  }
  std::string shown() { return scope.ui().texts().join(QLatin1Char('|')).toStdString(); }
  KvConnection& admin() { return fx->admin(); }
  // The first column of a query's rows, in order.
  QStringList column(const QString& sql, const QVariantList& values = {}) {
    const QString all =
        admin().execSQLScalar(QStringLiteral("SELECT array_to_string(ARRAY(%1), chr(1), '')").arg(sql), values).toString();
    return all.isEmpty() ? QStringList() : all.split(QChar(1));
  }
  TKvScheduler* schedulerOf(TKvCustomForm* page, const QString& element) {
    auto* view = qobject_cast<TKvUISchedulerView*>(page->Page()->FindElement(element));
    return view ? view->Scheduler() : nullptr;
  }
};

// The week of today with its deliveries and this week's "Narada"; the meeting
// repeats on Mondays and next week's was moved to Tuesday; a drag moves a
// delivery by a day in the database; the plan shows the deliveries by task.
TEST_F(DemoViewsTest, TheDeliveryCalendarShowsThisWeekAndADragMovesAnEvent) {
  startAndWalk([&](TkvMainForm* form) {
    TKvCustomForm* page = openFromMenu(form, QStringLiteral("Terminarz dostaw"));
    ASSERT_NE(page, nullptr) << shown();
    EXPECT_EQ(page->objectName(), QStringLiteral("TERMINARZ_DOSTAW"));
    TKvScheduler* s = schedulerOf(page, QStringLiteral("Terminarz"));
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->isVisible());
    EXPECT_GT(s->view()->height(), 300);
    EXPECT_EQ(s->viewType(), KvSchedulerUi::ViewType::Week);
    EXPECT_TRUE(s->dateNavigator()->isVisible());
    EXPECT_FALSE(s->operations().readOnly);
    const QDate today = QDate::currentDate();
    s->selectDays(today, today);
    settle();
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    EXPECT_EQ(s->firstDay(), monday);
    EXPECT_EQ(s->lastDay(), monday.addDays(6));

    // What the week shows: the single events of the week, and the meeting
    // on Monday (a pattern's occurrence, not a row of its own).
    QStringList expected = column(QStringLiteral(
        "SELECT temat || to_char(poczatek, ' YYYY-MM-DD HH24:MI') FROM demo.terminy WHERE typ = 0 AND "
        "poczatek < date_trunc('week', current_date) + interval '7 days' AND koniec > date_trunc('week', current_date)"));
    expected << QStringLiteral("Narada ") + QDateTime(monday, QTime(10, 0)).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    expected.sort();
    EXPECT_EQ(joined(shownCaptions(s)), joined(expected));
    EXPECT_GT(expected.size(), 5);
    // Every caption is painted in its box: the box of a delivery lies in its day.
    for (const KvSchedulerView::Shown& shown : s->view()->shownItems()) {
      if (s->storage()->eventOf(shown.item).allDay()) continue;
      EXPECT_TRUE(s->view()->dayRect(shown.item.start.date()).intersects(shown.rect))
          << s->storage()->eventOf(shown.item).caption.toStdString();
    }

    // "Narada" repeats on Mondays at 10:00; next week's is on Tuesday at 12:00.
    QStringList meetings;
    for (const KvSchedulerItem& it : s->storage()->items(QDateTime(monday.addDays(-28), QTime(0, 0)),
                                                         QDateTime(monday.addDays(28), QTime(0, 0))))
      if (s->storage()->eventOf(it).caption == QStringLiteral("Narada"))
        meetings << it.start.toString(QStringLiteral("ddd HH:mm"));
    QStringList expectedMeetings;
    for (int week = -4; week < 4; ++week)
      expectedMeetings << (week == 1 ? QDateTime(monday.addDays(8), QTime(12, 0)) : QDateTime(monday.addDays(7 * week), QTime(10, 0)))
                              .toString(QStringLiteral("ddd HH:mm"));
    EXPECT_EQ(joined(meetings), joined(expectedMeetings));

    // A drag moves a delivery to the next day when nothing is there then.
    KvSchedulerView* v = s->view();
    KvSchedulerView::Shown moved{};
    for (const KvSchedulerView::Shown& shown : v->shownItems()) {
      const KvSchedulerEvent& e = s->storage()->eventOf(shown.item);
      if (e.type != KvSchedulerEvent::Simple || e.allDay() || shown.item.start.date() >= monday.addDays(6)) continue;
      bool free = true;
      for (const KvSchedulerItem& other : s->storage()->items(shown.item.start.addDays(1), shown.item.finish.addDays(1)))
        if (!(other == shown.item)) free = false;
      if (free) {
        moved = shown;
        break;
      }
    }
    ASSERT_GE(moved.item.event, 0) << "no delivery can move by a day";
    const QVariant id = s->storage()->eventOf(moved.item).id;
    const QDateTime start = moved.item.start;
    const QPoint from = moved.rect.center();
    const QPoint to = v->dayRect(start.date().addDays(1)).center();
    QTest::mousePress(v, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(v->mapToGlobal(to)), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(v, &move);
    QTest::mouseRelease(v, Qt::LeftButton, {}, to);
    settle();
    EXPECT_EQ(admin().execSQLScalar(QStringLiteral("SELECT poczatek FROM demo.terminy WHERE termin_id = :id"), {id})
                  .toDateTime(),
              start.addDays(1))
        << shown();
    admin().execSQL(QStringLiteral("UPDATE demo.terminy SET poczatek = poczatek - interval '1 day', koniec = koniec - "
                                   "interval '1 day' WHERE termin_id = :id"),
                    {id});

    // The plan: the same events as bars of 30 px a day, read only.
    TKvCustomForm* plan = openFromMenu(form, QStringLiteral("Harmonogram"));
    ASSERT_NE(plan, nullptr) << shown();
    TKvScheduler* g = schedulerOf(plan, QStringLiteral("Harmonogram"));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->viewType(), KvSchedulerUi::ViewType::Gantt);
    EXPECT_TRUE(g->operations().readOnly);
    g->selectDays(today, today);
    settle();
    EXPECT_EQ(g->view()->dayRect(today.addDays(1)).left() - g->view()->dayRect(today).left(), 30);
    EXPECT_GT(g->view()->height(), 300);
    EXPECT_GT(g->view()->shownItems().size(), 5);
    EXPECT_EQ(shown(), "");
  });
}

// The contractor's card shows the note of the chosen contractor on the tab
// "Notatka"; text typed there is saved by "Zapisz" as RTF.
TEST_F(DemoViewsTest, TheContractorsNoteKeepsTypedTextAsRtf) {
  startAndWalk([&](TkvMainForm* form) {
    TKvCustomForm* list = openFromMenu(form, QStringLiteral("Kontrahenci"));
    ASSERT_NE(list, nullptr) << shown();
    auto* gridView = qobject_cast<TKvUIGridView*>(list->Page()->FindElement(QStringLiteral("Kontrahenci")));
    ASSERT_NE(gridView, nullptr);
    TKvGridDBTableView* grid = gridView->RuntimeView();
    KvGridDataController* c = grid->controller();
    // A contractor with a note.
    const int keyColumn = c->indexOf(c->columnByField(QStringLiteral("kontrahent_id")));
    int row = -1;
    for (int r = 0; r < c->rowCount() && row < 0; ++r)
      if (c->value(r, keyColumn).toInt() % 4 != 0) row = r;
    ASSERT_GE(row, 0);
    grid->setFocusedCell(row, c->indexOf(c->columnByField(QStringLiteral("nazwa"))));
    settle();
    const QVariant key = c->value(row, keyColumn);
    const QString name =
        admin().execSQLScalar(QStringLiteral("SELECT nazwa FROM demo.kontrahenci WHERE kontrahent_id = :k"), {key}).toString();
    const QByteArray before =
        admin().execSQLScalar(QStringLiteral("SELECT notatka FROM demo.kontrahenci WHERE kontrahent_id = :k"), {key}).toByteArray();
    ASSERT_TRUE(KvRtf::isRtf(before));

    bool done = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
      TKvCustomForm* card = PanelFactory()->FindOpenForm(QStringLiteral("KONTRAHENT"), false);
      if (!card || !card->isVisible()) return;
      poll.stop();
      auto* view = qobject_cast<TKvUIRichEditView*>(card->Page()->FindElement(QStringLiteral("TrescNotatki")));
      TKvRichEditControl* editor = view ? view->Editor() : nullptr;
      EXPECT_NE(editor, nullptr);
      if (editor) {
        EXPECT_TRUE(editor->isVisible());
        EXPECT_FALSE(editor->isReadOnly());
        EXPECT_TRUE(editor->toPlainText().startsWith(QStringLiteral("Notatka: ") + name)) << editor->toPlainText().toStdString();
        editor->setFocus(Qt::OtherFocusReason);
        editor->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor, QStringLiteral(" Pilne: oddzwonic"));
        settle();
        EXPECT_TRUE(kvDemoClickButton(card, QStringLiteral("Zapisz")));
        settle();
      }
      kvDemoClickButton(card, QStringLiteral("Zamknij"));
      done = true;
    });
    poll.start();
    ASSERT_TRUE(kvDemoClickButton(list, QStringLiteral("Kartoteka")));
    for (int i = 0; i < 1000 && !done; ++i) QTest::qWait(20);
    poll.stop();
    settle();
    ASSERT_TRUE(done) << "the card did not open";

    const QByteArray after =
        admin().execSQLScalar(QStringLiteral("SELECT notatka FROM demo.kontrahenci WHERE kontrahent_id = :k"), {key}).toByteArray();
    ASSERT_TRUE(KvRtf::isRtf(after)) << after.left(40).toStdString();
    QTextDocument doc;
    KvRtf::read(after, &doc);
    EXPECT_TRUE(doc.toPlainText().startsWith(QStringLiteral("Notatka: ") + name));
    EXPECT_TRUE(doc.toPlainText().endsWith(QStringLiteral(" Pilne: oddzwonic"))) << doc.toPlainText().toStdString();
    admin().execSQL(QStringLiteral("UPDATE demo.kontrahenci SET notatka = :n WHERE kontrahent_id = :k"), {before, key});
    EXPECT_EQ(shown(), "");
  });
}

// The catalogue sheets: the current product's sheet is painted, and moving
// to another product shows that product's sheet.
TEST_F(DemoViewsTest, TheCatalogueSheetsShowTheCurrentProductsSheet) {
  startAndWalk([&](TkvMainForm* form) {
    TKvCustomForm* page = openFromMenu(form, QStringLiteral("Karty katalogowe"));
    ASSERT_NE(page, nullptr) << shown();
    auto* view = qobject_cast<TKvUIPDFView*>(page->Page()->FindElement(QStringLiteral("Karta")));
    ASSERT_NE(view, nullptr);
    TKvPDFViewer* viewer = view->Viewer();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_GT(viewer->height(), 150);
    auto* gridView = qobject_cast<TKvUIGridView*>(page->Page()->FindElement(QStringLiteral("Produkty")));
    ASSERT_NE(gridView, nullptr);
    TKvGridDBTableView* grid = gridView->RuntimeView();
    KvGridDataController* c = grid->controller();
    const int key = c->indexOf(c->columnByField(QStringLiteral("produkt_id")));
    const QString sheetOf = QStringLiteral("SELECT karta_pdf FROM demo.produkty WHERE produkt_id = :k");
    for (int row : {0, 3}) {
      SCOPED_TRACE(row);
      grid->setFocusedCell(row, c->indexOf(c->columnByField(QStringLiteral("nazwa"))));
      settle();
      const QVariant id = c->value(row, key);
      EXPECT_EQ(viewer->pageCount(), 1);
      EXPECT_EQ(viewer->bytes(), admin().execSQLScalar(sheetOf, {id}).toByteArray());
      // The sheet's blue title band is painted.
      EXPECT_TRUE(QTest::qWaitFor([&] { return share(viewer->viewport(), QColor(0x1f, 0x5f, 0xa8)) > 0.01; }, 5000));
    }
    EXPECT_NE(admin().execSQLScalar(sheetOf, {c->value(0, key)}), admin().execSQLScalar(sheetOf, {c->value(3, key)}));
    EXPECT_EQ(shown(), "");
  });
}
