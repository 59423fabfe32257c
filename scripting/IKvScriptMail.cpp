/*
 * One process-wide slot owns the installed mail sender, and install() hands the previous one, or
 * null, to the caller.
 */
#include "scripting/IKvScriptMail.h"

namespace {
std::unique_ptr<IKvScriptMail>& slot() {
  static std::unique_ptr<IKvScriptMail> m;
  return m;
}
}  // namespace

IKvScriptMail* IKvScriptMail::instance() { return slot().get(); }

std::unique_ptr<IKvScriptMail> IKvScriptMail::install(std::unique_ptr<IKvScriptMail> mail) {
  std::swap(slot(), mail);
  return mail;
}
