/*
 * Answers questions about the account, host and executable folder, keeps one temporary folder per
 * process, and hands files or URLs to the desktop. The temporary folder and the opener's name are
 * function-local statics shared by later calls. Opening a target first builds the command, then
 * splits it into program and arguments and starts it detached.
 */
#include "platform/os/KvOs.h"

#include "platform/base/KvError.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QSysInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QRegularExpression>

#include <pwd.h>
#include <unistd.h>

#include <memory>
#include <vector>

QString kvOsUserName() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when the system names no limit, so 16384 bytes is the starting size; the loop
  // below doubles it while getpwuid_r reports ERANGE.
  std::vector<char> buffer(static_cast<size_t>(size > 0 ? size : 16384));
  passwd entry{};
  passwd* found = nullptr;
  while (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE)
    buffer.resize(buffer.size() * 2);
  // pw_name points into buffer, so it is converted to a QString before the buffer goes away.
  return found && found->pw_name ? QString::fromLocal8Bit(found->pw_name) : QString();
}

QString kvComputerName() { return QSysInfo::machineHostName(); }

QString kvExePath() {
  QString dir;
  if (QCoreApplication::instance()) dir = QCoreApplication::applicationDirPath();
  // Without an application object Qt cannot tell the folder, so the link /proc/self/exe is
  // followed instead.
  if (dir.isEmpty()) dir = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
  if (!dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
  return dir;
}

QString kvPrivateTempFolder() {
  // Created once; the static's destructor removes it at the end of the process.
  static const std::unique_ptr<QTemporaryDir> dir = [] {
    auto d = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kavrin-XXXXXX"));
    if (d->isValid())
      QFile::setPermissions(d->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return d;
  }();
  // The static is initialised once, so a failed creation is not retried: later calls throw as
  // well.
  if (!dir->isValid())
    throw EKvError(QStringLiteral("Nie można utworzyć folderu tymczasowego: %1").arg(dir->errorString()));
  return dir->path();
}

namespace {
QString& openerProgram() {
  static QString program;
  return program;
}
}  // namespace

void kvSetDesktopOpener(const QString& program) { openerProgram() = program; }

QStringList kvDesktopOpenCommand(const QString& fileOrUrl) {
  const QString program = openerProgram().isEmpty() ? QStringLiteral("xdg-open") : openerProgram();
  // A scheme of two or more characters makes a URL ("https:", "mailto:",
  // "file:"); anything else is a path.
  static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
  // "mailto:a" matches, while "C:/x" does not, because the pattern needs at least two characters
  // before the colon.
  const bool isUrl = scheme.match(fileOrUrl).hasMatch();
  const QString target = isUrl ? fileOrUrl : QFileInfo(fileOrUrl).absoluteFilePath();
  return {program, target};
}

bool kvOpenWithDesktop(const QString& fileOrUrl) {
  if (fileOrUrl.isEmpty()) return false;
  QStringList command = kvDesktopOpenCommand(fileOrUrl);
  const QString program = command.takeFirst();
  // True means only that the opener started, not that it managed to open the target.
  return QProcess::startDetached(program, command);
}
