/*
 * Builds an argument list for the mail program and starts it detached. The program name comes
 * first in that list, and both the builder and the setter use the one name kept in composer().
 */
#include "platform/os/KvMailComposer.h"

#include <QtCore/QFileInfo>
#include <QtCore/QProcess>

namespace {
QString& composer() {
  static QString program;
  return program;
}
}  // namespace

QStringList kvMailComposeCommand(const KvComposedMail& mail) {
  QStringList cmd{composer().isEmpty() ? QStringLiteral("xdg-email") : composer()};
  cmd << QStringLiteral("--utf8");
  for (const QString& a : mail.cc) cmd << QStringLiteral("--cc") << a;
  for (const QString& a : mail.bcc) cmd << QStringLiteral("--bcc") << a;
  if (!mail.subject.isEmpty()) cmd << QStringLiteral("--subject") << mail.subject;
  if (!mail.body.isEmpty()) cmd << QStringLiteral("--body") << mail.body;
  // An absolute path means the same file whatever folder the mail program works in.
  for (const QString& f : mail.attachments) cmd << QStringLiteral("--attach") << QFileInfo(f).absoluteFilePath();
  // Recipients last; one that begins with '-' goes as a mailto: address, so
  // it can never read as an option.
  for (const QString& a : mail.to) {
    if (a.isEmpty()) continue;
    cmd << (a.startsWith(QLatin1Char('-')) ? QStringLiteral("mailto:") + a : a);
  }
  return cmd;
}

bool kvComposeMail(const KvComposedMail& mail) {
  QStringList cmd = kvMailComposeCommand(mail);
  // Taking the program name off leaves its arguments alone in the list, as startDetached expects.
  const QString program = cmd.takeFirst();
  return QProcess::startDetached(program, cmd);
}

void kvSetMailComposer(const QString& program) { composer() = program; }
