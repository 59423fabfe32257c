#pragma once
// Whether the current user holds a right ("<page>.show", "<report>.preview",
// the developer tools' "narzprog_..."): the one check that the page forms,
// the menu entries' icons, the main window's keys and the reports ask. The
// session's permissions unless replaced (tests).

#include <QtCore/QString>

#include <functional>

namespace KvPermissions {

bool Has(const QString& permission);

using Check = std::function<bool(const QString& permission)>;
// Replaces the check (empty: the session's permissions again); returns the previous one.
Check SetCheck(Check check);

}  // namespace KvPermissions
