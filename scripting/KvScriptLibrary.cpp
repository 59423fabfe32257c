/*
 * Builds the single library engine on first use by running the listed modules against it, and lets
 * a scope swap in a separate one for a while. The engine, the module list and the building flag
 * are process-wide and have no locking here. addModule only lists a module before or during a
 * build; afterwards it also runs it at once, whatever its stage.
 */
#include "scripting/KvScriptLibrary.h"

#include "platform/script/KvScriptEngine.h"
#include "scripting/KvGlobalScriptEngine.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

struct Entry {
  KvScriptLibrary::Stage stage;
  QString name;
  KvScriptLibrary::Module module;
};

std::vector<Entry>& modules() {
  static std::vector<Entry> list;
  return list;
}

std::unique_ptr<KvScriptEngine>& slot() {
  static std::unique_ptr<KvScriptEngine> engine;
  return engine;
}

bool& building() {
  static bool b = false;
  return b;
}

}  // namespace

KvScriptEngine& KvScriptLibrary::engine() {
  auto& e = slot();
  if (!e) {
    e = std::make_unique<KvScriptEngine>();
    // The slot is already filled here, so a module that calls engine() gets this engine instead of
    // starting a second build.
    building() = true;
    struct Done {
      ~Done() { building() = false; }
    } done;
    // Stable by stage: modules of one stage run in the order of adding. A
    // module added while the others run runs after them.
    const size_t listed = modules().size();
    // A copy is sorted and walked, because a module may call addModule and make the shared vector
    // reallocate.
    std::vector<Entry> ordered = modules();
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Entry& a, const Entry& b) { return int(a.stage) < int(b.stage); });
    for (const Entry& m : ordered) m.module(*e);
    for (size_t i = listed; i < modules().size(); ++i) {
      // Copied out first, since running it may grow the list and move its elements.
      Module late = modules()[i].module;
      late(*e);
    }
  }
  return *e;
}

bool KvScriptLibrary::isBuilt() { return slot() != nullptr; }

bool KvScriptLibrary::addModule(Stage stage, const QString& name, Module module) {
  if (hasModule(name)) return false;
  modules().push_back(Entry{stage, name, module});
  if (slot() && !building()) module(*slot());
  return true;
}

struct KvScriptLibrary::Scope::Saved {
  std::unique_ptr<KvScriptEngine> engine;
  std::vector<Entry> modules;
};

KvScriptLibrary::Scope::Scope() : saved_(std::make_unique<Saved>()) {
  engine();  // the process-wide library, built, is what comes back
  // Emptying the slot makes the next engine() call build a new library.
  saved_->engine = std::move(slot());
  saved_->modules = modules();
  if (KvGlobalScriptEngine::exists()) KvGlobalScriptEngine::engine().setParent(&engine());
}

KvScriptLibrary::Scope::~Scope() {
  // The global engine is moved back first; the slot assignment below destroys the scope's engine,
  // which was its parent.
  if (KvGlobalScriptEngine::exists()) KvGlobalScriptEngine::engine().setParent(saved_->engine.get());
  modules() = std::move(saved_->modules);
  slot() = std::move(saved_->engine);
}

bool KvScriptLibrary::hasModule(const QString& name) {
  const auto& list = modules();
  return std::any_of(list.begin(), list.end(),
                     [&](const Entry& m) { return m.name.compare(name, Qt::CaseInsensitive) == 0; });
}
