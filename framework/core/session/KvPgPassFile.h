#pragma once
// Looks a password up in libpq's password file (PGPASSFILE, else ~/.pgpass),
// by libpq's own rules: lines "host:port:database:user:password", "*" matches
// anything, "\" escapes ":" and "\", the first matching line wins, and a file
// that others may read or write is ignored. The login reads a command-line
// login's password from it, so the password need not be on the command line.

#include <QtCore/QString>

#include <optional>

// The password file libpq would read.
QString kvPgPassFileName();
// The password for the entry; the user name compares without regard to case
// (logins are upper case), the other fields exactly.
std::optional<QString> kvPgPassLookup(const QString& host, const QString& port, const QString& database,
                                      const QString& user, const QString& fileName = kvPgPassFileName());
