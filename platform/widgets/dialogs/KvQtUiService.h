#pragma once
// The UI service on Qt Widgets, installed by the shell. Every dialog is shown
// modally without a nested event loop (see KvModalRun.h).

#include "platform/base/KvUiService.h"

#include <map>

class KvWaitWindow;

class KvQtUiService final : public KvUiService {
 public:
  KvQtUiService();
  ~KvQtUiService() override;

  TModalResult messageDialog(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton,
                             const QString& caption = {}) override;
  TModalResult taskDialog(const KvTaskDialogSpec& spec) override;
  std::optional<QDate> inputDate(const QString& caption, const QString& prompt, const QDate& initial) override;
  // Asks with a text input dialog, modal to the active window as the others.
  std::optional<QString> inputText(const QString& caption, const QString& prompt, const QString& value) override;
  QString openFileName(const QString& caption, const QString& filter, const QString& initialDir = {}) override;
  QString saveFileName(const QString& caption, const QString& filter, const QString& fileName = {}) override;
  QString chooseFolder(const QString& caption, const QString& initialDir = {}) override;
  bool openWithDesktop(const QString& fileOrUrl) override;
  int waitBegin(const QString& text, bool abortable) override;
  bool waitPump(int token, int ms) override;
  void waitEnd(int token) override;

  // The wait window of a token (tests); null when none.
  KvWaitWindow* waitWindow(int token) const;

 private:
  std::map<int, std::unique_ptr<KvWaitWindow>> m_waits;
  int m_nextToken = 1;
};
