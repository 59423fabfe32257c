/*
 * Checks cooperative switching between fibers on one thread. The thread is first converted into a
 * fiber of its own; each body then runs until it switches away, or ends by returning the fiber to
 * continue with. The string logs record the exact order of these steps.
 */
#include "platform/base/KvError.h"
#include "platform/os/KvFiber.h"

#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(KvFiberTest, RunsAndReturnsToTheFiberItNames) {
  KvFiber* main = KvFiber::ConvertThread();
  ASSERT_EQ(KvFiber::Current(), main);
  QStringList log;
  KvFiber f([&]() -> KvFiber* {
    log << "in";
    EXPECT_EQ(KvFiber::Current()->IsThreadFiber(), false);
    return main;
  });
  EXPECT_FALSE(f.Started());
  KvFiber::SwitchTo(&f);
  log << "back";
  EXPECT_TRUE(f.Finished());
  EXPECT_EQ(KvFiber::Current(), main);
  EXPECT_EQ(log, QStringList({"in", "back"}));
}

TEST(KvFiberTest, SwitchesBetweenFibersInAnyOrder) {
  KvFiber* main = KvFiber::ConvertThread();
  QStringList log;
  std::unique_ptr<KvFiber> a, b;
  a = std::make_unique<KvFiber>([&]() -> KvFiber* {
    log << "a1";
    // b does not exist yet when this body is defined. Capturing the pointer by reference works
    // because the body first runs at SwitchTo(a), after b has been created.
    KvFiber::SwitchTo(b.get());
    log << "a2";
    KvFiber::SwitchTo(main);
    log << "a3";
    return b.get();
  });
  b = std::make_unique<KvFiber>([&]() -> KvFiber* {
    log << "b1";
    KvFiber::SwitchTo(main);
    log << "b2";
    return main;
  });
  KvFiber::SwitchTo(a.get());
  log << "m1";
  EXPECT_TRUE(a->Suspended());
  EXPECT_TRUE(b->Suspended());
  KvFiber::SwitchTo(a.get());  // a resumes first although b switched later
  log << "m2";
  KvFiber::SwitchTo(a.get());  // a ends handing over to b, b ends handing back
  log << "m3";
  EXPECT_TRUE(a->Finished());
  EXPECT_TRUE(b->Finished());
  EXPECT_EQ(log, QStringList({"a1", "b1", "m1", "a2", "m2", "a3", "b2", "m3"}));
}

// Logs from its destructor, which shows whether a fiber's stack was unwound.
struct Guard {
  QStringList* log;
  ~Guard() { *log << "unwound"; }
};

TEST(KvFiberTest, DestroyingASuspendedFiberUnwindsItAbandoningDoesNot) {
  KvFiber* main = KvFiber::ConvertThread();
  QStringList log;
  auto f = std::make_unique<KvFiber>([&]() -> KvFiber* {
    Guard g{&log};
    KvFiber::SwitchTo(main);
    // Not reached: destroying the fiber unwinds it from inside the SwitchTo() above, so only
    // "unwound" is logged.
    log << "never";
    return main;
  });
  KvFiber::SwitchTo(f.get());
  f.reset();
  EXPECT_EQ(log, QStringList({"unwound"}));

  log.clear();
  auto h = std::make_unique<KvFiber>([&]() -> KvFiber* {
    Guard g{&log};
    KvFiber::SwitchTo(main);
    return main;
  });
  KvFiber::SwitchTo(h.get());
  // Gives up the fiber's stack without unwinding, so Guard's destructor does not run and the log
  // stays empty.
  h->Abandon();
  h.reset();
  EXPECT_TRUE(log.isEmpty());
}

TEST(KvFiberTest, RefusesToSwitchInsideACatchBlockOrToItself) {
  KvFiber* main = KvFiber::ConvertThread();
  KvFiber f([&]() -> KvFiber* { return main; });
  try {
    throw 1;
  } catch (...) {
    // The refusal comes before the fiber is entered, so it can still be started normally once the
    // catch block is left.
    EXPECT_THROW(KvFiber::SwitchTo(&f), EKvError);
  }
  EXPECT_FALSE(f.Started());
  EXPECT_THROW(KvFiber::SwitchTo(main), EKvError);
  KvFiber::SwitchTo(&f);
  EXPECT_THROW(KvFiber::SwitchTo(&f), EKvError);  // finished
}

// Returns n by adding 1 per level: depth(2) is (0 + 1) + 1. The volatile array makes every frame
// really take its 512 bytes.
int depth(int n) {
  volatile char pad[512];
  pad[0] = char(n);
  return n == 0 ? pad[0] : depth(n - 1) + 1;
}

TEST(KvFiberTest, StackHoldsDeepRecursion) {
  KvFiber* main = KvFiber::ConvertThread();
  int result = 0;
  KvFiber f([&]() -> KvFiber* {
    result = depth(10000);  // about 5 MB of frames
    return main;
  });
  KvFiber::SwitchTo(&f);
  EXPECT_EQ(result, 10000);
}

}  // namespace
