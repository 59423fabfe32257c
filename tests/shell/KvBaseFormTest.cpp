// The base form keeps its placement per form name; the login dialog's keys,
// texts and kept values; the date dialog.

#include "KvShellTestSupport.h"

#include "platform/base/KvFormatSettings.h"
#include "platform/db/conn/KvConnectionManager.h"
#include "framework/ui/forms/TKvBaseForm.h"
#include "shell/forms/TKvInputDateForm.h"
#include "shell/forms/TKvLogowanieForm.h"
#include "shell/ui/KvShellUiService.h"
#include "platform/widgets/layout/KvLayoutLook.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs `action` once the modal form is on screen.
void whenShown(std::function<void()> action) { QTimer::singleShot(0, std::move(action)); }

// Shows a form, resizes it and closes it, then checks that the size went to the settings under the
// form's name and that a second form of that name picks it up.
TEST(TKvBaseForm, PlacementIsKeptPerFormName) {
  KvShellTestScope scope;
  const QString name = QStringLiteral("KvPlacementTestForm");
  {
    TKvBaseForm form(name);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Kavrin"));
    EXPECT_EQ(form.size(), QSize(769, 460));
    EXPECT_EQ(form.lookAndFeelList()->looks().size(), 8);
    // Building the form must not write anything; the key is expected only after the form has been
    // shown and closed.
    EXPECT_FALSE(KvSettings::user().keyExists(QStringLiteral("Forms\\") + name));
    // The action is queued before showModal because that call blocks. The zero timer fires inside
    // the dialog's own event loop, and the captured locals outlive it since showModal returns
    // first.
    whenShown([&] {
      form.setGeometry(40, 50, 300, 200);
      form.setModalResult(mrOk);
    });
    EXPECT_EQ(form.showModal(), mrOk);
  }
  const auto key = KvSettings::user().openKey(QStringLiteral("Forms\\") + name, false);
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(key->readInteger(QStringLiteral("Width")), std::optional<int>(300));
  EXPECT_EQ(key->readInteger(QStringLiteral("Height")), std::optional<int>(200));
  // Only the presence of the position is checked, as the window system may put the window
  // somewhere other than 40, 50.
  EXPECT_TRUE(key->readInteger(QStringLiteral("Left")).has_value());
  EXPECT_TRUE(key->readInteger(QStringLiteral("Top")).has_value());

  // Another window of the same name takes the same placement; Esc answers Cancel.
  TKvBaseForm again(name);
  whenShown([&] {
    // Checked while the form is on screen: 300 by 200 comes from the settings, where a form
    // without a stored placement has 769 by 460.
    EXPECT_EQ(again.size(), QSize(300, 200));
    QTest::keyClick(&again, Qt::Key_Escape);
  });
  EXPECT_EQ(again.showModal(), mrCancel);
}

// Leaves exactly one connection definition in the shared manager, so the login form has a single
// known entry to offer, and empties the manager afterwards for the tests that follow.
class LoginFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KvConnectionDef def(QStringLiteral("BAZA TESTOWA"));
    def.setValue(QStringLiteral("Database"), QStringLiteral("kavrin_x"));
    KvConnectionManager::instance().definitions().clear();
    KvConnectionManager::instance().definitions().add(def);
  }
  void TearDown() override { KvConnectionManager::instance().definitions().clear(); }
  KvShellTestScope scope;
};

