#include "platform/db/expr/KvExprLike.h"

#include "platform/db/expr/KvExprError.h"

KvExprLike::KvExprLike(const QString &pattern, std::optional<QChar> escape, Qt::CaseSensitivity cs) : m_cs(cs) {
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern[i];
    if (escape && c == *escape) {
      if (i + 1 >= pattern.size())
        throw EKvExprError::evaluation(
            QStringLiteral("znak ucieczki na końcu wzorca LIKE '%1'").arg(pattern));
      ++i;
      if (m_pieces.empty() || m_pieces.back().kind != Piece::Literal) m_pieces.push_back({Piece::Literal, {}});
      m_pieces.back().text += pattern[i];
    } else if (c == u'%') {
      if (m_pieces.empty() || m_pieces.back().kind != Piece::Any) m_pieces.push_back({Piece::Any, {}});
    } else if (c == u'_') {
      m_pieces.push_back({Piece::One, {}});
    } else {
      if (m_pieces.empty() || m_pieces.back().kind != Piece::Literal) m_pieces.push_back({Piece::Literal, {}});
      m_pieces.back().text += c;
    }
  }
  const auto is = [this](size_t i, Piece::Kind k) { return i < m_pieces.size() && m_pieces[i].kind == k; };
  const size_t n = m_pieces.size();
  if (n == 0) {
    m_shape = Shape::Exact;
  } else if (n == 1 && is(0, Piece::Literal)) {
    m_shape = Shape::Exact;
    m_literal = m_pieces[0].text;
  } else if (n == 1 && is(0, Piece::Any)) {
    m_shape = Shape::Prefix;  // '%' matches everything: empty prefix
  } else if (n == 2 && is(0, Piece::Literal) && is(1, Piece::Any)) {
    m_shape = Shape::Prefix;
    m_literal = m_pieces[0].text;
  } else if (n == 2 && is(0, Piece::Any) && is(1, Piece::Literal)) {
    m_shape = Shape::Suffix;
    m_literal = m_pieces[1].text;
  } else if (n == 3 && is(0, Piece::Any) && is(1, Piece::Literal) && is(2, Piece::Any)) {
    m_shape = Shape::Contains;
    m_literal = m_pieces[1].text;
  } else if (cs == Qt::CaseInsensitive) {
    for (Piece &p : m_pieces) p.text = p.text.toCaseFolded();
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
  if (m_cs == Qt::CaseInsensitive) {
    const QString folded = text.toCaseFolded();
    return matchGeneral(folded, 0);
  }
  return matchGeneral(text, 0);
}

bool KvExprLike::matchGeneral(QStringView text, size_t piece) const {
  for (; piece < m_pieces.size(); ++piece) {
    const Piece &p = m_pieces[piece];
    switch (p.kind) {
      case Piece::Literal:
        if (!text.startsWith(p.text)) return false;
        text = text.mid(p.text.size());
        break;
      case Piece::One:
        if (text.isEmpty()) return false;
        text = text.mid(1);
        break;
      case Piece::Any: {
        if (piece + 1 == m_pieces.size()) return true;
        // Try every split point; the next literal narrows the candidates.
        const Piece &next = m_pieces[piece + 1];
        for (qsizetype i = 0; i <= text.size(); ++i) {
          if (next.kind == Piece::Literal) {
            i = text.indexOf(next.text, i);
            if (i < 0) return false;
          }
          if (matchGeneral(text.mid(i), piece + 1)) return true;
        }
        return false;
      }
    }
  }
  return text.isEmpty();
}
