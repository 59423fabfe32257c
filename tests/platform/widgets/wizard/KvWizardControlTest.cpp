// The wizard control: button states page by page, moving, refused changes,
// handled clicks, keys, custom buttons and the geometry of both looks.

#include "platform/widgets/wizard/KvWizardControl.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>

#include <gtest/gtest.h>

using K = KvWizardControl;

namespace {

// A shown wizard of three pages by default, titled "Krok 1", "Krok 2" and so on. Showing it
// matters: isVisible() is false for a child of a hidden window, and the geometry tests need a
// layout that has run, so the constructor also processes pending events.
struct Wizard {
  explicit Wizard(int pages = 3) {
    // The switch is static, so it is not tied to this instance and is set before any page exists.
    // The tests read state right after a page change and do not wait for a transition.
    K::setAnimationsEnabled(false);
    for (int i = 0; i < pages; ++i) {
      KvWizardPage* p = w.addPage();
      p->setTitle(QStringLiteral("Krok %1").arg(i + 1));
      p->setDescription(QStringLiteral("Opis kroku %1").arg(i + 1));
    }
    w.resize(640, 420);
    w.show();
    QApplication::processEvents();
  }
  // Translates a widget's rectangle into wizard coordinates, so that widgets with different
  // parents can be compared. QRect::right() and bottom() are inclusive: a widget at left 10 with
  // width 20 has right 29.
  QRect geo(QWidget* x) const { return QRect(x->mapTo(&w, QPoint(0, 0)), x->size()); }
  bool shown(K::ButtonKind k) const { return w.button(k)->isVisible(); }
  bool enabled(K::ButtonKind k) const { return w.button(k)->isEnabled(); }
  K w;
};

}  // namespace

TEST(KvWizardControl, ButtonsPageByPage) {
  Wizard f;
  EXPECT_EQ(f.w.button(K::Back)->text(), QStringLiteral("&Wstecz"));
  EXPECT_EQ(f.w.button(K::Finish)->text(), QStringLiteral("&Zakończ"));
  const struct {
    int page;
    bool back, next, finishShown;
  } rows[] = {{0, false, true, false}, {1, true, true, false}, {2, true, false, true}};
  // Back is enabled from the second page on, and Next up to the last but one. Finish appears on
  // the last page only: with three pages, row {2, true, false, true} has Back enabled, Next
  // disabled and Finish shown.
  for (const auto& r : rows) {
    f.w.setActivePage(f.w.pages()[r.page]);
    EXPECT_EQ(f.w.activePageIndex(), r.page);
    EXPECT_EQ(f.enabled(K::Back), r.back) << r.page;
    EXPECT_EQ(f.enabled(K::Next), r.next) << r.page;
    EXPECT_EQ(f.shown(K::Finish), r.finishShown) << r.page;
    EXPECT_TRUE(f.shown(K::Cancel));
    EXPECT_EQ(f.w.titleLabel()->text(), QStringLiteral("Krok %1").arg(r.page + 1));
  }
  // buttonOptions() is read, changed and handed back; the change takes effect through
  // setButtonOptions(). With alwaysVisible set, Finish stays visible on page 0, where the first
  // row above found it hidden.
  K::ButtonOptions finish = f.w.buttonOptions(K::Finish);
  finish.alwaysVisible = true;
  f.w.setButtonOptions(K::Finish, finish);
  f.w.setActivePage(f.w.pages()[0]);
  EXPECT_TRUE(f.shown(K::Finish));
  K::ButtonOptions help = f.w.buttonOptions(K::Help);
  help.visible = false;
  help.caption = QStringLiteral("&Objaśnienia");
  f.w.setButtonOptions(K::Help, help);
  EXPECT_FALSE(f.shown(K::Help));
  EXPECT_EQ(f.w.button(K::Help)->text(), QStringLiteral("&Objaśnienia"));
  K::ButtonOptions next = f.w.buttonOptions(K::Next);
  // Page 0 is active here and would allow Next, so the disabled state can come only from the
  // option, which overrides the page rule.
  next.enabled = false;
  f.w.setButtonOptions(K::Next, next);
  EXPECT_FALSE(f.enabled(K::Next));
}

