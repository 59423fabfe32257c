#include "shell/ui/KvShellUiService.h"

#include "platform/base/KvModalWait.h"
#include "platform/os/KvOs.h"
#include "shell/forms/KvWaitController.h"
#include "shell/forms/TKvInputDateForm.h"
#include "shell/forms/TKvWaitForm.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

namespace {

QMessageBox::Icon iconOf(TMsgDlgType type) {
  switch (type) {
    case mtWarning: return QMessageBox::Warning;
    case mtError: return QMessageBox::Critical;
    case mtInformation: return QMessageBox::Information;
    case mtConfirmation: return QMessageBox::Question;
    case mtCustom: break;
  }
  return QMessageBox::NoIcon;
}

QString plain(QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

struct BoxButton {
  QAbstractButton* button;
  TModalResult result;
};

// Shows a prepared box without a nested loop and answers the chosen result.
TModalResult runBox(QMessageBox& box, const QList<BoxButton>& buttons, TModalResult escapeResult) {
  bool finished = false;
  QObject::connect(&box, &QMessageBox::finished, &box, [&finished] { finished = true; });
  box.setWindowModality(Qt::ApplicationModal);
  box.show();
  kvModalWait([&] { return finished || !box.isVisible(); });
  for (const BoxButton& b : buttons)
    if (box.clickedButton() == b.button) return b.result;
  return escapeResult;
}

QString runFileDialog(QFileDialog& dialog) {
  bool finished = false;
  QObject::connect(&dialog, &QFileDialog::finished, &dialog, [&finished] { finished = true; });
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.show();
  kvModalWait([&] { return finished || !dialog.isVisible(); });
  if (dialog.result() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

}  // namespace

KvShellUiService::KvShellUiService(const KvWaitClock* clock)
    : m_controller(std::make_unique<KvWaitController>(clock)) {
  m_controller->onShow = [this] { waitForm()->startModal(); };
  m_controller->onHide = [this] {
    if (m_waitForm) m_waitForm->endModal();
  };
}

KvShellUiService::~KvShellUiService() {
  m_controller->onShow = nullptr;
  m_controller->onHide = nullptr;
}

TKvWaitForm* KvShellUiService::waitForm() {
  if (!m_waitForm) m_waitForm = std::make_unique<TKvWaitForm>(*m_controller);
  return m_waitForm.get();
}

TModalResult KvShellUiService::messageDialog(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                                             TMsgDlgBtn defaultButton, const QString& caption) {
  QMessageBox box(iconOf(type), caption.isEmpty() ? kvDefaultDialogCaption() : caption, plain(text));
  QList<BoxButton> list;
  if (buttons == 0) buttons = kvButtons({mbOK});
  for (int b = mbYes; b <= mbClose; ++b) {
    if (!(buttons & (1u << b))) continue;
    auto* button = box.addButton(kvButtonCaption(static_cast<TMsgDlgBtn>(b)), QMessageBox::ActionRole);
    list.append({button, KvModalResultOf(static_cast<TMsgDlgBtn>(b))});
    if (b == defaultButton) box.setDefaultButton(static_cast<QPushButton*>(button));
  }
  const TMsgDlgBtn escape = kvEscapeButton(buttons);
  for (const BoxButton& b : list)
    if (b.result == KvModalResultOf(escape)) box.setEscapeButton(b.button);
  return runBox(box, list, KvModalResultOf(escape));
}

TModalResult KvShellUiService::taskDialog(const KvTaskDialogSpec& spec) {
  QMessageBox box(iconOf(spec.type), spec.caption.isEmpty() ? kvDefaultDialogCaption() : spec.caption,
                  plain(spec.title));
  box.setInformativeText(plain(spec.text));
  if (!spec.details.isEmpty()) box.setDetailedText(plain(spec.details));
  QList<BoxButton> list;
  for (const KvTaskButton& tb : spec.commandButtons) {
    auto* button = box.addButton(tb.hint.isEmpty() ? tb.caption : tb.caption + QLatin1Char('\n') + tb.hint,
                                 QMessageBox::ActionRole);
    list.append({button, tb.modalResult});
    if (tb.modalResult == spec.defaultResult) box.setDefaultButton(static_cast<QPushButton*>(button));
  }
  for (int b = mbYes; b <= mbClose; ++b) {
    if (!(spec.commonButtons & (1u << b))) continue;
    auto* button = box.addButton(kvButtonCaption(static_cast<TMsgDlgBtn>(b)), QMessageBox::ActionRole);
    const TModalResult r = KvModalResultOf(static_cast<TMsgDlgBtn>(b));
    list.append({button, r});
    if (r == spec.defaultResult) box.setDefaultButton(static_cast<QPushButton*>(button));
  }
  if (list.isEmpty()) list.append({box.addButton(kvButtonCaption(mbOK), QMessageBox::AcceptRole), mrOk});
  return runBox(box, list, mrCancel);
}

std::optional<QDate> KvShellUiService::inputDate(const QString& caption, const QString& prompt, const QDate&) {
  QDate value;
  if (!TKvInputDateForm::InputDate(caption, prompt, value) || !value.isValid()) return std::nullopt;
  return value;
}

QString KvShellUiService::openFileName(const QString& caption, const QString& filter, const QString& initialDir) {
  QFileDialog dialog(nullptr, caption, initialDir, kvQtFileFilter(filter));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  return runFileDialog(dialog);
}

QString KvShellUiService::saveFileName(const QString& caption, const QString& filter, const QString& fileName) {
  QFileDialog dialog(nullptr, caption, fileName, kvQtFileFilter(filter));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  return runFileDialog(dialog);
}

QString KvShellUiService::chooseFolder(const QString& caption, const QString& initialDir) {
  QFileDialog dialog(nullptr, caption, initialDir);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  return runFileDialog(dialog);
}

bool KvShellUiService::openWithDesktop(const QString& fileOrUrl) { return kvOpenWithDesktop(fileOrUrl); }

int KvShellUiService::waitBegin(const QString& text, bool abortable) {
  const int token = m_nextToken++;
  if (m_openWaits.isEmpty()) {
    if (!text.isEmpty() && m_waitForm) m_waitForm->setWindowTitle(text);
    m_controller->requestShow(abortable);
  }
  m_openWaits.append(token);
  return token;
}

bool KvShellUiService::waitPump(int token, int ms) {
  if (!m_openWaits.contains(token)) return false;
  if (ms > 0) {
    QElapsedTimer t;
    t.start();
    do {
      QCoreApplication::processEvents(QEventLoop::AllEvents, std::max<int>(1, ms - static_cast<int>(t.elapsed())));
    } while (t.elapsed() < ms);
  } else {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
  m_controller->tick();
  return m_controller->abortRequested();
}

void KvShellUiService::waitEnd(int token) {
  m_openWaits.removeAll(token);
  if (m_openWaits.isEmpty()) m_controller->requestHide();
}
