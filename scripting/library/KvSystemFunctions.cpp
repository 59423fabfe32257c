/*
 * Script functions for files, folders, the environment and the machine are registered here, mostly
 * as thin handlers over Qt calls. The name helpers work on the text alone and never touch the
 * disk, while the file handlers test what is on the disk before they answer. Failure takes one of
 * two forms: functions with a Boolean result return false, and CreateDirectory raises an error.
 * Some names are registered with empty handlers, so scripts that call them keep running.
 */
#include "scripting/library/KvSystemFunctions.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/routines/KvUtils.h"
#include "platform/os/KvOs.h"
#include "platform/script/KvScriptEngine.h"
#include "scripting/library/KvLibraryArgs.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>

using namespace KvLibrary;

namespace KvSystemFunctions {

QString computerName() {
  const QString host = kvComputerName();
  // The section before the first dot is the short name; a host name without a dot is kept whole.
  return host.section(QLatin1Char('.'), 0, 0).toUpper();
}

QString extractFileName(const QString& path) {
  // lastIndexOf gives -1 when a separator is absent, so without any the cut starts at 0 and the
  // whole text is the name. The later of the two separators counts: "a/b\c.txt" gives "c.txt", and
  // a path ending in a separator gives "".
  const qsizetype at = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
  return path.mid(at + 1);
}

QString extractFileExt(const QString& path) {
  // Cutting the folder off first keeps its dots out of the search: "/a.b/c" has no extension. The
  // result includes the dot, and the last dot counts, so "x.tar.gz" gives ".gz".
  const QString name = extractFileName(path);
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : name.mid(dot);
}

void install(KvScriptEngine& e) {
  const QString none;
  const QString other = QStringLiteral("ctOther");
  addFunction(e, QStringLiteral("function DeleteFile(const FileName: string): Boolean"), other,
              [](KvScriptCallArgs& a) -> QVariant {
                const QString name = text(a, 0);
                // Folders are refused up front, including a link that leads to a folder, because
                // isDir() follows links.
                if (name.isEmpty() || QFileInfo(name).isDir()) return false;
                return QFile::remove(name);
              });
  addFunction(e, QStringLiteral("function FileExists(const FileName: string): Boolean"), other,
              [](KvScriptCallArgs& a) -> QVariant {
                const QString name = text(a, 0);
                // An existing folder gives false, since isFile() accepts files alone.
                return !name.isEmpty() && QFileInfo(name).isFile();
              });
  addFunction(e, QStringLiteral("function GetDefaultPrinterName : string"), none,
              [](KvScriptCallArgs&) -> QVariant { return CurrentPrinterName(); });
  addFunction(e, QStringLiteral("procedure Sleep(AMiliseconds : Cardinal)"), none, [](KvScriptCallArgs& a) -> QVariant {
    const qint64 ms = integer(a, 0);
    // Zero and negative times return at once; a negative one would otherwise turn into a huge
    // unsigned wait. The calling thread is blocked for the whole time.
    if (ms > 0) QThread::msleep(quint32(ms));
    return {};
  });
  // The empty handler still matters: the registration is what makes the name known to scripts. The
  // same holds for StopWait.
  addFunction(e, QStringLiteral("procedure StartWait"), none, [](KvScriptCallArgs&) -> QVariant { return {}; });
  addFunction(e, QStringLiteral("procedure StopWait"), none, [](KvScriptCallArgs&) -> QVariant { return {}; });
  addFunction(e,
              QStringLiteral("procedure WydrukRysunekNadruk(APrzewodnik : Double; ARok : Integer; const APrinterName, "
                             "AProwadzacy, ADrukujacy : string; APaperSize : SHORT)"),
              none, [](KvScriptCallArgs&) -> QVariant { return {}; });
  addFunction(e, QStringLiteral("function GetEnvironmentVariable(const Name: string): string"), none,
              [](KvScriptCallArgs& a) -> QVariant {
                const QString name = text(a, 0);
                // An unset variable gives an empty text, the same as a variable set to nothing, so
                // a script cannot tell them apart.
                return name.isEmpty() ? QString() : qEnvironmentVariable(name.toLocal8Bit().constData());
              });
  addFunction(e, QStringLiteral("function ExtractFileExt(const FileName: string): string"), none,
              [](KvScriptCallArgs& a) -> QVariant { return extractFileExt(text(a, 0)); });
  addFunction(e, QStringLiteral("function ExtractFileName(const FileName: string): string"), none,
              [](KvScriptCallArgs& a) -> QVariant { return extractFileName(text(a, 0)); });
  addFunction(e, QStringLiteral("function GetComputerName: string"), none,
              [](KvScriptCallArgs&) -> QVariant { return computerName(); });
  addFunction(e, QStringLiteral("procedure CreateDirectory(const APath : string)"), none,
              [](KvScriptCallArgs& a) -> QVariant {
                const QString path = text(a, 0);
                // mkpath creates missing parent folders too and succeeds if the folder is already
                // there, so repeating the call does no harm. The last test confirms that the path
                // really is a folder.
                if (path.isEmpty() || !QDir().mkpath(path) || !QFileInfo(path).isDir())
                  RaiseKvError(QStringLiteral("Nie można utworzyć katalogu [%s]"), {path});
                return {};
              });
  addFunction(e,
              QStringLiteral("function WinExecAndWait32V2( const FileName, CurrDir: string; Visibility: integer; "
                             "AMiliseconds : Cardinal = INFINITE) : Cardinal;"),
              none, [](KvScriptCallArgs&) -> QVariant { unsupported(QStringLiteral("WinExecAndWait32V2")); });
  addFunction(e,
              QStringLiteral("function SNMPGet(const OID, Community, SNMPHost: string; var Value: string): Boolean"),
              QStringLiteral("SNMP"), [](KvScriptCallArgs&) -> QVariant { return false; });
}

}  // namespace KvSystemFunctions
