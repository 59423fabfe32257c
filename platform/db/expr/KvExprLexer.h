#pragma once
// Splits an expression text into tokens, each with its offset in the text.

#include <QtCore/QString>

#include <vector>

struct KvExprToken {
  enum Kind { End, Number, String, Name, QuotedName, Symbol };
  Kind kind = End;
  QString text;      // Number: digits as written; String/QuotedName: unquoted; Symbol: operator
  int position = 0;  // 0-based offset of the first character

  bool is(Kind k, QStringView t) const { return kind == k && text == t; }
  bool isSymbol(QStringView t) const { return kind == Symbol && text == t; }
  // A bare name equal to `word` without regard to case (keywords).
  bool isWord(QStringView word) const { return kind == Name && text.compare(word, Qt::CaseInsensitive) == 0; }
};

// Raises EKvExprError (syntax) for an unterminated text or name and for a
// character that starts no token.
std::vector<KvExprToken> kvExprTokenize(const QString &text);
