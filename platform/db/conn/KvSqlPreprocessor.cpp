/*
 * Rewrites SQL text in two passes that share one scanner. walk() copies literals, quoted
 * identifiers, comments and whole words straight to the output and offers the remaining positions
 * to a callback, which either writes a replacement and returns the length it used up, or returns
 * 0. expandMacros() uses it for macro markers, escapes and conditional blocks, calling itself for
 * the body of a kept block; bindParams() uses it to number parameters. Parameters that come from a
 * macro's text are bound only when bindParams() runs on the expanded text.
 */
#include "platform/db/conn/KvSqlPreprocessor.h"

#include "platform/db/conn/KvDbError.h"
#include "platform/db/conn/KvSqlQuote.h"

namespace {

bool identStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool identChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

// Walks the text; copies what is not code unchanged into `out` and calls
// `code(i)` at every code position. `code` returns the number of characters it
// consumed (and wrote), or 0 to let the walker copy one character.
template <typename Code>
void walk(const QString& s, QString& out, Code code) {
  const int n = s.size();
  int i = 0;
  auto copyUntil = [&](int end) {
    out += QStringView(s).mid(i, end - i);
    i = end;
  };
  while (i < n) {
    const QChar c = s[i];
    const QChar next = i + 1 < n ? s[i + 1] : QChar();
    if (c == QLatin1Char('\'')) {  // string literal, '' doubles a quote
      bool backslash = false;
      // A backslash escapes only when the E is a word of its own: in E'a\'b' the middle quote is
      // skipped, while in typE'...' the E ends a longer word and the backslash is an ordinary
      // character.
      if (i > 0 && (s[i - 1] == QLatin1Char('E') || s[i - 1] == QLatin1Char('e')) &&
          (i < 2 || !identChar(s[i - 2])))
        backslash = true;
      int j = i + 1;
      while (j < n) {
        if (backslash && s[j] == QLatin1Char('\\')) {
          j += 2;
          continue;
        }
        if (s[j] == QLatin1Char('\'')) {
          if (j + 1 < n && s[j + 1] == QLatin1Char('\'')) {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      // The scan can run past the end, by an unclosed literal or a last backslash that skips two
      // characters; qMin then makes the rest of the text part of the literal.
      copyUntil(qMin(n, j + 1));
    } else if (c == QLatin1Char('"')) {  // quoted identifier
      int j = i + 1;
      while (j < n) {
        if (s[j] == QLatin1Char('"')) {
          if (j + 1 < n && s[j + 1] == QLatin1Char('"')) {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      copyUntil(qMin(n, j + 1));
    } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
      int j = s.indexOf(QLatin1Char('\n'), i);
      copyUntil(j < 0 ? n : j);
    } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {  // comments nest
      int depth = 0, j = i;
      while (j < n) {
        if (s[j] == QLatin1Char('/') && j + 1 < n && s[j + 1] == QLatin1Char('*')) {
          ++depth;
          j += 2;
        } else if (s[j] == QLatin1Char('*') && j + 1 < n && s[j + 1] == QLatin1Char('/')) {
          j += 2;
          if (--depth == 0) break;
        } else {
          ++j;
        }
      }
      copyUntil(qMin(n, j));
    } else if (c == QLatin1Char('$') && (i == 0 || !identChar(s[i - 1])) &&
               (next == QLatin1Char('$') || identStart(next))) {
      // dollar quoting: $tag$ ... $tag$ (a $ after an identifier belongs to it)
      int j = i + 1;
      while (j < n && identChar(s[j]) && s[j] != QLatin1Char('$')) ++j;
      // "$$" gives the tag "$$" and "$fn$" the tag "$fn$"; the search for the same tag starts
      // behind the opening one, and without a match the rest of the text is copied. A "$name" with
      // no second $ opens no quote, so just that word is copied.
      if (j < n && s[j] == QLatin1Char('$')) {
        const QString tag = s.mid(i, j - i + 1);
        int end = s.indexOf(tag, j + 1);
        copyUntil(end < 0 ? n : end + tag.size());
      } else {
        copyUntil(j);
      }
    } else if (identStart(c)) {  // a whole word: keeps "x:y" and E'' apart
      int j = i + 1;
      while (j < n && identChar(s[j])) ++j;
      copyUntil(j);
    } else {
      // The callback has already written its replacement when it returns a length, so only the
      // position moves here.
      const int used = code(i);
      if (used > 0)
        i += used;
      else
        copyUntil(i + 1);
    }
  }
}

// Returns the index just past the name, or from itself when there is none. Unlike identChar, a $
// ends the name: ":id$" names "id".
int readName(const QString& s, int from) {
  int j = from;
  while (j < s.size() && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('_'))) ++j;
  return j;
}

// Tells a marker from an operator by the character before it: in "a&b" or "(x)&y" the & stays an
// operator, in "= &b" it starts a macro. A doubled && or !! starts none either.
bool macroMayFollow(const QString& s, int i) {
  if (i == 0) return true;
  const QChar p = s[i - 1];
  return !(identChar(p) || p == QLatin1Char(')') || p == QLatin1Char(']') || p == QLatin1Char('&') ||
           p == QLatin1Char('!') || p == QLatin1Char('"') || p == QLatin1Char('\''));
}

bool isMacroAt(const QString& s, int i) {
  const QChar c = s[i];
  return (c == QLatin1Char('&') || c == QLatin1Char('!')) && i + 1 < s.size() && identStart(s[i + 1]) &&
         macroMayFollow(s, i);
}

void addUnique(QStringList& list, const QString& name) {
  for (const QString& n : list)
    if (n.compare(name, Qt::CaseInsensitive) == 0) return;
  list << name;
}

QString renderEscape(const QString& kind, QString body, pg_conn* conn) {
  body = body.trimmed();
  // The quotes are optional: {s it's} and {s 'it''s'} both come down to it's before being quoted
  // again. The size test keeps a lone quote from counting as both the opening and the closing one.
  if (body.size() >= 2 && body.startsWith(QLatin1Char('\'')) && body.endsWith(QLatin1Char('\'')))
    body = body.mid(1, body.size() - 2).replace(QLatin1String("''"), QLatin1String("'"));
  if (kind == QLatin1String("s")) return KvSqlQuote::literal(body, conn);
  if (kind == QLatin1String("d")) return QStringLiteral("CAST(%1 AS date)").arg(KvSqlQuote::literal(body, conn));
  if (kind == QLatin1String("t")) return QStringLiteral("CAST(%1 AS time)").arg(KvSqlQuote::literal(body, conn));
  if (kind == QLatin1String("dt"))
    return QStringLiteral("CAST(%1 AS timestamp)").arg(KvSqlQuote::literal(body, conn));
  if (kind == QLatin1String("e")) {
    bool ok = false;
    // The conversion only checks the number; the text itself is written, so no digits are lost to
    // rounding.
    body.toDouble(&ok);
    if (!ok) throw KvDbError(KvDbError::Kind::Usage, QStringLiteral("Błędna liczba w {e %1}").arg(body));
    return body;
  }
  // "l": Boolean
  const QString b = body.toLower();
  if (b == QLatin1String("true") || b == QLatin1String("t") || b == QLatin1String("1")) return QStringLiteral("TRUE");
  if (b == QLatin1String("false") || b == QLatin1String("f") || b == QLatin1String("0")) return QStringLiteral("FALSE");
  throw KvDbError(KvDbError::Kind::Usage, QStringLiteral("Błędna wartość logiczna w {l %1}").arg(body));
}

// "{kind body}" at i: returns the length consumed and sets `kind`/`body`, or 0.
int readEscape(const QString& s, int i, QString& kind, QString& body) {
  // The white space required after the key separates {d ...} from {dt ...}, so the order of this
  // table does not matter.
  static const char* kinds[] = {"dt", "s", "d", "t", "e", "l"};
  for (const char* k : kinds) {
    const QLatin1String key(k);
    if (QStringView(s).mid(i + 1).startsWith(key, Qt::CaseInsensitive) && i + 1 + key.size() < s.size() &&
        s[i + 1 + key.size()].isSpace()) {
      // The body ends at the first closing brace, even one inside quotes. For "{d 2024-01-31}" at
      // 0, close is 13, the body is the 11 characters after the key and the length returned is 14.
      const int close = s.indexOf(QLatin1Char('}'), i);
      if (close < 0) return 0;
      kind = key;
      body = s.mid(i + 1 + key.size(), close - i - 1 - key.size());
      return close - i + 1;
    }
  }
  return 0;
}

// "{IF &NAME}" at i: the length of the marker and the macro's name, or 0.
int readIfMarker(const QString& s, int i, QString& name) {
  QStringView rest = QStringView(s).mid(i);
  if (!rest.startsWith(QLatin1String("{IF"), Qt::CaseInsensitive) || rest.size() < 4 || !rest[3].isSpace()) return 0;
  int j = i + 3;
  while (j < s.size() && s[j].isSpace()) ++j;
  if (j + 1 >= s.size() || (s[j] != QLatin1Char('&') && s[j] != QLatin1Char('!')) || !identStart(s[j + 1])) return 0;
  const int end = readName(s, j + 1);
  int k = end;
  while (k < s.size() && s[k].isSpace()) ++k;
  if (k >= s.size() || s[k] != QLatin1Char('}')) return 0;
  // Set once the whole marker has matched: "{IF &A}" at 0 gives end and k 6, the name "A" and the
  // length 7.
  name = s.mid(j + 1, end - j - 1);
  return k - i + 1;
}

bool isEndIfAt(const QString& s, int i) { return QStringView(s).mid(i).startsWith(QLatin1String("{FI}"), Qt::CaseInsensitive); }

// The position of the "{FI}" that closes a block whose body starts at `from`
// (markers inside literals, identifiers and comments do not count; blocks
// nest), or -1.
int findEndIf(const QString& s, int from) {
  const QString body = s.mid(from);
  int depth = 0, found = -1;
  QString scratch;
  walk(body, scratch, [&](int i) -> int {
    // walk() cannot be stopped early, so once the end is found the remaining positions are just
    // passed over.
    if (found >= 0 || body[i] != QLatin1Char('{')) return 0;
    QString name;
    if (const int used = readIfMarker(body, i, name)) {
      ++depth;
      return used;
    }
    if (isEndIfAt(body, i)) {
      // In "{IF &B} x {FI} y {FI}" the first {FI} brings depth back to 0 and the second is the one
      // sought.
      if (depth == 0) found = i;
      else --depth;
      return 4;
    }
    return 0;
  });
  return found < 0 ? -1 : from + found;
}

}  // namespace

KvSqlPreprocessor::Expanded KvSqlPreprocessor::expandMacros(const QString& sql,
                                                            const std::function<QString(const QString&)>& render,
                                                            pg_conn* conn) {
  Expanded r;
  r.sql.reserve(sql.size());
  walk(sql, r.sql, [&](int i) -> int {
    if (isMacroAt(sql, i)) {
      const int end = readName(sql, i + 1);
      const QString name = sql.mid(i + 1, end - i - 1);
      addUnique(r.macros, name);
      // The macro's text goes in as it is and is not scanned again, so markers and escapes inside
      // it stay unexpanded.
      r.sql += render ? render(name) : sql.mid(i, end - i);
      return end - i;
    }
    if (sql[i] == QLatin1Char('{')) {
      // "{IF &NAME} ... {FI}": the text between is kept only when the macro
      // renders some text.
      QString ifName;
      if (const int marker = readIfMarker(sql, i, ifName)) {
        addUnique(r.macros, ifName);
        // Only the marker is copied and the walk goes on into the body, so names in all blocks are
        // collected. With render, the names inside a dropped block are not.
        if (!render) {
          r.sql += sql.mid(i, marker);
          return marker;
        }
        const int close = findEndIf(sql, i + marker);
        if (close < 0) throw KvDbError(KvDbError::Kind::Usage, QStringLiteral("Brak {FI} po {IF &%1}").arg(ifName));
        if (!render(ifName).trimmed().isEmpty()) {
          // Blocks nest a few levels at most; a deeper text is refused, not recursed into.
          static thread_local int depth = 0;
          if (depth >= 16) throw KvDbError(KvDbError::Kind::Usage, QStringLiteral("Zbyt głęboko zagnieżdżone {IF}"));
          // Counts nesting across the recursive calls of one thread, so a seventeenth level is
          // refused. The destructor lowers the count also when the inner call throws; otherwise
          // later calls on the thread would start too deep.
          struct Level {
            Level() { ++depth; }
            ~Level() { --depth; }
          } level;
          const Expanded inner = expandMacros(sql.mid(i + marker, close - i - marker), render, conn);
          r.sql += inner.sql;
          for (const QString& m : inner.macros) addUnique(r.macros, m);
        }
        // Skips marker, body and the four characters of "{FI}", whether the body was kept or not.
        return close + 4 - i;
      }
      // With render, a matched {FI} is consumed together with its block, so one met here has no
      // opening. Without render the closing marks of copied blocks do arrive here and must pass.
      if (render && isEndIfAt(sql, i))
        throw KvDbError(KvDbError::Kind::Usage, QStringLiteral("{FI} bez {IF}"));
      QString kind, body;
      if (const int used = readEscape(sql, i, kind, body)) {
        r.sql += renderEscape(kind.toLower(), body, conn);
        return used;
      }
    }
    return 0;
  });
  return r;
}

// The escapes are still rendered on the way, so a malformed {e ...} or {l ...} throws here as
// well.
QStringList KvSqlPreprocessor::macroNames(const QString& sql) { return expandMacros(sql, {}, nullptr).macros; }

// Numbers parameters by first appearance: "a = :Id OR b = :x OR c = :ID" becomes "a = $1 OR b = $2
// OR c = $1" with the params Id and x.
KvSqlPreprocessor::Bound KvSqlPreprocessor::bindParams(const QString& sql) {
  Bound r;
  r.sql.reserve(sql.size() + 8);
  walk(sql, r.sql, [&](int i) -> int {
    if (sql[i] != QLatin1Char(':')) return 0;
    // Both colons are taken at once; otherwise the second one in "::int" would read as a parameter
    // named int.
    if (i + 1 < sql.size() && sql[i + 1] == QLatin1Char(':')) {  // a cast
      r.sql += QLatin1String("::");
      return 2;
    }
    if (i + 1 >= sql.size() || !identStart(sql[i + 1])) return 0;
    const int end = readName(sql, i + 1);
    const QString name = sql.mid(i + 1, end - i - 1);
    int index = -1;
    for (int k = 0; k < r.params.size(); ++k)
      if (r.params[k].compare(name, Qt::CaseInsensitive) == 0) index = k;
    if (index < 0) {
      r.params << name;
      index = r.params.size() - 1;
    }
    r.sql += QLatin1Char('$') + QString::number(index + 1);
    return end - i;
  });
  return r;
}
