#pragma once
// Free routines every subsystem calls: texts of database errors, SQL for
// scripts, variant conversion, file, name and version helpers, registry string
// lists on the settings tree. They keep no state of their own. RaiseKvError is
// in KvExceptions.h; MD5Hex and DecryptHexString in KvCrypt.h; the blob and
// file routines in persistence/; the variable routines in variables/.

#include "platform/db/conn/KvDbTypes.h"
#include "platform/db/conn/KvResult.h"
#include "platform/os/KvStartupCalls.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <array>
#include <exception>
#include <functional>
#include <memory>

class QObject;
class KvDataSet;
class KvQueryDataSet;

// Database error texts ----------------------------------------------------------

// The text without the driver prefixes, leading white space trimmed.
QString CleanDBErrorText(const QString& message);
// The user's text of an error: the cleaned message; for a unique-key or
// foreign-key violation a sentence and the comment of the violated object,
// read on a statement of its own outside the failed transaction. The lookup
// never hides the original error: when it fails the comment reads "(brak)".
QString DBErrorMessage(const std::exception& error);

// SQL for scripts ----------------------------------------------------------------

// A new read-only query over the statement, opened with every row (blobs
// included) read; the caller owns it. Parameters take the elements of a
// QVariantList `params` in order, extra ones ignored (anything else: no
// values); fewer elements than parameters raise "[KvUtils] Błędna ilość
// parametrów w wywołaniu funkcji GetTable" before the server is asked. On the
// main connection when `connectionDefName` is empty, else on the manager's
// connection "TABLE_<name>" set to that definition. The statement runs in
// `mode` (amCancelDialog: behind the wait window on the GUI thread); database
// errors propagate as KvDbError.
std::unique_ptr<KvQueryDataSet> GetTable(const QString& sql, const QVariant& params,
                                         TFDStanAsyncMode mode = amBlocking, const QString& connectionDefName = {});
// Executes the statement (nothing fetched); rows affected.
qint64 ExecSQL(const QString& sql, const QVariant& params, const QString& connectionDefName = {});

// Datasets -------------------------------------------------------------------------

// The display labels of the named fields in list order, joined by the
// separator followed by a blank; the list is split at blanks, commas and
// semicolons. EKvError for a nil dataset; the dataset's field-not-found error
// for a name it lacks.
QString FieldDisplayLabels(const KvDataSet* dataset, const QString& fieldNames, QChar separator);

// Variants -------------------------------------------------------------------------

inline QVariant IIF(bool condition, const QVariant& whenTrue, const QVariant& whenFalse) {
  return condition ? whenTrue : whenFalse;
}
// The value converted to the named type ("varInteger", "varString", ...; names
// compare exactly). Null stays Null; an unknown name gives Unassigned. A value
// that does not convert raises EKvException "Błędna wartość zmiennej dla typu "
// followed by the name (no dialog here: callers decide what to show).
QVariant CastVariant(const QVariant& value, const QString& typeName);

// Files, names and versions --------------------------------------------------------

// The folder of the executable, ending in a path separator.
QString ExePath();
// The logged-on user's name (the name format argument is accepted and ignored).
QString CurrentUserName(int nameFormat = 0);
// Size in bytes; EKvException when the file cannot be read.
qint64 FileSizeOf(const QString& fileName);
// Major, minor, release, build. Executables here carry no version resource:
// the version of a file is taken from a "<file>.version" text beside it
// ("1.2.3.4"), all 0 without one.
std::array<int, 4> GetFileVersion(const QString& fileName);
QString FileVersionString(const QString& fileName);
QString GUIDToPlainString(const QString& guid);
// Every character after the first that is neither a letter, a digit nor "_"
// becomes "_"; the first is never changed.
QString ToIdentifier(const QString& text);

// The printer and main window come from the widget layers, which install them.
QString CurrentPrinterName();
void SetCurrentPrinterNameProvider(std::function<QString()> provider);
QObject* MainFormInstance();
void SetMainFormInstance(QObject* mainForm);

// Registry string lists -----------------------------------------------------------

// Writes the list's comma text under `valueName` of the key `subKey` of the
// user's settings tree (below Software\Kavrin), creating the key.
void SaveStringsToRegistry(const QString& subKey, const QString& valueName, const QStringList& list);
// Sets the list from that value (a missing key or value gives an empty list).
void LoadStringsFromRegistry(const QString& subKey, const QString& valueName, QStringList& list);
