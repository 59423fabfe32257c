#pragma once
// ShellExecute and DragQueryFile: starting programs and opening files with
// the desktop, always with argument lists (never a shell command line).

#include <QtCore/QString>

class KvScriptEngine;

namespace KvShellFunctions {
void install(KvScriptEngine& engine);

// Windows-style results: above 32 on success, 2 for a missing file, 31 when
// nothing could open it.
constexpr int kOk = 42, kFileNotFound = 2, kNoAssociation = 31;
int shellExecute(const QString& operation, const QString& fileName, const QString& parameters,
                 const QString& directory);
// Replaces the print program (tests use a script of their own); empty restores "lp".
void setPrintProgram(const QString& program);
}  // namespace KvShellFunctions
