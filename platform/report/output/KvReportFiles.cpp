/*
 * Lets a caller produce a file under a temporary name and puts it in place only when it is
 * complete. The temporary file is created in the target's own folder, so the final rename stays
 * within one directory. It is then filled by the callback, checked for content and renamed. Each
 * handled failure removes it first and then raises one error naming the target, not the temporary
 * file.
 */
#include "platform/report/output/KvReportFiles.h"

#include "platform/base/KvError.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

void kvFileNotWritten(const QString& target, const QString& why) {
  throw EKvError(QStringLiteral("Nie zapisano pliku %1: %2").arg(target, why));
}

namespace {

// A new empty file beside the target, made with the mode any saved file gets
// (0666 less the user's umask), unlike QTemporaryFile's 0600.
QString createTemporary(const QFileInfo& target) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    const QString name = target.absoluteDir().filePath(
        QStringLiteral(".%1.%2").arg(target.fileName()).arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
    // O_EXCL makes a taken name fail with EEXIST instead of opening that file, and the loop then
    // draws another name, such as ".a.pdf.000000ff" for 255.
    const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return name;
    }
    if (errno != EEXIST) kvFileNotWritten(target.filePath(), QString::fromLocal8Bit(std::strerror(errno)));
  }
  kvFileNotWritten(target.filePath(), QStringLiteral("nie można utworzyć pliku tymczasowego"));
}

void removeTemporary(const QString& temp) {
  // QFile::remove does not delete directories, so a callback that put one at this path needs the
  // recursive removal.
  if (QFileInfo(temp).isDir()) QDir(temp).removeRecursively();
  else QFile::remove(temp);
}

}  // namespace

void kvWriteFileSafely(const QString& target, const std::function<void(const QString&)>& write) {
  const QFileInfo info(target);
  if (target.isEmpty()) kvFileNotWritten(target, QStringLiteral("brak nazwy pliku"));
  if (!info.absoluteDir().exists()) kvFileNotWritten(target, QStringLiteral("folder nie istnieje"));
  const QString temp = createTemporary(info);
  try {
    write(temp);
  } catch (const EKvError& e) {
    removeTemporary(temp);
    kvFileNotWritten(target, e.message());
  } catch (const std::exception& e) {
    removeTemporary(temp);
    kvFileNotWritten(target, QString::fromUtf8(e.what()));
  }
  if (QFileInfo(temp).size() == 0) {
    removeTemporary(temp);
    kvFileNotWritten(target, QStringLiteral("plik jest pusty"));
  }
  // rename() replaces the previous file in one step: it stays whole until
  // the new one is in place, and stays when the rename fails.
  if (::rename(QFile::encodeName(temp).constData(), QFile::encodeName(info.absoluteFilePath()).constData()) != 0) {
    // The reason is read before the clean-up, whose own system calls may change errno.
    const QString why = QString::fromLocal8Bit(std::strerror(errno));
    removeTemporary(temp);
    kvFileNotWritten(target, QStringLiteral("nie można zmienić nazwy pliku tymczasowego (%1)").arg(why));
  }
}
