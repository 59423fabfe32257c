#include "shell/forms/KvWaitController.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>

KvWaitClock::~KvWaitClock() = default;

namespace {
qint64 steadyNow() {
  static QElapsedTimer t = [] {
    QElapsedTimer e;
    e.start();
    return e;
  }();
  return t.elapsed();
}
}  // namespace

KvWaitController::KvWaitController(const KvWaitClock* clock, QObject* parent)
    : QObject(parent), m_clock(clock), m_timer(new QTimer(this)) {
  m_timer->setSingleShot(true);
  connect(m_timer, &QTimer::timeout, this, [this] {
    tick();
    // An injected clock may lag behind the real timer: wait for it.
    if (m_timerActive && !m_timer->isActive()) m_timer->start(static_cast<int>(std::max<qint64>(1, m_due - now())));
  });
}

KvWaitController::~KvWaitController() = default;

qint64 KvWaitController::now() const { return m_clock ? m_clock->nowMs() : steadyNow(); }

void KvWaitController::startTimer(int ms) {
  m_due = now() + ms;
  m_timerActive = true;
  m_timer->start(ms);
}

void KvWaitController::requestShow(bool abortable) {
  m_abortable = abortable;
  m_abortRequested = false;
  if (m_requestShow) return;  // the timer keeps its schedule
  m_requestShow = true;
  startTimer(m_showDelay);
}

void KvWaitController::requestHide() {
  if (!m_requestShow) return;
  m_requestShow = false;
  m_abortable = false;
  startTimer(m_hideDelay);
}

void KvWaitController::tick() {
  if (!m_timerActive || now() < m_due) return;
  if (m_requestShow == m_visible) {
    // Nothing to change (a show request withdrawn in time, or a new one while
    // the window was still up): idle again.
  } else if (m_requestShow) {
    m_visible = true;
    if (onShow) onShow();
  } else {
    m_visible = false;
    if (onHide) onHide();
  }
  m_timerActive = false;
  m_timer->stop();
}

void KvWaitController::abort() {
  if (m_requestShow && m_abortable) m_abortRequested = true;
}
