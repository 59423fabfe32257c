#pragma once
// A UI service that shows nothing: every dialog gets its default answer (the
// default button, the task dialog's default result, no date, no file, desktop
// open refused) and a wait just lets the time pass. It is the service used
// until another is installed, and the base of test doubles that override only
// the calls they watch.

#include "platform/base/KvUiService.h"

class KvHeadlessUiService : public KvUiService {
 public:
  TModalResult messageDialog(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton,
                             const QString& caption = {}) override;
  TModalResult taskDialog(const KvTaskDialogSpec& spec) override;
  std::optional<QDate> inputDate(const QString& caption, const QString& prompt, const QDate& initial) override;
  QString openFileName(const QString& caption, const QString& filter, const QString& initialDir = {}) override;
  QString saveFileName(const QString& caption, const QString& filter, const QString& fileName = {}) override;
  QString chooseFolder(const QString& caption, const QString& initialDir = {}) override;
  bool openWithDesktop(const QString& fileOrUrl) override;
  int waitBegin(const QString& text, bool abortable) override;
  bool waitPump(int token, int ms) override;
  void waitEnd(int token) override;
};
