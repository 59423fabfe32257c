/*
 * Supplies test doubles that let the provider base run without a database or a screen. Observers
 * append to a list owned by the test, so several of them sharing one list show the order of a
 * fan-out. An entry is written before a configured failure is thrown, so a failing call still
 * shows in the log. The provider builds its dataset in the constructor, hands ownership to the
 * base and counts requests to reapply filter and sort instead of acting on them.
 */
#pragma once
// Recording observers and a provider over a dataset made in memory.

#include "framework/core/providers/IKvObserver.h"
#include "framework/core/providers/TKvCustomProvider.h"
#include "platform/db/dataset/KvField.h"
#include "platform/db/dataset/KvMemDataSet.h"

#include <QtCore/QStringList>

#include <stdexcept>

// Writes "<name>.<operation>" for every call into a shared log.
class KvRecordingObserver : public IKvObserver {
 public:
  // The log is borrowed: the list must outlive the observer.
  KvRecordingObserver(QStringList* log, const QString& name) : m_log(log), m_name(name) {}
  bool valid = true;
  bool failLock = false;
  bool failBeginLocate = false;
  TKvCustomProvider* provider = nullptr;

  void BeginLocate() override {
    put("BeginLocate");
    if (failBeginLocate) throw std::runtime_error("begin locate");
  }
  void EndLocate() override { put("EndLocate"); }
  void BeginUpdate() override { put("BeginUpdate"); }
  void EndUpdate() override { put("EndUpdate"); }
  void Lock() override {
    put("Lock");
    if (failLock) throw std::runtime_error("lock");
  }
  void Unlock() override { put("Unlock"); }
  void RefreshExternalData() override { put("RefreshExternalData"); }
  void UpdateItems(bool fields) override { put(fields ? "UpdateItems(true)" : "UpdateItems(false)"); }
  void Link() override { put("Link"); }
  void Unlink() override { put("Unlink"); }
  bool ValidateEditors(bool all) override {
    put(all ? "ValidateEditors(true)" : "ValidateEditors(false)");
    return valid;
  }
  TKvCustomProvider* GetProvider() override { return provider; }

 private:
  void put(const char* op) { m_log->append(m_name + QLatin1Char('.') + QLatin1String(op)); }
  QStringList* m_log;
  QString m_name;
};

// A provider over rows made in memory: ID (key), A, B; three rows.
class KvMemProvider : public TKvCustomProvider {
 public:
  explicit KvMemProvider(const QString& name = QStringLiteral("Mem"), bool cloned = false)
      : TKvCustomProvider(name, QString()), m_cloned(cloned) {
    auto ds = std::make_unique<KvMemDataSet>();
    ds->addFieldDef("ID", ftInteger);
    ds->addFieldDef("A", ftString, 20);
    ds->addFieldDef("B", ftInteger);
    ds->open();
    ds->fieldByName("ID")->setProviderFlags(pfInKey | pfInWhere);
    ds->appendRecord({1, "jeden", 10});
    ds->appendRecord({2, "dwa", 20});
    ds->appendRecord({3, "trzy", 30});
    // Leaves row 1 (1, "jeden", 10) current, which tests reading values without a locate rely on.
    ds->first();
    SetDataSet(std::move(ds));
  }
  // Grows with each reapply, so tests compare it with a value taken just before the change.
  int applied = 0;
  bool IsCloned() override { return m_cloned; }
  void ApplyFilterAndSort() override { ++applied; }
  QString SortIndex() { return SortIndexFieldNames(); }
  void SetDefinition(TKvDataSet* def) { FSchemaDataSet = def; }

 private:
  bool m_cloned;
};
