// The scheduler view on a page over the test server: the default view, the
// Gantt scales, a drag and the operations writing rows, an unmapped field,
// and the holidays read once for every scheduler.

#include "KvFixturePageForm.h"
#include "KvPgTableFixture.h"

#include "framework/core/model/TKvDataSet.h"
#include "framework/core/persistence/KvPersistenceContext.h"
#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/ui/gui/TkvGUIDataModule.h"
#include "framework/ui/views/scheduler/TKvUISchedulerView.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/widgets/scheduler/KvDateNavigator.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

namespace {

// A fixed Monday keeps the tests independent of today's date, and it is a day on which the weekly
// event from 9 November recurs.
const QDate kMonday(2026, 11, 16);

// Maps the event properties to the columns, composes the view and selects kMonday. The view is
// declared after the form, so it is destroyed before the form.
struct KvSchedulerPage {
  explicit KvSchedulerPage(std::function<void(TKvUISchedulerView&)> setUp = {}) {
    view.SetName(QStringLiteral("schTerminy"));
    view.SetDataset(QStringLiteral("Terminy"));
    TKvSchedulerFields* f = view.SchedulerFields();
    f->SetID(QStringLiteral("id"));
    f->SetStart(QStringLiteral("poczatek"));
    f->SetFinish(QStringLiteral("koniec"));
    f->SetCaption(QStringLiteral("temat"));
    f->SetLocation(QStringLiteral("miejsce"));
    f->SetEventType(QStringLiteral("typ"));
    f->SetParentID(QStringLiteral("rodzic"));
    f->SetRecurrenceIndex(QStringLiteral("indeks"));
    f->SetRecurrenceInfo(QStringLiteral("powtarzanie"));
    // Runs after the default mapping and before Compose(), so a test can override a field name or
    // a setting and have it in place when the scheduler is made. With the default argument the
    // function is empty and must not be called.
    if (setUp) setUp(view);
    form.resize(1100, 700);
    view.Compose(form.layout->root());
    form.show();
    QApplication::processEvents();
    // Comes last because the scheduler exists only after Compose().
    scheduler()->selectDays(kMonday, kMonday);
  }
  TKvScheduler* scheduler() const { return view.Scheduler(); }
  KvSchedulerView* sv() const { return scheduler()->view(); }
  KvFixturePageForm form;
  TKvUISchedulerView view;
};

}  // namespace

class SchedulerViewPg : public KvPgViewTest {
 protected:
  void SetUp() override {
    KV_REQUIRE_PG();
    // Three events are enough for all the tests: one on the Monday, one on the Tuesday, and one a
    // week earlier. The UPDATE gives the last one a weekly rule, so on 16 November it is shown by
    // recurrence and not from a row of that date.
    pg.start(QStringLiteral("SCHED_ADMIN"), QStringLiteral("terminy"),
             QStringLiteral("id serial PRIMARY KEY, poczatek timestamp, koniec timestamp, temat text, miejsce text, "
                            "typ integer, rodzic integer, indeks integer, powtarzanie text"),
             {QStringLiteral("INSERT INTO %1 (poczatek, koniec, temat, miejsce, typ) VALUES "
                             "('2026-11-16 09:00', '2026-11-16 10:00', 'Odprawa', 'sala 1', 0), "
                             "('2026-11-17 13:00', '2026-11-17 14:00', 'Dostawa', 'rampa', 0), "
                             "('2026-11-09 11:00', '2026-11-09 12:00', 'Narada', 'sala 2', 1)"),
              QStringLiteral("UPDATE %1 SET powtarzanie = 'FREQ=WEEKLY;BYDAY=MO' WHERE temat = 'Narada'")});
    const int update = KvDef::pfInUpdate;
    // Sorted by id, so the events keep the order in which they were inserted.
    def = pg.define(QStringLiteral("Terminy"), QStringLiteral("SELECT * FROM %1 ORDER BY id"),
                    {{"id", KvDef::ftInteger, "", false, "", KvDef::pfInKey | KvDef::pfInWhere},
                     {"poczatek", KvDef::ftDateTime, "", false, "", update},
                     {"koniec", KvDef::ftDateTime, "", false, "", update},
                     {"temat", KvDef::ftWideString, "", false, "", update},
                     {"miejsce", KvDef::ftWideString, "", false, "", update},
                     {"typ", KvDef::ftInteger, "", false, "", update},
                     {"rodzic", KvDef::ftInteger, "", false, "", update},
                     {"indeks", KvDef::ftInteger, "", false, "", update},
                     {"powtarzanie", KvDef::ftWideString, "", false, "", update}});
  }
  void TearDown() override {
    // Closes every scheduler before the fixture's table is finished.
    pages.clear();
    pg.finish();
  }
  // Adds a page beside those already open. The vector holds pointers to the pages, so the one
  // returned here stays valid when a second page makes the vector grow.
  KvSchedulerPage* open(std::function<void(TKvUISchedulerView&)> setUp = {}) {
    pages.push_back(std::make_unique<KvSchedulerPage>(std::move(setUp)));
    return pages.back().get();
  }
  // Reads a column of the first row with this subject from the server. The cast to text gives a
  // timestamp as "2026-11-16 09:00:00", which can be compared as a string without date conversion.
  QString server(const char* column, const char* temat) {
    return pg.scalar(QStringLiteral("SELECT ") + QString::fromLatin1(column) + QStringLiteral("::text FROM %1 WHERE temat = '") +
                     QString::fromUtf8(temat) + QStringLiteral("' ORDER BY id LIMIT 1"))
        .toString();
  }
  std::vector<std::unique_ptr<KvSchedulerPage>> pages;
};

