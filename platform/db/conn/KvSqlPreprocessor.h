#pragma once
// Turns a statement as the definitions store it into what the server runs:
//  1. expandMacros: "&NAME" and "!NAME" markers become the macro's text and the
//     escapes "{s X}" (string), "{d X}" (date), "{t X}" (time), "{dt X}"
//     (timestamp), "{e X}" (number) and "{l X}" (Boolean) become literals;
//     "{IF &NAME} ... {FI}" keeps the text between only when the macro renders
//     some text (blocks nest; a missing "{FI}" is an error);
//  2. bindParams: ":NAME" becomes "$n"; names compare without regard to case and
//     a repeated name is one parameter.
// String literals (also E'' and dollar quoting), quoted identifiers and comments
// are copied untouched, as are "::" casts.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

struct pg_conn;

namespace KvSqlPreprocessor {

struct Expanded {
  QString sql;
  QStringList macros;  // macro names in order of first use (first spelling)
};
// `render` gives the SQL text for a macro name (empty for an unknown macro);
// without it macro markers stay as they are and only the escapes are expanded.
Expanded expandMacros(const QString& sql, const std::function<QString(const QString&)>& render,
                      pg_conn* conn = nullptr);

struct Bound {
  QString sql;
  QStringList params;  // parameter i is $i+1 (first spelling of each name)
};
Bound bindParams(const QString& sql);

// The macro names a text refers to, without expanding.
QStringList macroNames(const QString& sql);

}  // namespace KvSqlPreprocessor
