#pragma once
// A compiled LIKE pattern: '%' any run of characters, '_' one character, the
// escape character (when given) makes the next character literal. Common
// shapes (exact, prefix, suffix, contains) skip the general matcher.

#include <QtCore/QChar>
#include <QtCore/QString>

#include <optional>
#include <vector>

class KvExprLike {
public:
  // Raises EKvExprError for an escape character at the end of the pattern or
  // an escape text longer than one character (checked by the caller).
  KvExprLike(const QString &pattern, std::optional<QChar> escape, Qt::CaseSensitivity cs);

  bool matches(const QString &text) const;

private:
  enum class Shape { Exact, Prefix, Suffix, Contains, General };
  struct Segment {
    enum Kind { Literal, One, Any } kind;
    QString text;  // Literal only; case-folded when case-insensitive
  };

  // One element of the general pattern: a literal character, '_' or '%'.
  struct Token {
    enum Kind : unsigned char { Char, One, Any } kind;
    QChar c;
  };
  bool matchGeneral(QStringView text) const;

  Shape m_shape = Shape::General;
  QString m_literal;
  std::vector<Segment> m_segments;
  std::vector<Token> m_tokens;  // General shape only
  Qt::CaseSensitivity m_cs;
};
