/*
 * Enters the definition model's classes, and TFont, in the process-wide class registry, one
 * explicit call per class. Nothing is registered until KvRegisterCoreClasses runs, so it has to be
 * called before stored definitions are read. The first call does the work and later calls return
 * without touching the registry.
 */
#include "framework/core/KvCoreClasses.h"

#include "framework/core/model/TKvDataSet.h"
#include "framework/core/model/TKvLookup.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/model/TKvStyle.h"
#include "framework/core/variables/TKvVariable.h"
#include "platform/base/meta/KvClassRegistry.h"

#include <mutex>

void KvRegisterCoreClasses() {
  static std::once_flag once;
  // Threads that arrive during the first run wait until it has finished, so no caller returns to a
  // half-filled registry. If a registration throws, the flag stays unset and the next call runs
  // the whole list again from the top.
  std::call_once(once, [] {
    // A class added to the model needs its own line in this list before a stored definition can
    // name it.
    KvClassRegistry::Register<TKvDatasets>();
    KvClassRegistry::Register<TKvDataSet>();
    KvClassRegistry::Register<TKvStatements>();
    KvClassRegistry::Register<TKvStatement>();
    KvClassRegistry::Register<TKvFields>();
    KvClassRegistry::Register<TKvField>();
    KvClassRegistry::Register<TKvDDFields>();
    KvClassRegistry::Register<TKvDDField>();
    KvClassRegistry::Register<TKvDataDictionary>();
    KvClassRegistry::Register<TKvLookups>();
    KvClassRegistry::Register<TKvLookup>();
    KvClassRegistry::Register<TKvAggregates>();
    KvClassRegistry::Register<TKvAggregate>();
    KvClassRegistry::Register<TKvMacros>();
    KvClassRegistry::Register<TKvMacro>();
    KvClassRegistry::Register<TKvIndexes>();
    KvClassRegistry::Register<TKvIndex>();
    KvClassRegistry::Register<TKvConstraints>();
    KvClassRegistry::Register<TKvConstraint>();
    KvClassRegistry::Register<TKvEvents>();
    KvClassRegistry::Register<TKvEvent>();
    KvClassRegistry::Register<TKvParams>();
    KvClassRegistry::Register<TKvParam>();
    KvClassRegistry::Register<TKvPageParams>();
    KvClassRegistry::Register<TKvPageParam>();
    KvClassRegistry::Register<TKvVariables>();
    KvClassRegistry::Register<TKvVariable>();
    KvClassRegistry::Register<TKvStyles>();
    KvClassRegistry::Register<TKvStyle>();
    KvClassRegistry::Register<TFont>();
    // Abstract or owner-bound classes: findable by name, not creatable.
    KvClassRegistry::Register<TKvSchema>();
    KvClassRegistry::Register<TKvStyleManager>();
    KvClassRegistry::Register<TKvAdvisoryLockOptions>();
    KvClassRegistry::Register<TKvUpdateOptions>();
    KvClassRegistry::Register<TKvBusinessObjectOptions>();
    KvClassRegistry::Register<TKvListenNotifyOptions>();
    KvClassRegistry::Register<TKvMasterDetailsOptions>();
  });
}
