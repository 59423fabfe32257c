#pragma once
// Picture files of buttons are named relative to the program's folder. A
// name must stay below that folder: no absolute path, no "..", no link that
// leads out of it. A definition can thus not make the program read any file.

#include <QtCore/QString>

namespace KvGlyphFiles {
// Whether the name is an allowed relative name (empty is allowed: no picture).
bool IsAllowed(const QString& glyph);
// The refusal of a name the designer enters ("" when it is allowed).
QString Refusal(const QString& glyph);
// The existing file the name gives, or "" (not allowed, missing, outside).
QString Resolve(const QString& glyph);
// The folder names are relative to (the program's folder unless set).
QString Root();
void SetRoot(const QString& folder);
}  // namespace KvGlyphFiles
