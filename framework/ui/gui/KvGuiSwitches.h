#pragma once
// The appearance switches of the command line: "noskin" or "noskins" (native
// look), "touch" (touch mode), "noicons" (buttons without icons). A switch is
// an argument beginning with '-' or '/' whose rest equals the word, compared
// without case.

#include <QtCore/QStringList>

struct KvGuiSwitches {
  bool forceNoSkin = false;
  bool forceTouchScreen = false;
  bool forceNoButtonIcons = false;
};

// The switches among `arguments` (the program name, the first, is skipped).
KvGuiSwitches kvReadGuiSwitches(const QStringList& arguments);
