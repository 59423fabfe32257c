/*
 * Turns the argument list into the appearance flags by searching it for one word at a time,
 * ignoring arguments that match none.
 */
#include "framework/ui/gui/KvGuiSwitches.h"

namespace {

bool hasSwitch(const QStringList& arguments, QLatin1StringView word) {
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& a = arguments.at(i);
    if (a.size() < 2 || (a.front() != QLatin1Char('-') && a.front() != QLatin1Char('/'))) continue;
    // The entire rest must match: "/NoSkin" sets the flag, while "--noskin" leaves "-noskin" and
    // does not.
    if (QStringView(a).mid(1).compare(word, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

}  // namespace

KvGuiSwitches kvReadGuiSwitches(const QStringList& arguments) {
  KvGuiSwitches s;
  s.forceNoSkin = hasSwitch(arguments, QLatin1StringView("noskin")) || hasSwitch(arguments, QLatin1StringView("noskins"));
  s.forceTouchScreen = hasSwitch(arguments, QLatin1StringView("touch"));
  s.forceNoButtonIcons = hasSwitch(arguments, QLatin1StringView("noicons"));
  return s;
}
