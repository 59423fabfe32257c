/*
 * Reads each valued switch in two steps: a test for its presence in any case, then a search for
 * its exact spelling to fetch the parameter after it. The two can disagree: "-LOGIN anna" counts
 * as present, yet leaves the login empty.
 */
#include "framework/core/session/KvLoginSwitches.h"

namespace {

QString valueAfter(const QStringList& args, const QStringList& exactForms) {
  // The first exact match decides, even when it is the last argument and so has no value: the
  // result is then empty.
  for (qsizetype i = 0; i < args.size(); ++i)
    if (exactForms.contains(args[i])) return i + 1 < args.size() ? args[i + 1] : QString();
  return {};
}

}  // namespace

bool kvFindCmdLineSwitch(const QStringList& arguments, const QString& name) {
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    if (a.size() > 1 && (a[0] == QLatin1Char('-') || a[0] == QLatin1Char('/')) &&
        a.mid(1).compare(name, Qt::CaseInsensitive) == 0)
      return true;
  }
  return false;
}

KvLoginSwitches kvParseLoginSwitches(const QStringList& args) {
  KvLoginSwitches s;
  s.noSpellCheck = kvFindCmdLineSwitch(args, QStringLiteral("nospellcheck"));
  s.terminal = kvFindCmdLineSwitch(args, QStringLiteral("terminal"));
  if (kvFindCmdLineSwitch(args, QStringLiteral("login")))
    s.login = valueAfter(args, {QStringLiteral("-login"), QStringLiteral("/login")});
  if (kvFindCmdLineSwitch(args, QStringLiteral("password"))) {
    // Set apart from the value, so that an absent switch differs from an empty password.
    s.passwordGiven = true;
    s.password = valueAfter(args, {QStringLiteral("-password"), QStringLiteral("/password")});
  }
  if (kvFindCmdLineSwitch(args, QStringLiteral("page"))) s.page = valueAfter(args, {QStringLiteral("-page")});
  return s;
}
