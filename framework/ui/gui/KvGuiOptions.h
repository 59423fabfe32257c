#pragma once
// The appearance options: what the switches and the values stored under
// Options\ of the settings tree decide together. Resolving is pure (a table
// of cases tests it); the GUI data module applies the result.
//
// Precedence: the "noskin" switch forces the native look; a stored
// NativeStyle (absent: true) chooses between the native look and skins; a
// skin is used only when native is off and SkinName is present and not
// empty. Without the Options key (first run) the skin defaults stay (skin
// "Office2019Colorful", skins on) unless "noskin" forces the native look,
// and the "noicons" switch does not empty the icon set.

#include <QtCore/QString>

#include <optional>

struct KvGuiSwitches;
class KvSettingsKey;

// Scroll-bar modes as stored: 0 default, 1 touch, 2 classic, 3 hybrid.
enum TdxScrollbarMode { sbmDefault, sbmTouch, sbmClassic, sbmHybrid };
// Look-and-feel kinds as stored: 0 flat, 1 standard, 2 ultra-flat, 3 Office 11.
enum TcxLookAndFeelKind { lfFlat, lfStandard, lfUltraFlat, lfOffice11 };
// Find-panel behaviour of grids: 0 default, 1 filter, 2 search.
enum TcxFilterBehavior { fbDefault, fbFilter, fbSearch };

// The skin of the skin controller until one is read.
inline constexpr const char* kKvDefaultSkinName = "Office2019Colorful";

struct KvGuiOptions {
  bool nativeStyle = false;         // the platform's own look
  bool useSkin = true;              // a skin palette on the Fusion look
  QString skinName = QString::fromLatin1(kKvDefaultSkinName);  // the controller's skin
  QString storedSkinName;           // SkinName as read and applied (empty: none)
  int kind = lfUltraFlat;           // look-and-feel kind
  std::optional<int> storedKind;    // Kind as read
  int scrollBarMode = sbmDefault;
  bool scrollBarModeRead = false;
  bool touchMode = false;
  int filterBehavior = fbFilter;
  bool forceNoButtonIcons = false;  // ForceNoButtonIcons of the module
  bool emptyImageList = false;      // the shared icon set is emptied
};

// Resolves the options; `options` is the Options key when it exists.
KvGuiOptions kvResolveGuiOptions(const KvGuiSwitches& switches, const std::optional<KvSettingsKey>& options);