TEST_F(LoginFormTest, EnterValidatesAndMovesOnThenLogsIn) {
  TKvLogowanieForm form;
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Logowanie"));
  EXPECT_TRUE(form.versionCaption().startsWith(QStringLiteral("Kavrin ")));
  EXPECT_EQ(form.clientSpin()->text(), QStringLiteral("100"));
  TKvDaneLogowania data;
  // One action walks through the whole dialog. A refused Return must leave the form open, or the
  // later key presses would go to a closed window; the last Return accepts it and ends showModal.
  whenShown([&] {
    form.userEdit()->setFocus();
    QTest::keyClick(form.userEdit(), Qt::Key_Return);  // empty: refused
    EXPECT_EQ(scope.ui().texts(), QStringList{QStringLiteral("Wpisz nazwę użytkownika")});
    EXPECT_EQ(scope.ui().lastCall().type, mtError);
    EXPECT_TRUE(form.isVisible());
    QTest::keyClicks(form.userEdit(), QStringLiteral("jan"));
    // The box turns typed letters into capitals, so "jan" is read back as "JAN".
    EXPECT_EQ(form.userEdit()->text(), QStringLiteral("JAN"));
    QTest::keyClick(form.userEdit(), Qt::Key_Return);
    // focusWidget names the child that holds focus within the form, even when the window itself is
    // not the active one.
    EXPECT_EQ(form.focusWidget(), form.passwordEdit());
    QTest::keyClick(form.passwordEdit(), Qt::Key_Return);  // empty password: refused
    EXPECT_EQ(scope.ui().texts().last(), QStringLiteral("Wpisz hasło"));
    QTest::keyClicks(form.passwordEdit(), QStringLiteral("Tajne1"));
    QTest::keyClick(form.passwordEdit(), Qt::Key_Return);
  });
  ASSERT_EQ(form.showModal(), mrOk);
  form.fillData(data);
  EXPECT_EQ(data.NazwaUzytkownika, QStringLiteral("JAN"));
  EXPECT_EQ(data.Haslo, QStringLiteral("Tajne1"));
  EXPECT_EQ(data.ConnectionDefName, QStringLiteral("BAZA TESTOWA"));
  EXPECT_EQ(data.Klient, 100);

  // The next dialog remembers all but the password, and starts in the password box.
  TKvLogowanieForm next;
  // The first form still exists at this point, so the values must have been stored when it was
  // accepted, not when it is destroyed.
  EXPECT_EQ(next.userEdit()->text(), QStringLiteral("JAN"));
  EXPECT_TRUE(next.passwordEdit()->text().isEmpty());
  EXPECT_EQ(next.connectionCombo()->currentText(), QStringLiteral("BAZA TESTOWA"));
  whenShown([&] {
    EXPECT_EQ(next.focusWidget(), next.passwordEdit());
    QTest::keyClick(next.passwordEdit(), Qt::Key_Escape);
  });
  EXPECT_EQ(next.showModal(), mrCancel);
  const auto key = KvSettings::user().openKey(next.placementKey(), false);
  ASSERT_TRUE(key.has_value());
  // Goes through every value under the key, so the password is caught whatever name it might be
  // stored under.
  for (const QString& name : key->valueNames()) EXPECT_NE(key->readString(name), std::optional<QString>(QStringLiteral("Tajne1")));
}

