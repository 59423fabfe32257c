/*
 * Raises database errors and turns a captured exception into its message, which is empty for null
 * or an unknown type.
 */
#include "platform/db/dataset/KvDataSetError.h"


void kvDatabaseError(const QString& message) { throw EKvDatabaseError(message); }

QString kvErrorMessage(const std::exception_ptr& error) {
  if (!error) return {};
  try {
    std::rethrow_exception(error);
  } catch (const EKvError& e) {
    return e.message();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
  }
  return {};
}
