/*
 * Keeps the installed implementation in one process-wide slot; instance() lends it without giving
 * up ownership.
 */
#include "scripting/IKvScriptDataAccess.h"

namespace {
std::unique_ptr<IKvScriptDataAccess>& slot() {
  static std::unique_ptr<IKvScriptDataAccess> a;
  return a;
}
}  // namespace

IKvScriptDataAccess* IKvScriptDataAccess::instance() { return slot().get(); }

std::unique_ptr<IKvScriptDataAccess> IKvScriptDataAccess::install(std::unique_ptr<IKvScriptDataAccess> access) {
  // After the swap access carries the previous one out, or null.
  std::swap(slot(), access);
  return access;
}