// Walks through the hidden settings by keyboard, then makes the login button refuse first a
// missing client and then a missing connection.
TEST_F(LoginFormTest, SettingsBehindF11AndTheirChecks) {
  TKvLogowanieForm form;
  whenShown([&] {
    EXPECT_FALSE(form.settingsVisible());
    QTest::keyClick(form.userEdit(), Qt::Key_F11);
    EXPECT_TRUE(form.settingsVisible());
    // The boxes live in the settings item's drop-down.
    EXPECT_FALSE(form.connectionCombo()->isVisible());
    QTest::keyClick(form.findChild<QLineEdit*>(QStringLiteral("cxpeUstawienia")), Qt::Key_F4);
    EXPECT_TRUE(form.settingsOpen());
    EXPECT_TRUE(form.connectionCombo()->isVisible());
    EXPECT_TRUE(form.clientSpin()->isVisible());
    QTest::keyClick(form.connectionCombo(), Qt::Key_Return);
    EXPECT_TRUE(form.clientSpin()->hasFocus());
    // Return in the last box closes just the drop-down; it must not start a login, which is why
    // the form is checked to be still visible.
    QTest::keyClick(form.clientSpin(), Qt::Key_Return);  // closes the drop-down
    EXPECT_FALSE(form.settingsOpen());
    EXPECT_TRUE(form.isVisible());
    // Zero counts as no client. The box pads to three digits, hence "000" here and "007" below.
    // The user box is still empty, yet the message is about the client, so that check comes before
    // any complaint about the name.
    form.clientSpin()->setValue(0);
    EXPECT_EQ(form.clientSpin()->text(), QStringLiteral("000"));
    form.loginButton()->click();
    EXPECT_EQ(scope.ui().texts().last(),
              QStringLiteral("Nie można zalogować użytkownika\r\nBrak definicji klienta (naciśnij F11 aby wskazać "
                             "klienta, domyślnie 100)"));
    EXPECT_EQ(scope.ui().lastCall().type, mtWarning);
    // A valid client is needed to get past the first check, so that the cleared connection choice
    // (index -1) is what the next click reports.
    form.clientSpin()->setValue(7);
    EXPECT_EQ(form.clientSpin()->text(), QStringLiteral("007"));
    form.connectionCombo()->setCurrentIndex(-1);
    form.loginButton()->click();
    EXPECT_EQ(scope.ui().texts().last(),
              QStringLiteral("Nie można zalogować użytkownika\r\nBrak definicji połączenia (naciśnij F11 aby wskazać "
                             "definicję)"));
    EXPECT_TRUE(form.isVisible());
    form.openSettings();
    EXPECT_TRUE(form.settingsOpen());
    QTest::keyClick(form.clientSpin(), Qt::Key_F11);  // hides the item and its drop-down
    EXPECT_FALSE(form.settingsVisible());
    EXPECT_FALSE(form.settingsOpen());
    form.closeButton()->click();
  });
  EXPECT_EQ(form.showModal(), mrCancel);
  // Two refused clicks gave two messages; opening, hiding and leaving the settings added none.
  EXPECT_EQ(scope.ui().texts().size(), 2);
}

// The format settings are process-wide, so the saved ones are put back before the second form is
// built. That form expects no warning, which requires the saved decimal separator to be one the
// form accepts.
TEST_F(LoginFormTest, WindowCloseButtonLeavesAndRegionalWarningFollowsTheSeparator) {
  const KvFormatSettings saved = kvFormatSettings();
  KvFormatSettings dot = saved;
  dot.decimalSeparator = QLatin1Char('.');
  kvSetFormatSettings(dot);
  TKvLogowanieForm form;
  whenShown([&] {
    EXPECT_TRUE(form.regionalWarningVisible());
    form.close();
  });
  EXPECT_EQ(form.showModal(), mrCancel);
  kvSetFormatSettings(saved);

  TKvLogowanieForm polish;
  whenShown([&] {
    EXPECT_FALSE(polish.regionalWarningVisible());
    polish.closeButton()->click();
  });
  EXPECT_EQ(polish.showModal(), mrCancel);
}

