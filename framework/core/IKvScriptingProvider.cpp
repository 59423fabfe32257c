#include "framework/core/IKvScriptingProvider.h"

namespace {
KvDatasetScriptingProviderFactory& datasetFactory() {
  static KvDatasetScriptingProviderFactory factory;
  return factory;
}
}  // namespace

KvDatasetScriptingProviderFactory KvSetDatasetScriptingProviderFactory(KvDatasetScriptingProviderFactory factory) {
  std::swap(datasetFactory(), factory);
  return factory;
}

const KvDatasetScriptingProviderFactory& KvDatasetScriptingProviderFactoryInstalled() { return datasetFactory(); }
