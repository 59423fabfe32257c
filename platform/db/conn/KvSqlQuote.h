#pragma once
// Quoting of values and names written into SQL text. With a connection the
// client library's escaping is used (it knows the encoding and the server's
// string settings); without one the standard-conforming form is written.

#include <QtCore/QString>

struct pg_conn;

namespace KvSqlQuote {

// A string literal: 'it''s', or E'a\\b' when the text holds a backslash.
QString literal(const QString& text, pg_conn* conn = nullptr);
// One identifier in double quotes.
QString identifier(const QString& name, pg_conn* conn = nullptr);
// A possibly qualified name ("schema.table"): each part quoted on its own.
QString qualifiedName(const QString& name, pg_conn* conn = nullptr);

}  // namespace KvSqlQuote
