#pragma once
// A timer that gives the page script "<Name>_OnTimer" every Interval
// milliseconds. A tick that comes while the handler of the same timer still
// runs (a window it opened waits for the user) is skipped, so handlers and
// windows do not pile up.

#include "framework/ui/elements/TKvUIElement.h"

class QTimer;

class TKvUITimer : public TKvUIElement {
  Q_OBJECT
  KV_PROP_D(int, Interval, "1000", "", "")
 public:
  Q_INVOKABLE explicit TKvUITimer(QObject* owner = nullptr) : TKvUIElement(owner) {}
  int Interval() const { return interval_; }
  // A negative value is refused ("Błędna wartość [%d]").
  void SetInterval(int v);
  QObject* Compose(QObject* owner) override;
  void Assign(const QObject* source) override;
  QTimer* Timer() const;
  // What a tick does; false when it was skipped (the handler still runs).
  bool Tick();
  int SkippedTicks() const { return skipped_; }

 private:
  int interval_ = 1000;
  bool running_ = false;
  int skipped_ = 0;
};
