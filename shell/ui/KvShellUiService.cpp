/*
 * Routes dialog, file and desktop calls to the Qt service, asks for dates through its own form,
 * and runs the wait window by tokens. waitBegin hands out a token; the first open one asks the
 * controller for the window and raises the input gate. waitPump runs the event loop, ticks the
 * controller and reports an abort. The last waitEnd lifts the gate and asks for hiding. The
 * controller reaches the window through the two callbacks set in the constructor.
 */
#include "shell/ui/KvShellUiService.h"

#include "platform/widgets/dialogs/KvQtUiService.h"
#include "platform/widgets/dialogs/KvWaitInputGate.h"
#include "shell/forms/KvWaitController.h"
#include "shell/forms/TKvInputDateForm.h"
#include "shell/forms/TKvWaitForm.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

KvShellUiService::KvShellUiService(const KvWaitClock* clock)
    : m_qt(std::make_unique<KvQtUiService>()), m_controller(std::make_unique<KvWaitController>(clock)) {
  m_controller->onShow = [this] { waitForm()->startModal(); };
  m_controller->onHide = [this] {
    if (m_waitForm) m_waitForm->endModal();
  };
}

KvShellUiService::~KvShellUiService() {
  // Members are destroyed in reverse order, so the window goes before the controller; clearing the
  // callbacks keeps a late one from reaching it.
  m_controller->onShow = nullptr;
  m_controller->onHide = nullptr;
}

TKvWaitForm* KvShellUiService::waitForm() {
  if (!m_waitForm) m_waitForm = std::make_unique<TKvWaitForm>(*m_controller);
  return m_waitForm.get();
}

TModalResult KvShellUiService::messageDialog(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                                             TMsgDlgBtn defaultButton, const QString& caption) {
  return m_qt->messageDialog(text, type, buttons, defaultButton, caption);
}

TModalResult KvShellUiService::taskDialog(const KvTaskDialogSpec& spec) { return m_qt->taskDialog(spec); }

std::optional<QDate> KvShellUiService::inputDate(const QString& caption, const QString& prompt, const QDate&) {
  QDate value;
  // OK on an empty editor is an answer too: an invalid date, told apart from Cancel.
  if (!TKvInputDateForm::InputDate(caption, prompt, value)) return std::nullopt;
  return value;
}

std::optional<QString> KvShellUiService::inputText(const QString& caption, const QString& prompt,
                                                   const QString& value) {
  return m_qt->inputText(caption, prompt, value);
}

QString KvShellUiService::openFileName(const QString& caption, const QString& filter, const QString& initialDir) {
  return m_qt->openFileName(caption, filter, initialDir);
}

QString KvShellUiService::saveFileName(const QString& caption, const QString& filter, const QString& fileName) {
  return m_qt->saveFileName(caption, filter, fileName);
}

QString KvShellUiService::chooseFolder(const QString& caption, const QString& initialDir) {
  return m_qt->chooseFolder(caption, initialDir);
}

bool KvShellUiService::openWithDesktop(const QString& fileOrUrl) { return m_qt->openWithDesktop(fileOrUrl); }

int KvShellUiService::waitBegin(const QString& text, bool abortable) {
  const int token = m_nextToken++;
  // Only the outermost wait sets up the window; the text and abortable flag of a nested one are
  // ignored.
  if (m_openWaits.isEmpty()) {
    if (!text.isEmpty() && m_waitForm) m_waitForm->setWindowTitle(text);
    m_controller->requestShow(abortable);
    // Until the window shows nothing of the user's reaches the program;
    // then only the window itself and Esc.
    m_gate = std::make_unique<KvWaitInputGate>();
    m_gate->setWindow(waitForm());
  }
  m_openWaits.append(token);
  return token;
}

bool KvShellUiService::waitPump(int token, int ms) {
  // An ended or unknown token returns at once, without running events, and reads as not aborted.
  if (!m_openWaits.contains(token)) return false;
  if (ms > 0) {
    QElapsedTimer t;
    t.start();
    do {
      // Passes the time left, so 30 ms into a 50 ms pump it asks for 20; the floor of 1 covers
      // time running out since the loop test.
      QCoreApplication::processEvents(QEventLoop::AllEvents, std::max<int>(1, ms - static_cast<int>(t.elapsed())));
    } while (t.elapsed() < ms);
  } else {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  m_controller->tick();
  return m_controller->abortRequested();
}

void KvShellUiService::waitEnd(int token) {
  // Waits may end in any order: with 1 and 2 open, ending 1 first leaves the window to 2.
  m_openWaits.removeAll(token);
  if (m_openWaits.isEmpty()) {
    m_gate.reset();
    m_controller->requestHide();
  }
}
