#pragma once
// Global functions on texts, and the two that end an operation (Abort,
// RaiseError).

#include <QtCore/QStringList>

class KvScriptEngine;

namespace KvTextFunctions {
void install(KvScriptEngine& engine);

// Equal ignoring the case of A..Z only; other letters must match exactly.
bool sameText(const QString& a, const QString& b);
// Splits `content` at the separators (and CR, LF), leading white space of
// each piece skipped; ' and " group a piece and stay in it; empty pieces are
// skipped. The pieces are appended to `out`; returns their number.
int extractStrings(const QString& separators, const QString& whiteSpace, const QString& content, QStringList* out);
// Flags: 1 replace all, 2 ignore case.
QString stringReplace(const QString& s, const QString& oldPattern, const QString& newPattern, unsigned flags);
}  // namespace KvTextFunctions
