#pragma once
// The wait window around a long operation: a small frameless window with the
// text, shown application-modal once the operation has run for 400 ms and
// hidden at its end. Esc asks an abortable operation to stop.

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtWidgets/QFrame>

#include <memory>

class KvWaitInputGate;

class QLabel;

class KvWaitWindow : public QFrame {
  Q_OBJECT

 public:
  static constexpr int kShowDelayMs = 400;

  // A top-level window, centred over `anchor` when that still exists.
  KvWaitWindow(const QString& text, bool abortable, QWidget* anchor = nullptr);
  ~KvWaitWindow() override;

  // Lets events run for at most `ms` milliseconds, shows the window when
  // its delay has passed; true once the user asked to abort.
  bool pump(int ms);
  bool abortRequested() const { return m_abort; }
  bool abortable() const { return m_abortable; }
  QString text() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void showIfDue();

  QPointer<QWidget> m_anchor;
  QLabel* m_label = nullptr;
  QElapsedTimer m_clock;
  bool m_abortable = false;
  bool m_abort = false;
  // Holds the user's input back while the operation runs.
  std::unique_ptr<KvWaitInputGate> m_gate;
};
