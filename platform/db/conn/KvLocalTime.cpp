/*
 * Sets TZ at most once per process, however many threads or callers ask.
 */
#include "platform/db/conn/KvLocalTime.h"

#include <QtCore/QByteArray>

#include <mutex>

void kvPinLocalTimeZone() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (!qEnvironmentVariableIsSet("TZ")) qputenv("TZ", QByteArrayLiteral(":/etc/localtime"));
  });
}
