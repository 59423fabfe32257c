/*
 * Turns a filter tree into expression text and into a Polish caption, reads the text back into a
 * tree, and replaces or removes the part of the tree that belongs to one column. Writing is a
 * recursive walk; reading splits the text into tokens and descends through OR, AND and single
 * conditions, with one shared token position that is moved back when an attempt fails. Where a
 * condition has no known form, its source text is kept as a free expression. Column edits work on
 * the direct children of an AND root, so setting a column filter first brings the root into that
 * shape.
 */
#include "platform/db/filter/KvGridFilterCriteria.h"

#include "platform/base/KvVariant.h"
#include "platform/base/KvDecimal.h"
#include "platform/db/expr/KvExprError.h"
#include "platform/db/expr/KvExprLexer.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QStringList>
#include <QtCore/QTime>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

using Op = KvGridFilterOp;
// The ESCAPE clause in conditionText() spells this character out, so the two must change together.
constexpr QChar kEscape = u'\\';

// A LIKE pattern matching `text` literally.
QString escapeLike(const QString& text, bool* escaped) {
  // The flag is set but not cleared here, so the caller has to start it at false.
  QString out;
  out.reserve(text.size());
  for (QChar c : text) {
    if (c == u'%' || c == u'_' || c == kEscape) {
      out += kEscape;
      *escaped = true;
    }
    out += c;
  }
  return out;
}

// The literal text of a LIKE pattern without wildcards, or false when it has some.
bool unescapeLike(const QString& pattern, bool escapeOn, QString* out) {
  // Reverses escapeLike(): with escapes on, a\%b gives a%b. On a false result the output holds
  // just the part read so far and must not be used.
  out->clear();
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern[i];
    // A backslash at the very end has nothing to escape and is kept as an ordinary character.
    if (escapeOn && c == kEscape && i + 1 < pattern.size()) {
      *out += pattern[++i];
      continue;
    }
    if (c == u'%' || c == u'_') return false;
    *out += c;
  }
  return true;
}

QString opWord(Op op) {
  switch (op) {
    case Op::Equal: return QStringLiteral("=");
    case Op::NotEqual: return QStringLiteral("<>");
    case Op::Less: return QStringLiteral("<");
    case Op::LessEqual: return QStringLiteral("<=");
    case Op::Greater: return QStringLiteral(">");
    case Op::GreaterEqual: return QStringLiteral(">=");
    default: return {};
  }
}

// The nested flag is set for the children of a group. It makes a group of several parts bracket
// itself, so an OR under an AND gives ("A" = 1 OR "B" = 2) AND "C" = 3; the outermost group needs
// no brackets.
QString nodeText(const KvGridFilterNode& n, bool nested) {
  QString body;
  if (n.kind == KvGridFilterNode::Kind::Condition) {
    body = KvGridFilterCriteria::conditionText(n.condition);
    if (n.negated) return QStringLiteral("NOT (%1)").arg(body);
    return body;
  }
  QStringList parts;
  for (const KvGridFilterNode& c : n.children) {
    if (c.isEmpty()) continue;
    parts << nodeText(c, true);
  }
  // Leaves before the negation is looked at, so an empty group does not become "NOT ()".
  if (parts.isEmpty()) return {};
  const QString joiner = n.kind == KvGridFilterNode::Kind::Or ? QStringLiteral(" OR ") : QStringLiteral(" AND ");
  body = parts.join(joiner);
  if (n.negated) return QStringLiteral("NOT (%1)").arg(body);
  if (nested && parts.size() > 1) return QLatin1Char('(') + body + QLatin1Char(')');
  return body;
}

// --- reading the text back -------------------------------------------------

class Reader {
 public:
  Reader(const QString& text) : m_text(text), m_tokens(kvExprTokenize(text)) {}

  KvGridFilterNode parse() {
    KvGridFilterNode n = parseOr();
    // parseOr() stops at the first token it cannot use, so a leftover such as an unmatched closing
    // bracket shows up here.
    if (at().kind != KvExprToken::End)
      throw EKvExprError::syntax(QStringLiteral("nieoczekiwany tekst"), at().position);
    return n;
  }

