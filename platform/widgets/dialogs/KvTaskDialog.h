#pragma once
// The task dialog of the Qt UI service: main instruction, content, command
// buttons (caption and hint), Polish common buttons and expandable details.

#include "platform/base/KvUiService.h"

#include <QtWidgets/QDialog>

class QPlainTextEdit;
class QPushButton;

class KvTaskDialog : public QDialog {
  Q_OBJECT

 public:
  explicit KvTaskDialog(const KvTaskDialogSpec& spec, QWidget* parent = nullptr);

  // The modal result chosen; mrCancel when closed without a choice.
  TModalResult modalResult() const { return m_result; }
  // Shows the dialog without a nested event loop and returns modalResult().
  TModalResult run();

  QPlainTextEdit* detailsView() const { return m_details; }
  QPushButton* detailsToggle() const { return m_toggle; }

 private:
  void choose(TModalResult result);

  TModalResult m_result = mrCancel;
  QPlainTextEdit* m_details = nullptr;
  QPushButton* m_toggle = nullptr;
};
