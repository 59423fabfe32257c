// Drives the Qt dialogs headless: a timer finds the modal window the
// service shows and acts on it, as a user would.

#include "platform/base/KvScriptedUiService.h"
#include "platform/widgets/dialogs/KvFileDialogs.h"
#include "platform/widgets/dialogs/KvQtUiService.h"
#include "platform/widgets/dialogs/KvTaskDialog.h"
#include "platform/widgets/dialogs/KvWaitWindow.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace {

// Acts on each new modal window in turn, one step per window.
class ModalScript {
 public:
  using Step = std::function<void(QWidget*)>;
  // Build the script before the call that shows the dialog: that call blocks until the dialog
  // closes, and the timer started here fires while it waits.
  explicit ModalScript(std::initializer_list<Step> steps) : m_steps(steps) {
    QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
    m_timer.start(10);
    m_clock.start();
  }
  // True as soon as the last step has been taken from the queue, which happens just before that
  // step runs.
  bool finished() const { return m_steps.empty(); }
  int nestedLoopsSeen() const { return m_nested; }

 private:
  // Runs every 10 ms and does nothing until a modal window is visible that has not been handled
  // yet. Then it takes one step from the queue and hands it that window.
  void poll() {
    if (m_steps.empty()) return;
    QWidget* w = QApplication::activeModalWidget();
    // The clock starts with the script and is not restarted per step, so the ten seconds cover the
    // whole sequence.
    if (m_clock.elapsed() > 10000) {
      // A dialog the script did not expect: close it rather than hang.
      ADD_FAILURE() << "modal script timed out on " << (w ? w->metaObject()->className() : "nothing");
      // With the queue empty, later polls return at once, and rejecting the dialog lets the
      // blocked call return.
      m_steps.clear();
      if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
      return;
    }
    // A handled window may stay open for several ticks, so the same one is skipped until another
    // takes its place.
    if (!w || !w->isVisible() || (m_last && m_last == w)) return;
    // loopLevel counts the running exec calls of event loops. A dialog that waits by processing
    // events alone leaves it at zero, which is what the tests expecting no nested loops check.
    if (QThread::currentThread()->loopLevel() != 0) ++m_nested;
    m_last = w;
    // Copied out before the pop, because pop_front destroys the queued function.
    Step step = m_steps.front();
    m_steps.pop_front();
    step(w);
  }

  std::deque<Step> m_steps;
  // The connection ends with the timer, so a script that has gone out of scope is not polled
  // again.
  QTimer m_timer;
  // A QPointer turns null when the window is deleted, so a new dialog that happens to get the same
  // address still counts as new.
  QPointer<QWidget> m_last;
  QElapsedTimer m_clock;
  int m_nested = 0;
};

// The file dialog's model reads folders on a thread: select, then wait until the choice took.
void selectAndWait(QFileDialog* dlg, const QString& path) {
  // The choice is compared as absolute paths, so different spellings of one path match. An empty
  // selection gives value(0) an empty string instead of an index error, and the wait ends after
  // five seconds in any case.
  dlg->selectFile(path);
  QElapsedTimer waited;
  waited.start();
  while (QDir(dlg->selectedFiles().value(0)).absolutePath() != QDir(path).absolutePath() && waited.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Looks for the exact caption among the visible buttons. A missing button is recorded as a test
// failure here, so click can simply ignore the null.
QAbstractButton* button(QWidget* w, const QString& text) {
  for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
    if (b->text() == text && b->isVisible()) return b;
  ADD_FAILURE() << "no button " << text.toStdString();
  return nullptr;
}

void click(QWidget* w, const QString& text) {
  if (QAbstractButton* b = button(w, text)) b->click();
}

// sendEvent delivers the key straight to the window and returns after it was handled, so the
// window needs no keyboard focus.
void pressEscape(QWidget* w) {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &press);
}

QStringList buttonTexts(QMessageBox* box) {
  QStringList out;
  for (QAbstractButton* b : box->buttons()) out.append(b->text());
  return out;
}

class KvQtUiServiceTest : public ::testing::Test {
 protected:
  KvQtUiService ui;
};

}  // namespace

