#pragma once
// The names a script editor offers on Ctrl+Space: what an engine knows (its
// own items and those along its parent chain, the standard library last).

#include <QtCore/QStringList>

class KvScriptEngine;

// Every name the engine can resolve, once each (the first spelling wins).
QStringList KvScriptCompletionNames(const KvScriptEngine& engine);
// The names that begin with the prefix, case-insensitive, sorted without
// regard to case; all of them for an empty prefix.
QStringList KvScriptCompletions(const QStringList& names, const QString& prefix);
