/*
 * Blocks the program's windows by hand during a wait and draws a spinner. startModal records the
 * windows it disables, and endModal, also run by the destructor, enables just those. A timer
 * advances m_step, from which paintEvent shades the dots.
 */
#include "shell/forms/TKvWaitForm.h"

#include "shell/forms/KvWaitController.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtCore/QTimer>

#include <cmath>

TKvWaitForm::TKvWaitForm(KvWaitController& controller, QWidget* parent)
    : TKvBaseForm(QStringLiteral("KvWaitForm"), parent), m_controller(controller), m_spin(new QTimer(this)) {
  setWindowTitle(QStringLiteral("Proszę czekać..."));
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedSize(80, 80);
  m_spin->setInterval(80);
  connect(m_spin, &QTimer::timeout, this, [this] {
    m_step = (m_step + 1) % 12;
    update();
  });
}

TKvWaitForm::~TKvWaitForm() { endModal(); }

void TKvWaitForm::startModal() {
  // A widget that has grabbed the mouse would go on receiving its events.
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  m_disabled.clear();
  for (QWidget* w : QApplication::topLevelWidgets()) {
    // Windows that were already disabled are not recorded, so endModal leaves them disabled.
    if (w == this || !w->isVisible() || !w->isEnabled()) continue;
    w->setEnabled(false);
    m_disabled.append(w);
  }
  if (const QWidget* screenOwner = QApplication::activeWindow()) {
    move(screenOwner->geometry().center() - rect().center());
  }
  show();
  raise();
  activateWindow();
  setFocus();
  m_spin->start();
}

void TKvWaitForm::endModal() {
  m_spin->stop();
  // The QPointer is null if the window was destroyed during the wait.
  for (const QPointer<QWidget>& w : m_disabled)
    if (w) w->setEnabled(true);
  m_disabled.clear();
  hide();
}

void TKvWaitForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    m_controller.abort();
    event->accept();
    return;
  }
  event->ignore();
}

void TKvWaitForm::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF c = rect().center();
  for (int i = 0; i < 12; ++i) {
    const double a = (i * 30.0) * M_PI / 180.0;
    // Steps since the head passed dot i. With m_step 2, dot 2 has age 0 and alpha 255, dot 3 has
    // age 11 and alpha 57.
    const int age = (m_step - i + 12) % 12;
    QColor dot(60, 110, 180);
    dot.setAlpha(255 - age * 18);
    p.setBrush(dot);
    p.setPen(Qt::NoPen);
    p.drawEllipse(c + QPointF(std::cos(a) * 26, std::sin(a) * 26), 5, 5);
  }
}
