// Prepared-pages files handed on from elsewhere: read by
// KvPreparedReport::load and, when they read, written back. The first byte
// chooses the form: even, the input is the whole file; odd, the rest of it is
// the file's body before compression (wrapped here as the writer wraps it),
// so the fuzzer reaches the reader past the compression. A bad file gives
// EKvError; anything else escaping is a fault, as is a crash or a sanitizer
// report (an allocation the file's sizes ask for before they are checked
// included).

#include "KvFuzz.h"

#include "platform/base/KvError.h"
#include "platform/report/engine/KvPreparedReport.h"

#include <QtCore/QDataStream>
#include <QtCore/QIODevice>
#include <QtGui/QGuiApplication>

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  kvFuzzApplication<QGuiApplication>();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  QByteArray bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
  if (data[0] & 1) {
    QByteArray file("KVPREP");
    QDataStream h(&file, QIODevice::Append);
    h << qint32(data[0] & 2 ? 1 : KvPreparedReport::FileVersion);
    bytes = file + qCompress(bytes);
  }
  try {
    const KvPreparedReport r = KvPreparedReport::load(bytes);
    (void)r.save();
  } catch (const EKvError &) {
  }
  return 0;
}
