#pragma once
// Base of every window of the system except the main window and the splash.
// It remembers its placement per user in the settings tree under
// "Forms\<form name>" (Height, Left, Top, Width), restored when shown and
// written when closed, carries the eight layout looks that page forms hand to
// their views, and has a modal result: showModal() shows the form and lets the
// program run (no nested event loop) until a result is set.
//
// Setting a modal result closes the form, unless closeQuery() refuses. Esc
// and the window's close button answer Cancel. The caller owns the form and
// creates a new one for every use.

#include "platform/base/KvUiService.h"

#include <QtWidgets/QDialog>

class KvLayoutLookList;

class TKvBaseForm : public QDialog {
  Q_OBJECT

 public:
  // `name` is the form's component name, which names its placement key.
  explicit TKvBaseForm(const QString& name, QWidget* parent = nullptr);
  ~TKvBaseForm() override;

  TModalResult modalResult() const { return m_modalResult; }
  // Sets the result and closes the form (mrNone does nothing).
  void setModalResult(TModalResult result);
  // Shows the form modal and waits for its result.
  TModalResult showModal();
  // Forgets the result (before the form is shown again).
  void resetModalResult() { m_modalResult = mrNone; }
  // Hides or shows the form as its parent comes and goes (a window modal to a
  // page on a tab): no placement is restored and no show handling runs.
  void followParentVisibility(bool show);
  bool followingParent() const { return m_following; }

  // The eight looks of the layout control (dxllaflLookAndFeelList).
  KvLayoutLookList* lookAndFeelList() const { return m_looks; }

  // "Forms\<name>" below the settings root.
  QString placementKey() const;

 protected:
  // Restores the placement (values that are absent leave the design values).
  virtual void FormShow();
  // Writes the placement.
  virtual void FormClose();
  // Whether the form may close now.
  virtual bool closeQuery() { return true; }
  // Esc or the window's close button: Cancel.
  virtual void cancelRequested() { setModalResult(mrCancel); }

  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void done(int r) override;

 private:
  TModalResult m_modalResult = mrNone;
  KvLayoutLookList* m_looks = nullptr;
  bool m_closing = false;
  bool m_following = false;
};