// Three dialogs in a row share one variable, which shows what each way of closing writes into it.
// InputDate builds its own form, so each action finds it through the active modal widget.
TEST(TKvInputDateForm, EnterAndEscInTheEditor) {
  KvShellTestScope scope;
  QDate value(2000, 1, 1);
  QTimer::singleShot(0, [] {
    auto* form = qobject_cast<TKvInputDateForm*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Termin"));
    EXPECT_TRUE(form->dateEdit()->text().isEmpty());  // opens empty
    form->dateEdit()->setFocus();
    QTest::keyClicks(form->dateEdit(), QStringLiteral("2024-03-15"));
    QTest::keyClick(form->dateEdit(), Qt::Key_Return);
  });
  EXPECT_TRUE(TKvInputDateForm::InputDate(QStringLiteral("Termin"), QStringLiteral("Podaj"), value));
  EXPECT_EQ(value, QDate(2024, 3, 15));

  QTimer::singleShot(0, [] {
    auto* form = qobject_cast<TKvInputDateForm*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    QTest::keyClicks(form->dateEdit(), QStringLiteral("2023-12-31"));
    QTest::keyClick(form->dateEdit(), Qt::Key_Escape);
  });
  // The result tells that the user cancelled, but the variable is still overwritten with
  // 2023-12-31. A caller that wants to keep its old date must not rely on a false result for that.
  EXPECT_FALSE(TKvInputDateForm::InputDate(QStringLiteral("Termin"), QString(), value));
  EXPECT_EQ(value, QDate(2023, 12, 31));  // the date shown, also on Cancel

  QTimer::singleShot(0, [] {
    auto* form = qobject_cast<TKvInputDateForm*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    form->okButton()->click();
  });
  // OK on an empty editor returns true and replaces the earlier date with an invalid one, so
  // callers must check isValid as well.
  EXPECT_TRUE(TKvInputDateForm::InputDate(QStringLiteral("Termin"), QString(), value));
  EXPECT_FALSE(value.isValid());  // nothing chosen
}

// The service returns an optional: no value means Cancel, while a value holding an invalid date
// means OK with nothing chosen.
TEST(TKvInputDateForm, TheProgramsUiServiceTellsAnEmptyOkFromCancel) {
  KvShellTestScope scope;
  KvScopedUiService installed(std::make_unique<KvShellUiService>());
  // Queues the action and then opens the blocking dialog, returning its answer. The action is
  // captured by value because the timer runs it later, from the dialog's event loop.
  const auto answer = [](std::function<void(TKvInputDateForm*)> act) {
    QTimer::singleShot(0, [act] {
      auto* form = qobject_cast<TKvInputDateForm*>(QApplication::activeModalWidget());
      ASSERT_NE(form, nullptr);
      act(form);
    });
    return KvUiService::instance().inputDate(QStringLiteral("Termin"), QString(), QDate(2020, 5, 5));
  };
  const auto empty = answer([](TKvInputDateForm* f) { f->okButton()->click(); });
  ASSERT_TRUE(empty.has_value()) << "OK on an empty editor is not a cancel";
  // The 2020-05-05 passed in does not come back when the editor is left untouched.
  EXPECT_FALSE(empty->isValid());
  EXPECT_FALSE(answer([](TKvInputDateForm* f) { f->cancelButton()->click(); }).has_value());
  const auto typed = answer([](TKvInputDateForm* f) {
    QTest::keyClicks(f->dateEdit(), QStringLiteral("2024-02-29"));
    f->okButton()->click();
  });
  EXPECT_EQ(typed, std::optional<QDate>(QDate(2024, 2, 29)));
}

TEST(TKvInputDateForm, ReadsTheSettingsDateFormatAndShowsAChosenDateInIt) {
  KvShellTestScope scope;
  KvFormatSettings saved = kvFormatSettings(), pl = saved;
  pl.shortDateFormat = QStringLiteral("dd.MM.yyyy");
  pl.dateSeparator = QLatin1Char('.');
  // Set before the form is built, and the inner block destroys the form before the saved settings
  // return.
  kvSetFormatSettings(pl);
  {
    TKvInputDateForm form;
    form.dateEdit()->setText(QStringLiteral("15.03.2024"));
    EXPECT_EQ(form.SelectedDate(), QDate(2024, 3, 15));
    // A day that does not exist gives an invalid date; it is not rolled over into March.
    form.dateEdit()->setText(QStringLiteral("31.02.2024"));
    EXPECT_FALSE(form.SelectedDate().isValid());
    // The 5th of January would read back as the 1st of May if day and month were swapped, so the
    // round trip also proves their order.
    form.setSelectedDate(QDate(2024, 1, 5));
    EXPECT_EQ(form.dateEdit()->text(), QStringLiteral("05.01.2024"));
    EXPECT_EQ(form.SelectedDate(), QDate(2024, 1, 5));
  }
  kvSetFormatSettings(saved);
}

}  // namespace
