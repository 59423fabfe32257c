#pragma once
// How a modal wait (a dialog shown without QDialog::exec, the wait window)
// lets the program run until it has its result. By default it pumps events
// on the calling thread until `done` answers true; the fiber layer replaces
// the strategy with one that switches fibers, so windows modal to different
// parents can finish in any order. Never a nested QEventLoop.

#include <functional>

class QWidget;

// `from`: the widget the wait started from (the focus before the dialog
// showed, kvModalWaitOrigin), so that the window it belongs to is known to
// wait; nullptr: the focus at the time of the call.
using KvModalWaitHook = std::function<void(const std::function<bool()>& done, QWidget* from)>;

void kvModalWait(const std::function<bool()>& done, QWidget* from = nullptr);
// Installs a strategy (an empty one restores the default); returns the previous.
KvModalWaitHook kvSetModalWaitHook(KvModalWaitHook hook);
