/*
 * Turns exceptions from a callback into a plain bool. Run catches whatever the work throws and
 * hands it to Report, which drops aborts and shows the rest with the text from Message; Allowed is
 * built on Run.
 */
#include "framework/ui/gui/KvEventBoundary.h"

#include "framework/core/routines/KvUtils.h"
#include "platform/base/KvError.h"
#include "platform/base/KvUiService.h"
#include "platform/db/dataset/KvDataSetError.h"
#include "platform/script/KvScriptErrors.h"

namespace KvEventBoundary {

bool IsAbort(const std::exception_ptr& error) {
  if (!error) return false;
  try {
    std::rethrow_exception(error);
  } catch (const EKvAbort&) {
    return true;
  } catch (const KvScriptAbort&) {
    return true;
  } catch (...) {
  }
  return false;
}

QString Message(const std::exception_ptr& error) {
  if (!error) return {};
  try {
    // Script errors supply their own message and other standard exceptions go through
    // DBErrorMessage; anything else falls to the fixed text at the end.
    std::rethrow_exception(error);
  } catch (const KvScriptError& e) {
    return e.message();
  } catch (const std::exception& e) {
    return DBErrorMessage(e);
  } catch (...) {
  }
  return QStringLiteral("Wystąpił nieznany błąd");
}

void Report(const std::exception_ptr& error) {
  if (!error || IsAbort(error)) return;
  const QString text = Message(error);
  try {
    KvUiService::instance().showError(text, QStringLiteral("Kavrin"));
  } catch (...) {
    // The box itself failed (the program is going down): nothing more to do here.
  }
}

bool Run(const std::function<void()>& work) {
  // Declared outside the try so that it outlives the handler and Report can run after it.
  std::exception_ptr error;
  try {
    work();
    return true;
  } catch (...) {
    error = std::current_exception();
  }
  Report(error);
  return false;
}

bool Allowed(const std::function<bool()>& work) {
  bool allowed = false;
  if (!Run([&] { allowed = work(); })) return false;
  return allowed;
}

}  // namespace KvEventBoundary
