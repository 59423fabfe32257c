#pragma once
// Windows modal to one parent only, on fibers. A page form shown by
// ShowModalForParent disables just its parent (a page on a tab, another
// window); the main window, the other tabs and other windows stay usable, and
// several such forms of different parents close in any order, each resuming
// exactly its own caller.
//
// How: every caller that waits (a form modal to a parent, and, while the
// fibers run, every modal wait of the program: message boxes, dialogs, the
// wait window) is suspended in the fiber it ran in, and a fresh loop fiber
// pumps the events. At the top of each turn, with no iterator alive and
// outside any catch block, the loop looks for a waiter whose wait is over;
// it then finishes and hands control to that waiter's fiber, which deletes
// it and, once its caller's event handling returned, goes on as the loop.
//
// The main window starts the machinery (Start, on WM_KV_START_FIBERS); Start
// returns when the program ends (Terminate, or the application's quit). Before
// that, and wherever a fiber cannot switch (inside a catch block), a wait pumps
// events in place and a form-modal request is shown application-modal.
// At the end, callers still waiting are neither resumed nor unwound: their
// frames belong to page code that must not run during shut-down.
//
// GUI thread only. The program sets QT_NO_GLIB=1 before QApplication: the
// GLib dispatcher assumes nested dispatches return in order; Start refuses
// any other dispatcher than Qt's own UNIX one.

#include "platform/base/KvError.h"
#include "platform/base/KvUiService.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <memory>
#include <vector>

class KvFiber;
class QWidget;
class TKvBaseForm;

// The platform's invalid-operation error ("Nie można wyświetlić modalnej formatki").
class EKvInvalidOperation : public EKvError {
 public:
  using EKvError::EKvError;
};

class KvModalScheduler : public QObject {
  Q_OBJECT
 public:
  // Made on first use (the start-up wiring makes it); from then on every
  // modal wait of the program (kvModalWait) goes through Wait.
  static KvModalScheduler& Instance();

  // Converts the thread into a fiber and runs the loop fiber; returns when
  // the program ends. Raises when already running or when the event
  // dispatcher is not the UNIX one (QT_NO_GLIB was not set).
  void Start();
  bool Running() const { return running_; }
  // Ends the loop: the loop fiber returns to Start's caller at its next turn.
  void Terminate();
  bool Terminating() const { return terminating_; }

  // Waits until done() answers true, in a fiber when the fibers run and the
  // caller may switch, else pumping events in place. The wait counts for the
  // form it started from: `origin` when given, else OriginOfNewWait.
  void Wait(const std::function<bool()>& done, QWidget* origin = nullptr);

  // Shows `form` modal to `parent` and returns its modal result (mrCancel
  // when the form was destroyed meanwhile). The form becomes a top-level
  // window without parent object, stacked over the parent's window.
  // "Nie znaleziono nadrzędnej formatki (AParent = nil)!" without a parent;
  // EKvInvalidOperation "Nie można wyświetlić modalnej formatki" when the
  // form is already visible, disabled or modal.
  TModalResult ShowModalForParent(TKvBaseForm* form, QWidget* parent);

  // The forms currently shown by ShowModalForParent, in showing order.
  QList<TKvBaseForm*> ModalPageForms() const;
  // The parent a form is modal to, or nullptr.
  QWidget* ParentOf(const TKvBaseForm* form) const;
  // Whether a wait started from `form` is open: a form shown modal to it, or
  // a dialog, message box or application-modal form its code waits for.
  // Such a form must neither close nor be destroyed: its code resumes there.
  bool HasOpenChildren(const QWidget* form) const;
  // Waiting callers (form-modal and other waits, in fibers or in place).
  int WaitingCount() const { return int(waiters_.size()); }
  // The form a wait starting now counts for (that of the focus, else of the
  // active window), and the form a widget belongs to.
  static QWidget* OriginOfNewWait();
  static QWidget* FormOf(QWidget* widget);
  // Loop fibers made since the start (the benchmark and the tests count them).
  int LoopFibersMade() const { return loopsMade_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Waiter;
  KvModalScheduler();
  ~KvModalScheduler() override;

  bool canSwitch() const;
  void waitInFiber(Waiter& waiter);
  KvFiber* newLoopFiber();
  KvFiber* loopBody();
  Waiter* readyWaiter();
  void followParents();
  void removeWaiter(const Waiter* waiter);
  void deleteFinished();

  std::vector<Waiter*> waiters_;
  std::vector<std::unique_ptr<KvFiber>> fibers_;
  KvFiber* main_ = nullptr;
  // The origin of the next wait (ShowModalForParent before the fibers run).
  QPointer<QWidget> nextOrigin_;
  bool running_ = false;
  bool terminating_ = false;
  int loopsMade_ = 0;
};

// ShowModalForParent of the one scheduler.
TModalResult ShowModalForParent(TKvBaseForm* form, QWidget* parent);
