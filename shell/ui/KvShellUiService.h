#pragma once
// The UI service of the program: the system's own wait window (with its show
// and hide delays) and date dialog; message, task and file dialogs and the
// desktop are the platform's Qt UI service, to which the rest is handed.

#include "platform/base/KvUiService.h"

#include <memory>

class KvQtUiService;
class KvWaitClock;
class KvWaitController;
class KvWaitInputGate;
class TKvWaitForm;

class KvShellUiService : public KvUiService {
 public:
  // The clock is not owned; nullptr uses a steady clock (tests pass their own).
  explicit KvShellUiService(const KvWaitClock* clock = nullptr);
  ~KvShellUiService() override;

  TModalResult messageDialog(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton,
                             const QString& caption = {}) override;
  TModalResult taskDialog(const KvTaskDialogSpec& spec) override;
  std::optional<QDate> inputDate(const QString& caption, const QString& prompt, const QDate& initial) override;
  std::optional<QString> inputText(const QString& caption, const QString& prompt, const QString& value) override;
  QString openFileName(const QString& caption, const QString& filter, const QString& initialDir = {}) override;
  QString saveFileName(const QString& caption, const QString& filter, const QString& fileName = {}) override;
  QString chooseFolder(const QString& caption, const QString& initialDir = {}) override;
  bool openWithDesktop(const QString& fileOrUrl) override;

  // Nested operations share the window: it is requested by the first begin
  // and released by the last end.
  int waitBegin(const QString& text, bool abortable) override;
  bool waitPump(int token, int ms) override;
  void waitEnd(int token) override;

  KvWaitController& waitController() { return *m_controller; }
  // The wait window (created on first need).
  TKvWaitForm* waitForm();

 private:
  std::unique_ptr<KvQtUiService> m_qt;
  std::unique_ptr<KvWaitController> m_controller;
  std::unique_ptr<TKvWaitForm> m_waitForm;
  // Holds input back while any wait is open.
  std::unique_ptr<KvWaitInputGate> m_gate;
  QList<int> m_openWaits;
  int m_nextToken = 1;
};
