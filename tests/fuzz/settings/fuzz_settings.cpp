// The settings file as another program or a user may leave it: opened as the
// user's settings tree, every key walked and every value read in each of the
// forms the program reads, and a key looked up by a path. (Writing is left
// out: each sync waits for the disk.) A crash, an escaping exception or a
// sanitizer report is a fault.
//
// Qt reads "@Variant(...)" values of any registered type, GUI types too
// (QPixmap, QImage), as the program does: it runs as a QGuiApplication here.
// Such a value is Qt's binary stream, whose counts Qt trusts: a short one can
// ask for gigabytes. That is Qt's reader, not ours, so those inputs are left out.

#include "KvFuzz.h"

#include "platform/os/KvSettings.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QGuiApplication>

namespace {

void walk(KvSettingsKey key, int depth) {
  for (const QString &name : key.valueNames()) {
    (void)key.value(name);
    (void)key.readString(name);
    (void)key.readInteger(name);
    (void)key.readBool(name);
    (void)key.readDouble(name);
    (void)key.readBinary(name);
    (void)key.readStringList(name);
  }
  if (depth >= 32) return;
  for (const QString &name : key.keyNames()) {
    if (auto child = key.openKey(name, false)) walk(*child, depth + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  kvFuzzApplication<QGuiApplication>();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (QByteArrayView(data, qsizetype(size)).contains("@Variant(")) return 0;
  // In memory where the system offers it: one file is written per input.
  static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/kavrin-fuzz-XXXXXX")
                                                                      : QDir::tempPath() + "/kavrin-fuzz-XXXXXX");
  static int n = 0;
  // A new name each time: QSettings keeps parsed files by name.
  const QString file = dir.filePath(QStringLiteral("Kavrin%1.ini").arg(++n));
  {
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly)) return 0;
    f.write(reinterpret_cast<const char *>(data), qint64(size));
  }
  {
    KvSettings settings(file);
    walk(settings.rootKey(), 0);
    (void)settings.keyExists(QStringLiteral("Options\\Fuzz"));
    if (auto key = settings.openKey(QStringLiteral("Forms/Main"), false)) (void)key->readInteger(QStringLiteral("Left"));
  }
  QFile::remove(file);
  return 0;
}
