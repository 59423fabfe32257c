/*
 * Renders a tree of filter conditions as one SQL condition text. The entry point answers empty
 * criteria with an empty text and otherwise has a writer walk the tree recursively, adding
 * brackets on the way. For each condition the writer finds the field in the allowlist, takes the
 * column reference from that entry and writes the value in the form its field type calls for. A
 * field, value or operator that does not fit raises an error, so a caller gets a whole condition
 * or none.
 */
#include "platform/db/filter/KvFilterSql.h"

#include "platform/base/KvError.h"
#include "platform/base/KvFormat.h"
#include "platform/base/KvVariant.h"
#include "platform/db/conn/KvSqlQuote.h"
#include "platform/base/KvDecimal.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>
#include <QtCore/QTime>

#include <cmath>

namespace {

using Op = KvGridFilterOp;

// Families of field types that share a literal form. Integer and Number differ only in the pattern
// their digits must match.
enum class Kind { Integer, Number, Text, Boolean, Date, Time, DateTime };

// A type not listed here falls to Text, so its values are written as quoted texts.
Kind kindOf(TFieldType t) {
  switch (t) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc:
    case ftLargeint: case ftLongWord: case ftShortint: case ftByte:
      return Kind::Integer;
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd:
    case ftExtended: case ftSingle:
      return Kind::Number;
    case ftBoolean: return Kind::Boolean;
    case ftDate: return Kind::Date;
    case ftTime: return Kind::Time;
    case ftDateTime: case ftTimeStamp: case ftOraTimeStamp: case ftTimeStampOffset:
      return Kind::DateTime;
    default: return Kind::Text;
  }
}

// The noreturn mark lets functions with a result end in this call without a return statement.
[[noreturn]] void refuse(const QString& format, const QVariantList& args) { throw EKvError(kvFormat(format, args)); }

[[noreturn]] void badValue(const QVariant& v, const QString& field) {
  refuse(QStringLiteral("Nieprawidłowa wartość [%s] dla pola %s"), {kvVarToStr(v), field});
}

// A number's text: digits with "." whatever the locale; nullopt when the value is none.
std::optional<QString> numberText(const QVariant& v, bool integral) {
  // KvDecimal is a custom type with no constant id to switch on, so it is compared by meta type
  // first.
  const QMetaType t = v.metaType();
  QString text;
  if (t == QMetaType::fromType<KvDecimal>()) {
    text = v.value<KvDecimal>().toString();
  } else {
    switch (t.id()) {
      case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Short: case QMetaType::UShort:
      case QMetaType::UInt: case QMetaType::ULongLong:
        text = v.toString();
        break;
      case QMetaType::Double: case QMetaType::Float: {
        const double d = v.toDouble();
        if (!std::isfinite(d)) return std::nullopt;
        // Seventeen significant digits bring a double back unchanged from its text, and the C
        // locale keeps the point.
        text = QLocale::c().toString(d, 'g', 17);
        break;
      }
      case QMetaType::QString: {
        QString s = v.toString().trimmed();
        // A decimal comma is accepted: "12,5" becomes "12.5" before parsing. The output is then
        // the decimal's own spelling, not the typed one.
        s.replace(QLatin1Char(','), QLatin1Char('.'));
        auto b = KvDecimal::fromString(s);
        if (!b) return std::nullopt;
        text = b->toString();
        break;
      }
      default: return std::nullopt;
    }
  }
  static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?([eE][-+]?[0-9]+)?$"));
  static const QRegularExpression whole(QStringLiteral("^-?[0-9]+$"));
  // This check covers all the branches above. For an integer field a double 5.0 passes because its
  // text is "5", while 5.5 or a text with an exponent gives nullopt.
  if (!(integral ? whole : number).match(text).hasMatch()) return std::nullopt;
  return text;
}

