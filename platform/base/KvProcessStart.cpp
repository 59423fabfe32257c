/*
 * Applies two process-wide settings, each behind its own once_flag, so calls after the first
 * change nothing; without glibc the heap part does nothing.
 */
#include "platform/base/KvProcessStart.h"

#include <QtCore/QByteArray>

#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void kvPinLocalTimeZone() {
  static std::once_flag once;
  std::call_once(once, [] {
    // A TZ that is set but empty counts as set and is kept.
    if (!qEnvironmentVariableIsSet("TZ")) qputenv("TZ", QByteArrayLiteral(":/etc/localtime"));
  });
}

void kvTuneHeap() {
#if defined(__GLIBC__)
  static std::once_flag once;
  std::call_once(once, [] {
    if (qEnvironmentVariableIsSet("GLIBC_TUNABLES")) return;
    mallopt(M_TOP_PAD, 16 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
  });
#endif
}

void kvStartProcess() {
  kvPinLocalTimeZone();
  kvTuneHeap();
}
