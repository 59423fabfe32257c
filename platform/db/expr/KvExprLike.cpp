/*
 * Compiles a LIKE pattern once and then matches any number of texts against it. The constructor
 * first cuts the pattern into segments, then derives a shape from their sequence. The simple
 * shapes are answered by QString's own comparison and search, while the rest are flattened into
 * tokens for matchGeneral.
 */
#include "platform/db/expr/KvExprLike.h"

#include "platform/db/expr/KvExprError.h"

KvExprLike::KvExprLike(const QString &pattern, std::optional<QChar> escape, Qt::CaseSensitivity cs) : m_cs(cs) {
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern[i];
    // The escape is tested ahead of the wildcards, so a '%' or '_' chosen as escape loses its
    // wildcard meaning.
    if (escape && c == *escape) {
      if (i + 1 >= pattern.size())
        throw EKvExprError::evaluation(
            QStringLiteral("znak ucieczki na końcu wzorca LIKE '%1'").arg(pattern));
      ++i;
      // Escaped characters join the neighbouring literal, which keeps shapes simple: with '\' as
      // escape, '50\%%' becomes the literal '50%' plus one wildcard, a prefix match.
      if (m_segments.empty() || m_segments.back().kind != Segment::Literal) m_segments.push_back({Segment::Literal, {}});
      m_segments.back().text += pattern[i];
    } else if (c == u'%') {
      // Adjacent '%' collapse into one, since a run of them matches the same texts.
      if (m_segments.empty() || m_segments.back().kind != Segment::Any) m_segments.push_back({Segment::Any, {}});
    } else if (c == u'_') {
      m_segments.push_back({Segment::One, {}});
    } else {
      if (m_segments.empty() || m_segments.back().kind != Segment::Literal) m_segments.push_back({Segment::Literal, {}});
      m_segments.back().text += c;
    }
  }
  const auto is = [this](size_t i, Segment::Kind k) { return i < m_segments.size() && m_segments[i].kind == k; };
  const size_t n = m_segments.size();
  // An empty pattern matches just the empty text.
  if (n == 0) {
    m_shape = Shape::Exact;
  } else if (n == 1 && is(0, Segment::Literal)) {
    m_shape = Shape::Exact;
    m_literal = m_segments[0].text;
  } else if (n == 1 && is(0, Segment::Any)) {
    m_shape = Shape::Prefix;  // '%' matches everything: empty prefix
  } else if (n == 2 && is(0, Segment::Literal) && is(1, Segment::Any)) {
    m_shape = Shape::Prefix;
    m_literal = m_segments[0].text;
  } else if (n == 2 && is(0, Segment::Any) && is(1, Segment::Literal)) {
    m_shape = Shape::Suffix;
    m_literal = m_segments[1].text;
  } else if (n == 3 && is(0, Segment::Any) && is(1, Segment::Literal) && is(2, Segment::Any)) {
    m_shape = Shape::Contains;
    m_literal = m_segments[1].text;
  } else {
    for (const Segment &p : m_segments) {
      switch (p.kind) {
        case Segment::Literal: {
          // matchGeneral compares characters directly, so the pattern is folded here and the text
          // in matches(). The simple shapes keep their literal as written and pass m_cs to QString
          // instead.
          const QString text = cs == Qt::CaseInsensitive ? p.text.toCaseFolded() : p.text;
          for (const QChar c : text) m_tokens.push_back({Token::Char, c});
          break;
        }
        case Segment::One: m_tokens.push_back({Token::One, {}}); break;
        case Segment::Any: m_tokens.push_back({Token::Any, {}}); break;
      }
    }
  }
}

bool KvExprLike::matches(const QString &text) const {
  switch (m_shape) {
    case Shape::Exact: return text.compare(m_literal, m_cs) == 0;
    case Shape::Prefix: return text.startsWith(m_literal, m_cs);
    case Shape::Suffix: return text.endsWith(m_literal, m_cs);
    case Shape::Contains: return text.contains(m_literal, m_cs);
    case Shape::General: break;
  }
  if (m_cs == Qt::CaseInsensitive) return matchGeneral(text.toCaseFolded());
  return matchGeneral(text);
}

bool KvExprLike::matchGeneral(QStringView text) const {
  // Wildcard matching that backtracks only to the last '%': O(text * pattern)
  // even for patterns such as '%a%a%a%b'.
  const size_t m = m_tokens.size();
  qsizetype i = 0;
  size_t p = 0;
  // SIZE_MAX means that no '%' has been passed yet, so a mismatch is final.
  size_t star = SIZE_MAX;
  qsizetype mark = 0;
  while (i < text.size()) {
    if (p < m && (m_tokens[p].kind == Token::One || (m_tokens[p].kind == Token::Char && m_tokens[p].c == text[i]))) {
      ++i;
      ++p;
    } else if (p < m && m_tokens[p].kind == Token::Any) {
      star = p++;
      mark = i;
    } else if (star != SIZE_MAX) {
      // The last '%' swallows one more character and matching resumes behind it. For 'a%bc' on
      // "abxbc" the first "b" fails at "x", so the '%' grows over "b" and then "x", after which
      // "bc" fits.
      p = star + 1;
      i = ++mark;
    } else {
      return false;
    }
  }
  while (p < m && m_tokens[p].kind == Token::Any) ++p;
  // Tokens left over here still need a character, so a text that is too short fails.
  return p == m;
}