std::optional<QDate> dateOf(const QVariant& v) {
  if (v.metaType().id() == QMetaType::QDate) return v.toDate().isValid() ? std::optional(v.toDate()) : std::nullopt;
  // The time of day is dropped here.
  if (v.metaType().id() == QMetaType::QDateTime) return v.toDateTime().date();
  if (v.metaType().id() != QMetaType::QString) return std::nullopt;
  // The two forms use different separators, so no text fits both and their order does not matter.
  for (const char* f : {"yyyy-MM-dd", "dd.MM.yyyy"}) {
    const QDate d = QDate::fromString(v.toString().trimmed(), QString::fromLatin1(f));
    if (d.isValid()) return d;
  }
  return std::nullopt;
}

std::optional<QDateTime> dateTimeOf(const QVariant& v) {
  if (v.metaType().id() == QMetaType::QDateTime)
    return v.toDateTime().isValid() ? std::optional(v.toDateTime()) : std::nullopt;
  if (v.metaType().id() == QMetaType::QString) {
    const QString s = v.toString().trimmed();
    for (const char* f : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "dd.MM.yyyy HH:mm:ss", "dd.MM.yyyy HH:mm"}) {
      const QDateTime dt = QDateTime::fromString(s, QString::fromLatin1(f));
      if (dt.isValid()) return dt;
    }
  }
  // A bare date means midnight at its start, so "less or equal" with a date alone leaves out the
  // later hours of that day.
  if (auto d = dateOf(v)) return QDateTime(*d, QTime(0, 0));
  return std::nullopt;
}

std::optional<QTime> timeOf(const QVariant& v) {
  if (v.metaType().id() == QMetaType::QTime) return v.toTime().isValid() ? std::optional(v.toTime()) : std::nullopt;
  // A date-time is not cut down to its time; for a time field it counts as a wrong value.
  if (v.metaType().id() != QMetaType::QString) return std::nullopt;
  for (const char* f : {"HH:mm:ss", "HH:mm"}) {
    const QTime t = QTime::fromString(v.toString().trimmed(), QString::fromLatin1(f));
    if (t.isValid()) return t;
  }
  return std::nullopt;
}