 private:
  const KvExprToken& at(int ahead = 0) const {
    // Looking past the end yields the last token again. The list must therefore not be empty, and
    // the loops here count on its last token being End.
    const size_t i = std::min(m_pos + static_cast<size_t>(ahead), m_tokens.size() - 1);
    return m_tokens[i];
  }
  bool word(QStringView w, int ahead = 0) const { return at(ahead).isWord(w); }
  bool sym(QStringView s, int ahead = 0) const { return at(ahead).isSymbol(s); }
  void expectSym(QStringView s) {
    if (!sym(s)) throw EKvExprError::syntax(QStringLiteral("oczekiwano '%1'").arg(s.toString()), at().position);
    ++m_pos;
  }

  // OR binds loosest: a OR b AND c becomes Or(a, And(b, c)). A single part is passed up as it is,
  // so no group with one child arises here.
  KvGridFilterNode parseOr() {
    std::vector<KvGridFilterNode> parts{parseAnd()};
    while (word(u"OR")) {
      ++m_pos;
      parts.push_back(parseAnd());
    }
    if (parts.size() == 1) return std::move(parts.front());
    return KvGridFilterNode::makeGroup(KvGridFilterNode::Kind::Or, std::move(parts));
  }

  // Operands of one chain are collected side by side: a AND b AND c is one group with three
  // children.
  KvGridFilterNode parseAnd() {
    std::vector<KvGridFilterNode> parts{parseUnary()};
    while (word(u"AND")) {
      ++m_pos;
      parts.push_back(parseUnary());
    }
    if (parts.size() == 1) return std::move(parts.front());
    return KvGridFilterNode::makeGroup(KvGridFilterNode::Kind::And, std::move(parts));
  }

  KvGridFilterNode parseUnary() {
    // Just the form NOT ( is handled here. A bare NOT goes on to parseCondition(), which refuses
    // the keyword as a field name, and so ends up in a free expression.
    if (word(u"NOT") && sym(u"(", 1)) {
      const size_t save = m_pos;
      m_pos += 2;
      KvGridFilterNode inner = parseOr();
      if (sym(u")")) {
        ++m_pos;
        // Flipped rather than set, because the inner node may already be negated: NOT (NOT (x))
        // comes out as plain x.
        inner.negated = !inner.negated;
        return inner;
      }
      m_pos = save;
      return fallback();
    }
    if (sym(u"(")) {
      const size_t save = m_pos;
      ++m_pos;
      KvGridFilterNode inner = parseOr();
      if (sym(u")")) {
        ++m_pos;
        return inner;
      }
      // The inner part ended before the closing bracket. In ((A + B) * 2 > 3) the inner bracket is
      // followed by *, so the outer one starts over and the whole text becomes one expression.
      m_pos = save;
      return fallback();
    }
    // An error in this attempt means that the form is not a simple one, not that the filter is
    // bad. A + 1 > 3 fails after A, the position goes back and the same tokens are read as an
    // expression.
    const size_t save = m_pos;
    try {
      KvGridFilterNode n = parseCondition();
      // A condition must end where a connective, a closing bracket or the text ends.
      if (at().kind == KvExprToken::End || word(u"AND") || word(u"OR") || sym(u")")) return n;
    } catch (const EKvExprError&) {
    }
    m_pos = save;
    return fallback();
  }

  // Everything up to the next AND/OR/closing bracket at this depth, as an expression.
  KvGridFilterNode fallback() {
    const int start = at().position;
    int depth = 0;
    bool between = false;
    while (at().kind != KvExprToken::End) {
      if (sym(u"(")) ++depth;
      if (sym(u")")) {
        // A closing bracket at depth 0 belongs to the caller, which has to find it still unread.
        if (depth == 0) break;
        --depth;
      }
      if (depth == 0 && word(u"BETWEEN")) between = true;
      if (depth == 0 && (word(u"AND") || word(u"OR"))) {
        // The first AND after a BETWEEN is part of it. In A + 1 BETWEEN 2 AND 3 AND B = 1 the
        // first AND is stepped over and the second ends the expression.
        if (between && word(u"AND")) {
          between = false;
        } else {
          break;
        }
      }
      ++m_pos;
    }
    // The text is cut from the source and not rebuilt from tokens, so its spelling and inner
    // spacing survive.
    const int end = at().kind == KvExprToken::End ? static_cast<int>(m_text.size()) : at().position;
    KvGridFilterCondition c;
    c.op = Op::Expression;
    c.expression = m_text.mid(start, end - start).trimmed();
    // Happens when a connective or the end stands where a condition should, as in "A = 1 AND".
    if (c.expression.isEmpty()) throw EKvExprError::syntax(QStringLiteral("oczekiwano warunku"), start);
    return KvGridFilterNode::makeCondition(c);
  }

