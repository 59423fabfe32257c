#include "reports/run/KvReportTempFiles.h"

#include "framework/core/routines/KvUtils.h"
#include "platform/os/KvOs.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>

namespace KvReportTempFiles {

QString DocumentName(const QString& caption, const QDateTime& when) {
  // ToIdentifier keeps the first character as it is: a leading "/" or "."
  // would name a path outside the folder or a hidden file.
  QString name = ToIdentifier(caption);
  if (!name.isEmpty() && !name.at(0).isLetterOrNumber() && name.at(0) != QLatin1Char('_')) name[0] = QLatin1Char('_');
  return name + when.toString(QStringLiteral("_yyyyMMdd_HHmm")) + QStringLiteral(".kvrp");
}

QString DocumentPath(const QString& caption, const QDateTime& when) {
  try {
    return QDir(kvPrivateTempFolder()).filePath(DocumentName(caption, when));
  } catch (...) {
    return {};
  }
}

QString ExportPath(const QString& extension) {
  const QDir folder(kvPrivateTempFolder());
  for (;;) {
    const QString name = QStringLiteral("fc%1.%2")
                             .arg(QRandomGenerator::global()->generate64() & 0xffffffffffULL, 10, 16, QLatin1Char('0'))
                             .arg(extension);
    if (!QFileInfo::exists(folder.filePath(name))) return folder.filePath(name);
  }
}

}  // namespace KvReportTempFiles
