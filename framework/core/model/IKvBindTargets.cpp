#include "framework/core/model/IKvBindTargets.h"

namespace {
IKvVariableSource* g_source = nullptr;
}

void KvSetVariableSource(IKvVariableSource* source) { g_source = source; }

IKvVariableSource* KvVariableSource() { return g_source; }
