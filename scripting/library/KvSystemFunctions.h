#pragma once
// Global functions on the process, files and folders, and the ones kept as
// registered names that do nothing (StartWait, StopWait, ...).

class KvScriptEngine;
class QString;

namespace KvSystemFunctions {
void install(KvScriptEngine& engine);

// The computer's short name in upper case ("STACJA1" of "stacja1.firma.pl").
QString computerName();
// '/' and '\' both end a folder, so paths written for other systems work.
QString extractFileName(const QString& path);
QString extractFileExt(const QString& path);
}  // namespace KvSystemFunctions