TEST(KvWizardControl, ClicksMoveUnlessHandledOrRefused) {
  Wizard f;
  QStringList log;
  bool handle = false, allow = true;
  // The handler reports through its reference argument: handled set to true stops the button's own
  // action. The enum value is logged as a number, 0 for Back, 1 for Next, 2 for Cancel and 3 for
  // Help.
  f.w.onButtonClick = [&](K::ButtonKind k, bool& handled) {
    log << QStringLiteral("click %1").arg(int(k));
    handled = handle;
  };
  // The page passed in is the one about to be shown, not the current one: moving from index 0 logs
  // "changing Krok 2". Setting the flag to false keeps the current page.
  f.w.onPageChanging = [&](KvWizardPage* p, bool& a) {
    log << QStringLiteral("changing %1").arg(p->title());
    a = allow;
  };
  f.w.onPageChanged = [&] { log << QStringLiteral("changed"); };

  QTest::mouseClick(f.w.button(K::Next), Qt::LeftButton);
  EXPECT_EQ(f.w.activePageIndex(), 1);
  EXPECT_EQ(log, (QStringList{"click 1", "changing Krok 2", "changed"}));
  log.clear();
  // A refusal comes after the click callback, so "click 1" and "changing Krok 3" are logged, but
  // "changed" is not and the index stays 1.
  allow = false;
  QTest::mouseClick(f.w.button(K::Next), Qt::LeftButton);
  EXPECT_EQ(f.w.activePageIndex(), 1);
  EXPECT_EQ(log, (QStringList{"click 1", "changing Krok 3"}));
  log.clear();
  allow = true;
  // A handled click ends before the page change is even proposed, which is why the log holds
  // "click 0" and no "changing" entry although allow is true again.
  handle = true;
  QTest::mouseClick(f.w.button(K::Back), Qt::LeftButton);
  EXPECT_EQ(f.w.activePageIndex(), 1);
  EXPECT_EQ(log, (QStringList{"click 0"}));
  log.clear();
  handle = false;
  // Neither button changes the page even when the click is left unhandled; the callback is all
  // that the test sees of them.
  for (K::ButtonKind k : {K::Cancel, K::Help}) QTest::mouseClick(f.w.button(k), Qt::LeftButton);
  EXPECT_EQ(f.w.activePageIndex(), 1);
  EXPECT_EQ(log, (QStringList{"click 2", "click 3"}));
}

TEST(KvWizardControl, KeysPressNextFinishCancelAndHelp) {
  Wizard f(2);
  // The edit sits on the first page and receives the key itself, so this checks that Return typed
  // in a child widget still reaches the wizard and presses Next.
  auto* edit = new QLineEdit(f.w.pages()[0]);
  edit->setFocus();
  QApplication::processEvents();
  QList<int> clicks;
  // Handled is left untouched, so Next still performs its move and the second Return arrives on
  // the last page.
  f.w.onButtonClick = [&](K::ButtonKind k, bool&) { clicks << int(k); };
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(f.w.activePageIndex(), 1);
  // The edit's page is no longer the active one after the move, so the following keys are sent to
  // the wizard itself.
  f.w.setFocus();
  QTest::keyClick(&f.w, Qt::Key_Return);  // the last page: Finish
  QTest::keyClick(&f.w, Qt::Key_Escape);
  QTest::keyClick(&f.w, Qt::Key_F1);
  EXPECT_EQ(clicks, (QList<int>{K::Next, K::Finish, K::Cancel, K::Help}));
}

TEST(KvWizardControl, CustomButtonsSitLeftOrRightOfTheStandardOnes) {
  Wizard f;
  // The extra width leaves free room in the button row, so that left and right alignment differ by
  // more than the 100 pixels checked below.
  f.w.resize(900, 420);
  QStringList pressed;
  f.w.onCustomButtonClick = [&](QPushButton* b) { pressed << b->text(); };
  // Both buttons are added inside one begin/end pair, and geometry is read only after the pair is
  // closed and events have been processed.
  f.w.beginCustomUpdate();
  QPushButton* save = f.w.addCustomButton(QStringLiteral("&Zapisz"), true, -1, true);
  QPushButton* print = f.w.addCustomButton(QStringLiteral("Drukuj"), true, -1, true);
  f.w.endCustomUpdate();
  QApplication::processEvents();
  const QRect back = f.geo(f.w.button(K::Back));
  // Custom buttons keep the order in which they were added, in both alignments: save stands left
  // of print, and print left of Back.
  EXPECT_LT(f.geo(save).right(), f.geo(print).left());
  EXPECT_LT(f.geo(print).right(), back.left());
  // Right-aligned: next to the standard buttons, the free room on their left.
  EXPECT_LT(back.left() - f.geo(print).right(), 30);
  EXPECT_GT(f.geo(save).left(), 100);
  f.w.setCustomAlignment(K::CustomLeft);
  QApplication::processEvents();
  EXPECT_LT(f.geo(save).left(), 30);
  // Back is measured again because the earlier rectangle predates the new alignment. The gap
  // between print and Back, under 30 pixels before, now holds the free room.
  EXPECT_GT(f.geo(f.w.button(K::Back)).left() - f.geo(print).right(), 100);
  QTest::mouseClick(save, Qt::LeftButton);
  QTest::mouseClick(print, Qt::LeftButton);
  EXPECT_EQ(pressed, (QStringList{"&Zapisz", "Drukuj"}));
}

