/*
 * Combines the command-line switches with the stored values into one KvGuiOptions and applies
 * nothing itself. It begins with defaults that depend on the switches, lets stored values refine
 * them when the key exists, and settles the scroll-bar mode and touch flag last because they are
 * needed with or without the key.
 */
#include "framework/ui/gui/KvGuiOptions.h"

#include "framework/ui/gui/KvGuiSwitches.h"
#include "platform/os/KvSettingsKey.h"

KvGuiOptions kvResolveGuiOptions(const KvGuiSwitches& switches, const std::optional<KvSettingsKey>& options) {
  KvGuiOptions o;
  o.nativeStyle = switches.forceNoSkin;
  o.useSkin = !switches.forceNoSkin;
  o.kind = lfUltraFlat;
  o.forceNoButtonIcons = switches.forceNoButtonIcons;
  if (options) {
    // The local flag keeps the stored choice apart from the switch; both must allow skins before
    // SkinName is read.
    const bool native = options->readBool(QStringLiteral("NativeStyle")).value_or(true);
    o.nativeStyle = native || switches.forceNoSkin;
    if (auto noIcons = options->readBool(QStringLiteral("NoButtonIcons")))
      o.forceNoButtonIcons = o.forceNoButtonIcons || *noIcons;
    o.emptyImageList = o.forceNoButtonIcons;
    if (auto mode = options->readInteger(QStringLiteral("ScrollBarMode"))) {
      o.scrollBarMode = *mode;
      o.scrollBarModeRead = true;
    }
    o.filterBehavior = options->readInteger(QStringLiteral("FilterBehavior")).value_or(fbFilter);
    if (!native && !switches.forceNoSkin) {
      if (auto skin = options->readString(QStringLiteral("SkinName"))) {
        o.storedSkinName = *skin;
        if (!skin->isEmpty()) o.skinName = *skin;
      }
    }
    // Under noskin the name was not read and is still empty, so this also gives false.
    o.useSkin = !native && !o.storedSkinName.isEmpty();
    if (auto kind = options->readInteger(QStringLiteral("Kind"))) {
      o.storedKind = *kind;
      o.kind = *kind;
    }
  }
  // A stored mode, even 0, wins over the touch switch.
  if (!o.scrollBarModeRead) o.scrollBarMode = switches.forceTouchScreen ? sbmTouch : sbmDefault;
  o.touchMode = switches.forceTouchScreen;
  return o;
}
