#pragma once
// What the system asks of the operating system: the user and computer names,
// the executable's folder, a private temporary folder and opening a file or
// URL with the desktop's handler.

#include <QtCore/QString>
#include <QtCore/QStringList>

// The logged-on user's account name from the password database (never from
// environment variables, which the user controls); empty when there is none.
QString kvOsUserName();

// The computer's host name.
QString kvComputerName();

// The folder of the executable, ending in '/' (files such as
// "ADConnectionDefs.ini" live beside it).
QString kvExePath();

// A folder only this user can enter (mode 0700), created on first use and
// removed with its contents when the process ends. Throws EKvError
// when it cannot be created.
QString kvPrivateTempFolder();

// Opens a file or URL with the desktop's handler ("xdg-open"), the target
// passed as one argument, never through a shell. A target without a URL scheme
// is a file path and is made absolute first, so it can never read as an option.
// False when the opener could not be started.
bool kvOpenWithDesktop(const QString& fileOrUrl);

// The program and arguments kvOpenWithDesktop runs for `fileOrUrl`.
QStringList kvDesktopOpenCommand(const QString& fileOrUrl);
// Replaces the opener program (tests use a script of their own); empty restores "xdg-open".
void kvSetDesktopOpener(const QString& program);
