#include "shell/forms/KvModalScheduler.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/KvIntf.h"
#include "platform/base/KvModalWait.h"
#include "platform/os/KvFiber.h"
#include "framework/ui/forms/TKvBaseForm.h"

#include <boost/context/fiber.hpp>

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <exception>

struct KvModalScheduler::Waiter {
  // The fiber that waits; nullptr for a wait that pumps events in place.
  KvFiber* fiber = nullptr;
  std::function<bool()> done;
  bool formModal = false;
  QPointer<TKvBaseForm> form;
  // The form the wait started from (for a form-modal wait: its parent).
  QPointer<QWidget> origin;
};

namespace {

void pumpInPlace(const std::function<bool()>& done) {
  while (!done() && !QCoreApplication::closingDown())
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

QString errorText(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const EKvError& e) {
    return e.message();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("Nieznany błąd");
  }
}

}  // namespace

QWidget* KvModalScheduler::FormOf(QWidget* widget) {
  // The nearest form around the widget; on the main window (the navigation
  // bar, the tabs) the main window, and for the main window itself (the
  // active window without a focus) its active page.
  for (QWidget* w = widget; w; w = w->parentWidget()) {
    if (qobject_cast<TKvBaseForm*>(w)) return w;
    if (auto* main = qobject_cast<IKvMainForm*>(w)) {
      if (w == widget)
        if (auto* page = qobject_cast<QWidget*>(main->ActivePageForm())) return page;
      return w;
    }
  }
  return widget ? widget->window() : nullptr;
}

QWidget* KvModalScheduler::OriginOfNewWait() {
  QWidget* from = QApplication::focusWidget();
  return FormOf(from ? from : QApplication::activeWindow());
}

KvModalScheduler& KvModalScheduler::Instance() {
  static KvModalScheduler* instance = new KvModalScheduler();  // lives to the end of the program
  return *instance;
}

KvModalScheduler::KvModalScheduler() {
  // From now on every modal wait of the program is known here.
  kvSetModalWaitHook([this](const std::function<bool()>& done, QWidget* from) { Wait(done, FormOf(from)); });
}

KvModalScheduler::~KvModalScheduler() = default;

void KvModalScheduler::Start() {
  if (running_) throw EKvError(QStringLiteral("Fibery już działają"));
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  if (!dispatcher || QString::fromLatin1(dispatcher->metaObject()->className()).contains(QLatin1String("Glib"),
                                                                                          Qt::CaseInsensitive))
    throw EKvError(QStringLiteral("Fibery wymagają dyspozytora zdarzeń UNIX (QT_NO_GLIB=1)"));
  main_ = KvFiber::ConvertThread();
  if (KvFiber::Current() != main_) throw EKvError(QStringLiteral("Fibery uruchamia tylko wątek główny"));
  running_ = true;
  terminating_ = false;
  qApp->installEventFilter(this);

  KvFiber::SwitchTo(newLoopFiber());

  // The program ends. Callers still waiting stay suspended for good.
  qApp->removeEventFilter(this);
  deleteFinished();
  for (auto& f : fibers_) f->Abandon();
  fibers_.clear();
  waiters_.clear();
  running_ = false;
}

void KvModalScheduler::Terminate() {
  terminating_ = true;
  if (auto* d = QAbstractEventDispatcher::instance()) d->wakeUp();
}

bool KvModalScheduler::eventFilter(QObject* watched, QEvent* event) {
  if (watched == qApp && event->type() == QEvent::Quit) Terminate();
  return false;
}

bool KvModalScheduler::canSwitch() const {
  return running_ && !terminating_ && KvFiber::Current() && KvFiber::Current() != main_ &&
         !std::current_exception();
}

void KvModalScheduler::Wait(const std::function<bool()>& done, QWidget* origin) {
  QWidget* from = nextOrigin_ ? nextOrigin_.data() : origin;
  nextOrigin_ = nullptr;
  if (done()) return;
  Waiter w;
  w.done = done;
  w.origin = from ? from : OriginOfNewWait();
  if (!canSwitch()) {
    // Counted as well: the form it started from must stay until it returns.
    waiters_.push_back(&w);
    struct Remove {
      KvModalScheduler* self;
      const Waiter* w;
      ~Remove() { self->removeWaiter(w); }
    } remove{this, &w};
    pumpInPlace(done);
    return;
  }
  waitInFiber(w);
}

void KvModalScheduler::waitInFiber(Waiter& w) {
  w.fiber = KvFiber::Current();
  waiters_.push_back(&w);
  KvFiber::SwitchTo(newLoopFiber());
  // Resumed by the loop (which removed the entry), or never at the end.
  deleteFinished();
}

KvFiber* KvModalScheduler::newLoopFiber() {
  fibers_.push_back(std::make_unique<KvFiber>([this] { return loopBody(); }));
  ++loopsMade_;
  return fibers_.back().get();
}

void KvModalScheduler::deleteFinished() {
  fibers_.erase(std::remove_if(fibers_.begin(), fibers_.end(), [](const auto& f) { return f->Finished(); }),
                fibers_.end());
}