TEST(KvWizardControl, Wizard97AndAeroGeometry) {
  Wizard f;
  // The middle page has a page on either side, so Back is enabled and the arrow click at the end
  // has somewhere to go.
  f.w.setActivePage(f.w.pages()[1]);
  QApplication::processEvents();
  // Wizard97: a header band above the pages with a bold title and the
  // description below it; the buttons at the bottom right, Back before Next.
  const QRect header = f.geo(f.w.headerArea()), pages = f.geo(f.w.pageArea());
  EXPECT_EQ(header.top(), 0);
  EXPECT_LE(header.bottom(), pages.top());
  EXPECT_TRUE(f.w.titleLabel()->font().bold());
  // As bottom() is inclusive, a title at top 10 with height 20 ends at 29. The added 1 lets the
  // description start at 29 or lower, so one shared pixel row is tolerated.
  EXPECT_LT(f.geo(f.w.titleLabel()).bottom(), f.geo(f.w.descriptionLabel()).top() + 1);
  const QRect back = f.geo(f.w.button(K::Back)), next = f.geo(f.w.button(K::Next)), cancel = f.geo(f.w.button(K::Cancel));
  EXPECT_GT(back.top(), pages.bottom());
  EXPECT_LT(back.right(), next.left());
  EXPECT_LT(next.right(), cancel.left());
  EXPECT_GT(cancel.right(), f.w.width() - 200);

  // Aero: a large title at the top, Back as an arrow at the top left.
  const int smallTitle = QFontInfo(f.w.titleLabel()->font()).pixelSize();
  f.w.setViewStyle(K::Aero);
  QApplication::processEvents();
  // The Back button is fetched again after the style change, because the Aero look answers with a
  // different widget from the push button used by Wizard97.
  QAbstractButton* arrow = f.w.button(K::Back);
  EXPECT_EQ(qobject_cast<QPushButton*>(arrow), nullptr);  // not the bottom push button
  EXPECT_TRUE(arrow->isVisible());
  EXPECT_LT(f.geo(arrow).top(), f.geo(f.w.pageArea()).top());
  EXPECT_LT(f.geo(arrow).left(), 40);
  EXPECT_LT(f.geo(arrow).right(), f.geo(f.w.titleLabel()).left());
  // QFontInfo gives the pixel size of the font actually in use; QFont::pixelSize() would return -1
  // for a font sized in points.
  EXPECT_GT(QFontInfo(f.w.titleLabel()->font()).pixelSize(), smallTitle);
  EXPECT_GT(f.geo(f.w.button(K::Next)).top(), f.geo(f.w.pageArea()).bottom());
  QTest::mouseClick(arrow, Qt::LeftButton);
  EXPECT_EQ(f.w.activePageIndex(), 0);
  EXPECT_FALSE(arrow->isEnabled());
}

// A single page is first and last at once, so Next is disabled while Finish is visible. The page
// has no child widgets, yet both labels must still be shown.
TEST(KvWizardControl, AnEmptyPageShowsItsTitleAndDescription) {
  Wizard f(1);
  EXPECT_TRUE(f.w.titleLabel()->isVisible());
  EXPECT_EQ(f.w.titleLabel()->text(), QStringLiteral("Krok 1"));
  EXPECT_TRUE(f.w.descriptionLabel()->isVisible());
  EXPECT_EQ(f.w.descriptionLabel()->text(), QStringLiteral("Opis kroku 1"));
  EXPECT_FALSE(f.w.button(K::Next)->isEnabled());
  EXPECT_TRUE(f.w.button(K::Finish)->isVisible());
}
