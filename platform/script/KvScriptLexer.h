#pragma once
// Tokens of the PascalScript syntax: case-insensitive words, `//`, `{ }` and
// `(* *)` comments, '' inside quoted text, #13#10 characters.

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <vector>

enum class KvTok : unsigned char {
  End, Ident, Int, Float, Str,
  Plus, Minus, Star, Slash, Eq, Ne, Lt, Gt, Le, Ge, Assign, Dot, DotDot, Comma, Semi, Colon,
  LParen, RParen, LBrack, RBrack, Caret, At,
  // keywords
  And, Array, As, Begin, Case, Class, Const, Constructor, Destructor, Div, Do, Downto, Else, EndKw, Except,
  Finally, For, Function, Goto, If, In, Is, Label, Mod, Nil, Not, Of, Or, Procedure, Program, Raise, Record,
  Repeat, Set, Shl, Shr, Then, To, Try, Type, Unit, Until, Uses, Var, While, With, Xor,
};

struct KvToken {
  KvTok kind = KvTok::End;
  QString text;   // identifier as written, or the text of a string
  QString upper;  // identifier in upper case
  qint64 i = 0;
  double d = 0;
  int line = 1, col = 1;
};

struct KvLexError {
  QString message;
  int line, col;
};

// Splits a script into tokens; throws KvLexError on a bad character or an
// unterminated text or comment.
std::vector<KvToken> kvTokenize(const QString& text);
QString kvTokenText(KvTok kind);
// The reserved words, upper case (for editors that colour them).
QStringList kvKeywords();
// Whether a word (any case) is a reserved word.
bool kvIsKeyword(const QString& word);
