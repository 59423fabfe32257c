/*
 * Cuts a script into tokens in one pass from left to right and answers questions about reserved
 * words. Each round of kvTokenize skips blanks and comments, notes the start position, then
 * chooses by the first character between word, number, text and symbol. The token list ends with
 * an End token that carries the position of the end of the text. Words are looked up in upper case
 * in one table, which the keyword functions and kvTokenText share. Lexical errors are thrown as
 * KvLexError and no partial list is returned.
 */
#include "platform/script/KvScriptLexer.h"

#include <QtCore/QHash>

namespace {

// Built on first use. Keys must be upper case, because callers convert the word before the lookup;
// a word missing here is read as an identifier. END maps to EndKw, since End marks the end of the
// text.
const QHash<QString, KvTok>& keywords() {
  static const QHash<QString, KvTok> k = {
      {QStringLiteral("AND"), KvTok::And},           {QStringLiteral("ARRAY"), KvTok::Array},
      {QStringLiteral("AS"), KvTok::As},             {QStringLiteral("BEGIN"), KvTok::Begin},
      {QStringLiteral("CASE"), KvTok::Case},         {QStringLiteral("CLASS"), KvTok::Class},
      {QStringLiteral("CONST"), KvTok::Const},       {QStringLiteral("CONSTRUCTOR"), KvTok::Constructor},
      {QStringLiteral("DESTRUCTOR"), KvTok::Destructor}, {QStringLiteral("DIV"), KvTok::Div},
      {QStringLiteral("DO"), KvTok::Do},             {QStringLiteral("DOWNTO"), KvTok::Downto},
      {QStringLiteral("ELSE"), KvTok::Else},         {QStringLiteral("END"), KvTok::EndKw},
      {QStringLiteral("EXCEPT"), KvTok::Except},     {QStringLiteral("FINALLY"), KvTok::Finally},
      {QStringLiteral("FOR"), KvTok::For},           {QStringLiteral("FUNCTION"), KvTok::Function},
      {QStringLiteral("GOTO"), KvTok::Goto},         {QStringLiteral("IF"), KvTok::If},
      {QStringLiteral("IN"), KvTok::In},             {QStringLiteral("IS"), KvTok::Is},
      {QStringLiteral("LABEL"), KvTok::Label},       {QStringLiteral("MOD"), KvTok::Mod},
      {QStringLiteral("NIL"), KvTok::Nil},           {QStringLiteral("NOT"), KvTok::Not},
      {QStringLiteral("OF"), KvTok::Of},             {QStringLiteral("OR"), KvTok::Or},
      {QStringLiteral("PROCEDURE"), KvTok::Procedure}, {QStringLiteral("PROGRAM"), KvTok::Program},
      {QStringLiteral("RAISE"), KvTok::Raise},       {QStringLiteral("RECORD"), KvTok::Record},
      {QStringLiteral("REPEAT"), KvTok::Repeat},     {QStringLiteral("SET"), KvTok::Set},
      {QStringLiteral("SHL"), KvTok::Shl},           {QStringLiteral("SHR"), KvTok::Shr},
      {QStringLiteral("THEN"), KvTok::Then},         {QStringLiteral("TO"), KvTok::To},
      {QStringLiteral("TRY"), KvTok::Try},           {QStringLiteral("TYPE"), KvTok::Type},
      {QStringLiteral("UNIT"), KvTok::Unit},         {QStringLiteral("UNTIL"), KvTok::Until},
      {QStringLiteral("USES"), KvTok::Uses},         {QStringLiteral("VAR"), KvTok::Var},
      {QStringLiteral("WHILE"), KvTok::While},       {QStringLiteral("WITH"), KvTok::With},
      {QStringLiteral("XOR"), KvTok::Xor},
  };
  return k;
}

}  // namespace

// The order is that of the hash, so it is not alphabetical.
QStringList kvKeywords() { return keywords().keys(); }

bool kvIsKeyword(const QString& word) { return keywords().contains(word.toUpper()); }

