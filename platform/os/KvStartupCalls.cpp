/*
 * Reports success for each start-up call without doing anything.
 */
#include "platform/os/KvStartupCalls.h"

bool IsSupportedWindowsVersion() { return true; }
bool AllowWindowMessage() { return true; }
bool DisableGhosting() { return true; }
bool RegisterAppFonts() { return true; }
