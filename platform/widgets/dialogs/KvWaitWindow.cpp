/*
 * Shows a wait message over a long operation that calls pump() repeatedly from its own loop. Each
 * pump() processes events, shows the window once its delay is over and reports whether Esc was
 * pressed. The abort flag is set in the event filter and stays set for the life of the window.
 */
#include "platform/widgets/dialogs/KvWaitWindow.h"

#include "platform/widgets/dialogs/KvWaitInputGate.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

KvWaitWindow::KvWaitWindow(const QString& text, bool abortable, QWidget* anchor)
    : QFrame(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_anchor(anchor),
      m_abortable(abortable) {
  setFrameStyle(QFrame::Box | QFrame::Raised);
  setLineWidth(1);
  // Modality must be set before show(), as a change on a visible window has no effect.
  setWindowModality(Qt::ApplicationModal);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 16, 24, 16);
  m_label = new QLabel(text, this);
  m_label->setTextFormat(Qt::PlainText);
  m_label->setAlignment(Qt::AlignCenter);
  layout->addWidget(m_label);
  if (abortable) {
    auto* hint = new QLabel(QStringLiteral("Esc - przerwij"), this);
    hint->setAlignment(Qt::AlignCenter);
    hint->setEnabled(false);
    layout->addWidget(hint);
  }
  // The delay counts from construction, not from the first pump().
  m_clock.start();
  // Esc counts wherever the focus is while the operation runs.
  QCoreApplication::instance()->installEventFilter(this);
  // Installed after the Esc filter, so it sees input first: nothing passes
  // before the window shows; then Esc is handed to this window.
  m_gate = std::make_unique<KvWaitInputGate>();
  m_gate->setWindow(this);
}

KvWaitWindow::~KvWaitWindow() {
  // The gate removes its own filter when m_gate is destroyed after this body.
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

QString KvWaitWindow::text() const { return m_label->text(); }

void KvWaitWindow::showIfDue() {
  if (isVisible() || m_clock.elapsed() < kShowDelayMs) return;
  adjustSize();
  // With the anchor's centre at (500, 400) and a 200 x 100 window, rect().center() is (99, 49) and
  // the window moves to (401, 351).
  if (m_anchor) move(m_anchor->window()->geometry().center() - rect().center());
  show();
  raise();
}

bool KvWaitWindow::pump(int ms) {
  showIfDue();
  QCoreApplication::processEvents(QEventLoop::AllEvents, ms > 0 ? ms : 0);
  // The delay may have run out while events were processed.
  showIfDue();
  return m_abort;
}

bool KvWaitWindow::eventFilter(QObject* watched, QEvent* event) {
  if (m_abortable && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    m_abort = true;
    return true;
  }
  return QFrame::eventFilter(watched, event);
}