QString kvTokenText(KvTok kind) {
  switch (kind) {
    case KvTok::End: return QStringLiteral("end of text");
    case KvTok::Ident: return QStringLiteral("identifier");
    case KvTok::Int:
    case KvTok::Float: return QStringLiteral("number");
    case KvTok::Str: return QStringLiteral("string");
    case KvTok::Plus: return QStringLiteral("'+'");
    case KvTok::Minus: return QStringLiteral("'-'");
    case KvTok::Star: return QStringLiteral("'*'");
    case KvTok::Slash: return QStringLiteral("'/'");
    case KvTok::Eq: return QStringLiteral("'='");
    case KvTok::Ne: return QStringLiteral("'<>'");
    case KvTok::Lt: return QStringLiteral("'<'");
    case KvTok::Gt: return QStringLiteral("'>'");
    case KvTok::Le: return QStringLiteral("'<='");
    case KvTok::Ge: return QStringLiteral("'>='");
    case KvTok::Assign: return QStringLiteral("':='");
    case KvTok::Dot: return QStringLiteral("'.'");
    case KvTok::DotDot: return QStringLiteral("'..'");
    case KvTok::Comma: return QStringLiteral("','");
    case KvTok::Semi: return QStringLiteral("';'");
    case KvTok::Colon: return QStringLiteral("':'");
    case KvTok::LParen: return QStringLiteral("'('");
    case KvTok::RParen: return QStringLiteral("')'");
    case KvTok::LBrack: return QStringLiteral("'['");
    case KvTok::RBrack: return QStringLiteral("']'");
    case KvTok::Caret: return QStringLiteral("'^'");
    case KvTok::At: return QStringLiteral("'@'");
    default: break;
  }
  // The table is keyed by word, so a keyword's kind is found by searching the values. No two words
  // share a kind, so the first hit is the answer.
  for (auto it = keywords().cbegin(); it != keywords().cend(); ++it)
    if (it.value() == kind) return QLatin1Char('\'') + it.key().toLower() + QLatin1Char('\'');
  return QStringLiteral("token");
}