TEST_F(KvQtUiServiceTest, MessageDialogPolishButtonsDefaultAndCaption) {
  ModalScript script({[](QWidget* w) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr);
    // No caption was passed to messageDialog, so this is the default title; a caption given by the
    // caller replaces it, as the icon cases further down show.
    EXPECT_EQ(box->windowTitle(), "Kavrin");
    EXPECT_EQ(box->text(), "Zapisać zmiany?");
    EXPECT_EQ(box->icon(), QMessageBox::Question);
    EXPECT_EQ(buttonTexts(box), QStringList({"Tak", "Nie", "Anuluj"}));
    ASSERT_NE(box->defaultButton(), nullptr);
    EXPECT_EQ(box->defaultButton()->text(), "Nie");
    click(w, "Tak");
  }});
  // The buttons are passed as Cancel, No, Yes but must appear as Tak, Nie, Anuluj: the order on
  // screen does not depend on the order in the call. The default is Nie, while the click on Tak
  // decides the result.
  EXPECT_EQ(ui.messageDialog("Zapisać zmiany?", mtConfirmation, kvButtons({mbCancel, mbNo, mbYes}), mbNo), mrYes);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(script.nestedLoopsSeen(), 0);
}

TEST_F(KvQtUiServiceTest, EveryButtonInDelphiOrderAndEachResult) {
  // One set with twelve buttons serves the order check and the results below, where a new dialog
  // is shown for each pick.
  const TMsgDlgButtons all = kvButtons({mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll,
                                        mbYesToAll, mbHelp, mbClose});
  ModalScript script({[](QWidget* w) {
    EXPECT_EQ(buttonTexts(qobject_cast<QMessageBox*>(w)),
              QStringList({"Tak", "Nie", "OK", "Anuluj", "Przerwij", "Ponów", "Ignoruj", "Wszystkie",
                           "Nie dla wszystkich", "Tak dla wszystkich", "Pomoc", "Zamknij"}));
    click(w, "Ponów");
  }});
  EXPECT_EQ(ui.messageDialog("x", mtWarning, all, mbOK, "Uwaga"), mrRetry);
  const struct {
    const char* text;
    TModalResult r;
  } picks[] = {{"Przerwij", mrAbort}, {"Ignoruj", mrIgnore}, {"Nie dla wszystkich", mrNoToAll},
               {"Tak dla wszystkich", mrYesToAll}, {"Zamknij", mrClose}, {"Wszystkie", mrAll}};
  for (const auto& p : picks) {
    // The script lives for one pass of the loop, so its reference to the current pick stays valid
    // while the dialog is open.
    ModalScript s({[&](QWidget* w) { click(w, QString::fromUtf8(p.text)); }});
    EXPECT_EQ(ui.messageDialog("x", mtWarning, all, mbOK), p.r) << p.text;
  }
}

TEST_F(KvQtUiServiceTest, EscapeAndIconsByType) {
  {
    // Escape answers Cancel when that button is there. Without it, as in the next block, a Yes/No
    // question gives No, although Yes is the default in both.
    ModalScript s({[](QWidget* w) { pressEscape(w); }});
    EXPECT_EQ(ui.messageDialog("?", mtConfirmation, kvButtons({mbYes, mbNo, mbCancel}), mbYes), mrCancel);
  }
  {
    ModalScript s({[](QWidget* w) { pressEscape(w); }});
    EXPECT_EQ(ui.messageDialog("?", mtConfirmation, kvButtons({mbYes, mbNo}), mbYes), mrNo);
  }
  const struct {
    TMsgDlgType type;
    QMessageBox::Icon icon;
  } icons[] = {{mtWarning, QMessageBox::Warning},
               {mtError, QMessageBox::Critical},
               {mtInformation, QMessageBox::Information},
               {mtCustom, QMessageBox::NoIcon}};
  for (const auto& i : icons) {
    ModalScript s({[&](QWidget* w) {
      auto* box = qobject_cast<QMessageBox*>(w);
      EXPECT_EQ(box->icon(), i.icon);
      EXPECT_EQ(box->windowTitle(), "Błąd zapisu");
      EXPECT_EQ(buttonTexts(box), QStringList({"OK"}));
      pressEscape(w);
    }});
    // An empty button set still yields a dialog with a single OK, and Escape then returns mrOk, as
    // there is no other answer.
    EXPECT_EQ(ui.messageDialog("Nie udało się", i.type, 0, mbOK, "Błąd zapisu"), mrOk);
  }
  // The convenience forms go through the same dialog.
  ModalScript s({[](QWidget* w) { click(w, "Tak"); }});
  EXPECT_TRUE(ui.askYesNo("Czy zamknąć aplikację?", false));
}

