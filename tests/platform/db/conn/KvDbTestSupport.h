/*
 * Lets a connection test script what the UI answers during a wait and what happens at a
 * connection's hooks, then read back how often each was reached. The hook overrides count first
 * and then run an optional callback. An empty callback gives a neutral result (no abort, the
 * default recovery action), so a test sets just the ones it needs.
 */
#pragma once
// Helpers of the connection tests: a definition for the test server, a
// scripted UI service and a connection that records its hooks.

#include "support/KvTestConnectionDef.h"
#include "platform/base/KvHeadlessUiService.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/db/conn/KvConnectionDef.h"
#include "platform/db/conn/KvDbError.h"
#include "support/KvTestPg.h"

#include <functional>

inline KvConnectionDef kvTestDef(const QString& name = QStringLiteral("KVTEST"),
                                 const QString& database = QStringLiteral("kavrin_test")) {
  KvConnectionDef d = kvTestConnectionDef(name, database);
  return d;
}

class KvScriptedUi : public KvHeadlessUiService {
 public:
  std::function<bool()> onPump;  // true asks to abort
  int begins = 0, ends = 0, pumps = 0;
  bool lastAbortable = false;
  int waitBegin(const QString&, bool abortable) override {
    lastAbortable = abortable;
    // The first wait gets 1, the second 2; waitEnd ignores the number, so pairing shows just as
    // begins equal to ends.
    return ++begins;
  }
  bool waitPump(int, int) override {
    ++pumps;
    return onPump ? onPump() : false;
  }
  void waitEnd(int) override { ++ends; }
};

// Installs a scripted UI service for a scope and puts the previous one back.
class KvScopedUi {
 public:
  KvScopedUi() {
    auto ui = std::make_unique<KvScriptedUi>();
    // Taken before the move below gives ui away, since tests still need the scripted type behind
    // operator->.
    m_ui = ui.get();
    m_previous = KvUiService::uninstall();
    KvUiService::install(std::move(ui));
  }
  ~KvScopedUi() {
    KvUiService::uninstall();
    if (m_previous) KvUiService::install(std::move(m_previous));
  }
  KvScriptedUi* operator->() const { return m_ui; }

 private:
  KvScriptedUi* m_ui;
  std::unique_ptr<KvUiService> m_previous;
};

class KvHookedConnection : public KvConnection {
 public:
  std::function<void(KvConnectionDef&)> before;
  std::function<void()> physical;
  std::function<KvRecoverAction(const KvDbError&)> lost;
  std::function<void()> restored;
  int beforeCount = 0, physicalCount = 0, afterCount = 0, lostCount = 0, restoredCount = 0;

 protected:
  void beforeConnect(KvConnectionDef& d) override {
    // Counted before the callback runs, so a callback that throws still leaves its call counted.
    ++beforeCount;
    if (before) before(d);
  }
  void afterPhysicalConnect() override {
    ++physicalCount;
    if (physical) physical();
  }
  void afterConnect() override { ++afterCount; }
  KvRecoverAction connectionLost(const KvDbError& e) override {
    ++lostCount;
    return lost ? lost(e) : KvRecoverAction::Default;
  }
  void connectionRestored() override {
    ++restoredCount;
    if (restored) restored();
  }
};
