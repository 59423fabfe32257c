#pragma once
// Colours PascalScript text: reserved words (the script lexer's own table),
// quoted text with '' inside and #13 / #$0D characters, numbers, `//` line
// comments and `{ }` / `(* *)` comments that run across lines (the open
// comment is carried from block to block as the block state).

#include <QtGui/QSyntaxHighlighter>
#include <QtGui/QTextCharFormat>

class KvPascalHighlighter : public QSyntaxHighlighter {
  Q_OBJECT

 public:
  // Block states: what is still open at the end of a line.
  enum State { sNormal = 0, sBraceComment = 1, sParenComment = 2 };

  explicit KvPascalHighlighter(QTextDocument* document);

  const QTextCharFormat& KeywordFormat() const { return keyword_; }
  const QTextCharFormat& StringFormat() const { return string_; }
  const QTextCharFormat& NumberFormat() const { return number_; }
  const QTextCharFormat& CommentFormat() const { return comment_; }

 protected:
  void highlightBlock(const QString& text) override;

 private:
  QTextCharFormat keyword_;
  QTextCharFormat string_;
  QTextCharFormat number_;
  QTextCharFormat comment_;
};
