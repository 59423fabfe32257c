#pragma once
// Holds the user's input back while a long operation waits: clicks, keys,
// wheel, shortcuts, context menus, drops and touches of every window are
// dropped, so a second action cannot start on a connection that is still
// busy. Paint, timers and other posted events keep flowing. Once the wait
// window is shown (setWindow), input to that window still reaches it and Esc
// pressed anywhere is handed to it, so the operation can be aborted.

#include <QtCore/QObject>
#include <QtCore/QPointer>

class QWidget;

class KvWaitInputGate : public QObject {
  Q_OBJECT

 public:
  // Installs itself on the application; removed again on destruction.
  KvWaitInputGate();
  ~KvWaitInputGate() override;

  // The wait window is up: it receives its own input and every Esc.
  void setWindow(QWidget* window);
  // The window is gone again: everything is held back.
  void clearWindow() { m_window = nullptr; }

  static bool isUserInput(int eventType);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool insideWindow(QObject* watched) const;

  QPointer<QWidget> m_window;
};
