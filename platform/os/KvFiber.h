#pragma once
// A fiber: a function with a stack of its own that runs on the calling thread
// and hands control to another fiber explicitly (no scheduler, no threads).
// Built on Boost.Context. Stacks are allocated with a guard page below them,
// so an overflow faults instead of writing over other memory.
//
// The thread's own stack becomes a fiber through ConvertThread(). A fiber
// runs until it switches to another one (SwitchTo) or its body returns; the
// body returns the fiber that runs next, and the finished fiber can then be
// destroyed by anyone. Destroying a fiber that is suspended in the middle of
// its body unwinds its stack (its destructors run); Abandon() instead leaves
// it suspended for good, for fibers whose frames must never run again (the
// program is ending).
//
// Never switch inside a catch block: the C++ runtime keeps the exceptions
// being handled per thread, not per fiber. SwitchTo refuses it.
//
// One thread only: fibers of one thread never move to another.

#include <cstddef>
#include <functional>
#include <memory>

class KvFiber {
 public:
  // Room for deep script recursion; pages of it are only committed when used.
  static constexpr std::size_t kDefaultStackSize = std::size_t(8) << 20;

  // The body returns the fiber that runs after it (never nullptr, never itself).
  using Body = std::function<KvFiber*()>;

  // A new fiber that has not run yet; it starts on the first switch to it.
  explicit KvFiber(Body body, std::size_t stackSize = kDefaultStackSize);
  ~KvFiber();
  KvFiber(const KvFiber&) = delete;
  KvFiber& operator=(const KvFiber&) = delete;

  // The fiber standing for the thread's own stack, made on first call; it
  // belongs to the thread (never destroyed before the thread ends).
  static KvFiber* ConvertThread();
  // The running fiber; nullptr before ConvertThread.
  static KvFiber* Current();
  // Whether the thread has been converted.
  static bool ThreadIsFiber() { return Current() != nullptr; }

  // Suspends the running fiber and runs `to` (from its start, or from where
  // it last switched away). Returns when some fiber switches back to the
  // caller. EKvError when called inside a catch block, from a fiber of no
  // thread, to the running fiber or to a finished one.
  static void SwitchTo(KvFiber* to);

  bool IsThreadFiber() const { return threadFiber_; }
  bool Started() const { return started_; }
  bool Finished() const { return finished_; }
  // A fiber is suspended when it started, did not finish and is not running.
  bool Suspended() const;
  std::size_t StackSize() const { return stackSize_; }

  // Leaves a suspended fiber suspended for good: its stack is not unwound
  // and not freed (a small leak, meant for the program's end).
  void Abandon();

 private:
  KvFiber();  // the thread's own
  struct Impl;
  std::unique_ptr<Impl> d;
  Body body_;
  std::size_t stackSize_ = 0;
  bool threadFiber_ = false;
  bool started_ = false;
  bool finished_ = false;
};
