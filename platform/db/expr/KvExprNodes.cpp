/*
 * Evaluates the compiled expression tree by recursion from the root. Value nodes put their logic
 * in eval and condition nodes in test, and the base classes derive the other form. Null travels
 * upwards as a null value or an empty optional. The context brings either a row for fields or a
 * range for aggregates, which step through it and hand single rows to their argument. Its
 * evaluation number tells the clock and constant functions whether a cached result still holds.
 */
#include "platform/db/expr/KvExprNodes.h"

#include "platform/db/expr/KvExprConvert.h"
#include "platform/db/expr/KvExprError.h"
#include "platform/db/expr/KvExprFunctionRegistry.h"
#include "platform/db/expr/KvExprRow.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>

#include <cmath>

namespace {

constexpr qint64 MSecsPerDay = KvExprValue::MSecsPerDay;

KvExprValue boolOrNull(std::optional<bool> v) {
  return v ? KvExprValue::boolean(*v) : KvExprValue::null();
}

// Unknown stays unknown under NOT, so negating a comparison with Null does not make it true.
std::optional<bool> negate(std::optional<bool> v, bool negated) {
  if (!v || !negated) return v;
  return !*v;
}

// C++ division truncates toward zero, which would give instants before day 0 a negative time of
// day. Here -1 divided by MSecsPerDay is -1, leaving a time of MSecsPerDay - 1.
qint64 floorDiv(qint64 a, qint64 b) {
  qint64 q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace

std::optional<bool> KvExprNode::test(const KvExprContext &c) const { return kvExprTruth(eval(c)); }

// Conditions work the other way round from KvExprNode::test, so a condition has to define its own
// test; falling back to the inherited one would make the two call each other without end.
KvExprValue KvExprCondition::eval(const KvExprContext &c) const { return boolOrNull(test(c)); }

std::optional<bool> kvExprTruthConverted(const KvExprValue &v) {
  // Null must be caught before the conversion, because the last line reads the Boolean field b
  // directly.
  if (v.isNull()) return std::nullopt;
  if (v.type == KvExprType::Boolean) return v.b;
  return kvExprConvert(v, KvExprType::Boolean).b;
}

KvExprLiteral::KvExprLiteral(int position, KvExprValue value) : KvExprNode(position), m_value(std::move(value)) {
  // Read from the member, as the parameter has already been moved from.
  setType(m_value.type);
}

KvExprField::KvExprField(int position, QString name, int index, KvExprType declared)
    : KvExprNode(position), m_name(std::move(name)), m_index(index) {
  setType(declared);
}

KvExprValue KvExprField::eval(const KvExprContext &c) const {
  if (!c.row) {
    // An aggregate over an empty range has no row to read group values from.
    if (c.range) return {};
    throw EKvExprError::evaluation(QStringLiteral("brak wiersza dla pola [%1]").arg(m_name));
  }
  return c.row->exprValue(m_index, type());
}

KvExprValue KvExprNegate::eval(const KvExprContext &c) const {
  const KvExprValue v = m_operand->eval(c);
  if (v.isNull()) return v;
  return kvExprNegate(v);
}

KvExprNot::KvExprNot(int position, KvExprNodePtr operand) : KvExprCondition(position), m_operand(std::move(operand)) {
}

std::optional<bool> KvExprNot::test(const KvExprContext &c) const {
  return negate(m_operand->test(c), true);
}

KvExprArithmeticNode::KvExprArithmeticNode(int position, KvExprArith op, KvExprNodePtr left, KvExprNodePtr right)
    : KvExprNode(position), m_op(op), m_left(std::move(left)), m_right(std::move(right)) {}

KvExprValue KvExprArithmeticNode::eval(const KvExprContext &c) const {
  const KvExprValue a = m_left->eval(c);
  // A Null on the left ends the work, so the right operand is not evaluated and cannot raise.
  if (a.isNull()) return a;
  const KvExprValue b = m_right->eval(c);
  if (b.isNull()) return b;
  return kvExprArithmetic(m_op, a, b);
}

KvExprConcat::KvExprConcat(int position, KvExprNodePtr left, KvExprNodePtr right)
    : KvExprNode(position), m_left(std::move(left)), m_right(std::move(right)) {
  setType(KvExprType::String);
}

// Null is not treated as an empty text: 'a' || NULL is Null.
KvExprValue KvExprConcat::eval(const KvExprContext &c) const {
  const KvExprValue a = m_left->eval(c);
  if (a.isNull()) return a;
  const KvExprValue b = m_right->eval(c);
  if (b.isNull()) return b;
  return KvExprValue::string(kvExprToString(a) + kvExprToString(b));
}

KvExprCompare::KvExprCompare(int position, KvExprCompareOp op, KvExprNodePtr left, KvExprNodePtr right,
                             Qt::CaseSensitivity cs, bool partial)
    : KvExprCondition(position), m_op(op), m_left(std::move(left)), m_right(std::move(right)), m_cs(cs),
      m_partial(partial) {
  // The pointer leads into the literal owned by m_right, so m_right must not be replaced while
  // this node is in use.
  if (m_right->isLiteral()) m_rightLiteral = &static_cast<const KvExprLiteral &>(*m_right).value();
}

std::optional<bool> KvExprCompare::test(const KvExprContext &c) const {
  const KvExprValue a = m_left->eval(c);
  if (a.isNull()) return std::nullopt;
  // A literal right side (the usual "field op constant") is read in place.
  KvExprValue evaluated;
  if (!m_rightLiteral) evaluated = m_right->eval(c);
  // b may refer to the local `evaluated`, which is therefore declared outside the branch and lives
  // to the end of the method.
  const KvExprValue &b = m_rightLiteral ? *m_rightLiteral : evaluated;
  if (b.isNull()) return std::nullopt;
  // Partial matching applies to = and <> between two texts, and the sides are not interchangeable:
  // 'Warszawa' = 'War' holds, the reverse does not. An empty right side matches every text.
  if (m_partial && a.type == KvExprType::String && b.type == KvExprType::String &&
      (m_op == KvExprCompareOp::Equal || m_op == KvExprCompareOp::NotEqual)) {
    const bool match = a.s.startsWith(b.s, m_cs);
    return m_op == KvExprCompareOp::Equal ? match : !match;
  }
  // Two integers skip the general comparison. They are compared, not subtracted, since a
  // difference could overflow.
  const int r = (a.type == KvExprType::Integer && b.type == KvExprType::Integer)
                    ? (a.i < b.i ? -1 : (a.i > b.i ? 1 : 0))
                    : kvExprCompare(a, b, m_cs);
  switch (m_op) {
    case KvExprCompareOp::Equal: return r == 0;
    case KvExprCompareOp::NotEqual: return r != 0;
    case KvExprCompareOp::Less: return r < 0;
    case KvExprCompareOp::LessEqual: return r <= 0;
    case KvExprCompareOp::Greater: return r > 0;
    case KvExprCompareOp::GreaterEqual: return r >= 0;
  }
  return {};
}

KvExprLogical::KvExprLogical(int position, Op op, KvExprNodePtr left, KvExprNodePtr right)
    : KvExprCondition(position), m_op(op), m_left(std::move(left)), m_right(std::move(right)) {
}

std::optional<bool> KvExprLogical::test(const KvExprContext &c) const {
  // SQL three-valued logic; the right side is skipped when the left decides.
  const std::optional<bool> a = m_left->test(c);
  // The decisive value is false for AND and true for OR. An unknown left side does not decide, so
  // the right is still tested: NULL OR TRUE is true, NULL AND TRUE is unknown.
  const bool decisive = m_op == And ? false : true;
  if (a && *a == decisive) return decisive;
  const std::optional<bool> b = m_right->test(c);
  if (b && *b == decisive) return decisive;
  if (!a || !b) return {};
  // Neither side was decisive and both are known, so both hold the opposite value.
  return !decisive;
}

KvExprLikeNode::KvExprLikeNode(int position, KvExprNodePtr subject, KvExprNodePtr pattern, KvExprNodePtr escape,
                               bool negated, Qt::CaseSensitivity cs)
    : KvExprCondition(position), m_subject(std::move(subject)), m_pattern(std::move(pattern)),
      m_escape(std::move(escape)), m_negated(negated), m_cs(cs) {
  const bool literalEscape = !m_escape || m_escape->isLiteral();
  // Literals need no row, so they are evaluated with an empty context and the pattern is compiled
  // once for all rows.
  if (m_pattern->isLiteral() && literalEscape) {
    const KvExprValue p = m_pattern->eval({});
    const KvExprValue e = m_escape ? m_escape->eval({}) : KvExprValue();
    // A Null pattern or escape is left unprepared; test() then evaluates it again and answers
    // unknown.
    if (!p.isNull() && !(m_escape && e.isNull())) {
      try {
        m_prepared.emplace(kvExprToString(p), m_escape ? escapeChar(e) : std::nullopt, cs);
      } catch (const EKvExprError &err) {
        // A bad literal pattern or escape surfaces while the tree is built, so it is turned into a
        // syntax error at the pattern's position.
        throw EKvExprError::syntax(err.detail(), m_pattern->position());
      }
    }
  }
}

std::optional<QChar> KvExprLikeNode::escapeChar(const KvExprValue &v) {
  const QString s = kvExprToString(v);
  // The size counts UTF-16 units, so a character that needs a surrogate pair is refused as well.
  if (s.size() != 1)
    throw EKvExprError::evaluation(QStringLiteral("znak ucieczki ESCAPE musi być jednym znakiem: '%1'").arg(s));
  return s[0];
}

std::optional<bool> KvExprLikeNode::test(const KvExprContext &c) const {
  const KvExprValue s = m_subject->eval(c);
  if (s.isNull()) return std::nullopt;
  const QString text = s.type == KvExprType::String ? s.s : kvExprToString(s);
  // Comparing with != flips the answer when the node is negated.
  if (m_prepared) return m_prepared->matches(text) != m_negated;
  const KvExprValue p = m_pattern->eval(c);
  if (p.isNull()) return std::nullopt;
  std::optional<QChar> esc;
  if (m_escape) {
    const KvExprValue e = m_escape->eval(c);
    if (e.isNull()) return std::nullopt;
    esc = escapeChar(e);
  }
  // A pattern that is not fixed may differ from row to row, so it is compiled for every test.
  const KvExprLike like(kvExprToString(p), esc, m_cs);
  return like.matches(text) != m_negated;
}

KvExprIn::KvExprIn(int position, KvExprNodePtr subject, std::vector<KvExprNodePtr> items, bool negated,
                   Qt::CaseSensitivity cs)
    : KvExprCondition(position), m_subject(std::move(subject)), m_items(std::move(items)), m_negated(negated), m_cs(cs) {
}

std::optional<bool> KvExprIn::test(const KvExprContext &c) const {
  const KvExprValue s = m_subject->eval(c);
  if (s.isNull()) return std::nullopt;
  bool sawNull = false;
  for (const KvExprNodePtr &item : m_items) {
    const KvExprValue v = item->eval(c);
    if (v.isNull()) {
      sawNull = true;
      continue;
    }
    // The first equal item decides and later ones are not evaluated. An earlier Null does not
    // matter then: 2 IN (NULL, 2) is true.
    if (kvExprCompare(s, v, m_cs) == 0) return !m_negated;
  }
  // x IN (a, NULL) is unknown when x is not a: SQL rules.
  if (sawNull) return {};
  // Nothing matched and no item was Null, so IN is false and NOT IN is true; an empty list ends
  // here too.
  return m_negated;
}

KvExprIsNull::KvExprIsNull(int position, KvExprNodePtr operand, bool negated)
    : KvExprCondition(position), m_operand(std::move(operand)), m_negated(negated) {
}

std::optional<bool> KvExprIsNull::test(const KvExprContext &c) const {
  // The answer is known even for a Null operand, unlike in the other comparisons.
  return m_operand->eval(c).isNull() != m_negated;
}

KvExprBetween::KvExprBetween(int position, KvExprNodePtr subject, KvExprNodePtr low, KvExprNodePtr high,
                             bool negated, Qt::CaseSensitivity cs)
    : KvExprCondition(position), m_subject(std::move(subject)), m_low(std::move(low)), m_high(std::move(high)),
      m_negated(negated), m_cs(cs) {
}

std::optional<bool> KvExprBetween::test(const KvExprContext &c) const {
  const KvExprValue s = m_subject->eval(c);
  if (s.isNull()) return std::nullopt;
  const KvExprValue lo = m_low->eval(c);
  // Both bounds are needed, because one Null bound can still leave a definite answer: 5 BETWEEN 10
  // AND NULL is false, while 5 BETWEEN 1 AND NULL is unknown. Negation comes last, so the first
  // case becomes true and the second stays unknown.
  const KvExprValue hi = m_high->eval(c);
  // s >= lo AND s <= hi, three-valued
  std::optional<bool> a, b;
  if (!lo.isNull()) a = kvExprCompare(s, lo, m_cs) >= 0;
  if (!hi.isNull()) b = kvExprCompare(s, hi, m_cs) <= 0;
  std::optional<bool> r;
  if ((a && !*a) || (b && !*b)) r = false;
  else if (a && b) r = true;
  return negate(r, m_negated);
}

KvExprBuiltinCall::KvExprBuiltinCall(int position, KvExprBuiltin fn, std::vector<KvExprNodePtr> args,
                                     std::shared_ptr<KvExprCallCache> clock)
    : KvExprNode(position), m_fn(fn), m_args(std::move(args)), m_clock(std::move(clock)) {
  switch (fn) {
    case KvExprBuiltin::Upper:
    case KvExprBuiltin::Lower:
    case KvExprBuiltin::Trim:
    case KvExprBuiltin::LTrim:
    case KvExprBuiltin::RTrim:
    case KvExprBuiltin::Substring: setType(KvExprType::String); break;
    case KvExprBuiltin::Length:
    case KvExprBuiltin::Year:
    case KvExprBuiltin::Month:
    case KvExprBuiltin::Day:
    case KvExprBuiltin::Hour:
    case KvExprBuiltin::Minute:
    case KvExprBuiltin::Second: setType(KvExprType::Integer); break;
    case KvExprBuiltin::Now: setType(KvExprType::DateTime); break;
    case KvExprBuiltin::CurrentDate: setType(KvExprType::Date); break;
    case KvExprBuiltin::CurrentTime: setType(KvExprType::Time); break;
    // Functions such as IIF, COALESCE and ABS take their result type from the arguments, so none
    // is fixed here.
    default: break;
  }
}

bool KvExprBuiltinCall::pure() const {
  // This speaks for the function itself and not for its arguments, which have to be asked
  // separately.
  return m_fn != KvExprBuiltin::Now && m_fn != KvExprBuiltin::CurrentDate && m_fn != KvExprBuiltin::CurrentTime;
}

KvExprValue KvExprBuiltinCall::clock(const KvExprContext &c) const {
  // The clock is read once per evaluation: all mentions agree.
  KvExprValue now;
  // Evaluation number 0 stands for no shared evaluation, so the clock is read afresh. Otherwise
  // nodes sharing m_clock see one instant, and the current date and time cannot fall on different
  // sides of midnight.
  if (m_clock && m_clock->evaluation == c.evaluation && c.evaluation != 0) {
    now = m_clock->value;
  } else {
    const QDateTime t = QDateTime::currentDateTime();
    // The instant is local time in milliseconds, counted from Julian day 0; the division below
    // splits it back into day and time of day.
    now = KvExprValue::dateTime(t.date().toJulianDay() * MSecsPerDay + t.time().msecsSinceStartOfDay());
    if (m_clock) {
      m_clock->value = now;
      m_clock->evaluation = c.evaluation;
    }
  }
  const qint64 day = floorDiv(now.i, MSecsPerDay);
  switch (m_fn) {
    case KvExprBuiltin::CurrentDate: return KvExprValue::date(day);
    case KvExprBuiltin::CurrentTime: return KvExprValue::time(now.i - day * MSecsPerDay);
    default: return now;
  }
}

KvExprValue KvExprBuiltinCall::eval(const KvExprContext &c) const {
  // These functions come first because they must not evaluate all their arguments up front or stop
  // at a Null first one.
  switch (m_fn) {
    case KvExprBuiltin::Now:
    case KvExprBuiltin::CurrentDate:
    case KvExprBuiltin::CurrentTime: return clock(c);
    case KvExprBuiltin::Iif: {
      const std::optional<bool> cond = kvExprTruth(m_args[0]->eval(c));
      // An unknown condition selects the third argument, as false does. Just the chosen branch is
      // evaluated, so the condition can shield a branch that would raise.
      return (cond && *cond) ? m_args[1]->eval(c) : m_args[2]->eval(c);
    }
    case KvExprBuiltin::Coalesce:
      for (const KvExprNodePtr &a : m_args) {
        KvExprValue v = a->eval(c);
        if (!v.isNull()) return v;
      }
      return {};
    default: break;
  }
  // From here on a Null first argument makes the result Null. Argument counts are not checked in
  // this method, so the node must be built with enough of them.
  const KvExprValue v = m_args[0]->eval(c);
  if (v.isNull()) return v;
  switch (m_fn) {
    case KvExprBuiltin::Upper: return KvExprValue::string(kvExprToString(v).toUpper());
    case KvExprBuiltin::Lower: return KvExprValue::string(kvExprToString(v).toLower());
    case KvExprBuiltin::Trim: return KvExprValue::string(kvExprToString(v).trimmed());
    case KvExprBuiltin::LTrim: {
      const QString s = kvExprToString(v);
      qsizetype i = 0;
      while (i < s.size() && s[i].isSpace()) ++i;
      return KvExprValue::string(s.mid(i));
    }
    case KvExprBuiltin::RTrim: {
      const QString s = kvExprToString(v);
      qsizetype n = s.size();
      while (n > 0 && s[n - 1].isSpace()) --n;
      return KvExprValue::string(s.left(n));
    }
    case KvExprBuiltin::Substring: {
      const QString s = kvExprToString(v);
      const KvExprValue from = m_args[1]->eval(c);
      if (from.isNull()) return from;
      qint64 start = kvExprConvert(from, KvExprType::Integer).i;
      // Without a length argument the text is taken to its end.
      qint64 length = std::numeric_limits<qint32>::max();
      if (m_args.size() > 2) {
        const KvExprValue len = m_args[2]->eval(c);
        if (len.isNull()) return len;
        length = kvExprConvert(len, KvExprType::Integer).i;
      }
      // 1-based; a start before 1 counts from 1 and eats into the length (SQL)
      if (start < 1) {
        // A start of -1 with length 4 covers positions -1 to 2, so rest is 4 - 1 - 1 = 2 and the
        // first two characters remain. The 128-bit sum cannot overflow, even for extreme
        // arguments.
        const __int128 rest = __int128(length) + start - 1;
        length = rest < 0 ? 0 : qint64(std::min<__int128>(rest, s.size()));
        start = 1;
      }
      // This also covers an empty text, where even start 1 lies beyond the end.
      if (length <= 0 || start > s.size()) return KvExprValue::string(QString());
      return KvExprValue::string(s.mid(start - 1, std::min<qint64>(length, s.size())));
    }
    case KvExprBuiltin::Length: return KvExprValue::integer(kvExprToString(v).size());
    case KvExprBuiltin::Abs: {
      // A value that is not numeric, such as text, is converted to an exact decimal first.
      const KvExprValue n = kvExprIsNumeric(v.type) ? v : kvExprConvert(v, KvExprType::Decimal);
      switch (n.type) {
        // Negation goes through the same routine as unary minus, so the limits of the integer
        // range are handled alike.
        case KvExprType::Integer: return n.i < 0 ? kvExprNegate(n) : n;
        case KvExprType::Decimal: return KvExprValue::decimal((n.d.isNegative() ? kvExprNegate(n).d : n.d).normalized());
        default: return KvExprValue::floating(std::fabs(n.f));
      }
    }
    case KvExprBuiltin::Year:
    case KvExprBuiltin::Month:
    case KvExprBuiltin::Day: {
      // A Date value is a Julian day number, which QDate takes directly.
      const QDate d = QDate::fromJulianDay(kvExprConvert(v, KvExprType::Date).i);
      return KvExprValue::integer(m_fn == KvExprBuiltin::Year ? d.year()
                                  : m_fn == KvExprBuiltin::Month ? d.month() : d.day());
    }
    case KvExprBuiltin::Hour:
    case KvExprBuiltin::Minute:
    case KvExprBuiltin::Second: {
      // Becomes the milliseconds since midnight. A plain date counts as midnight; a text
      // containing '-' is read as a date with time, other text as a time alone.
      qint64 ms;
      if (v.type == KvExprType::DateTime) ms = v.i - floorDiv(v.i, MSecsPerDay) * MSecsPerDay;
      else if (v.type == KvExprType::Date) ms = 0;
      else ms = kvExprConvert(v, v.type == KvExprType::String && v.s.contains(u'-') ? KvExprType::DateTime
                                                                                   : KvExprType::Time).i;
      // A text converted to DateTime still carries its days here, and the remainder drops them.
      ms %= MSecsPerDay;
      const qint64 secs = ms / 1000;
      // For 13:45:30 secs is 49530: 49530 / 3600 is 13, 825 % 60 is 45 and 49530 % 60 is 30.
      return KvExprValue::integer(m_fn == KvExprBuiltin::Hour ? secs / 3600
                                  : m_fn == KvExprBuiltin::Minute ? (secs / 60) % 60 : secs % 60);
    }
    default: break;
  }
  return {};
}

KvExprRegisteredCall::KvExprRegisteredCall(int position, std::shared_ptr<const KvExprFunction> fn,
                                           std::vector<KvExprNodePtr> args, std::shared_ptr<KvExprCallCache> cache)
    : KvExprNode(position), m_fn(std::move(fn)), m_args(std::move(args)), m_cache(std::move(cache)) {
  setType(m_fn->resultType);
}

KvExprValue KvExprRegisteredCall::eval(const KvExprContext &c) const {
  // Caching needs a constant function, a cache and a real evaluation number. The cache is keyed by
  // that number alone and not by the arguments, so calls sharing one must mean the same call.
  if (!m_fn->constantPerEvaluation || !m_cache || c.evaluation == 0) return call(c);
  if (m_cache->evaluation != c.evaluation) {
    m_cache->value = call(c);
    // Set after the call has returned, so a call that throws leaves the cache marked as stale.
    m_cache->evaluation = c.evaluation;
  }
  return m_cache->value;
}

KvExprValue KvExprRegisteredCall::call(const KvExprContext &c) const {
  QVariantList args;
  args.reserve(qsizetype(m_args.size()));
  for (size_t i = 0; i < m_args.size(); ++i) {
    KvExprValue v = m_args[i]->eval(c);
    if (!v.isNull()) {
      // Argument i is read with kind i, so argumentKinds must be at least as long as the argument
      // list.
      switch (m_fn->argumentKinds[qsizetype(i)].unicode()) {
        case u's': v = kvExprConvert(v, KvExprType::String); break;
        case u'i': v = kvExprConvert(v, KvExprType::Integer); break;
        case u'b': v = kvExprConvert(v, KvExprType::Boolean); break;
        case u'n':
          // A number keeps its own type, so the function may receive an integer, a decimal or a
          // double; the 'd' kind likewise leaves dates, times and date-times alone.
          if (!kvExprIsNumeric(v.type)) v = kvExprConvert(v, KvExprType::Decimal);
          break;
        case u'd':
          if (!kvExprIsTemporal(v.type)) v = kvExprConvert(v, KvExprType::DateTime);
          break;
        default: break;
      }
    }
    args.append(kvExprToVariant(v));
  }
  const KvExprValue r = kvExprFromVariant(m_fn->call(args));
  // Null is returned as it is, and a function without a declared type keeps the type of its value.
  if (r.isNull() || m_fn->resultType == KvExprType::Unknown) return r;
  return kvExprConvert(r, m_fn->resultType);
}

KvExprAggregate::KvExprAggregate(int position, KvExprAggregateKind kind, QString name, KvExprNodePtr argument,
                                 Qt::CaseSensitivity cs)
    : KvExprNode(position), m_kind(kind), m_name(std::move(name)), m_argument(std::move(argument)), m_cs(cs) {
  // AVG gets no fixed type, because its final division may yield another type than the argument.
  // SUM, MIN and MAX take over the argument's type.
  if (kind == KvExprAggregateKind::Count) setType(KvExprType::Integer);
  else if (kind != KvExprAggregateKind::Avg && m_argument) setType(m_argument->type());
}

KvExprValue KvExprAggregate::eval(const KvExprContext &c) const {
  if (!c.range)
    throw EKvExprError::evaluation(QStringLiteral("funkcja agregująca [%1] poza zbiorem wierszy").arg(m_name));
  KvExprContext rowContext;
  // Passing the number on lets clock and constant functions keep one value across all rows of the
  // aggregate.
  rowContext.evaluation = c.evaluation;
  KvExprValue acc;
  qint64 count = 0;
  for (int i = c.first; i < c.first + c.count; ++i) {
    // COUNT(*) has no argument and counts rows, whatever they contain.
    if (!m_argument) {
      ++count;
      continue;
    }
    rowContext.row = &c.range->row(i);
    const KvExprValue v = m_argument->eval(rowContext);
    // Nulls are left out of the count too, so AVG over 2, NULL, 4 is 6 / 2 = 3.
    if (v.isNull()) continue;
    ++count;
    switch (m_kind) {
      case KvExprAggregateKind::Count: break;
      case KvExprAggregateKind::Sum:
      case KvExprAggregateKind::Avg: {
        const KvExprValue n = kvExprIsNumeric(v.type) ? v : kvExprConvert(v, KvExprType::Decimal);
        // The first value is taken over unchanged instead of being added to an integer zero, so a
        // set without values stays Null.
        acc = acc.isNull() ? n : kvExprArithmetic(KvExprArith::Add, acc, n);
        break;
      }
      case KvExprAggregateKind::Min:
        // The strict comparison keeps the earliest of equal values, which shows when case is
        // ignored: 'a' followed by 'A' gives 'a'.
        if (acc.isNull() || kvExprCompare(v, acc, m_cs) < 0) acc = v;
        break;
      case KvExprAggregateKind::Max:
        if (acc.isNull() || kvExprCompare(v, acc, m_cs) > 0) acc = v;
        break;
    }
  }
  switch (m_kind) {
    case KvExprAggregateKind::Count: return KvExprValue::integer(count);
    case KvExprAggregateKind::Avg:
      // Without any value the count is 0, so this return also avoids a division by zero.
      if (acc.isNull()) return acc;
      return kvExprArithmetic(KvExprArith::Divide, acc, KvExprValue::integer(count));
    // SUM, MIN and MAX over no values are Null, whereas COUNT gives 0.
    default: return acc;
  }
}
