#pragma once
// Steps of a GUI test that run in order, each once its condition holds,
// while the fibers of the modal scheduler run (or while events are pumped).
// A step's action runs from a timer of its own, so an action that waits (a
// form shown modal to a parent) holds up neither the later steps nor the
// polling. Nothing waits a fixed time: a run ends when the last step has run,
// or at a generous deadline, when the test has failed anyway.

#include "shell/forms/KvModalScheduler.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>

#include <functional>
#include <memory>
#include <vector>

class KvTestSteps {
 public:
  using Condition = std::function<bool()>;
  using Action = std::function<void()>;

  // A step that runs once every earlier step has started and `ready` holds.
  KvTestSteps& then(Condition ready, Action action) {
    steps_.push_back({std::move(ready), std::move(action)});
    return *this;
  }
  // A step that runs right after the earlier one has started.
  KvTestSteps& then(Action action) {
    return then([] { return true; }, std::move(action));
  }

  // Runs the modal scheduler until every step has run and `finished` holds
  // (or the deadline passed); true when it ended in time.
  bool runFibers(const Condition& finished = {}, int deadlineMs = 20000) {
    return run(finished, deadlineMs, true);
  }
  // The same with events pumped in place (no fibers).
  bool runPumping(const Condition& finished = {}, int deadlineMs = 20000) {
    return run(finished, deadlineMs, false);
  }
  // How many steps have started.
  int started() const { return next_; }

 private:
  struct Step {
    Condition ready;
    Action action;
  };

  bool run(const Condition& finished, int deadlineMs, bool fibers) {
    QObject& context = *context_;
    QTimer& poll = poll_;
    QElapsedTimer clock;
    clock.start();
    bool done = false, timedOut = false;
    auto finish = [&] {
      poll.stop();
      if (fibers) KvModalScheduler::Instance().Terminate();
    };
    QObject::connect(&poll, &QTimer::timeout, &context, [&] {
      if (done || timedOut) return;
      if (clock.elapsed() > deadlineMs) {
        timedOut = true;
        finish();
        return;
      }
      if (next_ < int(steps_.size())) {
        Step& step = steps_[size_t(next_)];
        if (!step.ready()) return;
        ++next_;
        // Its own timer: the action may wait without holding up this one.
        QTimer::singleShot(0, &context, step.action);
        return;
      }
      if (finished && !finished()) return;
      done = true;
      finish();
    });
    poll.start(2);
    if (fibers) {
      KvModalScheduler::Instance().Start();
    } else {
      while (!done && !timedOut) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    poll.stop();
    QObject::disconnect(&poll, nullptr, &context, nullptr);
    // The timers of the steps that ran go before their context does.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return done;
  }

  std::vector<Step> steps_;
  int next_ = 0;
  // The receiver of the step timers, kept to the end of the program: a timer
  // whose step ran on a fiber may still refer to it after the run, and
  // destroying it then is not safe.
  QObject* context_ = new QObject();
  QTimer poll_;
};
