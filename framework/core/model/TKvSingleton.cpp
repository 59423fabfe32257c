/*
 * Keeps the process-wide instances in one vector, looked up by class name. The first InstanceOf
 * call creates the vector and hooks FinalizeSingletons to program exit; later calls search it
 * before creating anything. Finalizing empties each entry but leaves it in place until the end, so
 * a finalized class is not created again meanwhile.
 */
#include "framework/core/model/TKvSingleton.h"

#include <QtCore/QByteArray>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

struct Entry {
  QByteArray className;
  std::unique_ptr<TKvSingleton> instance;  // empty once finalized
};

std::unique_ptr<std::vector<Entry>>& registry() {
  static std::unique_ptr<std::vector<Entry>> r;
  return r;
}

}  // namespace

TKvSingleton::TKvSingleton(QObject* owner) : TPersistent(owner) {}

TKvSingleton::~TKvSingleton() = default;

void TKvSingleton::InitializeInstance() {}

void TKvSingleton::FinalizeInstance() {}

TKvSingleton* TKvSingleton::InstanceOf(const char* className, const std::function<TKvSingleton*()>& create) {
  auto& reg = registry();
  if (!reg) {
    reg = std::make_unique<std::vector<Entry>>();
    std::atexit(&TKvSingleton::FinalizeSingletons);
  }
  for (const Entry& e : *reg)
    if (e.className == className) return e.instance.get();  // nullptr once finalized
  std::unique_ptr<TKvSingleton> created(create());
  created->InitializeInstance();
  TKvSingleton* result = created.get();
  // Registered only after construction and InitializeInstance, so a singleton first requested
  // inside either one gets an earlier place and is finalized first.
  reg->push_back(Entry{className, std::move(created)});
  return result;
}

void TKvSingleton::FinalizeSingletons() {
  auto& reg = registry();
  if (!reg) return;
  // The registry stays readable meanwhile: a singleton being freed may still
  // ask for another one (or for itself).
  for (size_t i = 0; i < reg->size(); ++i) {
    // The size and the entry are read afresh by index because a finalizer may register another
    // singleton, which can reallocate the vector; the newcomer is then finalized in this same
    // loop.
    if (!(*reg)[i].instance) continue;
    (*reg)[i].instance->FinalizeInstance();
    (*reg)[i].instance.reset();
  }
  reg.reset();
}

int TKvSingleton::RegisteredCount() { return registry() ? static_cast<int>(registry()->size()) : 0; }
