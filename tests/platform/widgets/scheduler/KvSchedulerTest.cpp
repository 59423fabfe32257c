// The scheduler over a data set in memory: which events and occurrences it
// shows where, what the operations write into the rows, what read-only and
// the operation switches refuse, the Gantt scales, holidays and the date
// navigator's days.

#include "support/KvQStringPrinter.h"
#include "platform/base/KvHeadlessUiService.h"
#include "platform/base/KvScriptedUiService.h"
#include "platform/db/dataset/KvField.h"
#include "platform/db/dataset/KvMemDataSet.h"
#include "platform/widgets/scheduler/KvDateNavigator.h"
#include "platform/widgets/scheduler/KvScheduler.h"
#include "platform/widgets/scheduler/KvSchedulerDialogs.h"
#include "platform/widgets/scheduler/KvSchedulerHolidays.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtCore/QTimer>

#include <gtest/gtest.h>

#include <functional>

using KvSchedulerUi::ViewType;

namespace {

// A Monday with nothing special.
const QDate kMonday(2026, 11, 16);

// Takes a date, so that tests can count days from kMonday; the result is local time.
QDateTime at(const QDate& d, int h, int m = 0) { return QDateTime(d, QTime(h, m)); }

// A shown scheduler bound to six rows in memory, with kMonday selected. Each test builds its own,
// so rows written by one test do not reach another. The operations keep their defaults, which
// refuse changes until allow() or setOperations() is called.
struct Fixture {
  Fixture() {
    ds.addFieldDef("id", ftInteger);
    ds.addFieldDef("poczatek", ftDateTime);
    ds.addFieldDef("koniec", ftDateTime);
    ds.addFieldDef("temat", ftWideString, 100);
    ds.addFieldDef("miejsce", ftWideString, 100);
    ds.addFieldDef("kolor", ftInteger);
    ds.addFieldDef("stan", ftInteger);
    ds.addFieldDef("opcje", ftInteger);
    ds.addFieldDef("typ", ftInteger);
    ds.addFieldDef("rodzic", ftInteger);
    ds.addFieldDef("indeks", ftInteger);
    ds.addFieldDef("powtarzanie", ftWideString, 200);
    ds.addFieldDef("zadanie", ftInteger);
    ds.addFieldDef("postep", ftInteger);
    ds.addFieldDef("powiazania", ftWideString, 100);
    ds.open();
    // Appends one row with its values in the order of the field definitions above; a field added
    // there needs its value at the same place here. The location comes from the id, and colour,
    // state and options are the same in each row.
    auto row = [this](int id, QDateTime a, QDateTime b, const char* caption, int type = 0, QVariant parent = {},
                      QVariant index = {}, const char* rule = "", int task = 0, int done = 0, const char* links = "") {
      ds.appendRecord({id, a, b, QString::fromUtf8(caption), QStringLiteral("sala %1").arg(id), 0x0000FF, 2, 0, type,
                       parent, index, QString::fromLatin1(rule), task, done, QString::fromLatin1(links)});
    };
    // Odprawa is task 1 and its link text names task 2, Dostawa, which gives the Gantt view a link
    // to draw.
    row(1, at(kMonday, 9), at(kMonday, 10), "Odprawa", 0, {}, {}, "", 1, 50, "2");
    row(2, at(kMonday.addDays(1), 13), at(kMonday.addDays(1), 14, 30), "Dostawa", 0, {}, {}, "", 2, 0);
    // Type 1 marks a pattern. It starts a week before kMonday, so occurrence 0 is that day, 1 is
    // kMonday and 2 the Monday after. The next two rows name this row as their parent and replace
    // occurrences 1 and 2.
    row(3, at(kMonday.addDays(-7), 11), at(kMonday.addDays(-7), 12), "Narada", 1, {}, {}, "FREQ=WEEKLY;BYDAY=MO", 3);
    // This week's Narada moved to 15:00 on Tuesday; the next one deleted.
    row(4, at(kMonday.addDays(1), 15), at(kMonday.addDays(1), 16), "Narada", 4, 3, 1);
    row(5, at(kMonday.addDays(7), 11), at(kMonday.addDays(7), 12), "Narada", 3, 3, 2);
    // Marked as a pattern, but its text is no rule, so the event shows once at its own time.
    row(6, at(kMonday.addDays(2), 8), at(kMonday.addDays(2), 9), "Stary wzór", 1, {}, {}, "binarny-wzor", 4);
    ds.commitUpdates();
    ds.first();
    src.setDataSet(&ds);
    KvSchedulerStorage* st = s.storage();
    // Pairs the scheduler's field names with the columns of this data set. The columns have names
    // of their own, so nothing is found by chance through equal names.
    const char* map[][2] = {{"ID", "id"}, {"Start", "poczatek"}, {"Finish", "koniec"}, {"Caption", "temat"},
                            {"Location", "miejsce"}, {"LabelColor", "kolor"}, {"State", "stan"}, {"Options", "opcje"},
                            {"EventType", "typ"}, {"ParentID", "rodzic"}, {"RecurrenceIndex", "indeks"},
                            {"RecurrenceInfo", "powtarzanie"}, {"TaskIndexField", "zadanie"},
                            {"TaskCompleteField", "postep"}, {"TaskLinksField", "powiazania"}};
    for (auto& m : map) st->setFieldName(QString::fromLatin1(m[0]), QString::fromLatin1(m[1]));
    st->setDataSource(&src);
    holidays.AddLocation(QStringLiteral("Kavrin")).visible = true;
    // The holiday falls on Wednesday, which leaves kMonday and Thursday as ordinary days to
    // compare it with.
    holidays.Locations()[0].holidays << KvHoliday{kMonday.addDays(2), QStringLiteral("Święto próby")};
    st->setHolidays(&holidays);
    // Many checks read positions and pixels, so the window gets a fixed size, is shown, and has
    // its pending events handled before a test starts.
    s.resize(1000, 700);
    s.selectDays(kMonday, kMonday);
    s.show();
    QApplication::processEvents();
  }
  // Turns on the switches for all that the tests do and takes read-only off. Both are needed,
  // since read-only refuses an operation whose switch is on.
  void allow() {
    KvSchedulerUi::Operations o;
    o.creating = o.deleting = o.dialogEditing = o.dialogShowing = o.inplaceEditing = o.moving = o.sizing = o.recurrence = true;
    o.readOnly = false;
    s.setOperations(o);
  }
  // Lists the events from one day to another, both included; the query itself ends at midnight
  // after the last day, hence addDays(1). The Polish locale is named so that "Odprawa pon. 09:00"
  // does not depend on the machine's settings.
  QStringList captions(const QDate& from, const QDate& to) {
    QStringList out;
    for (const KvSchedulerItem& it : s.storage()->items(QDateTime(from, QTime(0, 0)), QDateTime(to.addDays(1), QTime(0, 0))))
      out << s.storage()->eventOf(it).caption + QLocale(QLocale::Polish).toString(it.start, QStringLiteral(" ddd HH:mm"));
    return out;
  }
  // Reads a column straight from the data set by id, past the scheduler, so it shows what was
  // really written. An unknown id gives an invalid value.
  QVariant value(int id, const char* field) {
    for (int r : ds.view())
      if (ds.rowValue(r, ds.findField("id")).toInt() == id) return ds.rowValue(r, ds.findField(QString::fromLatin1(field)));
    return {};
  }
  KvSchedulerView* view() { return s.view(); }
  // Presses at a, moves by way of the midpoint to b and releases there. The moves are built by
  // hand so that they carry the left button as held down, which makes them part of a drag. They
  // are sent, not posted, so the view has handled each one before the next step.
  void drag(const QPoint& a, const QPoint& b) {
    QTest::mousePress(view(), Qt::LeftButton, {}, a);
    QMouseEvent move(QEvent::MouseMove, QPointF((a + b) / 2), QPointF(view()->mapToGlobal((a + b) / 2)), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(view(), &move);
    QMouseEvent move2(QEvent::MouseMove, QPointF(b), QPointF(view()->mapToGlobal(b)), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(view(), &move2);
    QTest::mouseRelease(view(), Qt::LeftButton, {}, b);
  }
  // Members are destroyed in reverse order: the scheduler goes first, while the holidays, data
  // source and data set it points to still exist.
  KvMemDataSet ds;
  KvDataSource src;
  KvSchedulerHolidays holidays;
  KvScheduler s;
};

// Grabbing makes the widget paint itself, so the colour is the current one. The whole widget is
// painted for each call; tests that look at many pixels grab once and keep the image.
QColor pixel(QWidget* w, const QPoint& p) { return w->grab().toImage().pixelColor(p); }

}  // namespace

// Narada appears at 11:00 only in the first week. Its second occurrence shows on Tuesday at 15:00
// from row 4, and its third is removed by row 5. The range ends on the Sunday before the fourth.
TEST(KvSchedulerStorage, PatternsExpandWithTheirMovedAndDeletedOccurrences) {
  Fixture f;
  EXPECT_EQ(f.captions(kMonday.addDays(-7), kMonday.addDays(13)),
            (QStringList{"Narada pon. 11:00", "Odprawa pon. 09:00", "Dostawa wt. 13:00", "Narada wt. 15:00",
                         "Stary wzór śr. 08:00"}));
}

TEST(KvScheduler, TheDayViewOpensAtEightWithTheDaysEventsInTheirSlots) {
  Fixture f;
  KvSchedulerView* v = f.view();
  EXPECT_EQ(v->scrollMinutes(), 8 * 60);
  const QList<KvSchedulerView::Shown> shown = v->shownItems();
  // Only Odprawa is left on this Monday, because the occurrence of Narada was moved to Tuesday.
  ASSERT_EQ(shown.size(), 1);
  const QRect r = shown[0].rect;
  // 9:00 to 10:00 is two slots, two slots below the top at 8:00.
  EXPECT_EQ(r.top() - 1, v->pointOf(at(kMonday, 9)).y());
  // A slot is half an hour. The tolerance leaves room for the gap between the event's box and the
  // slot lines.
  EXPECT_NEAR(r.height(), 2 * v->slotHeight(), 3);
  // timeAt() has to undo pointOf(): a point just below the top of the box lies in the hour from
  // 9:00.
  EXPECT_EQ(v->timeAt(QPoint(r.center().x(), r.top() + 2)).time().hour(), 9);
  EXPECT_EQ(pixel(v, r.center() + QPoint(10, 0)), QColor(255, 0, 0));  // TColor 0x0000FF is red
  // The pixel check above has just grabbed the view, so a paint has run before the count is read.
  EXPECT_EQ(v->paintedItems(), 1);
}

// The place where a drag starts decides what it does: the middle of the box moves the event, its
// lower edge changes the length. The results are read from the row, not from the view.
TEST(KvScheduler, ADragWritesStartAndFinish) {
  Fixture f;
  f.allow();
  KvSchedulerView* v = f.view();
  const QRect r = v->shownItems()[0].rect;
  // One hour down.
  f.drag(r.center(), r.center() + QPoint(0, 2 * v->slotHeight()));
  EXPECT_EQ(f.value(1, "poczatek").toDateTime(), at(kMonday, 10));
  EXPECT_EQ(f.value(1, "koniec").toDateTime(), at(kMonday, 11));
  // Sized by its lower edge half an hour longer.
  const QRect r2 = v->shownItems()[0].rect;
  // One slot is half an hour, so the end goes from 11:00 to 11:30. The box was fetched again
  // because the first drag had moved it.
  f.drag(QPoint(r2.center().x(), r2.bottom() - 1), QPoint(r2.center().x(), r2.bottom() - 1 + v->slotHeight()));
  EXPECT_EQ(f.value(1, "koniec").toDateTime(), at(kMonday, 11, 30));
}

// Tries each way of changing data, first with the defaults and then with single switches. A new
// way to edit belongs here too.
TEST(KvScheduler, ReadOnlyAndSwitchedOffOperationsRefuseEverything) {
  Fixture f;
  // Questions and messages go to a scripted service while this object lives, so no real box waits
  // for an answer and the test can read what was asked.
  KvScopedUiService ui;
  KvSchedulerView* v = f.view();
  const QRect r = v->shownItems()[0].rect;
  // The defaults: read-only, nothing allowed.
  f.drag(r.center(), r.center() + QPoint(0, 2 * v->slotHeight()));
  EXPECT_EQ(f.value(1, "poczatek").toDateTime(), at(kMonday, 9));
  // The click selects the event, so that the Delete key has something to act on.
  QTest::mouseClick(v, Qt::LeftButton, {}, r.center());
  QTest::keyClick(v, Qt::Key_Delete);
  EXPECT_EQ(f.ds.recordCount(), 6);
  EXPECT_FALSE(v->createAt(at(kMonday, 12)));
  QTest::keyClick(v, Qt::Key_F2);
  // Editing in place would open a line edit inside the view, so none may be found after F2.
  EXPECT_EQ(v->findChild<QLineEdit*>(), nullptr);
  // The menu is built but not opened, and belongs to the caller.
  std::unique_ptr<QMenu> menu(f.s.createMenuAt(r.center()));
  QStringList enabled;
  for (QAction* a : menu->actions())
    if (a->isEnabled() && !a->isSeparator()) enabled << a->text();
  // The one command left enabled goes to a date and changes no data.
  EXPECT_EQ(enabled, QStringList{QStringLiteral("Dzisiaj")});
  // The refusals are silent: nothing was asked or reported.
  EXPECT_TRUE(ui.scripted().texts().isEmpty());

  // Each operation on its own switch, with read-only off.
  KvSchedulerUi::Operations o;
  // A new set of operations has all its switches off, so moving is the only one on here and
  // creating is still refused.
  o.readOnly = false;
  o.moving = true;
  f.s.setOperations(o);
  EXPECT_FALSE(v->createAt(at(kMonday, 12)));
  // The earlier drag was refused, so the event still lies where r was measured.
  f.drag(r.center(), r.center() + QPoint(0, 2 * v->slotHeight()));
  EXPECT_EQ(f.value(1, "poczatek").toDateTime(), at(kMonday, 10));
  o.moving = false;
  o.creating = true;
  // A change to o counts only once it is passed to setOperations() again.
  f.s.setOperations(o);
  EXPECT_TRUE(v->createAt(at(kMonday, 12)));
  EXPECT_EQ(f.ds.recordCount(), 7);
  o.readOnly = true;
  f.s.setOperations(o);
  // Read-only wins over the creating switch, which is still on.
  EXPECT_FALSE(v->createAt(at(kMonday, 14)));
}

TEST(KvScheduler, DeletingAsksFirstAndOverlapsAreRefusedWithoutIntersection) {
  Fixture f;
  f.allow();
  KvScopedUiService ui;
  KvSchedulerView* v = f.view();
  // Overlapping another event is refused.
  f.s.selectDays(kMonday.addDays(1), kMonday.addDays(1));
  // Dostawa lasts from 13:00 to 14:30, so an event starting at 13:30 would lie on it. The refusal
  // adds no row: the count of 7 below comes from the event at 12:00 alone.
  EXPECT_FALSE(v->createAt(at(kMonday.addDays(1), 13, 30), QStringLiteral("x")));
  EXPECT_TRUE(v->createAt(at(kMonday.addDays(1), 12), QStringLiteral("Obiad")));
  EXPECT_EQ(f.ds.recordCount(), 7);
  // The answer is given before the key press, because the question is asked while the key is being
  // handled.
  ui.scripted().answer(mrNo);
  // No click comes in between, so the key acts on the event that createAt() left selected.
  QTest::keyClick(v, Qt::Key_Delete);
  EXPECT_EQ(ui.scripted().texts().last(), QStringLiteral("Czy usunąć termin?"));
  EXPECT_EQ(f.ds.recordCount(), 7);
  ui.scripted().answer(mrYes);
  QTest::keyClick(v, Qt::Key_Delete);
  EXPECT_EQ(f.ds.recordCount(), 6);
  // Typing on a free slot makes an event and edits its caption in place.
  const QPoint free = v->pointOf(at(kMonday.addDays(1), 8));
  // Two pixels down puts the click inside the slot and not on its upper line.
  QTest::mouseClick(v, Qt::LeftButton, {}, free + QPoint(0, 2));
  // The first key does two things: it creates the event and becomes the first letter of its
  // caption. The editor gets only "awa", so a lost first key would show in the final "Kawa".
  QTest::keyClicks(v, QStringLiteral("K"));
  QLineEdit* editor = v->findChild<QLineEdit*>(QStringLiteral("inplaceEditor"));
  // The editor is used right after this, so a missing one has to end the test here.
  ASSERT_NE(editor, nullptr);
  QTest::keyClicks(editor, QStringLiteral("awa"));
  QTest::keyClick(editor, Qt::Key_Return);
  EXPECT_TRUE(f.captions(kMonday.addDays(1), kMonday.addDays(1)).contains(QStringLiteral("Kawa wt. 08:00")));
}

TEST(KvScheduler, MovingOneOccurrenceStoresAChangedOccurrence) {
  Fixture f;
  f.allow();
  KvSchedulerStorage* st = f.s.storage();
  // This is the fourth Narada, index 3. No row stands for it, so it comes from the pattern alone.
  const QList<KvSchedulerItem> next = st->items(at(kMonday.addDays(14), 0), at(kMonday.addDays(15), 0));
  ASSERT_EQ(next.size(), 1);
  ASSERT_TRUE(next[0].isOccurrence());
  // moveTo() is called directly, since this day is not on the screen and cannot be dragged.
  EXPECT_TRUE(f.view()->moveTo(next[0], at(kMonday.addDays(14), 13), at(kMonday.addDays(14), 14)));
  // The new row takes the place of the generated occurrence; if it were only added, Narada would
  // also still show at 11:00.
  EXPECT_EQ(f.captions(kMonday.addDays(14), kMonday.addDays(14)), QStringList{QStringLiteral("Narada pon. 13:00")});
  EXPECT_EQ(f.ds.recordCount(), 7);
  // The pattern's row is unchanged.
  EXPECT_EQ(f.value(3, "poczatek").toDateTime(), at(kMonday.addDays(-7), 11));
  // A pattern whose rule cannot be read shows once and its text stays.
  const QList<KvSchedulerItem> old = st->items(at(kMonday.addDays(2), 0), at(kMonday.addDays(3), 0));
  ASSERT_EQ(old.size(), 1);
  // This event has no occurrences to split off, so the move is written into its own row, and the
  // rule text must come through unchanged even though it cannot be read.
  EXPECT_TRUE(f.view()->moveTo(old[0], at(kMonday.addDays(2), 17), at(kMonday.addDays(2), 18)));
  EXPECT_EQ(f.value(6, "powtarzanie").toString(), QStringLiteral("binarny-wzor"));
  EXPECT_EQ(f.value(6, "poczatek").toDateTime(), at(kMonday.addDays(2), 17));
}

TEST(KvScheduler, GanttDaysAreThirtyPixelsWithBarsByTaskIndex) {
  Fixture f;
  f.s.setViewType(ViewType::Gantt);
  f.s.selectDays(kMonday, kMonday);
  KvSchedulerView* v = f.view();
  // The Gantt view starts at the first of the month, although the 16th is selected.
  EXPECT_EQ(v->firstDay(), QDate(2026, 11, 1));
  EXPECT_EQ(v->dayRect(QDate(2026, 11, 2)).left() - v->dayRect(QDate(2026, 11, 1)).left(), 30);
  EXPECT_EQ(v->dayRect(QDate(2026, 11, 1)).width(), 30);
  const QList<KvSchedulerView::Shown> shown = v->shownItems();
  // The loop below picks bars by caption, so further bars do not disturb the test.
  ASSERT_GE(shown.size(), 3);
  // Bars in rows by task index: Odprawa (task 1) above Dostawa (task 2).
  QRect odprawa, dostawa;
  for (const KvSchedulerView::Shown& s : shown) {
    const QString c = f.s.storage()->eventOf(s.item).caption;
    if (c == QStringLiteral("Odprawa")) odprawa = s.rect;
    if (c == QStringLiteral("Dostawa")) dostawa = s.rect;
  }
  EXPECT_LT(odprawa.top(), dostawa.top());
  EXPECT_EQ(odprawa.left(), v->pointOf(at(kMonday, 9)).x());
  // The same hour one day later lies 30 pixels to the right, so bars are placed by time within the
  // day and an hour is 1.25 pixels wide.
  EXPECT_EQ(v->pointOf(at(kMonday.addDays(1), 9)).x() - odprawa.left(), 30);
}

TEST(KvScheduler, HolidaysAndTodayAreColouredAndBusyDaysBoldInTheNavigator) {
  Fixture f;
  f.s.setViewType(ViewType::Week);
  f.s.selectDays(kMonday, kMonday);
  KvSchedulerView* v = f.view();
  const QRect holiday = v->dayRect(kMonday.addDays(2));
  // The sample is taken near the upper right corner of the day, and the same spot is used for the
  // ordinary day below.
  EXPECT_EQ(pixel(v, QPoint(holiday.right() - 3, holiday.top() + 3)), QColor(255, 214, 214));
  const QRect plain = v->dayRect(kMonday.addDays(3));
  EXPECT_NE(pixel(v, QPoint(plain.right() - 3, plain.top() + 3)), QColor(255, 214, 214));
  // Weeks view of the month.
  f.s.setViewType(ViewType::Weeks);
  f.s.selectDays(kMonday, kMonday);
  // The month is filled up to whole weeks from Monday to Sunday. 1 November 2026 is a Sunday, so
  // the view starts on Monday 26 October and shows six weeks, 42 days, up to 6 December.
  EXPECT_EQ(v->firstDay(), QDate(2026, 10, 26));
  EXPECT_EQ(v->lastDay(), QDate(2026, 12, 6));
  // The navigator: days with events bold, others not.
  KvDateNavigator* n = f.s.dateNavigator();
  n->setFirstMonth(kMonday);
  // The storage works out which days have events, so it is asked here for the whole month.
  // Thursday has none.
  const QSet<QDate> busy = f.s.storage()->busyDays(QDate(2026, 11, 1), QDate(2026, 11, 30));
  EXPECT_TRUE(busy.contains(kMonday));
  EXPECT_FALSE(busy.contains(kMonday.addDays(3)));
  // A click on a day of the navigator shows that day.
  f.s.setViewType(ViewType::Day);
  const QRect day = n->dayRect(QDate(2026, 11, 20));
  // An empty box would mean that the day is not on display, and a click at its centre would prove
  // nothing.
  ASSERT_FALSE(day.isEmpty());
  QTest::mouseClick(n, Qt::LeftButton, {}, day.center());
  EXPECT_EQ(f.s.firstDay(), QDate(2026, 11, 20));
  // A dragged range shows those days.
  QTest::mousePress(n, Qt::LeftButton, {}, n->dayRect(QDate(2026, 11, 17)).center());
  QMouseEvent move(QEvent::MouseMove, QPointF(n->dayRect(QDate(2026, 11, 19)).center()), QPointF(), Qt::NoButton, Qt::LeftButton, {});
  // As in Fixture::drag(), the move is sent by hand with the left button held, so that the
  // navigator takes it as part of a drag.
  QApplication::sendEvent(n, &move);
  QTest::mouseRelease(n, Qt::LeftButton, {}, n->dayRect(QDate(2026, 11, 19)).center());
  EXPECT_EQ(f.s.firstDay(), QDate(2026, 11, 17));
  EXPECT_EQ(f.s.lastDay(), QDate(2026, 11, 19));
}

// The dialogs are never shown: values go in through their setters and controls and come out
// through event() and rule(), so no event loop is needed.
TEST(KvScheduler, TheTerminDialogEditsAndSetsARecurrence) {
  KvSchedulerEventDialog d;
  KvSchedulerEvent e;
  e.start = at(kMonday, 9);
  e.finish = at(kMonday, 10);
  e.caption = QStringLiteral("Odprawa");
  d.setEvent(e);
  EXPECT_EQ(d.windowTitle(), QStringLiteral("Termin"));
  d.subject()->setText(QStringLiteral("Odprawa tygodniowa"));
  // Setting a rule also turns the plain event into a pattern, as the type read back shows.
  d.setRecurrenceRule(QStringLiteral("FREQ=WEEKLY;BYDAY=MO;COUNT=4"));
  const KvSchedulerEvent out = d.event();
  EXPECT_EQ(out.caption, QStringLiteral("Odprawa tygodniowa"));
  EXPECT_EQ(out.type, KvSchedulerEvent::Pattern);
  EXPECT_EQ(out.recurrenceInfo, QStringLiteral("FREQ=WEEKLY;BYDAY=MO;COUNT=4"));

  KvRecurrenceDialog r;
  r.setRule(KvRecurrenceRule::fromRRule(QStringLiteral("FREQ=WEEKLY;BYDAY=MO,FR;COUNT=4")), kMonday);
  EXPECT_TRUE(r.weekly()->isChecked());
  // Weekdays count from 0 for Monday, so 4 is Friday.
  EXPECT_TRUE(r.weekDay(4)->isChecked());
  // Choosing another kind and another end drops what belonged to the old ones: neither BYDAY nor
  // COUNT is left in the text below.
  r.monthly()->setChecked(true);
  r.endBy()->setChecked(true);
  r.until()->setDate(QDate(2027, 6, 30));
  EXPECT_EQ(r.rule().toRRule(), QStringLiteral("FREQ=MONTHLY;UNTIL=20270630T235959"));
}

namespace {

// Runs `act` on the "Termin" dialog as soon as it shows (it then accepts or
// rejects it); returns how many dialogs showed while `trigger` ran. A dialog
// is closed after `act` whatever it did, so that no test waits forever.
int withTerminDialog(KvSchedulerView* v, const std::function<void()>& trigger,
                     const std::function<void(KvSchedulerEventDialog*)>& act) {
  int shown = 0;
  QTimer poll;
  poll.setInterval(10);
  // The dialog keeps trigger() from returning until it is closed, so the timer is what reaches it,
  // from within the dialog's own event loop.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    for (KvSchedulerEventDialog* d : v->findChildren<KvSchedulerEventDialog*>()) {
      // A closed dialog may still be a child of the view; skipping hidden ones keeps it from being
      // counted again.
      if (!d->isVisible()) continue;
      ++shown;
      act(d);
      if (d->isVisible()) d->reject();
    }
  });
  // Started before the trigger, since nothing after the trigger runs while a dialog is open.
  poll.start();
  trigger();
  poll.stop();
  return shown;
}

}  // namespace

