/*
 * Answers permission questions through an installed replacement if there is one, otherwise through
 * the current user; with no user every right is refused.
 */
#include "framework/core/session/KvPermissions.h"

#include "framework/core/session/TUser.h"

namespace {
// Built on first use, so SetCheck works even during static initialization.
KvPermissions::Check& replaced() {
  static KvPermissions::Check check;
  return check;
}
}  // namespace

bool KvPermissions::Has(const QString& permission) {
  if (replaced()) return replaced()(permission);
  TUser* user = CurrentUser();
  return user && user->GetPermission(permission);
}

KvPermissions::Check KvPermissions::SetCheck(Check check) {
  Check old = std::move(replaced());
  replaced() = std::move(check);
  return old;
}