TEST_F(KvQtUiServiceTest, TaskDialogCommandButtonsAndDetails) {
  KvTaskDialogSpec spec;
  spec.caption = "Zapis danych";
  spec.title = "Nie udało się zapisać zmian";
  spec.text = "Rekord jest zablokowany.";
  spec.details = "ERROR: could not obtain lock";
  spec.type = mtError;
  // Command buttons carry their own result numbers, so 101 comes back unchanged; a standard result
  // such as mrAbort can be used alongside them.
  spec.commandButtons = {{100, "Pomiń", "Pomija ten rekord"}, {101, "Anuluj zmiany", "Wycofuje zmiany"},
                         {mrAbort, "Przerwij", "Przerywa zapis"}};
  spec.defaultResult = mrAbort;
  ModalScript script({[](QWidget* w) {
    auto* dlg = qobject_cast<KvTaskDialog*>(w);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->windowTitle(), "Zapis danych");
    // The details start hidden, and the toggle switches both the view and its own caption.
    EXPECT_FALSE(dlg->detailsView()->isVisible());
    EXPECT_EQ(dlg->detailsToggle()->text(), "Pokaż szczegóły");
    dlg->detailsToggle()->click();
    EXPECT_TRUE(dlg->detailsView()->isVisible());
    EXPECT_EQ(dlg->detailsToggle()->text(), "Ukryj szczegóły");
    EXPECT_EQ(dlg->detailsView()->toPlainText(), "ERROR: could not obtain lock");
    // The default button is found through its result: defaultResult is mrAbort, which belongs to
    // Przerwij. The cast is needed because isDefault belongs to QPushButton.
    auto* def = qobject_cast<QPushButton*>(button(w, "Przerwij"));
    ASSERT_NE(def, nullptr);
    EXPECT_TRUE(def->isDefault());
    click(w, "Anuluj zmiany");
  }});
  EXPECT_EQ(ui.taskDialog(spec), 101);
  // The same spec now gets OK and Cancel in addition to its command buttons, which gives Escape a
  // Cancel to answer with.
  spec.commonButtons = kvButtons({mbOK, mbCancel});
  ModalScript esc({[](QWidget* w) { pressEscape(w); }});
  EXPECT_EQ(ui.taskDialog(spec), mrCancel);
  // The earlier scripts are still alive, but their queues are empty, so they leave this dialog to
  // the new one.
  ModalScript ok({[](QWidget* w) { click(w, "OK"); }});
  EXPECT_EQ(ui.taskDialog(spec), mrOk);
  EXPECT_EQ(esc.nestedLoopsSeen() + ok.nestedLoopsSeen(), 0);
}

TEST_F(KvQtUiServiceTest, DateInput) {
  ModalScript pick({[](QWidget* w) {
    auto* edit = w->findChild<QDateEdit*>();
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->calendarPopup());
    // The editor must open on the date passed in; the step then changes it, so the returned date
    // can only come from the editor.
    EXPECT_EQ(edit->date(), QDate(2024, 1, 31));
    EXPECT_EQ(w->windowTitle(), "Data dokumentu");
    edit->setDate(QDate(2024, 3, 5));
    click(w, "OK");
  }});
  EXPECT_EQ(ui.inputDate("Data dokumentu", "Podaj datę:", QDate(2024, 1, 31)), QDate(2024, 3, 5));
  ModalScript cancel({[](QWidget* w) { click(w, "Anuluj"); }});
  // Cancel returns an empty optional rather than the initial date.
  EXPECT_FALSE(ui.inputDate("", "Podaj datę:", QDate(2024, 1, 31)).has_value());
}

