#pragma once
// Skins are palettes of our own drawn on the Fusion style; there are no skin
// files. A stored skin name that is not in the list leaves the skin as it is.

#include <QtCore/QStringList>
#include <QtGui/QPalette>

#include <optional>

// The skin names in the order the options dialog lists them.
QStringList kvSkinNames();
// The palette of a skin (name compared without case), or nullopt.
std::optional<QPalette> kvSkinPalette(const QString& name);