TEST(KvScheduler, ADoubleClickOpensTheTerminDialogOnAnEventOrAFreeSlot) {
  Fixture f;
  f.allow();
  KvSchedulerView* v = f.view();
  const QRect odprawa = v->shownItems()[0].rect;
  // On an event: the dialog shows it and its changes are written.
  QString title, subject;
  // Starts as true, so that the later check for false also proves that the dialog was reached.
  bool readOnly = true;
  EXPECT_EQ(withTerminDialog(
                v, [&] { QTest::mouseDClick(v, Qt::LeftButton, {}, odprawa.center()); },
                [&](KvSchedulerEventDialog* d) {
                  title = d->windowTitle();
                  subject = d->subject()->text();
                  readOnly = !d->subject()->isEnabled();
                  d->subject()->setText(QStringLiteral("Odprawa zarządu"));
                  d->accept();
                }),
            1);
  EXPECT_EQ(title, QStringLiteral("Termin"));
  EXPECT_EQ(subject, QStringLiteral("Odprawa"));
  EXPECT_FALSE(readOnly);
  EXPECT_EQ(f.value(1, "temat").toString(), QStringLiteral("Odprawa zarządu"));

  // On a free slot: a new event from the slot, made when the dialog is accepted.
  const QPoint free = v->pointOf(at(kMonday, 12));
  QDateTime start;
  EXPECT_EQ(withTerminDialog(
                v, [&] { QTest::mouseDClick(v, Qt::LeftButton, {}, free + QPoint(0, 2)); },
                [&](KvSchedulerEventDialog* d) {
                  // Kept for checking after the dialog has closed: the start comes from the slot
                  // that was clicked, and the subject is still empty.
                  start = d->startEdit()->dateTime();
                  subject = d->subject()->text();
                  d->subject()->setText(QStringLiteral("Rozładunek"));
                  d->accept();
                }),
            1);
  EXPECT_EQ(start, at(kMonday, 12));
  EXPECT_EQ(subject, QString());
  EXPECT_EQ(f.ds.recordCount(), 7);
  EXPECT_EQ(f.captions(kMonday, kMonday), (QStringList{"Odprawa zarządu pon. 09:00", "Rozładunek pon. 12:00"}));
  // A cancelled dialog makes nothing.
  EXPECT_EQ(withTerminDialog(
                v, [&] { QTest::mouseDClick(v, Qt::LeftButton, {}, v->pointOf(at(kMonday, 15)) + QPoint(0, 2)); },
                [](KvSchedulerEventDialog* d) { d->reject(); }),
            1);
  // The count is unchanged from the step before, so the event offered for 15:00 was not stored.
  EXPECT_EQ(f.ds.recordCount(), 7);

  // Showing only (read-only): the dialog shows the event and writes nothing.
  KvSchedulerUi::Operations o;
  // The other switches stay off and read-only stays on, as in a new set of operations.
  o.dialogShowing = true;
  f.s.setOperations(o);
  EXPECT_EQ(withTerminDialog(
                v, [&] { QTest::mouseDClick(v, Qt::LeftButton, {}, odprawa.center()); },
                [&](KvSchedulerEventDialog* d) {
                  readOnly = !d->subject()->isEnabled();
                  // A disabled field can still be changed from code. Accepting after this shows
                  // that the view writes nothing, even if the dialog holds a changed text.
                  d->subject()->setText(QStringLiteral("Inna"));
                  d->accept();
                }),
            1);
  EXPECT_TRUE(readOnly);
  EXPECT_EQ(f.value(1, "temat").toString(), QStringLiteral("Odprawa zarządu"));
  // Neither showing nor editing: no dialog, on an event or a free slot.
  f.s.setOperations(KvSchedulerUi::Operations{});
  EXPECT_EQ(withTerminDialog(
                v,
                [&] {
                  QTest::mouseDClick(v, Qt::LeftButton, {}, odprawa.center());
                  QTest::mouseDClick(v, Qt::LeftButton, {}, v->pointOf(at(kMonday, 15)) + QPoint(0, 2));
                },
                [](KvSchedulerEventDialog*) {}),
            0);
  // Counts the rows once more, since a double click without a dialog could still have added an
  // event.
  EXPECT_EQ(f.ds.recordCount(), 7);
}