  // On false some tokens may already be used up; parseUnary() puts the position back.
  bool fieldName(QString* name, bool* upper) {
    *upper = false;
    if (word(u"UPPER") && sym(u"(", 1)) {
      ++m_pos;
      ++m_pos;
      // A second UPPER inside the first is refused, as the flag can record just one.
      if (!fieldName(name, upper) || *upper) return false;
      expectSym(u")");
      *upper = true;
      return true;
    }
    const KvExprToken& t = at();
    // A quoted name is not checked against the keywords, so a field called "and" can be used.
    // fieldRef() quotes each name it writes for the same benefit.
    if (t.kind == KvExprToken::QuotedName) {
      *name = t.text;
      ++m_pos;
      return true;
    }
    static const char16_t* const keywords[] = {u"AND", u"OR", u"NOT", u"LIKE", u"IN", u"IS", u"BETWEEN", u"NULL",
                                               u"TRUE", u"FALSE", u"ESCAPE"};
    if (t.kind == KvExprToken::Name) {
      for (const char16_t* k : keywords)
        if (t.isWord(QStringView(k))) return false;
      if (sym(u"(", 1)) return false;  // a function call
      *name = t.text;
      ++m_pos;
      return true;
    }
    return false;
  }

  QVariant value() {
    const KvExprToken& t = at();
    if (t.kind == KvExprToken::String) {
      ++m_pos;
      return t.text;
    }
    bool negative = false;
    // The sign is a token of its own and is taken when a number follows; before anything else the
    // minus leads to the error at the end.
    if (sym(u"-") && at(1).kind == KvExprToken::Number) {
      negative = true;
      ++m_pos;
    }
    if (at().kind == KvExprToken::Number) {
      const QString digits = (negative ? QStringLiteral("-") : QString()) + at().text;
      ++m_pos;
      bool ok = false;
      // Whole numbers take the narrowest fitting type: 5 becomes an int, 3000000000 exceeds
      // INT_MAX and stays 64-bit. One too long for 64 bits clears ok and moves on to the decimal
      // below.
      if (!digits.contains(u'.') && !digits.contains(u'e') && !digits.contains(u'E')) {
        const qint64 i = digits.toLongLong(&ok);
        if (ok) return (i >= INT_MIN && i <= INT_MAX) ? QVariant(static_cast<int>(i)) : QVariant(i);
      }
      // A decimal keeps the written digits; double is the last resort when the decimal cannot be
      // formed.
      if (auto b = KvDecimal::fromString(digits)) return QVariant::fromValue(*b);
      return digits.toDouble();
    }
    if (word(u"NULL")) {
      ++m_pos;
      return kvNull();
    }
    if (word(u"TRUE") || word(u"FALSE")) {
      const bool b = word(u"TRUE");
      ++m_pos;
      return b;
    }
    // The four tokens of a dated literal are checked before any is consumed, so a different use of
    // the brace falls through to the error.
    if (sym(u"{") && at(1).kind == KvExprToken::Name && at(2).kind == KvExprToken::String && sym(u"}", 3)) {
      // The length of the text picks the format: a time over 8 characters or a date-time over 19
      // must carry milliseconds. This mirrors literal(), which writes them just when they are not
      // zero.
      const QString kind = at(1).text.toLower();
      const QString s = at(2).text;
      QVariant v;
      if (kind == u"d") v = QDate::fromString(s, QStringLiteral("yyyy-MM-dd"));
      else if (kind == u"t") v = QTime::fromString(s, s.size() > 8 ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
      else if (kind == u"dt")
        v = QDateTime::fromString(s, s.size() > 19 ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz") : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
      // Two kinds of failure are caught: an unknown kind word leaves the variant itself invalid,
      // while a misread text leaves a valid variant holding an invalid date or time.
      if (!v.isValid() || (v.canConvert<QDate>() && v.metaType().id() == QMetaType::QDate && !v.toDate().isValid()) ||
          (v.metaType().id() == QMetaType::QTime && !v.toTime().isValid()) ||
          (v.metaType().id() == QMetaType::QDateTime && !v.toDateTime().isValid()))
        throw EKvExprError::syntax(QStringLiteral("nieprawidłowa data"), at().position);
      m_pos += 4;
      return v;
    }
    throw EKvExprError::syntax(QStringLiteral("oczekiwano wartości"), t.position);
  }

  // Reads one condition of a known form and throws for anything else, leaving the position
  // wherever it got to. parseUnary() depends on that throw to choose the free expression.
  KvGridFilterNode parseCondition() {
    KvGridFilterCondition c;
    bool upper = false;
    if (!fieldName(&c.fieldName, &upper)) throw EKvExprError::syntax(QStringLiteral("oczekiwano pola"), at().position);
    if (upper) {
      // UPPER("F") [NOT] LIKE 'pattern' [ESCAPE '\']: contains, begins with, ends with.
      bool neg = false;
      if (word(u"NOT")) {
        neg = true;
        ++m_pos;
      }
      if (!word(u"LIKE")) throw EKvExprError::syntax(QStringLiteral("oczekiwano LIKE"), at().position);
      ++m_pos;
      if (at().kind != KvExprToken::String) throw EKvExprError::syntax(QStringLiteral("oczekiwano wzorca"), at().position);
      const QString pattern = at().text;
      ++m_pos;
      const bool escapeOn = readEscape();
      const bool lead = pattern.startsWith(u'%');
      // The size test keeps a lone % from counting as both ends; it is then a leading wildcard
      // with an empty text.
      bool trail = pattern.size() > 1 && pattern.endsWith(u'%');
      if (trail && escapeOn) {
        // a final "\%" is a literal percent sign
        int backslashes = 0;
        // An odd run of backslashes escapes the percent sign. 50\% has one, so the % is text;
        // 50\\% has two, which form one literal backslash and leave the % a wildcard.
        for (qsizetype i = pattern.size() - 2; i >= 0 && pattern[i] == kEscape; --i) ++backslashes;
        if (backslashes % 2 == 1) trail = false;
      }
      QString inner = pattern.mid(lead ? 1 : 0);
      if (trail) inner.chop(1);
      QString literalText;
      // A wildcard in the middle, or none at either end, matches none of the three operators, so
      // the condition is left to the free expression.
      if (!(lead || trail) || !unescapeLike(inner, escapeOn, &literalText))
        throw EKvExprError::syntax(QStringLiteral("wzorzec"), at().position);
      // Of these operators just "contains" has a negated partner. NOT LIKE with a wildcard at one
      // end is therefore kept as an expression.
      if (lead && trail) c.op = neg ? Op::NotContains : Op::Contains;
      else if (neg) throw EKvExprError::syntax(QStringLiteral("wzorzec"), at().position);
      else c.op = trail ? Op::BeginsWith : Op::EndsWith;
      // conditionText() writes the pattern in capitals, so a value saved as abc comes back as ABC.
      c.value = literalText;
      return KvGridFilterNode::makeCondition(c);
    }
    if (word(u"IS")) {
      ++m_pos;
      bool neg = false;
      if (word(u"NOT")) {
        neg = true;
        ++m_pos;
      }
      if (!word(u"NULL")) throw EKvExprError::syntax(QStringLiteral("oczekiwano NULL"), at().position);
      ++m_pos;
      c.op = neg ? Op::NonBlank : Op::Blank;
      return KvGridFilterNode::makeCondition(c);
    }
    bool neg = false;
    if (word(u"NOT")) {
      neg = true;
      ++m_pos;
    }
    if (word(u"LIKE")) {
      ++m_pos;
      c.op = neg ? Op::NotLike : Op::Like;
      c.value = value();
      // The condition has no place for an escape character. Dropping the clause would change the
      // match, so the whole text is kept as an expression.
      if (word(u"ESCAPE")) throw EKvExprError::syntax(QStringLiteral("ESCAPE"), at().position);
      return KvGridFilterNode::makeCondition(c);
    }
    if (word(u"IN")) {
      ++m_pos;
      c.op = neg ? Op::NotInList : Op::InList;
      expectSym(u"(");
      // At least one value is required, as value() throws on a closing bracket.
      c.values << value();
      while (sym(u",")) {
        ++m_pos;
        c.values << value();
      }
      expectSym(u")");
      return KvGridFilterNode::makeCondition(c);
    }
    if (word(u"BETWEEN")) {
      ++m_pos;
      c.op = neg ? Op::NotBetween : Op::Between;
      c.value = value();
      // This AND is consumed here, before parseAnd() could take it for a connective.
      if (!word(u"AND")) throw EKvExprError::syntax(QStringLiteral("oczekiwano AND"), at().position);
      ++m_pos;
      c.value2 = value();
      return KvGridFilterNode::makeCondition(c);
    }
    // After the field, NOT may stand before LIKE, IN and BETWEEN but not before a comparison sign.
    if (neg) throw EKvExprError::syntax(QStringLiteral("NOT"), at().position);
    // Both spellings of "not equal" are read, and opWord() writes the first one back.
    static const std::pair<const char16_t*, Op> ops[] = {{u"=", Op::Equal},  {u"<>", Op::NotEqual}, {u"!=", Op::NotEqual},
                                                         {u"<", Op::Less},   {u"<=", Op::LessEqual}, {u">", Op::Greater},
                                                         {u">=", Op::GreaterEqual}};
    for (const auto& [s, op] : ops) {
      if (sym(QStringView(s))) {
        ++m_pos;
        c.op = op;
        c.value = value();
        return KvGridFilterNode::makeCondition(c);
      }
    }
    throw EKvExprError::syntax(QStringLiteral("oczekiwano operatora"), at().position);
  }

  // False means that there is no clause, and backslashes in the pattern are then ordinary
  // characters. An escape character other than the backslash raises.
  bool readEscape() {
    if (!word(u"ESCAPE")) return false;
    ++m_pos;
    if (at().kind != KvExprToken::String || at().text != QString(kEscape))
      throw EKvExprError::syntax(QStringLiteral("ESCAPE"), at().position);
    ++m_pos;
    return true;
  }

  // Kept beside the tokens because fallback() cuts pieces out of it by token position.
  QString m_text;
  std::vector<KvExprToken> m_tokens;
  size_t m_pos = 0;
};

// Words for the caption. A free expression has none, since displayOf() shows its own text instead.
QString opCaption(Op op) {
  switch (op) {
    case Op::Equal: return QStringLiteral("=");
    case Op::NotEqual: return QStringLiteral("<>");
    case Op::Less: return QStringLiteral("<");
    case Op::LessEqual: return QStringLiteral("<=");
    case Op::Greater: return QStringLiteral(">");
    case Op::GreaterEqual: return QStringLiteral(">=");
    case Op::Like: return QStringLiteral("jak");
    case Op::NotLike: return QStringLiteral("nie jak");
    case Op::Contains: return QStringLiteral("zawiera");
    case Op::NotContains: return QStringLiteral("nie zawiera");
    case Op::BeginsWith: return QStringLiteral("zaczyna się od");
    case Op::EndsWith: return QStringLiteral("kończy się na");
    case Op::Blank: return QStringLiteral("jest puste");
    case Op::NonBlank: return QStringLiteral("nie jest puste");
    case Op::InList: return QStringLiteral("w");
    case Op::NotInList: return QStringLiteral("nie w");
    case Op::Between: return QStringLiteral("pomiędzy");
    case Op::NotBetween: return QStringLiteral("nie pomiędzy");
    case Op::Expression: return {};
  }
  return {};
}

QString shown(const QVariant& v) {
  if (kvIsNull(v) || !v.isValid()) return QStringLiteral("(Puste)");
  // Inner quotes are not doubled, as the caption is meant for people and is not parsed again.
  if (v.metaType().id() == QMetaType::QString) return QLatin1Char('\'') + v.toString() + QLatin1Char('\'');
  return kvVarToStr(v);
}

QString displayOf(const KvGridFilterNode& n) {
  if (n.kind == KvGridFilterNode::Kind::Condition) {
    const KvGridFilterCondition& c = n.condition;
    QString s;
    if (c.op == Op::Expression) {
      s = c.expression;
    } else {
      s = c.fieldName + QLatin1Char(' ') + opCaption(c.op);
      if (c.op == Op::InList || c.op == Op::NotInList) {
        QStringList l;
        for (const QVariant& v : c.values) l << shown(v);
        s += QStringLiteral(" (") + l.join(QStringLiteral(", ")) + QLatin1Char(')');
      } else if (c.op == Op::Between || c.op == Op::NotBetween) {
        s += QLatin1Char(' ') + shown(c.value) + QStringLiteral(" i ") + shown(c.value2);
      } else if (c.op != Op::Blank && c.op != Op::NonBlank) {
        // A prepared display text takes precedence over the value. Lists and ranges do not consult
        // it.
        s += QLatin1Char(' ') + (c.displayText.isEmpty() ? shown(c.value) : c.displayText);
      }
    }
    return n.negated ? QStringLiteral("nie (%1)").arg(s) : s;
  }
  // Unlike nodeText(), a nested group is bracketed here even when it has a single part.
  QStringList parts;
  for (const KvGridFilterNode& c : n.children)
    if (!c.isEmpty()) parts << (c.kind == KvGridFilterNode::Kind::Condition ? displayOf(c) : QLatin1Char('(') + displayOf(c) + QLatin1Char(')'));
  const QString s = parts.join(n.kind == KvGridFilterNode::Kind::Or ? QStringLiteral(" lub ") : QStringLiteral(" i "));
  return n.negated ? QStringLiteral("nie (%1)").arg(s) : s;
}

}  // namespace

bool KvGridFilterCondition::operator==(const KvGridFilterCondition& o) const {
  // The display text is left out, so conditions that differ just in caption are equal. Field names
  // compare with case here, unlike in the column functions. The size test must precede std::equal,
  // which reads as many items from the second list as the first one has.
  return fieldName == o.fieldName && op == o.op && kvVarSortCompare(value, o.value) == 0 &&
         kvVarSortCompare(value2, o.value2) == 0 && values.size() == o.values.size() &&
         std::equal(values.begin(), values.end(), o.values.begin(),
                    [](const QVariant& a, const QVariant& b) { return kvVarSortCompare(a, b) == 0; }) &&
         expression == o.expression;
}

KvGridFilterNode KvGridFilterNode::makeCondition(const KvGridFilterCondition& c) {
  KvGridFilterNode n;
  n.kind = Kind::Condition;
  n.condition = c;
  return n;
}

KvGridFilterNode KvGridFilterNode::makeGroup(Kind kind, std::vector<KvGridFilterNode> children) {
  KvGridFilterNode n;
  n.kind = kind;
  n.children = std::move(children);
  return n;
}

bool KvGridFilterNode::operator==(const KvGridFilterNode& o) const {
  // The condition is compared for condition nodes alone, so content left in a group's unused
  // member does not count. Comparing the children repeats this test down the tree.
  return kind == o.kind && negated == o.negated && (kind != Kind::Condition || condition == o.condition) &&
         children == o.children;
}

QString KvGridFilterCriteria::fieldRef(const QString& fieldName) {
  QString s = fieldName;
  // Doubling keeps an inner quote from ending the name: a"b is written "a""b".
  s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + s + QLatin1Char('"');
}

// Writes a value in the form that Reader::value() takes back. The two have to stay in step.
QString KvGridFilterCriteria::literal(const QVariant& v) {
  if (!v.isValid() || kvIsNull(v)) return QStringLiteral("NULL");
  const QMetaType t = v.metaType();
  if (t == QMetaType::fromType<KvDecimal>()) return v.value<KvDecimal>().toString();
  switch (t.id()) {
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return v.toString();
    case QMetaType::Double:
    case QMetaType::Float: {
      const double d = v.toDouble();
      // Infinity and NaN have no number literal to be written as.
      if (!std::isfinite(d)) return QStringLiteral("NULL");
      return QString::number(d, 'g', 17);
    }
    case QMetaType::QDate: return QStringLiteral("{d '%1'}").arg(v.toDate().toString(QStringLiteral("yyyy-MM-dd")));
    case QMetaType::QTime: {
      const QTime tm = v.toTime();
      return QStringLiteral("{t '%1'}").arg(tm.toString(tm.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss")));
    }
    case QMetaType::QDateTime: {
      const QDateTime dt = v.toDateTime();
      return QStringLiteral("{dt '%1'}")
          .arg(dt.toString(dt.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz") : QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }
    default: break;
  }
  QString s = kvVarToStr(v);
  // Inner quotes are doubled, so it's becomes 'it''s'. Types without a case above are written as
  // texts too.
  s.replace(QLatin1Char('\''), QStringLiteral("''"));
  return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QString KvGridFilterCriteria::conditionText(const KvGridFilterCondition& c) {
  const QString f = fieldRef(c.fieldName);
  switch (c.op) {
    case Op::Equal:
    case Op::NotEqual:
    case Op::Less:
    case Op::LessEqual:
    case Op::Greater:
    case Op::GreaterEqual:
      // A missing value becomes an IS test, because comparing with NULL yields no True. Read back,
      // it is a Blank or NonBlank condition and no longer a comparison.
      if (kvIsNull(c.value) || !c.value.isValid())
        return f + (c.op == Op::NotEqual ? QStringLiteral(" IS NOT NULL") : QStringLiteral(" IS NULL"));
      return f + QLatin1Char(' ') + opWord(c.op) + QLatin1Char(' ') + literal(c.value);
    case Op::Like: return f + QStringLiteral(" LIKE ") + literal(c.value.toString());
    case Op::NotLike: return f + QStringLiteral(" NOT LIKE ") + literal(c.value.toString());
    case Op::Contains:
    case Op::NotContains:
    case Op::BeginsWith:
    case Op::EndsWith: {
      bool escaped = false;
      // The value is put in capitals here to match the UPPER() around the field. "Begins with a_b"
      // on F gives UPPER("F") LIKE 'A\_B%' ESCAPE '\'.
      const QString lit = escapeLike(c.value.toString().toUpper(), &escaped);
      const QString pattern = (c.op == Op::BeginsWith ? QString() : QStringLiteral("%")) + lit +
                              (c.op == Op::EndsWith ? QString() : QStringLiteral("%"));
      QString s = QStringLiteral("UPPER(%1)%2 LIKE %3")
                      .arg(f, c.op == Op::NotContains ? QStringLiteral(" NOT") : QString(), literal(pattern));
      // The clause is added just when something was escaped. A backslash in the value sets the
      // flag too, so a pattern without the clause contains none.
      if (escaped) s += QStringLiteral(" ESCAPE '\\'");
      return s;
    }
    case Op::Blank: return f + QStringLiteral(" IS NULL");
    case Op::NonBlank: return f + QStringLiteral(" IS NOT NULL");
    case Op::InList:
    case Op::NotInList: {
      // An empty list is replaced by its constant result. The field name is lost with it, so
      // reading the text back gives a free expression.
      if (c.values.isEmpty()) return c.op == Op::InList ? QStringLiteral("FALSE") : QStringLiteral("TRUE");
      QStringList l;
      for (const QVariant& v : c.values) l << literal(v);
      return f + (c.op == Op::NotInList ? QStringLiteral(" NOT IN (") : QStringLiteral(" IN (")) + l.join(QStringLiteral(", ")) +
             QLatin1Char(')');
    }
    case Op::Between:
    case Op::NotBetween:
      return f + (c.op == Op::NotBetween ? QStringLiteral(" NOT BETWEEN ") : QStringLiteral(" BETWEEN ")) + literal(c.value) +
             QStringLiteral(" AND ") + literal(c.value2);
    // The brackets keep an OR inside the expression from mixing with the connectives around it;
    // parseUnary() takes them off again on reading.
    case Op::Expression: return QLatin1Char('(') + c.expression + QLatin1Char(')');
  }
  return {};
}

QString KvGridFilterCriteria::toText() const { return nodeText(m_root, false); }

QString KvGridFilterCriteria::displayText() const { return displayOf(m_root); }

KvGridFilterCriteria KvGridFilterCriteria::fromText(const QString& text) {
  KvGridFilterCriteria out;
  if (text.trimmed().isEmpty()) return out;
  Reader r(text);
  KvGridFilterNode n = r.parse();
  // A plain AND becomes the root itself, so its parts are direct children, where the column
  // functions look. Any other node, a negated AND included, goes in whole as one child.
  if (n.kind == KvGridFilterNode::Kind::And && !n.negated) {
    out.m_root = std::move(n);
  } else {
    out.m_root.children.push_back(std::move(n));
  }
  return out;
}

namespace {
// A group belongs to a field when each of its children does: (A = 1 OR A = 2) is on A, (A = 1 OR B
// = 2) is on neither. A free expression belongs to no field, even if it mentions one.
bool onField(const KvGridFilterNode& n, const QString& fieldName) {
  if (n.kind == KvGridFilterNode::Kind::Condition)
    return n.condition.op != Op::Expression && n.condition.fieldName.compare(fieldName, Qt::CaseInsensitive) == 0;
  // Without this an empty group would pass the loop and count as being on any field.
  if (n.children.empty()) return false;
  for (const KvGridFilterNode& c : n.children)
    if (!onField(c, fieldName)) return false;
  return true;
}
}  // namespace

// Looks at the direct children of the root. A condition on the field inside a mixed group stays,
// since taking it out would change what the group means.
void KvGridFilterCriteria::removeColumnFilter(const QString& fieldName) {
  auto& ch = m_root.children;
  ch.erase(std::remove_if(ch.begin(), ch.end(), [&](const KvGridFilterNode& n) { return onField(n, fieldName); }), ch.end());
}

// Applies the same test to the same children as removeColumnFilter(), so true means that a removal
// would take something away.
bool KvGridFilterCriteria::hasColumnFilter(const QString& fieldName) const {
  for (const KvGridFilterNode& n : m_root.children)
    if (onField(n, fieldName)) return true;
  return false;
}

void KvGridFilterCriteria::setColumnFilter(const QString& fieldName, const std::vector<KvGridFilterCondition>& conditions) {
  // Another child may be joined on just under a plain AND. An OR root would turn the new filter
  // into an alternative, and a negated root would invert it, so the old root moves down as one
  // child with its negation intact.
  if (m_root.kind != KvGridFilterNode::Kind::And || m_root.negated) {
    KvGridFilterNode old = std::move(m_root);
    m_root = KvGridFilterNode::makeGroup(KvGridFilterNode::Kind::And);
    if (!old.isEmpty()) m_root.children.push_back(std::move(old));
  }
  // Must follow the step above: on an OR root this would drop single branches and change the
  // remaining filter.
  removeColumnFilter(fieldName);
  // An empty list thus clears the column's filter.
  if (conditions.empty()) return;
  if (conditions.size() == 1) {
    KvGridFilterCondition c = conditions.front();
    // The field name is overwritten in each condition, because onField() has to recognise the
    // result when it is next replaced or removed.
    c.fieldName = fieldName;
    m_root.children.push_back(KvGridFilterNode::makeCondition(c));
    return;
  }
  // Several conditions are alternatives for the column. Kept in one group, they are found and
  // removed together.
  KvGridFilterNode group = KvGridFilterNode::makeGroup(KvGridFilterNode::Kind::Or);
  for (KvGridFilterCondition c : conditions) {
    c.fieldName = fieldName;
    group.children.push_back(KvGridFilterNode::makeCondition(c));
  }
  m_root.children.push_back(std::move(group));
}
