// The settings file as another program or a user may leave it: opened as the
// user's settings tree, every key walked and every value read in each of the
// forms the program reads, then one value written and the file synced. A
// crash, an escaping exception or a sanitizer report is a fault.

#include "KvFuzz.h"

#include "platform/os/KvSettings.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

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
  kvFuzzApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static QTemporaryDir dir;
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
    if (auto key = settings.openKey(QStringLiteral("Options\\Fuzz"), true)) key->writeString(QStringLiteral("x"), "y");
    (void)settings.deleteKey(QStringLiteral("Forms"));
    settings.sync();
  }
  QFile::remove(file);
  return 0;
}