TEST(KvScheduler, GanttLinksRunFromATasksEndToTheStartOfTheTaskItNames) {
  Fixture f;
  f.s.setViewType(ViewType::Gantt);
  f.s.selectDays(kMonday, kMonday);
  KvSchedulerView* v = f.view();
  QRect odprawa, dostawa;
  for (const KvSchedulerView::Shown& s : v->shownItems()) {
    const QString c = f.s.storage()->eventOf(s.item).caption;
    if (c == QStringLiteral("Odprawa")) odprawa = s.rect;
    if (c == QStringLiteral("Dostawa")) dostawa = s.rect;
  }
  ASSERT_FALSE(odprawa.isEmpty());
  ASSERT_FALSE(dostawa.isEmpty());
  // The link needs room to leave one bar, turn down and reach the other. If a new scale brought
  // the bars closer together, the pixel checks below would look in the wrong places.
  ASSERT_LT(odprawa.right() + 6, dostawa.left() - 8);
  const QImage img = v->grab().toImage();
  const QColor link(60, 60, 60);
  // Odprawa (task 1) names Dostawa: out of its end, down to Dostawa's row,
  // into Dostawa's start with an arrow head.
  const int elbow = odprawa.right() + 6, y = dostawa.center().y();
  // Halfway between the bar's end and the turn, on the short piece that leaves the bar.
  EXPECT_EQ(img.pixelColor(odprawa.right() + 3, odprawa.center().y()), link);
  int drawn = 0;
  for (int yy = odprawa.center().y(); yy <= y; ++yy) drawn += img.pixelColor(elbow, yy) == link;
  // Each pixel of the vertical piece has to be drawn, both ends included, hence the + 1.
  EXPECT_EQ(drawn, y - odprawa.center().y() + 1);
  // Stops 4 pixels before the bar, where the arrow head begins.
  for (int x = elbow; x < dostawa.left() - 4; x += 4) EXPECT_EQ(img.pixelColor(x, y), link) << x;
  // A point up and to the left of the corner is off the line, so a filled area instead of a line
  // would fail here.
  EXPECT_NE(img.pixelColor(elbow - 3, y - 3), link);
}

