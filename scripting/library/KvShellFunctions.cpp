/*
 * Windows-style shell requests from scripts are mapped to the desktop's opener, a print program or
 * a directly started process. The verb picks the branch: print, explore, or open, which is also
 * taken for an empty verb; with open, the presence of parameters decides between starting a
 * program and opening a document or URL. Results are Windows-style codes, so scripts can go on
 * testing for a value above 32. DragQueryFile is separate and reads the file lists kept by
 * KvDroppedFiles.
 */
#include "scripting/library/KvShellFunctions.h"

#include "platform/os/KvOs.h"
#include "platform/script/KvScriptEngine.h"
#include "scripting/KvDroppedFiles.h"
#include "scripting/library/KvLibraryArgs.h"

#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>

using namespace KvLibrary;

namespace {

// A static inside the function is created at first use, so it does not depend on the start-up
// order of other globals.
QString& printProgram() {
  static QString p;
  return p;
}

// "scheme:..." with a scheme of two or more characters (so "C:\\x" stays a path).
bool isUrl(const QString& s) {
  static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
  // "mailto:x" is a URL; "C:\x" is not, as one letter stands before the colon. Names starting with
  // "file:" are left out and take the path route.
  return scheme.match(s).hasMatch() && !s.startsWith(QLatin1String("file:"), Qt::CaseInsensitive);
}

// The file as the desktop sees it: relative names are taken in `directory`.
QString located(const QString& fileName, const QString& directory) {
  if (QFileInfo(fileName).isAbsolute() || directory.isEmpty()) return fileName;
  // "a.pdf" in "/tmp/out" becomes "/tmp/out/a.pdf". Existence is left for the callers to check.
  return QFileInfo(directory + QLatin1Char('/') + fileName).filePath();
}

int openTarget(const QString& target) {
  // A URL has no file to look for, so just paths are tested for existence.
  if (!isUrl(target) && !QFileInfo::exists(target)) return KvShellFunctions::kFileNotFound;
  return kvOpenWithDesktop(target) ? KvShellFunctions::kOk : KvShellFunctions::kNoAssociation;
}

}  // namespace

namespace KvShellFunctions {

void setPrintProgram(const QString& program) { printProgram() = program; }

int shellExecute(const QString& operation, const QString& fileName, const QString& parameters,
                 const QString& directory) {
  if (fileName.isEmpty()) return kFileNotFound;
  const QString verb = operation.trimmed().toLower();
  if (verb == QLatin1String("print")) {
    const QString file = located(fileName, directory);
    // isFile() also turns away folders, which exist but cannot be printed.
    if (!QFileInfo(file).isFile()) return kFileNotFound;
    const QString lp = printProgram().isEmpty() ? QStringLiteral("lp") : printProgram();
    // An absolute path never reads as an option of lp.
    return QProcess::startDetached(lp, {QFileInfo(file).absoluteFilePath()}) ? kOk : kNoAssociation;
  }
  if (verb == QLatin1String("explore")) {
    const QString folder = located(fileName, directory);
    if (!QFileInfo(folder).isDir()) return kFileNotFound;
    return kvOpenWithDesktop(folder) ? kOk : kNoAssociation;
  }
  // Other verbs, such as "edit", have no counterpart here and are answered as if no program were
  // associated.
  if (!verb.isEmpty() && verb != QLatin1String("open")) return kNoAssociation;
  if (!parameters.isEmpty()) {
    // A program with its parameters: started in the folder, the parameters
    // split into arguments the way a command line groups them.
    QString program = fileName;
    const QString inDir = located(fileName, directory);
    // A file found in the given folder wins over the search path. The path is made absolute
    // because the process starts in another folder, where a relative name could point elsewhere.
    // Failing that, a bare name must be on the search path, and a name with a slash must exist as
    // given.
    if (QFileInfo(inDir).isFile()) program = QFileInfo(inDir).absoluteFilePath();
    else if (!fileName.contains(QLatin1Char('/')) && QStandardPaths::findExecutable(fileName).isEmpty())
      return kFileNotFound;
    else if (fileName.contains(QLatin1Char('/')) && !QFileInfo(fileName).isFile())
      return kFileNotFound;
    // isFile() keeps this refusal to real files, so a bare name found through the search path can
    // pass and be resolved when the process starts.
    if (!QFileInfo(program).isExecutable() && QFileInfo(program).isFile()) return kNoAssociation;
    // Quotes group words: -t "my file" gives the two arguments -t and my file. No shell runs, so
    // wildcards and pipes reach the program as plain text.
    return QProcess::startDetached(program, QProcess::splitCommand(parameters), directory) ? kOk : kNoAssociation;
  }
  return openTarget(isUrl(fileName) ? fileName : located(fileName, directory));
}

void install(KvScriptEngine& e) {
  const QString none;
  addFunction(e,
              QStringLiteral("function ShellExecute(AOperation : string; AFileName : string; AParameters : string; "
                             "ADirectory : string; AShowCmd : Integer) : HINST"),
              none, [](KvScriptCallArgs& a) -> QVariant {
                return shellExecute(text(a, 0), text(a, 1), text(a, 2), text(a, 3));
              });
  addFunction(e, QStringLiteral("function DragQueryFile(Drop : Cardinal; FileIndex : Cardinal; var FileName : string) : Cardinal"),
              none, [](KvScriptCallArgs& a) -> QVariant {
                const QStringList* files = KvDroppedFiles::find(quint32(integer(a, 0)));
                if (!files) return 0;
                const quint32 index = quint32(integer(a, 1));
                // As in the Windows call, this index asks for the number of files; a script's -1
                // turns into the same value in the cast.
                if (index == 0xFFFFFFFFu) return qint64(files->size());
                if (index >= quint32(files->size())) return 0;
                a.setValue(2, files->at(index));
                // The length counts UTF-16 units of the name that was just put into FileName.
                return qint64(files->at(index).size());
              });
}

}  // namespace KvShellFunctions
