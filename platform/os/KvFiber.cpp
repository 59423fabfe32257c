#include "platform/os/KvFiber.h"

#include "platform/base/KvError.h"

#include <boost/context/fiber.hpp>
#include <boost/context/protected_fixedsize_stack.hpp>

#include <exception>

namespace ctx = boost::context;

struct KvFiber::Impl {
  // The suspended continuation of this fiber (empty while it runs or once finished).
  ctx::fiber cont;
};

namespace {
thread_local KvFiber* tCurrent = nullptr;
thread_local KvFiber* tThreadFiber = nullptr;
}  // namespace

KvFiber::KvFiber() : d(std::make_unique<Impl>()), threadFiber_(true), started_(true) {}

KvFiber::KvFiber(Body body, std::size_t stackSize)
    : d(std::make_unique<Impl>()), body_(std::move(body)), stackSize_(stackSize) {
  if (!body_) throw EKvError(QStringLiteral("Fiber bez treści"));
  d->cont = ctx::fiber(std::allocator_arg, ctx::protected_fixedsize_stack(stackSize_),
                       [this](ctx::fiber&& /*none*/) -> ctx::fiber {
                         KvFiber* next = nullptr;
                         // An escaping exception would end the program: the
                         // body is expected to catch what it raises. The
                         // stack's own unwinding (forced_unwind) passes.
                         next = body_();
                         if (!next || next == this || next->finished_ || !next->d->cont)
                           std::terminate();
                         finished_ = true;
                         tCurrent = next;
                         return std::move(next->d->cont);
                       });
}

KvFiber::~KvFiber() = default;  // a suspended continuation unwinds its stack here

KvFiber* KvFiber::ConvertThread() {
  if (!tThreadFiber) {
    tThreadFiber = new KvFiber();  // lives as long as the thread
    tCurrent = tThreadFiber;
  }
  return tThreadFiber;
}

KvFiber* KvFiber::Current() { return tCurrent; }

bool KvFiber::Suspended() const { return started_ && !finished_ && tCurrent != this && bool(d->cont); }

void KvFiber::SwitchTo(KvFiber* to) {
  KvFiber* from = tCurrent;
  if (!from) throw EKvError(QStringLiteral("Wątek nie jest fiberem"));
  if (std::current_exception()) throw EKvError(QStringLiteral("Przełączenie fibera w obsłudze wyjątku"));
  if (!to || to == from || to->finished_ || !to->d->cont)
    throw EKvError(QStringLiteral("Nie można przełączyć na ten fiber"));
  to->started_ = true;
  tCurrent = to;
  // The continuation of `from` is taken on the other side, before `to` goes on.
  std::move(to->d->cont).resume_with([from](ctx::fiber&& c) -> ctx::fiber {
    from->d->cont = std::move(c);
    return ctx::fiber{};
  });
  // Back: whoever switched here has set tCurrent to this fiber.
}

void KvFiber::Abandon() {
  if (!d->cont) return;
  new ctx::fiber(std::move(d->cont));  // never resumed, never unwound
}
