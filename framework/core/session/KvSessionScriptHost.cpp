/*
 * Holds the one installed host; a host being destroyed clears the pointer only if it is still the
 * installed one.
 */
#include "framework/core/session/KvSessionScriptHost.h"

namespace {
KvSessionScriptHost* g_host = nullptr;
}

KvSessionScriptHost::~KvSessionScriptHost() {
  if (g_host == this) g_host = nullptr;
}

KvSessionScriptHost* KvSessionScriptHost::instance() { return g_host; }

void KvSessionScriptHost::install(KvSessionScriptHost* host) { g_host = host; }
