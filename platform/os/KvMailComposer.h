#pragma once
// A mail prepared in the user's mail program ("xdg-email"), which shows it
// for the user to send. Every field travels as its own argument, never
// through a shell.

#include <QtCore/QString>
#include <QtCore/QStringList>

struct KvComposedMail {
  QStringList to;
  QStringList cc;
  QStringList bcc;
  QString subject;
  QString body;
  QStringList attachments;
};

// The program and arguments kvComposeMail runs.
QStringList kvMailComposeCommand(const KvComposedMail& mail);
// Starts the mail program; false when it could not be started.
bool kvComposeMail(const KvComposedMail& mail);
// Replaces the program (tests use a script of their own); empty restores "xdg-email".
void kvSetMailComposer(const QString& program);
