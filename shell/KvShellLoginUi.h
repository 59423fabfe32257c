#pragma once
// The windows of the login at start-up: Shift at start, the login dialog and
// the spelling dictionary.

#include "framework/core/session/TkvDataModule.h"

class KvShellLoginUi : public KvLoginUi {
 public:
  bool shiftHeld() override;
  bool showLoginDialog(TKvDaneLogowania& data) override;
  void loadSpellDictionary() override;
};