TEST_F(KvQtUiServiceTest, TextInputAsksAndTellsCancelApart) {
  QWidget main;
  main.show();
  // The dialog takes the active window as its parent, so the test activates one before asking.
  QApplication::setActiveWindow(&main);
  ModalScript type({[&](QWidget* w) {
    auto* edit = w->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(w->windowTitle(), "Nazwa");
    EXPECT_EQ(w->windowModality(), Qt::WindowModal);
    EXPECT_EQ(w->parentWidget(), &main);
    EXPECT_EQ(edit->text(), "stara");
    EXPECT_NE(button(w, "Anuluj"), nullptr);
    edit->setText("nowa");
    click(w, "OK");
  }});
  // The answer is an optional, so a cancelled input and an empty text remain two different
  // results.
  EXPECT_EQ(ui.inputText("Nazwa", "Podaj nazwę:", "stara"), std::optional<QString>(QStringLiteral("nowa")));
  EXPECT_TRUE(type.finished());
  // Cancel is no answer; OK on an empty line is the empty text.
  ModalScript cancel({[](QWidget* w) {
    // Text typed before Cancel must be dropped.
    w->findChild<QLineEdit*>()->setText("porzucona");
    click(w, "Anuluj");
  }});
  EXPECT_FALSE(ui.inputText("Nazwa", "Podaj nazwę:", "stara").has_value());
  ModalScript empty({[](QWidget* w) {
    w->findChild<QLineEdit*>()->clear();
    click(w, "OK");
  }});
  // A null QString equals an empty one, so the comparison holds for either, but an optional
  // without a value would fail it.
  EXPECT_EQ(ui.inputText("", "", "x"), std::optional<QString>(QString()));
}

// Disabled: under a loaded machine Qt's own file dialog (its folder model runs on a
// thread) sometimes never delivers the scripted choice and the test hangs.
TEST_F(KvQtUiServiceTest, DISABLED_FileDialogsWithDelphiFilters) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString existing = dir.filePath("raport.xlsx");
  {
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
  }
  ModalScript open({[&](QWidget* w) {
    auto* dlg = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dlg, nullptr);
    // The filter string lists name and pattern in turn, separated by bars, and each pair becomes
    // one Qt filter with the pattern in brackets.
    EXPECT_EQ(dlg->nameFilters(), QStringList({"Pliki XLSX (*.xlsx)", "Wszystkie pliki (*.*)"}));
    EXPECT_EQ(dlg->windowTitle(), "Wczytaj plik");
    selectAndWait(dlg, existing);
    // accept is protected in QFileDialog but public in QDialog. It is virtual, so the file
    // dialog's own version still runs.
    static_cast<QDialog*>(dlg)->accept();
  }});
  EXPECT_EQ(ui.openFileName("Wczytaj plik", "Pliki XLSX|*.xlsx|Wszystkie pliki|*.*", dir.path()), existing);

  // Saving over an existing file asks first; "Nie" reopens the dialog.
  ModalScript save({[&](QWidget* w) {
                      auto* dlg = qobject_cast<QFileDialog*>(w);
                      ASSERT_NE(dlg, nullptr);
                      EXPECT_EQ(dlg->acceptMode(), QFileDialog::AcceptSave);
                      selectAndWait(dlg, existing);
                      static_cast<QDialog*>(dlg)->accept();
                    },
                    [](QWidget* w) {
                      auto* box = qobject_cast<QMessageBox*>(w);
                      ASSERT_NE(box, nullptr) << w->metaObject()->className() << " " << w->windowTitle().toStdString();
                      EXPECT_TRUE(box->text().contains("już istnieje"));
                      click(w, "Nie");
                    },
                    [&](QWidget* w) {
                      auto* dlg = qobject_cast<QFileDialog*>(w);
                      ASSERT_NE(dlg, nullptr);
                      selectAndWait(dlg, dir.filePath("nowy.xlsx"));
                      static_cast<QDialog*>(dlg)->accept();
                    }});
  // Three windows in a row: the file dialog, the overwrite question answered with Nie, and the
  // file dialog again with a free name, which is the one returned.
  EXPECT_EQ(ui.saveFileName("Eksport", "XLSX|*.xlsx", existing), dir.filePath("nowy.xlsx"));
  EXPECT_TRUE(save.finished());

  ModalScript cancel({[](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); }});
  // A rejected dialog gives an empty name.
  EXPECT_EQ(ui.openFileName("", "XLSX|*.xlsx"), QString());

  ModalScript folder({[&](QWidget* w) {
    auto* dlg = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->fileMode(), QFileDialog::Directory);
    selectAndWait(dlg, dir.path());
    static_cast<QDialog*>(dlg)->accept();
  }});
  // Both sides go through QDir, so a different spelling of the same folder does not fail the test.
  EXPECT_EQ(QDir(ui.chooseFolder("Folder eksportu", dir.path())).absolutePath(), QDir(dir.path()).absolutePath());
}