TEST_F(SchedulerViewPg, TheDefaultSchedulerShowsTheDayWithTheNavigatorAndAllowsNothing) {
  KvSchedulerPage* p = open();
  ASSERT_NE(p->scheduler(), nullptr) << ui.scripted().texts().join('\n').toStdString();
  EXPECT_EQ(p->scheduler()->storage()->objectName(), QStringLiteral("SchedulerDBStorage"));
  EXPECT_EQ(p->scheduler()->GUID(), p->view.GetGUID());
  EXPECT_EQ(p->scheduler()->viewType(), KvSchedulerUi::ViewType::Day);
  EXPECT_TRUE(p->scheduler()->dateNavigator()->isVisible());
  EXPECT_TRUE(p->scheduler()->operations().readOnly);
  // Two items for three rows: Dostawa is on the Tuesday and stays out, while Narada comes from its
  // weekly rule.
  ASSERT_EQ(p->sv()->shownItems().size(), 2);  // Odprawa and this week's Narada
  const QRect r = p->sv()->shownItems()[0].rect;
  // A full drag on the first item, without any operation switched on. The start time and the row
  // count below show that neither the drag nor createAt() wrote anything.
  QTest::mousePress(p->sv(), Qt::LeftButton, {}, r.center());
  QTest::mouseMove(p->sv(), r.center() + QPoint(0, 60));
  QTest::mouseRelease(p->sv(), Qt::LeftButton, {}, r.center() + QPoint(0, 60));
  EXPECT_FALSE(p->sv()->createAt(QDateTime(kMonday, QTime(14, 0))));
  EXPECT_EQ(server("poczatek", "Odprawa"), QStringLiteral("2026-11-16 09:00:00"));
  EXPECT_EQ(pg.scalar(QStringLiteral("SELECT count(*) FROM %1")).toInt(), 3);
}

TEST_F(SchedulerViewPg, GanttShowsMonthsOverDaysOfThirtyPixels) {
  KvSchedulerPage* p = open([](TKvUISchedulerView& v) { v.SetSchedulerViewType(KvSchedulerDef::svtGantt); });
  KvSchedulerView* sv = p->sv();
  EXPECT_EQ(p->scheduler()->viewType(), KvSchedulerUi::ViewType::Gantt);
  EXPECT_EQ(p->scheduler()->ganttScales().minorUnitWidth, 30);
  EXPECT_EQ(p->scheduler()->ganttScales().majorSeparatorWidth, 0);
  EXPECT_EQ(p->scheduler()->ganttScales().timeStep, 60);
  // Two neighbouring days lie exactly one minor unit apart, so the width of 30 is really used in
  // drawing and not just stored.
  EXPECT_EQ(sv->dayRect(QDate(2026, 11, 3)).left() - sv->dayRect(QDate(2026, 11, 2)).left(), 30);
}

