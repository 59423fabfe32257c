// The main of a fuzz target when libFuzzer is not linked: runs each input
// file once (arguments are files or folders of files), as `-runs=0` does.
// A fault shows as a crash or an escaping exception, failing the test.

#include "KvFuzz.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <cstdio>

int main(int argc, char **argv) {
  LLVMFuzzerInitialize(&argc, &argv);
  QStringList files;
  for (int i = 1; i < argc; ++i) {
    const QString path = QString::fromLocal8Bit(argv[i]);
    const QFileInfo info(path);
    if (info.isDir()) {
      const QDir dir(path);
      for (const QString &f : dir.entryList(QDir::Files, QDir::Name)) files << dir.filePath(f);
    } else if (info.isFile()) {
      files << path;
    } else {
      std::fprintf(stderr, "no such input: %s\n", argv[i]);
      return 2;
    }
  }
  for (const QString &f : files) {
    QFile file(f);
    if (!file.open(QIODevice::ReadOnly)) {
      std::fprintf(stderr, "cannot read %s\n", qPrintable(f));
      return 2;
    }
    const QByteArray data = file.readAll();
    std::printf("%s\n", qPrintable(f));
    std::fflush(stdout);
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(data.constData()), size_t(data.size()));
  }
  std::printf("replayed %lld inputs\n", static_cast<long long>(files.size()));
  return 0;
}
