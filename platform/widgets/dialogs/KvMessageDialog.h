#pragma once
// The message dialog of the Qt UI service: a QMessageBox with Polish buttons
// in Delphi's order, the icon of the dialog type, a default and an escape
// button, shown without a nested event loop.

#include "platform/base/KvUiService.h"

class QMessageBox;
class QWidget;

class KvMessageDialog {
 public:
  KvMessageDialog(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton,
                  const QString& caption, QWidget* parent);
  ~KvMessageDialog();
  KvMessageDialog(const KvMessageDialog&) = delete;
  KvMessageDialog& operator=(const KvMessageDialog&) = delete;

  // Shows the box and returns the modal result of the chosen button; the
  // escape button's result when it is closed without a choice (mrCancel when
  // there is no escape button).
  TModalResult run();
  QMessageBox* box() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
};
