#pragma once
// Start-up calls that adjust the process to the Windows version it runs on.
// This platform needs none of them: each is a no-op that reports success, so
// the start-up sequence runs unchanged.

// The operating system is recent enough to run the system.
bool IsSupportedWindowsVersion();
// Lets dropped files and copied data through the window message filter.
bool AllowWindowMessage();
// Keeps the window manager from replacing a busy window by a ghost copy.
bool DisableGhosting();
// Adds the fonts an old Windows lacked.
bool RegisterAppFonts();