TEST(KvScheduler, TheYearAndTheTimeGridPaintEventsHolidaysAndOnlyTheirRange) {
  Fixture f;
  // The storage was given the address of these holidays, so one added later is there when the view
  // paints next.
  f.holidays.Locations()[0].holidays << KvHoliday{QDate(2026, 11, 11), QStringLiteral("Święto Niepodległości")};
  KvSchedulerView* v = f.view();
  const QColor red(255, 0, 0), holiday(255, 214, 214), plainHeader(235, 235, 235);

  // The year: a box per day in a row per month; a day with an event shows
  // its label colour, a holiday its colour.
  f.s.setViewType(ViewType::Year);
  f.s.selectDays(kMonday, kMonday);
  EXPECT_EQ(v->firstDay(), QDate(2026, 1, 1));
  EXPECT_EQ(v->lastDay(), QDate(2026, 12, 31));
  const QRect monday = v->dayRect(kMonday);
  // The next day lies exactly one box to the right and a date in the next month exactly one row
  // lower, so the boxes leave no gaps.
  EXPECT_EQ(v->dayRect(QDate(2026, 11, 17)).left() - monday.left(), monday.width());
  EXPECT_EQ(v->dayRect(QDate(2026, 12, 16)).top() - monday.top(), monday.height());
  QImage img = v->grab().toImage();
  EXPECT_EQ(img.pixelColor(monday.right() - 3, monday.bottom() - 3), red);
  const QRect h = v->dayRect(QDate(2026, 11, 11)), plain = v->dayRect(QDate(2026, 11, 12));
  EXPECT_EQ(img.pixelColor(h.center()), holiday);
  // The 12th is the control: a day without holiday or event keeps the plain colour, so the colours
  // above come from the data.
  EXPECT_EQ(img.pixelColor(plain.center()), plainHeader);
  // Odprawa, Dostawa, two Narada and Stary wzór in November (one a day at most).
  EXPECT_EQ(v->paintedItems(), int(v->shownItems().size()));
  EXPECT_GE(v->paintedItems(), 4);

  // The time grid: hours of 40 px from 8:00, the day's events on a line.
  f.s.setViewType(ViewType::TimeGrid);
  f.s.selectDays(kMonday, kMonday);
  const QList<KvSchedulerView::Shown> shown = v->shownItems();
  ASSERT_EQ(shown.size(), 1);
  const QRect r = shown[0].rect;
  // The bar starts one pixel after the line of its hour, and below it is one hour wide, give or
  // take the gap.
  EXPECT_EQ(r.left() - 1, v->pointOf(at(kMonday, 9)).x());
  EXPECT_EQ(v->pointOf(at(kMonday, 10)).x() - v->pointOf(at(kMonday, 9)).x(), 40);
  EXPECT_NEAR(r.width(), 40, 3);
  img = v->grab().toImage();
  EXPECT_EQ(img.pixelColor(r.right() - 3, r.bottom() - 3), red);
  EXPECT_EQ(v->paintedItems(), 1);
  // A holiday's hours are headed in its colour.
  f.s.selectDays(QDate(2026, 11, 11), QDate(2026, 11, 11));
  img = v->grab().toImage();
  EXPECT_EQ(img.pixelColor(37, 2), holiday);
  // No event falls on the 11th, so the count shows that events outside the chosen day are not
  // painted.
  EXPECT_EQ(v->paintedItems(), 0);
  f.s.selectDays(QDate(2026, 11, 12), QDate(2026, 11, 12));
  // The same spot on the day after, which is no holiday, must look different.
  EXPECT_NE(v->grab().toImage().pixelColor(37, 2), holiday);
}
