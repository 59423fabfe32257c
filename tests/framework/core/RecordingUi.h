#pragma once
// A UI service for tests: records every message text and answers Yes or No
// from a queue (Yes when the queue is empty). Installed for one scope.

#include "platform/base/KvHeadlessUiService.h"

#include <QtCore/QStringList>

#include <deque>

class RecordingUi : public KvHeadlessUiService {
 public:
  QStringList messages;
  std::deque<bool> answers;
  int waits = 0;
  QString fileName;  // the answer of the file dialogs

  TModalResult messageDialog(const QString& text, TMsgDlgType, TMsgDlgButtons, TMsgDlgBtn, const QString&) override {
    messages << text;
    bool yes = true;
    if (!answers.empty()) {
      yes = answers.front();
      answers.pop_front();
    }
    return yes ? mrYes : mrNo;
  }
  QString openFileName(const QString&, const QString& filter, const QString&) override {
    messages << QStringLiteral("open:") + filter;
    return fileName;
  }
  QString saveFileName(const QString&, const QString& filter, const QString& proposed) override {
    messages << QStringLiteral("save:") + filter + QLatin1Char(':') + proposed;
    return fileName;
  }
  int waitBegin(const QString&, bool) override { return ++waits; }
  bool waitPump(int, int) override { return false; }
};

// Installs a RecordingUi for the lifetime of the guard.
class ScopedRecordingUi {
 public:
  ScopedRecordingUi() {
    auto ui = std::make_unique<RecordingUi>();
    ui_ = ui.get();
    previous_ = KvUiService::uninstall();
    KvUiService::install(std::move(ui));
  }
  ~ScopedRecordingUi() { KvUiService::install(std::move(previous_)); }
  RecordingUi* operator->() { return ui_; }

 private:
  RecordingUi* ui_;
  std::unique_ptr<KvUiService> previous_;
};
