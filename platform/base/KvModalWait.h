#pragma once
// How a modal wait (a dialog shown without QDialog::exec, the wait window)
// lets the program run until it has its result. By default it pumps events
// on the calling thread until `done` answers true; the fiber layer replaces
// the strategy with one that switches fibers, so windows modal to different
// parents can finish in any order. Never a nested QEventLoop.

#include <functional>

using KvModalWaitHook = std::function<void(const std::function<bool()>& done)>;

void kvModalWait(const std::function<bool()>& done);
// Installs a strategy (an empty one restores the default); returns the previous.
KvModalWaitHook kvSetModalWaitHook(KvModalWaitHook hook);
