/*
 * Scans the text once from left to right, and the first character of each token decides which
 * branch reads it. Each branch moves the offset past what it consumed, then the token is appended
 * with its starting position. Quoted texts and names lose their quotes here, and a closing End
 * token marks the end for the reader.
 */
#include "platform/db/expr/KvExprLexer.h"

#include "platform/db/expr/KvExprError.h"

namespace {

bool isNameStart(QChar c) { return c.isLetter() || c == u'_' || c == u'$' || c == u'#' || c == u'@'; }
bool isNamePart(QChar c) { return isNameStart(c) || c.isDigit(); }
// Numbers take ASCII digits, whereas isNamePart also accepts decimal digits of other scripts.
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

}  // namespace

std::vector<KvExprToken> kvExprTokenize(const QString &text) {
  std::vector<KvExprToken> tokens;
  const qsizetype n = text.size();
  qsizetype i = 0;
  while (i < n) {
    const QChar c = text[i];
    if (c.isSpace()) {
      ++i;
      continue;
    }
    KvExprToken t;
    t.position = int(i);
    if (c == u'\'') {
      // 'text' with '' standing for one quote
      t.kind = KvExprToken::String;
      ++i;
      for (;;) {
        // The error points at the opening quote, not at the end of the text where the scan
        // stopped.
        if (i >= n) throw EKvExprError::syntax(QStringLiteral("niezakończony tekst"), t.position);
        if (text[i] == u'\'') {
          // The doubled quote is tested before the closing one, so 'it''s' yields it's as one
          // token.
          if (i + 1 < n && text[i + 1] == u'\'') {
            t.text += u'\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        t.text += text[i++];
      }
    } else if (c == u'"' || c == u'[') {
      // "Field Name" ("" for a quote) or [Field Name]
      const QChar close = c == u'"' ? u'"' : u']';
      t.kind = KvExprToken::QuotedName;
      ++i;
      for (;;) {
        if (i >= n) throw EKvExprError::syntax(QStringLiteral("niezakończona nazwa pola"), t.position);
        if (text[i] == close) {
          // Doubling works for the double quote alone; the first ']' ends a bracketed name, which
          // therefore cannot contain one.
          if (close == u'"' && i + 1 < n && text[i + 1] == u'"') {
            t.text += u'"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        t.text += text[i++];
      }
      // An empty name is refused, while an empty text '' is a valid token.
      if (t.text.isEmpty()) throw EKvExprError::syntax(QStringLiteral("pusta nazwa pola"), t.position);
    } else if (isDigit(c) || (c == u'.' && i + 1 < n && isDigit(text[i + 1]))) {
      t.kind = KvExprToken::Number;
      const qsizetype start = i;
      while (i < n && isDigit(text[i])) ++i;
      // Digits after the point are optional, so "5." is one number.
      if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && isDigit(text[i])) ++i;
      }
      if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        // The look-ahead in j accepts an exponent when a digit follows. "1e5" is one number; for
        // "2e" the offset stays on the 'e' and the next check raises.
        qsizetype j = i + 1;
        if (j < n && (text[j] == u'+' || text[j] == u'-')) ++j;
        if (j < n && isDigit(text[j])) {
          i = j;
          while (i < n && isDigit(text[i])) ++i;
        }
      }
      // A number running straight into a name is an error rather than two tokens: "12abc" is
      // reported as '12a'.
      if (i < n && isNameStart(text[i]))
        throw EKvExprError::syntax(QStringLiteral("nieprawidłowa liczba '%1'").arg(text.mid(start, i - start + 1)),
                                   t.position);
      t.text = text.mid(start, i - start);
    } else if (isNameStart(c)) {
      t.kind = KvExprToken::Name;
      const qsizetype start = i;
      while (i < n && isNamePart(text[i])) ++i;
      t.text = text.mid(start, i - start);
    } else {
      t.kind = KvExprToken::Symbol;
      static const char *const two[] = {"<>", "!=", "<=", ">=", "||"};
      bool matched = false;
      if (i + 1 < n) {
        // Pairs are tried before single characters, otherwise "<=" would split into "<" and "=". A
        // lone '!' or '|' is in neither list and raises.
        for (const char *s : two) {
          if (text[i] == QLatin1Char(s[0]) && text[i + 1] == QLatin1Char(s[1])) {
            t.text = QString::fromLatin1(s, 2);
            i += 2;
            matched = true;
            break;
          }
        }
      }
      if (!matched) {
        if (!QStringView(u"()=<>+-*/,{}.").contains(c))
          throw EKvExprError::syntax(QStringLiteral("nieoczekiwany znak '%1'").arg(c), t.position);
        t.text = QString(c);
        ++i;
      }
    }
    tokens.push_back(std::move(t));
  }
  KvExprToken end;
  end.position = int(n);
  tokens.push_back(end);
  return tokens;
}
