#include "framework/core/model/TKvSingleton.h"

#include <QtCore/QByteArray>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

struct Entry {
  QByteArray className;
  TKvSingleton* instance;
};

std::vector<Entry>*& registry() {
  static std::vector<Entry>* r = nullptr;
  return r;
}

}  // namespace

TKvSingleton::TKvSingleton(QObject* owner) : QObject(owner) {}

TKvSingleton::~TKvSingleton() = default;

void TKvSingleton::InitializeInstance() {}

void TKvSingleton::FinalizeInstance() {}

TKvSingleton* TKvSingleton::InstanceOf(const char* className, const std::function<TKvSingleton*()>& create) {
  auto*& reg = registry();
  if (!reg) {
    reg = new std::vector<Entry>();
    std::atexit(&TKvSingleton::FinalizeSingletons);
  }
  for (const Entry& e : *reg)
    if (e.className == className) return e.instance;  // nullptr once finalized
  std::unique_ptr<TKvSingleton> created(create());
  created->InitializeInstance();
  reg->push_back(Entry{className, created.get()});
  return created.release();
}

void TKvSingleton::FinalizeSingletons() {
  auto*& reg = registry();
  if (!reg) return;
  // The registry stays readable meanwhile: a singleton being freed may still
  // ask for another one (or for itself).
  for (size_t i = 0; i < reg->size(); ++i) {
    TKvSingleton* instance = (*reg)[i].instance;
    if (!instance) continue;
    instance->FinalizeInstance();
    delete instance;
    (*reg)[i].instance = nullptr;
  }
  delete reg;
  reg = nullptr;
}

int TKvSingleton::RegisteredCount() { return registry() ? static_cast<int>(registry()->size()) : 0; }
