#include "platform/report/output/KvReportFiles.h"

#include "platform/base/KvError.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryFile>

void kvFileNotWritten(const QString& target, const QString& why) {
  throw EKvError(QStringLiteral("Nie zapisano pliku %1: %2").arg(target, why));
}

void kvWriteFileSafely(const QString& target, const std::function<void(const QString&)>& write) {
  const QFileInfo info(target);
  if (target.isEmpty()) kvFileNotWritten(target, QStringLiteral("brak nazwy pliku"));
  if (!info.absoluteDir().exists()) kvFileNotWritten(target, QStringLiteral("folder nie istnieje"));
  QString temp;
  {
    QTemporaryFile t(info.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX").arg(info.fileName())));
    t.setAutoRemove(false);
    if (!t.open()) kvFileNotWritten(target, t.errorString());
    temp = t.fileName();
  }
  try {
    write(temp);
  } catch (const EKvError& e) {
    QFile::remove(temp);
    kvFileNotWritten(target, e.message());
  } catch (const std::exception& e) {
    QFile::remove(temp);
    kvFileNotWritten(target, QString::fromUtf8(e.what()));
  }
  if (QFileInfo(temp).size() == 0) {
    QFile::remove(temp);
    kvFileNotWritten(target, QStringLiteral("plik jest pusty"));
  }
  QFile::remove(target);
  if (!QFile::rename(temp, target)) {
    QFile::remove(temp);
    kvFileNotWritten(target, QStringLiteral("nie można zmienić nazwy pliku tymczasowego"));
  }
}
