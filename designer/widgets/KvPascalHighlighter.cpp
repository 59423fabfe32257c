/*
 * Colours one line of script at a time in a single pass from left to right. Each branch of the
 * scan consumes a whole token and moves p past it, so comment openers inside quoted text, or
 * quotes inside comments, are not seen as such. Only an open comment outlives the line: it is
 * stored as the block state and picked up when the next line is coloured.
 */
#include "designer/widgets/KvPascalHighlighter.h"

#include "platform/script/KvScriptLexer.h"

#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtGui/QTextDocument>

namespace {

bool identStart(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool identPart(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }
bool hexDigit(QChar c) {
  return c.isDigit() || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
         (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

}  // namespace

KvPascalHighlighter::KvPascalHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
  // A document reports its edits only once it has a layout; an editor gives
  // it one, a bare document gets the default one here.
  if (document) document->documentLayout();
  keyword_.setFontWeight(QFont::Bold);
  keyword_.setForeground(QColor(0, 0, 128));
  string_.setForeground(QColor(0, 0, 255));
  number_.setForeground(QColor(0, 128, 128));
  comment_.setForeground(QColor(0, 128, 0));
  comment_.setFontItalic(true);
}

void KvPascalHighlighter::highlightBlock(const QString& text) {
  const int n = int(text.size());
  int p = 0;
  // Looking past the end gives a null character, which matches none of the tests, so the lookahead
  // below needs no length checks.
  auto at = [&](int k) { return k < n ? text[k] : QChar(); };
  // A comment left open by the line above goes on first.
  int state = previousBlockState() < 0 ? sNormal : previousBlockState();
  // Colours from the given position through the closer that fits the state, and moves p behind it.
  // For "x } y" inside a brace comment the closer is at 2, so three characters are coloured and p
  // becomes 3. Without a closer the rest of the line is coloured and the state stays open for the
  // next line.
  auto closeComment = [&](int from) {
    const QString closer = state == sBraceComment ? QStringLiteral("}") : QStringLiteral("*)");
    const int end = int(text.indexOf(closer, from));
    if (end < 0) {
      setFormat(from, n - from, comment_);
      p = n;
      return;
    }
    setFormat(from, end + int(closer.size()) - from, comment_);
    p = end + int(closer.size());
    state = sNormal;
  };
  if (state != sNormal) closeComment(0);
  while (p < n) {
    const QChar c = text[p];
    // A line comment ends with its line, so the state stays sNormal and nothing is carried on.
    if (c == QLatin1Char('/') && at(p + 1) == QLatin1Char('/')) {
      setFormat(p, n - p, comment_);
      break;
    }
    if (c == QLatin1Char('{')) {
      state = sBraceComment;
      closeComment(p);
      continue;
    }
    // closeComment is not used here because it would search from the opener itself and take the
    // star of "(*" for part of the closer.
    if (c == QLatin1Char('(') && at(p + 1) == QLatin1Char('*')) {
      state = sParenComment;
      const int from = p;
      // The closer may not reuse the opener's star: "(*)" stays open.
      const int end = int(text.indexOf(QStringLiteral("*)"), p + 2));
      if (end < 0) {
        setFormat(from, n - from, comment_);
        p = n;
      } else {
        setFormat(from, end + 2 - from, comment_);
        p = end + 2;
        state = sNormal;
      }
      continue;
    }
    if (c == QLatin1Char('\'') || c == QLatin1Char('#')) {
      // One text: quoted runs and #char codes written next to each other.
      const int from = p;
      while (p < n) {
        if (text[p] == QLatin1Char('\'')) {
          ++p;
          while (p < n) {
            if (text[p] == QLatin1Char('\'')) {
              // A doubled quote is a quote character within the text: 'it''s' is one run of seven
              // characters. A quote left open colours up to the end of the line and does not
              // affect the next.
              if (at(p + 1) == QLatin1Char('\'')) {
                p += 2;
                continue;
              }
              ++p;
              break;
            }
            ++p;
          }
        } else if (text[p] == QLatin1Char('#') && (at(p + 1).isDigit() || at(p + 1) == QLatin1Char('$'))) {
          ++p;
          if (at(p) == QLatin1Char('$')) {
            ++p;
            while (p < n && hexDigit(text[p])) ++p;
          } else {
            while (p < n && text[p].isDigit()) ++p;
          }
        } else {
          break;
        }
      }
      // Nothing was consumed, so p must be moved by hand or the outer loop would never end.
      if (p == from) ++p;  // a lone '#'
      else setFormat(from, p - from, string_);
      continue;
    }
    if (c.isDigit() || (c == QLatin1Char('$') && hexDigit(at(p + 1)))) {
      const int from = p;
      if (c == QLatin1Char('$')) {
        ++p;
        while (p < n && hexDigit(text[p])) ++p;
      } else {
        while (p < n && text[p].isDigit()) ++p;
        // The point belongs to the number only if a digit follows; in the range 1..5 the 1 and the
        // 5 are coloured separately and the points are not.
        if (at(p) == QLatin1Char('.') && at(p + 1).isDigit()) {
          ++p;
          while (p < n && text[p].isDigit()) ++p;
        }
        // An exponent needs a digit, with or without a sign before it. In 1.5e-3 the step of 2
        // passes "e-" and the loop takes the 3; in 2e only the 2 is a number and the e starts a
        // word.
        if ((at(p) == QLatin1Char('e') || at(p) == QLatin1Char('E')) &&
            (at(p + 1).isDigit() || ((at(p + 1) == QLatin1Char('+') || at(p + 1) == QLatin1Char('-')) &&
                                     at(p + 2).isDigit()))) {
          p += 2;
          while (p < n && text[p].isDigit()) ++p;
        }
      }
      setFormat(from, p - from, number_);
      continue;
    }
    // The whole word is consumed even when it is no keyword, so the digit in x1 is not coloured as
    // a number.
    if (identStart(c)) {
      const int from = p;
      while (p < n && identPart(text[p])) ++p;
      if (kvIsKeyword(text.mid(from, p - from))) setFormat(from, p - from, keyword_);
      continue;
    }
    ++p;
  }
  // When this value differs from the one stored before, QSyntaxHighlighter goes on to the next
  // line, so opening or closing a comment recolours the lines below it.
  setCurrentBlockState(state);
}
