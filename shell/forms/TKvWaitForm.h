#pragma once
// The wait window: a small borderless window with a spinning activity
// indicator, on top of the program's windows, shown and hidden by a
// KvWaitController. While it is visible the program's other windows are
// disabled; Esc asks the controller to abort.

#include "framework/ui/forms/TKvBaseForm.h"

#include <QtCore/QPointer>

class KvWaitController;
class QTimer;

class TKvWaitForm : public TKvBaseForm {
  Q_OBJECT

 public:
  explicit TKvWaitForm(KvWaitController& controller, QWidget* parent = nullptr);
  ~TKvWaitForm() override;

  // Shows the window and disables the other top-level windows.
  void startModal();
  // Enables them again and hides the window.
  void endModal();

 protected:
  void FormShow() override {}
  void FormClose() override {}
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  KvWaitController& m_controller;
  QTimer* m_spin;
  int m_step = 0;
  QList<QPointer<QWidget>> m_disabled;
};