KvFiber* KvModalScheduler::loopBody() {
  for (;;) {
    // The top of a turn: no iterator alive, no exception being handled.
    if (terminating_ || QCoreApplication::closingDown()) return main_;
    if (Waiter* w = readyWaiter()) {
      KvFiber* next = w->fiber;
      removeWaiter(w);
      return next;  // this fiber ends; the waiter deletes it
    }
    std::exception_ptr error;
    try {
      followParents();
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    } catch (const boost::context::detail::forced_unwind&) {
      throw;  // the fiber's own unwinding
    } catch (...) {
      error = std::current_exception();
    }
    // Shown outside the handler: showing may wait, and waits switch fibers.
    if (error) KvUiService::instance().showError(errorText(error));
  }
}

KvModalScheduler::Waiter* KvModalScheduler::readyWaiter() {
  for (Waiter* w : waiters_) {
    // A form whose own form-modal child is open is disabled: only the
    // innermost form of a chain can end.
    if (!w->fiber) continue;  // pumps in place further up this fiber's stack
    if (w->formModal && w->form && !w->form->isEnabled()) continue;
    if (w->done()) return w;
  }
  return nullptr;
}

void KvModalScheduler::removeWaiter(const Waiter* waiter) {
  waiters_.erase(std::remove(waiters_.begin(), waiters_.end(), waiter), waiters_.end());
}

void KvModalScheduler::followParents() {
  // Copies the pointers first: showing or hiding may run code that opens or
  // closes forms.
  QList<QPair<QPointer<TKvBaseForm>, QPointer<QWidget>>> entries;
  for (const Waiter* w : waiters_)
    if (w->formModal) entries.append({w->form, w->origin});
  for (const auto& [form, parent] : entries) {
    if (!form || !parent || form->modalResult() != mrNone) continue;
    // A docked parent (a page on a tab) is visible only on the active tab; a
    // window parent is disabled by us, so its visibility decides.
    const bool docked = !parent->isWindow();
    const bool show = docked ? parent->isVisible() : (parent->isEnabled() || parent->isVisible());
    if (form->isVisible() != show) form->followParentVisibility(show);
  }
}

TModalResult KvModalScheduler::ShowModalForParent(TKvBaseForm* form, QWidget* parent) {
  if (!form) throw EKvError(QStringLiteral("Nie można wyświetlić modalnej formatki"));
  if (!parent) RaiseKvErrorMsg(QStringLiteral("Nie znaleziono nadrzędnej formatki (AParent = nil)!"));
  if (form->isVisible() || !form->isEnabled() || form->isModal() || form->windowModality() != Qt::NonModal ||
      ParentOf(form))
    throw EKvInvalidOperation(QStringLiteral("Nie można wyświetlić modalnej formatki"));
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();

  form->resetModalResult();
  if (!canSwitch()) {
    // The fibers do not run (yet): the whole application waits, and the
    // wait counts for the parent.
    nextOrigin_ = parent;
    const TModalResult r = form->showModal();
    form->setWindowModality(Qt::NonModal);
    return r;
  }

  // A top-level window of its own, stacked over the parent's window.
  if (form->parentWidget()) form->setParent(nullptr, form->windowFlags() | Qt::Window);
  form->setAttribute(Qt::WA_NativeWindow);
  if (QWindow* mine = form->windowHandle())
    if (QWindow* over = parent->window()->windowHandle()) mine->setTransientParent(over);

  QPointer<QWidget> guardParent(parent);
  parent->setEnabled(false);
  Waiter w;
  w.formModal = true;
  w.form = form;
  w.origin = parent;
  QPointer<TKvBaseForm> f(form);
  w.done = [f] { return !f || f->modalResult() != mrNone; };
  auto restore = [&] {
    removeWaiter(&w);
    if (f && f->isVisible()) f->hide();
    // Another form still modal to the same parent keeps it disabled.
    if (guardParent && !HasOpenChildren(guardParent)) {
      guardParent->setEnabled(true);
      guardParent->activateWindow();
    }
  };
  try {
    form->show();
    form->raise();
    form->activateWindow();
    waitInFiber(w);
  } catch (...) {
    restore();
    throw;
  }
  restore();
  return f ? f->modalResult() : mrCancel;
}

QList<TKvBaseForm*> KvModalScheduler::ModalPageForms() const {
  QList<TKvBaseForm*> out;
  for (const Waiter* w : waiters_)
    if (w->formModal && w->form) out.append(w->form.data());
  return out;
}

QWidget* KvModalScheduler::ParentOf(const TKvBaseForm* form) const {
  for (const Waiter* w : waiters_)
    if (w->formModal && w->form == form) return w->origin.data();
  return nullptr;
}

bool KvModalScheduler::HasOpenChildren(const QWidget* form) const {
  if (!form) return false;
  for (const Waiter* w : waiters_) {
    if (w->origin != form) continue;
    if (!w->formModal || w->form) return true;
  }
  return false;
}

TModalResult ShowModalForParent(TKvBaseForm* form, QWidget* parent) {
  return KvModalScheduler::Instance().ShowModalForParent(form, parent);
}