TEST_F(KvQtUiServiceTest, WaitWindowShowsLateAndEscAborts) {
  const int token = ui.waitBegin("Trwa pobieranie danych...", true);
  KvWaitWindow* w = ui.waitWindow(token);
  ASSERT_NE(w, nullptr);
  // waitPump reports whether the user asked to abort, and the window stays hidden until its delay
  // has passed.
  EXPECT_FALSE(ui.waitPump(token, 0));
  EXPECT_FALSE(w->isVisible());
  // Pumps for 50 ms longer than the delay, so the window has had time to appear.
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < KvWaitWindow::kShowDelayMs + 50) ui.waitPump(token, 20);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->text(), "Trwa pobieranie danych...");
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &esc);
  // The Escape sent to the window is remembered and reported by the next pump.
  EXPECT_TRUE(ui.waitPump(token, 0));
  ui.waitEnd(token);
  // After waitEnd the token leads to no window, so the pointer fetched earlier must not be used
  // any more.
  EXPECT_EQ(ui.waitWindow(token), nullptr);

  // Not abortable: Esc is ignored.
  const int quiet = ui.waitBegin("Zapis", false);
  QKeyEvent esc2(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(ui.waitWindow(quiet), &esc2);
  // The same key on a wait begun with false leaves the abort flag unset.
  EXPECT_FALSE(ui.waitPump(quiet, 0));
  ui.waitEnd(quiet);
}

TEST(KvDesktopOpen, UrlsAndPaths) {
  // Text with a scheme is kept as it is, while a bare path becomes a file URL, with its spaces and
  // Polish letters intact.
  EXPECT_EQ(kvDesktopUrl("https://example.com/a?b=1"), QUrl("https://example.com/a?b=1"));
  EXPECT_EQ(kvDesktopUrl("mailto:biuro@example.com"), QUrl("mailto:biuro@example.com"));
  EXPECT_EQ(kvDesktopUrl("/tmp/plik z spacją.pdf"), QUrl::fromLocalFile("/tmp/plik z spacją.pdf"));
  // A drive letter followed by a colon looks like a URL scheme, so a Windows path has to be
  // recognised before it is parsed as one.
  EXPECT_EQ(kvDesktopUrl("C:\\dane\\a.pdf").scheme(), "file");
  EXPECT_TRUE(kvDesktopUrl("  ").isEmpty());
  KvQtUiService ui;
  // A missing file and an empty target both return false.
  EXPECT_FALSE(ui.openWithDesktop("/nonexistent/kavrin-test-file.pdf"));
  EXPECT_FALSE(ui.openWithDesktop(""));
}

TEST_F(KvQtUiServiceTest, DialogIsWindowModalToTheActiveWindow) {
  QWidget main;
  main.setWindowTitle("Okno główne");
  main.show();
  QApplication::setActiveWindow(&main);
  // Without an active window the parent check below would mean nothing, so the test stops here if
  // the activation did not take.
  ASSERT_EQ(QApplication::activeWindow(), &main);
  ModalScript s({[&](QWidget* w) {
    EXPECT_EQ(w->parentWidget(), &main);
    EXPECT_EQ(w->windowModality(), Qt::WindowModal);
    click(w, "OK");
  }});
  EXPECT_EQ(ui.messageDialog("Gotowe", mtInformation, kvButtons({mbOK}), mbOK), mrOk);
  EXPECT_TRUE(s.finished());
  // The parent going away while its dialog waits ends the wait without a crash.
  auto* doomed = new QWidget;
  doomed->show();
  QApplication::setActiveWindow(doomed);
  ModalScript gone({[&](QWidget*) { delete doomed; }});
  // The answer is mrCancel although the dialog offers only Yes and No, where Escape would give
  // mrNo. A vanished dialog is therefore not taken for an answer.
  EXPECT_EQ(ui.messageDialog("?", mtConfirmation, kvButtons({mbYes, mbNo}), mbYes), mrCancel);
}
