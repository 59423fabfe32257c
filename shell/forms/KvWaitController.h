#pragma once
// The timing of the wait window, apart from the window: a long operation
// asks for the window (show request) and ends (hide request); the window
// appears only when the operation still runs after the show delay (400 ms)
// and goes 200 ms after the end, so short operations never show it and
// consecutive ones do not make it flicker. Esc aborts the operation when it
// allows aborting. The clock is injected so tests can step the time.
//
// States: hidden and idle; show pending; visible; hide pending (still visible).

#include <QtCore/QObject>

#include <functional>

class QTimer;

class KvWaitClock {
 public:
  virtual ~KvWaitClock();
  virtual qint64 nowMs() const = 0;
};

class KvWaitController : public QObject {
  Q_OBJECT

 public:
  // The clock is not owned; nullptr uses a steady clock.
  explicit KvWaitController(const KvWaitClock* clock = nullptr, QObject* parent = nullptr);
  ~KvWaitController() override;

  int showDelay() const { return m_showDelay; }
  void setShowDelay(int ms) { m_showDelay = ms; }
  int hideDelay() const { return m_hideDelay; }
  void setHideDelay(int ms) { m_hideDelay = ms; }

  // An operation starts; `abortable` when Esc may abort it.
  void requestShow(bool abortable);
  // The operation ended.
  void requestHide();
  // Runs the delay timer's tick when its time has come (the real timer calls
  // it; tests call it after stepping their clock).
  void tick();
  // Esc: marks the running operation aborted when it allows that.
  void abort();
  bool abortRequested() const { return m_abortRequested; }

  bool requestShown() const { return m_requestShow; }
  bool visible() const { return m_visible; }
  bool timerActive() const { return m_timerActive; }

  // The window: shown and hidden by the controller.
  std::function<void()> onShow, onHide;

 private:
  qint64 now() const;
  void startTimer(int ms);

  const KvWaitClock* m_clock;
  QTimer* m_timer;
  int m_showDelay = 400, m_hideDelay = 200;
  bool m_requestShow = false, m_visible = false, m_timerActive = false;
  bool m_abortable = false, m_abortRequested = false;
  qint64 m_due = 0;
};
