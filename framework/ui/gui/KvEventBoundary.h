#pragma once
// The one rule for every place where Qt calls our code (a slot, an event
// filter, a timer, a veto callback, the end of main): an abort (EKvAbort, a
// script's Abort) is a silent veto, any other error is shown in the error
// box, and nothing escapes into Qt's event loop.
//
//   connect(timer, &QTimer::timeout, this, [this] { KvEventBoundary::Run([&] { Tick(); }); });
//
// The error box is shown after the catch block has been left: showing it
// waits, and no fiber switch may happen inside a catch block.

#include <QtCore/QString>

#include <exception>
#include <functional>

namespace KvEventBoundary {

// Runs work. True when it ended normally; false after an abort (nothing
// shown) or an error (shown).
bool Run(const std::function<void()>& work);
// The same for a veto callback: the answer of work, false after an abort or
// an error.
bool Allowed(const std::function<bool()>& work);
// Shows a caught error (nothing for an abort or a null pointer). Call it
// outside the catch block.
void Report(const std::exception_ptr& error);
// Whether the error is a silent abort.
bool IsAbort(const std::exception_ptr& error);
// The text the error box shows for the error.
QString Message(const std::exception_ptr& error);

}  // namespace KvEventBoundary
