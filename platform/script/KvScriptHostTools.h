#pragma once
// Host-side tools on an engine that change no script text.
//
// Identifier aliases: a word of the script that equals an alias (case
// ignored) compiles as the name it stands for. Only whole identifiers are
// renamed: strings, comments and longer words stay as written, and the text
// (and so every error position) is the one the host set.
//
// Replacing an object: the item registered under the name keeps its place and
// takes the new value, so code already compiled against it sees the new
// object.

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

class KvScriptEngine;
class QObject;

// (alias, name) pairs; replaces the engine's previous aliases. Used by the
// next compile.
void kvScriptSetIdentifierAliases(KvScriptEngine& engine, const QList<QPair<QString, QString>>& aliases);

// The object or variable registered on this engine under the name takes the
// object in place; a name not registered on this engine is added as an
// object. False when the name is registered here as something else (a
// constant, a function, a class), which is left alone.
bool kvScriptReplaceObject(KvScriptEngine& engine, const QString& name, QObject* object);