// The literal of a value of the field's kind (raises for a value of another kind).
QString literal(const QVariant& v, const KvFilterColumn& c) {
  // Each typed case ends in a return or in badValue(), which throws. Without that throw a failed
  // case would run on into the next one.
  switch (kindOf(c.type)) {
    case Kind::Integer:
    case Kind::Number:
      if (auto t = numberText(v, kindOf(c.type) == Kind::Integer)) return *t;
      badValue(v, c.fieldName);
    case Kind::Boolean:
      // Besides a real Boolean, a few texts are taken, without regard to case. The text "1" is
      // accepted, but an integer 1 is refused.
      if (v.metaType().id() == QMetaType::Bool) return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
      if (v.metaType().id() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        if (s == u"true" || s == u"tak" || s == u"1") return QStringLiteral("TRUE");
        if (s == u"false" || s == u"nie" || s == u"0") return QStringLiteral("FALSE");
      }
      badValue(v, c.fieldName);
    case Kind::Date:
      if (auto d = dateOf(v)) return QStringLiteral("DATE '%1'").arg(d->toString(QStringLiteral("yyyy-MM-dd")));
      badValue(v, c.fieldName);
    case Kind::Time:
      if (auto t = timeOf(v)) return QStringLiteral("TIME '%1'").arg(t->toString(QStringLiteral("HH:mm:ss.zzz")));
      badValue(v, c.fieldName);
    case Kind::DateTime:
      if (auto dt = dateTimeOf(v))
        return QStringLiteral("TIMESTAMP '%1'").arg(dt->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
      badValue(v, c.fieldName);
    case Kind::Text: break;
  }
  // A date set against a text field is written year first; other values take the form kvVarToStr()
  // gives them.
  if (v.metaType().id() == QMetaType::QDate) return KvSqlQuote::literal(v.toDate().toString(QStringLiteral("yyyy-MM-dd")));
  return KvSqlQuote::literal(kvVarToStr(v));
}

// What a missing value means is left to the callers: equality turns it into an IS NULL test, most
// other operators refuse it.
bool absent(const QVariant& v) { return !v.isValid() || kvIsNull(v); }

QString escapeLike(const QString& text) {
  QString out;
  out.reserve(text.size() + 4);
  for (QChar ch : text) {
    // The backslash is escaped as well, since it would otherwise act on the character after it:
    // 50%_a becomes 50\%\_a.
    if (ch == u'%' || ch == u'_' || ch == u'\\') out += QLatin1Char('\\');
    out += ch;
  }
  return out;
}

// Keeps a reference to the allowlist, which must outlive the writer; the writer is local to one
// call for that reason.
class Writer {
 public:
  explicit Writer(const QList<KvFilterColumn>& allowlist) : m_allow(allowlist) {}

  QString node(const KvGridFilterNode& n) {
    // Every condition and every group of several is in brackets of its own.
    QString body;
    if (n.kind == KvGridFilterNode::Kind::Condition) {
      body = QLatin1Char('(') + condition(n.condition) + QLatin1Char(')');
    } else {
      QStringList parts;
      for (const KvGridFilterNode& c : n.children) {
        if (c.isEmpty()) continue;
        parts << node(c);
      }
      // Returning before the negation is applied keeps a negated group without content from
      // becoming "(NOT )".
      if (parts.isEmpty()) return {};
      // A single part already has its own brackets and goes up unchanged. Two parts a and b give
      // ((a) AND (b)).
      body = parts.size() == 1 ? parts.first()
                               : QLatin1Char('(') +
                                     parts.join(n.kind == KvGridFilterNode::Kind::Or ? QStringLiteral(" OR ")
                                                                                     : QStringLiteral(" AND ")) +
                                     QLatin1Char(')');
    }
    return n.negated ? QStringLiteral("(NOT %1)").arg(body) : body;
  }

 private:
  // The first entry with the name decides. If its column reference is malformed the search stops,
  // and the field is refused just like an unknown one. The result refers into the allowlist.
  const KvFilterColumn& column(const QString& fieldName) const {
    for (const KvFilterColumn& c : m_allow)
      if (c.fieldName.compare(fieldName, Qt::CaseInsensitive) == 0) {
        if (!KvFilterSql::isColumnReference(c.column)) break;
        return c;
      }
    refuse(QStringLiteral("Niedozwolona nazwa kolumny filtra [%s]"), {fieldName});
  }

  QString condition(const KvGridFilterCondition& cond) {
    // Tested before the column lookup so that the error shows the expression text and not a field
    // name.
    if (cond.op == Op::Expression)
      refuse(QStringLiteral("Nieprawidłowe kryteria zapytania [%s]"), {cond.expression});
    const KvFilterColumn& c = column(cond.fieldName);
    const QString col = c.column;
    auto lit = [&](const QVariant& v) { return literal(v, c); };
    // Shared by the contains, begins and ends operators. Upper-casing both sides makes the match
    // ignore case, and the cast lets numbers and dates be matched by their text. "Contains a_b"
    // uses the pattern %a\_b%, where the underscore stands for itself.
    auto likeOf = [&](const QString& before, const QString& after, bool negate) {
      if (absent(cond.value)) badValue(cond.value, c.fieldName);
      const QString pattern = before + escapeLike(kvVarToStr(cond.value)) + after;
      // E'\\' reads as one backslash whatever the server's standard_conforming_strings.
      return QStringLiteral("UPPER(CAST(%1 AS text)) %2LIKE UPPER(%3) ESCAPE E'\\\\'")
          .arg(col, negate ? QStringLiteral("NOT ") : QString(), KvSqlQuote::literal(pattern));
    };
    switch (cond.op) {
      case Op::Equal: case Op::NotEqual: case Op::Less: case Op::LessEqual: case Op::Greater: case Op::GreaterEqual: {
        // In SQL a comparison with NULL is never true, so equality becomes an IS test. The
        // ordering operators have no such counterpart and raise.
        if (absent(cond.value)) {
          if (cond.op == Op::Equal) return col + QStringLiteral(" IS NULL");
          if (cond.op == Op::NotEqual) return col + QStringLiteral(" IS NOT NULL");
          badValue(cond.value, c.fieldName);
        }
        // Indexed by the operator's number, so the six comparison operators must keep the values 0
        // to 5 in this order.
        static const char* words[] = {"=", "<>", "<", "<=", ">", ">="};
        // All parts go into one arg() call. With chained calls a "%2" inside the value would be
        // taken for a placeholder.
        return QStringLiteral("%1 %2 %3").arg(col, QLatin1String(words[static_cast<int>(cond.op)]), lit(cond.value));
      }
      case Op::Like:
      case Op::NotLike:
        // The user's own pattern: its wildcards stay, the text stays a literal.
        if (absent(cond.value)) badValue(cond.value, c.fieldName);
        // Unlike the contains family this keeps letter case and adds no ESCAPE clause, so the
        // server's default escape applies.
        return QStringLiteral("CAST(%1 AS text) %2LIKE %3")
            .arg(col, cond.op == Op::NotLike ? QStringLiteral("NOT ") : QString(), KvSqlQuote::literal(kvVarToStr(cond.value)));
      case Op::Contains: return likeOf(QStringLiteral("%"), QStringLiteral("%"), false);
      case Op::NotContains: return likeOf(QStringLiteral("%"), QStringLiteral("%"), true);
      case Op::BeginsWith: return likeOf(QString(), QStringLiteral("%"), false);
      case Op::EndsWith: return likeOf(QStringLiteral("%"), QString(), false);
      case Op::Blank: return col + QStringLiteral(" IS NULL");
      case Op::NonBlank: return col + QStringLiteral(" IS NOT NULL");
      case Op::InList:
      case Op::NotInList: {
        QStringList items;
        for (const QVariant& v : cond.values) {
          // A NULL must stay out of the list: x NOT IN (1, NULL) is false or unknown for every x,
          // so it would reject all rows.
          if (absent(v)) badValue(v, c.fieldName);
          items << lit(v);
        }
        // SQL has no empty IN list. Nothing is a member of an empty set, hence FALSE, and TRUE for
        // the negated form.
        if (items.isEmpty()) return cond.op == Op::InList ? QStringLiteral("FALSE") : QStringLiteral("TRUE");
        return QStringLiteral("%1 %2IN (%3)")
            .arg(col, cond.op == Op::NotInList ? QStringLiteral("NOT ") : QString(), items.join(QStringLiteral(", ")));
      }
      case Op::Between:
      case Op::NotBetween:
        // Both bounds are required but not put in order; BETWEEN 9 AND 1 matches nothing.
        if (absent(cond.value)) badValue(cond.value, c.fieldName);
        if (absent(cond.value2)) badValue(cond.value2, c.fieldName);
        return QStringLiteral("%1 %2BETWEEN %3 AND %4")
            .arg(col, cond.op == Op::NotBetween ? QStringLiteral("NOT ") : QString(), lit(cond.value), lit(cond.value2));
      // Already refused at the top and listed to keep the switch complete. A value outside the
      // enumeration ends in the same error below.
      case Op::Expression: break;
    }
    refuse(QStringLiteral("Nieprawidłowe kryteria zapytania [%s]"), {cond.fieldName});
  }

  const QList<KvFilterColumn>& m_allow;
};

}  // namespace

// Parts are joined by dots. A plain part starts with a letter or underscore; a quoted one needs at
// least one character and doubles inner quotes. So t."My col" passes, while 1a and a b do not.
bool KvFilterSql::isColumnReference(const QString& column) {
  static const QRegularExpression ref(
      QStringLiteral("^(?:[A-Za-z_][A-Za-z0-9_$]*|\"(?:[^\"]|\"\")+\")(?:\\.(?:[A-Za-z_][A-Za-z0-9_$]*|\"(?:[^\"]|\"\")+\"))*$"));
  return ref.match(column).hasMatch();
}

QString KvFilterSql::condition(const KvGridFilterCriteria& criteria, const QList<KvFilterColumn>& allowlist) {
  if (criteria.isEmpty()) return {};
  Writer w(allowlist);
  return w.node(criteria.root());
}