std::vector<KvToken> kvTokenize(const QString& src) {
  std::vector<KvToken> out;
  const int n = int(src.size());
  // lineStart is the index of the line's first character, so p - lineStart + 1 is a column counted
  // from 1.
  int p = 0, line = 1, lineStart = 0;
  // Gives a null character past the end, so looking ahead needs no bounds check.
  auto at = [&](int k) -> QChar { return k < n ? src[k] : QChar(); };
  auto newline = [&](int k) { ++line; lineStart = k + 1; };
  while (true) {
    // blanks and comments
    while (p < n) {
      QChar c = src[p];
      // Must come before the isSpace test, which would also accept the line feed but not count the
      // line.
      if (c == u'\n') { newline(p); ++p; continue; }
      if (c.isSpace()) { ++p; continue; }
      if (c == u'/' && at(p + 1) == u'/') {
        while (p < n && src[p] != u'\n') ++p;
        // The line feed is left in place for the next round to count.
        continue;
      }
      // Comments do not nest: the first matching closer ends one, and the closer of the other kind
      // is plain text inside it.
      if (c == u'{' || (c == u'(' && at(p + 1) == u'*')) {
        bool brace = c == u'{';
        // The opening position is kept, so that an unclosed comment is reported where it starts,
        // not at the end of the script.
        int sl = line, sc = p - lineStart + 1;
        // Both characters of "(*" are passed, so that "(*)" does not close itself with its own
        // star.
        p += brace ? 1 : 2;
        bool closed = false;
        while (p < n) {
          if (src[p] == u'\n') newline(p);
          if (brace && src[p] == u'}') { ++p; closed = true; break; }
          if (!brace && src[p] == u'*' && at(p + 1) == u')') { p += 2; closed = true; break; }
          ++p;
        }
        if (!closed) throw KvLexError{QStringLiteral("Niezakończony komentarz"), sl, sc};
        continue;
      }
      break;
    }
    KvToken t;
    t.line = line;
    t.col = p - lineStart + 1;
    if (p >= n) {
      out.push_back(t);
      return out;
    }
    QChar c = src[p];
    // Letters are meant in the Unicode sense, so Polish letters can stand in names.
    if (c.isLetter() || c == u'_') {
      int b = p;
      while (p < n && (src[p].isLetterOrNumber() || src[p] == u'_')) ++p;
      t.text = src.mid(b, p - b);
      t.upper = t.text.toUpper();
      auto k = keywords().constFind(t.upper);
      t.kind = k == keywords().constEnd() ? KvTok::Ident : *k;
      out.push_back(std::move(t));
      continue;
    }
    // A '$' with no letter or digit after it is left to the symbol switch, which rejects it. One
    // followed by a letter that is no hex digit, as in $G, gets in here and fails as a bad number.
    if (c.isDigit() || (c == u'$' && at(p + 1).isLetterOrNumber())) {
      int b = p;
      if (c == u'$') {
        ++p;
        while (p < n && (src[p].isDigit() || (src[p].toLower() >= u'a' && src[p].toLower() <= u'f'))) ++p;
        bool ok = false;
        // Read as unsigned and then cast, so that full 64-bit patterns fit: $FFFFFFFFFFFFFFFF
        // becomes -1. A larger value is an error.
        t.i = qint64(src.mid(b + 1, p - b - 1).toULongLong(&ok, 16));
        if (!ok) throw KvLexError{QStringLiteral("Nieprawidłowa liczba"), t.line, t.col};
        t.kind = KvTok::Int;
        out.push_back(std::move(t));
        continue;
      }
      while (p < n && src[p].isDigit()) ++p;
      bool isFloat = false;
      // The point needs a digit after it, so 1..5 splits into 1, '..' and 5.
      if (p < n && src[p] == u'.' && at(p + 1).isDigit()) {
        isFloat = true;
        ++p;
        while (p < n && src[p].isDigit()) ++p;
      }
      // An exponent needs a digit, with or without a sign before it. In 2end the number stops at 2
      // and the word end follows.
      if (p < n && (src[p] == u'e' || src[p] == u'E') &&
          (at(p + 1).isDigit() || ((at(p + 1) == u'+' || at(p + 1) == u'-') && at(p + 2).isDigit()))) {
        isFloat = true;
        // Passes the 'e' and the sign or first digit; the loop takes the rest.
        p += 2;
        while (p < n && src[p].isDigit()) ++p;
      }
      QString num = src.mid(b, p - b);
      bool ok = false;
      if (isFloat) {
        t.kind = KvTok::Float;
        t.d = num.toDouble(&ok);
      } else {
        t.kind = KvTok::Int;
        t.i = num.toLongLong(&ok);
        // A whole number too large for 64 bits becomes a Float: 9223372036854775808 is one above
        // the limit.
        if (!ok) { t.kind = KvTok::Float; t.d = num.toDouble(&ok); }
      }
      if (!ok) throw KvLexError{QStringLiteral("Nieprawidłowa liczba"), t.line, t.col};
      out.push_back(std::move(t));
      continue;
    }
    if (c == u'\'' || c == u'#') {
      // A text: quoted parts and #nn characters written next to each other.
      QString s;
      // Adjacent parts join into one token: 'a'#13#10'b' is a single text of four characters. A
      // blank between parts ends it.
      while (p < n && (src[p] == u'\'' || src[p] == u'#')) {
        if (src[p] == u'#') {
          ++p;
          int b = p;
          int base = 10;
          // Restarts the digits after the '$'. The hex loop accepts other letters as well, so #$0G
          // fails as a bad code and is not split into a code and a word.
          if (p < n && src[p] == u'$') { base = 16; ++p; b = p; }
          while (p < n && (base == 16 ? src[p].isLetterOrNumber() : src[p].isDigit())) ++p;
          bool ok = false;
          uint code = src.mid(b, p - b).toUInt(&ok, base);
          if (!ok) throw KvLexError{QStringLiteral("Nieprawidłowy kod znaku"), t.line, t.col};
          // Goes through UCS-4, so a code above 65535 becomes a surrogate pair: #128512 adds two
          // QChars.
          s += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
        } else {
          ++p;
          bool closed = false;
          while (p < n) {
            if (src[p] == u'\'') {
              // A doubled quote is one quote inside the text, so 'it''s' reads as it's and '''' as
              // a single quote.
              if (at(p + 1) == u'\'') { s += u'\''; p += 2; continue; }
              ++p;
              closed = true;
              break;
            }
            // Quoted text cannot run over a line end, so the line counter needs no update here.
            // The error points to the start of the whole token.
            if (src[p] == u'\n') break;
            s += src[p++];
          }
          if (!closed) throw KvLexError{QStringLiteral("Niezakończony tekst"), t.line, t.col};
        }
      }
      t.kind = KvTok::Str;
      t.text = s;
      out.push_back(std::move(t));
      continue;
    }
    // The first character is already passed, so at(p) in the switch is the one after it. The
    // two-character symbols are tried first, or ':=' would come out as ':' and '='.
    ++p;
    switch (c.unicode()) {
      case '+': t.kind = KvTok::Plus; break;
      case '-': t.kind = KvTok::Minus; break;
      case '*': t.kind = KvTok::Star; break;
      case '/': t.kind = KvTok::Slash; break;
      case '=': t.kind = KvTok::Eq; break;
      case '<':
        if (at(p) == u'>') { ++p; t.kind = KvTok::Ne; }
        else if (at(p) == u'=') { ++p; t.kind = KvTok::Le; }
        else t.kind = KvTok::Lt;
        break;
      case '>':
        if (at(p) == u'=') { ++p; t.kind = KvTok::Ge; }
        else t.kind = KvTok::Gt;
        break;
      case ':':
        if (at(p) == u'=') { ++p; t.kind = KvTok::Assign; }
        else t.kind = KvTok::Colon;
        break;
      case '.':
        if (at(p) == u'.') { ++p; t.kind = KvTok::DotDot; }
        else t.kind = KvTok::Dot;
        break;
      case ',': t.kind = KvTok::Comma; break;
      case ';': t.kind = KvTok::Semi; break;
      case '(': t.kind = KvTok::LParen; break;
      case ')': t.kind = KvTok::RParen; break;
      case '[': t.kind = KvTok::LBrack; break;
      case ']': t.kind = KvTok::RBrack; break;
      case '^': t.kind = KvTok::Caret; break;
      case '@': t.kind = KvTok::At; break;
      default: throw KvLexError{QStringLiteral("Nieprawidłowy znak '%1'").arg(c), t.line, t.col};
    }
    out.push_back(std::move(t));
  }
}