TEST_F(SchedulerViewPg, ADragAndTheOperationsWriteTheRows) {
  // The scheduler is read-only by default, so that is lifted first and then moving and creating
  // are allowed one by one. Deleting is left alone on purpose for the last check.
  KvSchedulerPage* p = open([](TKvUISchedulerView& v) {
    v.SetReadOnly(false);
    v.EventOperations()->SetMoving(true);
    v.EventOperations()->SetCreating(true);
  });
  KvSchedulerView* sv = p->sv();
  const QRect r = sv->shownItems()[0].rect;
  // Two slots down make one hour, which follows from the result below: 09:00 becomes 10:00. The
  // distance is taken from slotHeight(), so it holds for other fonts and sizes, and it is worked
  // out before the press, while the item is still in its old place.
  const QPoint to = r.center() + QPoint(0, 2 * sv->slotHeight());
  QTest::mousePress(sv, Qt::LeftButton, {}, r.center());
  // An intermediate move, so that the pointer travels as in a real drag and does not jump straight
  // to its goal.
  QTest::mouseMove(sv, r.center() + QPoint(0, sv->slotHeight()));
  QTest::mouseMove(sv, to);
  QTest::mouseRelease(sv, Qt::LeftButton, {}, to);
  // The drag changes the dataset; the server has the new times only after this call.
  p->view.CurrentProvider()->ApplyUpdates();
  EXPECT_EQ(server("poczatek", "Odprawa"), QStringLiteral("2026-11-16 10:00:00"));
  // The end moves with the start, from 10:00 to 11:00, so the event keeps its length of one hour.
  EXPECT_EQ(server("koniec", "Odprawa"), QStringLiteral("2026-11-16 11:00:00"));
  // Creating is on, deleting is not.
  EXPECT_TRUE(sv->createAt(QDateTime(kMonday, QTime(15, 0)), QStringLiteral("Nowe")));
  p->view.CurrentProvider()->ApplyUpdates();
  EXPECT_EQ(server("poczatek", "Nowe"), QStringLiteral("2026-11-16 15:00:00"));
  EXPECT_FALSE(sv->deleteSelected());
  // The three rows from SetUp and the new one; the refused deletion took none away.
  EXPECT_EQ(pg.scalar(QStringLiteral("SELECT count(*) FROM %1")).toInt(), 4);
}

TEST_F(SchedulerViewPg, AnEmptyNameLeavesItsFieldUnmapped) {
  KvSchedulerPage* p = open([](TKvUISchedulerView& v) { v.SchedulerFields()->SetLocation(QString()); });
  KvSchedulerStorage* st = p->scheduler()->storage();
  // Only the emptied name loses its field. The neighbouring Caption keeps its column, and the
  // events stay, without a location although the rows have one.
  EXPECT_EQ(st->fieldName(QStringLiteral("Location")), QString());
  EXPECT_EQ(st->fieldName(QStringLiteral("Caption")), QStringLiteral("temat"));
  for (const KvSchedulerEvent& e : st->events()) EXPECT_TRUE(e.location.isEmpty());
  // Without a start field there are no events.
  KvSchedulerPage* q = open([](TKvUISchedulerView& v) { v.SchedulerFields()->SetStart(QString()); });
  EXPECT_TRUE(q->scheduler()->storage()->events().isEmpty());
}

TEST_F(SchedulerViewPg, TwoSchedulersShareHolidaysReadOnce) {
  // kdw is not the table made in SetUp, so a row for this day may already be there. Deleting it
  // first leaves exactly the one inserted next.
  admin->execSQL(QStringLiteral("DELETE FROM kdw WHERE dzien = '2026-11-18'"));
  admin->execSQL(QStringLiteral("INSERT INTO kdw(dzien, opis) VALUES ('2026-11-18', 'Święto próbne')"));
  // Install() hands back the context it replaces, which is kept and put back at the end. The new
  // one is in place before the module and the schedulers are made.
  const KvPersistenceContext before = KvPersistenceContext::Install(KvPersistenceContext{admin, 1, 0});
  auto module = std::make_unique<TkvGUIDataModule>(QStringList{QStringLiteral("kavrin")});
  KvSchedulerPage* a = open([](TKvUISchedulerView& v) { v.SetSchedulerViewType(KvSchedulerDef::svtWeek); });
  // Opening the first page is what fills the holiday list.
  EXPECT_TRUE(module->SchedulerHolidaysInitialized());
  // Rows added after the first link are not read again by the second.
  admin->execSQL(QStringLiteral("DELETE FROM kdw WHERE dzien = '2026-11-18'"));
  KvSchedulerPage* b = open([](TKvUISchedulerView& v) { v.SetSchedulerViewType(KvSchedulerDef::svtWeek); });
  // Addresses are compared, so both storages must point at the module's one list and not at copies
  // with the same content.
  EXPECT_EQ(a->scheduler()->storage()->holidays(), &module->SchedulerHolidays());
  EXPECT_EQ(b->scheduler()->storage()->holidays(), &module->SchedulerHolidays());
  // The row has been deleted from kdw by now, so the name can come only from the list read for the
  // first scheduler.
  EXPECT_EQ(b->scheduler()->storage()->holiday(QDate(2026, 11, 18)), QStringLiteral("Święto próbne"));
  // The holiday's box is coloured.
  KvSchedulerView* sv = b->sv();
  const QRect box = sv->dayRect(QDate(2026, 11, 18));
  // Sampled three pixels in from the top right corner, inside the border of the day's box. 18
  // November is the Wednesday of the selected week, so the week view shows it.
  EXPECT_EQ(sv->grab().toImage().pixelColor(QPoint(box.right() - 3, box.top() + 3)), QColor(255, 214, 214));
  // The storages point into the module's holiday list, so the pages must go before the module
  // does. The former context returns last, when nothing made under the test's own context is left.
  pages.clear();
  module.reset();
  KvPersistenceContext::Install(before);
}
