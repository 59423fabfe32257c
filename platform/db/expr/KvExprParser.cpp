/*
 * Compiles an expression text into a node tree by recursive descent. The text is split into tokens
 * once, and one method per precedence level consumes them through peek() and next(), from OR down
 * through AND, NOT, predicates, additive and multiplicative operators and signs to single values
 * and calls. Operator nodes are built bottom up through fold(), which records the tree height and
 * turns constant subtrees into literals, so a parent already sees folded children. Names are bound
 * to fields, built-in functions, aggregates or registered functions during the same pass. Errors
 * leave as EKvExprError exceptions carrying a text position.
 */
#include "platform/db/expr/KvExprParser.h"

#include "platform/db/expr/KvExprConvert.h"
#include "platform/db/expr/KvExprError.h"
#include "platform/db/expr/KvExprFunctionRegistry.h"
#include "platform/db/expr/KvExprLexer.h"
#include "platform/db/expr/KvExprRow.h"
#include "platform/db/expr/KvExpression.h"

#include <QtCore/QDate>
#include <QtCore/QTime>

#include <algorithm>
#include <map>

namespace {

// One spelling of a built-in function. Both argument limits are inclusive, so 2 and 3 accept two
// or three arguments.
struct BuiltinInfo {
  const char16_t *name;
  KvExprBuiltin fn;
  int minArgs;
  int maxArgs;  // -1: no limit
  bool bare;    // may be written without parentheses
};

// Several spellings may share one function yet differ in limits: COALESCE takes one or more
// arguments, while IFNULL and NVL map to the same code with exactly two. A row marked bare must
// allow zero arguments, because the bare form is built with an empty argument list.
constexpr BuiltinInfo builtins[] = {
    {u"UPPER", KvExprBuiltin::Upper, 1, 1, false},
    {u"LOWER", KvExprBuiltin::Lower, 1, 1, false},
    {u"TRIM", KvExprBuiltin::Trim, 1, 1, false},
    {u"LTRIM", KvExprBuiltin::LTrim, 1, 1, false},
    {u"RTRIM", KvExprBuiltin::RTrim, 1, 1, false},
    {u"SUBSTRING", KvExprBuiltin::Substring, 2, 3, false},
    {u"SUBSTR", KvExprBuiltin::Substring, 2, 3, false},
    {u"CHAR_LENGTH", KvExprBuiltin::Length, 1, 1, false},
    {u"CHARACTER_LENGTH", KvExprBuiltin::Length, 1, 1, false},
    {u"LENGTH", KvExprBuiltin::Length, 1, 1, false},
    {u"IIF", KvExprBuiltin::Iif, 3, 3, false},
    {u"COALESCE", KvExprBuiltin::Coalesce, 1, -1, false},
    {u"IFNULL", KvExprBuiltin::Coalesce, 2, 2, false},
    {u"NVL", KvExprBuiltin::Coalesce, 2, 2, false},
    {u"YEAR", KvExprBuiltin::Year, 1, 1, false},
    {u"MONTH", KvExprBuiltin::Month, 1, 1, false},
    {u"DAY", KvExprBuiltin::Day, 1, 1, false},
    {u"HOUR", KvExprBuiltin::Hour, 1, 1, false},
    {u"MINUTE", KvExprBuiltin::Minute, 1, 1, false},
    {u"SECOND", KvExprBuiltin::Second, 1, 1, false},
    {u"ABS", KvExprBuiltin::Abs, 1, 1, false},
    {u"GETDATE", KvExprBuiltin::Now, 0, 0, false},
    {u"NOW", KvExprBuiltin::Now, 0, 0, false},
    {u"CURRENT_TIMESTAMP", KvExprBuiltin::Now, 0, 0, true},
    {u"CURRENT_DATE", KvExprBuiltin::CurrentDate, 0, 0, true},
    {u"CURRENT_TIME", KvExprBuiltin::CurrentTime, 0, 0, true},
};

// Ignores letter case and returns a pointer into the static table, so the result stays valid after
// the call; null means the name is not built in.
const BuiltinInfo *findBuiltin(const QString &name) {
  for (const BuiltinInfo &b : builtins) {
    if (name.compare(QStringView(b.name), Qt::CaseInsensitive) == 0) return &b;
  }
  return nullptr;
}

std::optional<KvExprAggregateKind> findAggregate(const QString &name) {
  static const std::pair<const char16_t *, KvExprAggregateKind> names[] = {
      {u"SUM", KvExprAggregateKind::Sum}, {u"COUNT", KvExprAggregateKind::Count},
      {u"AVG", KvExprAggregateKind::Avg}, {u"MIN", KvExprAggregateKind::Min},
      {u"MAX", KvExprAggregateKind::Max}};
  for (const auto &[n, kind] : names) {
    if (name.compare(QStringView(n), Qt::CaseInsensitive) == 0) return kind;
  }
  return std::nullopt;
}

// Words that cannot start an operand. The check covers unquoted names alone, so a field called
// From can still be reached as "From" in double quotes.
bool isReserved(const KvExprToken &t) {
  static const char16_t *const words[] = {u"AND", u"OR", u"NOT", u"LIKE", u"IN", u"IS", u"BETWEEN", u"ESCAPE",
                                          u"NULL", u"TRUE", u"FALSE", u"FROM", u"FOR"};
  for (const char16_t *w : words) {
    if (t.isWord(w)) return true;
  }
  return false;
}

// Nesting deeper than this (parentheses, function calls, NOT, signs, and the
// levels of the tree an operator chain builds) is refused with a syntax
// error: filters come from users, and the parser and the evaluation recurse.
// AND and OR chains are built balanced, so a long list of alternatives costs
// only a few levels.
constexpr int MaxDepth = 256;

class Parser {
public:
  // Keeps a reference to the options and a plain pointer to the resolver, so both must outlive the
  // parser. The resolver may be null; then no field name can be resolved.
  Parser(const QString &text, const KvExprFieldResolver *resolver, const KvExprOptions &options)
      : m_text(text), m_tokens(kvExprTokenize(text)), m_resolver(resolver), m_options(options),
        m_cs(options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive) {}

  KvExprParseResult parse() {
    if (peek().kind == KvExprToken::End) throw EKvExprError::syntax(QStringLiteral("puste wyrażenie"), 0);
    KvExprParseResult r;
    r.root = parseOr();
    // A complete expression must use up all tokens. For "a b" parseOr() stops after a, and the
    // leftover b is reported here instead of being ignored.
    if (peek().kind != KvExprToken::End) unexpected(peek());
    r.hasAggregate = m_hasAggregate;
    return r;
  }

private:
  // Looking past the end gives the last token again, so lookahead needs no bounds check. The token
  // list must hold at least one token, or size() - 1 would wrap.
  const KvExprToken &peek(size_t ahead = 0) const {
    const size_t i = std::min(m_pos + ahead, m_tokens.size() - 1);
    return m_tokens[i];
  }
  // Returns the current token and steps past it, but stays put on the last one. The reference
  // remains valid through later calls because the token list does not change after construction.
  const KvExprToken &next() {
    const KvExprToken &t = m_tokens[m_pos];
    if (m_pos + 1 < m_tokens.size()) ++m_pos;
    return t;
  }
  // Consumes the token on a match and leaves the position alone otherwise, so callers can try
  // alternatives one after another.
  bool acceptWord(QStringView w) {
    if (!peek().isWord(w)) return false;
    next();
    return true;
  }
  bool acceptSymbol(QStringView s) {
    if (!peek().isSymbol(s)) return false;
    next();
    return true;
  }
  void expectSymbol(QStringView s) {
    if (!acceptSymbol(s)) {
      if (peek().kind == KvExprToken::End)
        throw EKvExprError::syntax(QStringLiteral("oczekiwano '%1', a wyrażenie się skończyło").arg(s), peek().position);
      throw EKvExprError::syntax(QStringLiteral("oczekiwano '%1' zamiast [%2]").arg(s, describe(peek())),
                                 peek().position);
    }
  }
  // Puts back the quotes that the token text lacks, so a message shows whether a text, a quoted
  // name or a plain word was met.
  static QString describe(const KvExprToken &t) {
    switch (t.kind) {
      case KvExprToken::String: return u'\'' + t.text + u'\'';
      case KvExprToken::QuotedName: return u'"' + t.text + u'"';
      default: return t.text;
    }
  }
  [[noreturn]] static void unexpected(const KvExprToken &t) {
    if (t.kind == KvExprToken::End)
      throw EKvExprError::syntax(QStringLiteral("nieoczekiwany koniec wyrażenia"), t.position);
    throw EKvExprError::syntax(QStringLiteral("nieoczekiwany element [%1]").arg(describe(t)), t.position);
  }

  [[noreturn]] static void tooDeep(int position) {
    throw EKvExprError::syntax(
        QStringLiteral("wyrażenie jest zbyt głęboko zagnieżdżone (ponad %1 poziomów)").arg(MaxDepth), position);
  }

  // One more level of the parser's recursion while it lives.
  class Nesting {
  public:
    // Counts the passes through parseOr(), NOT and the signs, which between them lie on each
    // recursive path. The outermost parseOr() takes the first level, so 255 nested parentheses fit
    // and the 256th is refused. When this throws, the destructor does not run and the counter
    // stays raised, which is harmless because the exception ends the parse.
    Nesting(Parser &p, int position) : m_p(p) {
      if (++m_p.m_depth > MaxDepth) tooDeep(position);
    }
    ~Nesting() { --m_p.m_depth; }
    Nesting(const Nesting &) = delete;
    Nesting &operator=(const Nesting &) = delete;

  private:
    Parser &m_p;
  };

  // Records the node's height above its children; refuses a tree too deep.
  template <typename Children>
  static void measure(KvExprNode &node, const Children &children) {
    int h = 0;
    for (const KvExprNode *c : children) {
      if (c) h = std::max(h, c->height());
    }
    if (h + 1 > MaxDepth) tooDeep(node.position());
    node.setHeight(h + 1);
  }

  // A node whose children are all literals and that does not depend on the
  // row becomes a literal; an error it raises is left for the evaluation.
  static KvExprNodePtr fold(KvExprNodePtr node, std::initializer_list<const KvExprNode *> children) {
    // The height is recorded before any early return, since a node that is not folded still counts
    // towards the height of its parent.
    measure(*node, children);
    if (!node->pure()) return node;
    for (const KvExprNode *c : children) {
      if (c && !c->isLiteral()) return node;
    }
    try {
      // An empty evaluation context is enough here, because the node is pure and its children are
      // literals, so no row is consulted.
      KvExprValue v = node->eval({});
      const int pos = node->position();
      return std::make_unique<KvExprLiteral>(pos, std::move(v));
    } catch (const EKvExprError &) {
      // Keeping the node delays the error until the value is really needed, so a failing constant
      // in a branch that is not taken does not stop the compile.
      return node;
    }
  }

  // A text literal compared with a value of known type is converted now, so
  // a bad date shows where it is written and rows need no conversion.
  static void coerceLiteral(KvExprNodePtr &literal, KvExprType to) {
    if (!literal->isLiteral() || to == KvExprType::Unknown || to == KvExprType::String) return;
    const auto *lit = static_cast<const KvExprLiteral *>(literal.get());
    if (lit->value().type != KvExprType::String) return;
    if (!kvExprIsTemporal(to) && !kvExprIsNumeric(to) && to != KvExprType::Boolean) return;
    if (to == KvExprType::Date) {
      // A text with a time of day beside a date keeps its time.
      auto dt = kvExprTryConvert(lit->value(), KvExprType::DateTime);
      // The remainder is the time of day in milliseconds: 10:30 leaves 37,800,000, so the literal
      // becomes a DateTime. At midnight the remainder is 0 and the text goes on to the plain Date
      // conversion below.
      if (dt && dt->i % KvExprValue::MSecsPerDay != 0) {
        literal = std::make_unique<KvExprLiteral>(literal->position(), std::move(*dt));
        return;
      }
    }
    try {
      // All numeric targets go through Decimal, even Float, so the written digits stay exact. A
      // result without decimal places then becomes an Integer if it fits 64 bits: '12' turns into
      // the integer 12, while '12.5' stays Decimal.
      KvExprValue v = kvExprConvert(lit->value(), kvExprIsNumeric(to) ? KvExprType::Decimal : to);
      if (v.type == KvExprType::Decimal && v.d.scale() == 0) {
        if (auto i = v.d.toInt64()) v = KvExprValue::integer(*i);
      }
      literal = std::make_unique<KvExprLiteral>(literal->position(), std::move(v));
    } catch (const EKvExprError &e) {
      // The conversion does not know where the text stands, so its error is raised again with the
      // position of the literal.
      throw EKvExprError::syntax(e.detail(), literal->position());
    }
  }

  // a OR b OR c ... as a balanced tree: AND and OR are associative and the
  // operands are still tried left to right, stopping at the first that decides.
  static KvExprNodePtr joinLogical(KvExprLogical::Op op, std::vector<KvExprNodePtr> &operands,
                                   const std::vector<int> &positions, size_t first, size_t last) {
    if (last - first == 1) return std::move(operands[first]);
    const size_t mid = first + (last - first) / 2;
    KvExprNodePtr left = joinLogical(op, operands, positions, first, mid);
    KvExprNodePtr right = joinLogical(op, operands, positions, mid, last);
    const KvExprNode *l = left.get(), *r = right.get();
    // positions[i] belongs to the operator between operands i and i + 1, so positions[mid - 1] is
    // the one that joins the two halves.
    return fold(std::make_unique<KvExprLogical>(positions[mid - 1], op, std::move(left), std::move(right)), {l, r});
  }

  // Entry point for a whole expression and for anything in parentheses or an argument list, which
  // is why the nesting level is counted here. With a single operand joinLogical() hands it back
  // without adding a node.
  KvExprNodePtr parseOr() {
    const Nesting nesting(*this, peek().position);
    std::vector<KvExprNodePtr> operands;
    std::vector<int> positions;
    operands.push_back(parseAnd());
    while (peek().isWord(u"OR")) {
      positions.push_back(next().position);
      operands.push_back(parseAnd());
    }
    return joinLogical(KvExprLogical::Or, operands, positions, 0, operands.size());
  }

  // Binds tighter than OR because parseOr() uses it for its operands: a OR b AND c groups as a OR
  // (b AND c).
  KvExprNodePtr parseAnd() {
    std::vector<KvExprNodePtr> operands;
    std::vector<int> positions;
    operands.push_back(parseNot());
    while (peek().isWord(u"AND")) {
      positions.push_back(next().position);
      operands.push_back(parseNot());
    }
    return joinLogical(KvExprLogical::And, operands, positions, 0, operands.size());
  }

  // NOT covers a whole predicate but stops before AND: NOT a = 1 AND b = 2 reads as (NOT (a = 1))
  // AND (b = 2). Repeated NOTs recurse, so each one counts as a level.
  KvExprNodePtr parseNot() {
    if (peek().isWord(u"NOT")) {
      const int pos = next().position;
      const Nesting nesting(*this, pos);
      KvExprNodePtr operand = parseNot();
      const KvExprNode *o = operand.get();
      return fold(std::make_unique<KvExprNot>(pos, std::move(operand)), {o});
    }
    return parsePredicate();
  }

  // Parses one operand and at most one test on it. Comparisons do not chain: in a = b = c the
  // second sign is left over and ends up as an unexpected token in the caller.
  KvExprNodePtr parsePredicate() {
    KvExprNodePtr left = parseAdditive();
    const KvExprToken &t = peek();
    if (t.kind == KvExprToken::Symbol) {
      static const std::pair<const char16_t *, KvExprCompareOp> ops[] = {
          {u"=", KvExprCompareOp::Equal},      {u"<>", KvExprCompareOp::NotEqual},
          {u"!=", KvExprCompareOp::NotEqual},  {u"<", KvExprCompareOp::Less},
          {u"<=", KvExprCompareOp::LessEqual}, {u">", KvExprCompareOp::Greater},
          {u">=", KvExprCompareOp::GreaterEqual}};
      for (const auto &[sym, op] : ops) {
        if (t.text == QStringView(sym)) {
          const int pos = next().position;
          KvExprNodePtr right = parseAdditive();
          // The right side is converted first, then the left against the possibly new type of the
          // right. Either order of writing therefore works, '5' = Qty as well as Qty = '5', and
          // two texts are left as they are.
          coerceLiteral(right, left->type());
          coerceLiteral(left, right->type());
          const KvExprNode *l = left.get(), *r = right.get();
          return fold(std::make_unique<KvExprCompare>(pos, op, std::move(left), std::move(right), m_cs,
                                                      m_options.partialMatch),
                      {l, r});
        }
      }
      // Some other symbol, such as a closing parenthesis or a comma, ends the operand and is left
      // for the caller.
      return left;
    }
    if (t.isWord(u"IS")) {
      const int pos = next().position;
      const bool negated = acceptWord(u"NOT");
      if (!acceptWord(u"NULL")) {
        throw EKvExprError::syntax(QStringLiteral("oczekiwano NULL po IS"), peek().position);
      }
      const KvExprNode *l = left.get();
      return fold(std::make_unique<KvExprIsNull>(pos, std::move(left), negated), {l});
    }
    bool negated = false;
    int pos = t.position;
    // NOT after an operand is taken only when the next word is LIKE, IN or BETWEEN. Otherwise it
    // stays unread and is reported as unexpected further up. The node position was set before this
    // step, so it points at the NOT.
    if (t.isWord(u"NOT") && (peek(1).isWord(u"LIKE") || peek(1).isWord(u"IN") || peek(1).isWord(u"BETWEEN"))) {
      next();
      negated = true;
    }
    if (acceptWord(u"LIKE")) {
      KvExprNodePtr pattern = parseAdditive();
      KvExprNodePtr escape;
      if (acceptWord(u"ESCAPE")) escape = parseAdditive();
      const KvExprNode *l = left.get(), *p = pattern.get(), *e = escape.get();
      return fold(std::make_unique<KvExprLikeNode>(pos, std::move(left), std::move(pattern), std::move(escape),
                                                   negated, m_cs),
                  {l, p, e});
    }
    if (acceptWord(u"IN")) {
      expectSymbol(u"(");
      std::vector<KvExprNodePtr> items;
      // The list needs at least one item: for IN () the closing parenthesis reaches parsePrimary()
      // and is refused. Each text item is converted to the type of the left side on its own.
      do {
        KvExprNodePtr item = parseAdditive();
        coerceLiteral(item, left->type());
        items.push_back(std::move(item));
      } while (acceptSymbol(u","));
      expectSymbol(u")");
      bool literal = left->isLiteral();
      for (const auto &i : items) literal = literal && i->isLiteral();
      // Child pointers are collected before left and items are moved into the node, since both are
      // empty afterwards.
      std::vector<const KvExprNode *> children{left.get()};
      for (const auto &i : items) children.push_back(i.get());
      auto node = std::make_unique<KvExprIn>(pos, std::move(left), std::move(items), negated, m_cs);
      measure(*node, children);
      return literal ? fold(std::move(node), {}) : std::move(node);
    }
    if (acceptWord(u"BETWEEN")) {
      // The bounds are read as additive expressions so that the AND between them is not taken as
      // the logical operator. In x BETWEEN 1 AND 5 AND y = 2 the second AND is left for
      // parseAnd().
      KvExprNodePtr low = parseAdditive();
      if (!acceptWord(u"AND")) throw EKvExprError::syntax(QStringLiteral("oczekiwano AND w BETWEEN"), peek().position);
      KvExprNodePtr high = parseAdditive();
      coerceLiteral(low, left->type());
      coerceLiteral(high, left->type());
      const KvExprNode *s = left.get(), *l = low.get(), *h = high.get();
      return fold(std::make_unique<KvExprBetween>(pos, std::move(left), std::move(low), std::move(high), negated, m_cs),
                  {s, l, h});
    }
    if (negated) unexpected(peek());
    return left;
  }

  // Builds a left-leaning tree in a loop, so 10 - 3 - 2 is (10 - 3) - 2 = 5. Concatenation with ||
  // has the same precedence as + and -, so mixed chains are also read from left to right.
  KvExprNodePtr parseAdditive() {
    KvExprNodePtr left = parseMultiplicative();
    for (;;) {
      const KvExprToken &t = peek();
      if (t.isSymbol(u"+") || t.isSymbol(u"-")) {
        const int pos = t.position;
        const KvExprArith op = next().text == u"+" ? KvExprArith::Add : KvExprArith::Subtract;
        KvExprNodePtr right = parseMultiplicative();
        const KvExprNode *l = left.get(), *r = right.get();
        left = fold(std::make_unique<KvExprArithmeticNode>(pos, op, std::move(left), std::move(right)), {l, r});
      } else if (t.isSymbol(u"||")) {
        const int pos = next().position;
        KvExprNodePtr right = parseMultiplicative();
        const KvExprNode *l = left.get(), *r = right.get();
        left = fold(std::make_unique<KvExprConcat>(pos, std::move(left), std::move(right)), {l, r});
      } else {
        return left;
      }
    }
  }

  // Left to right like the additive level: 8 / 2 * 3 is (8 / 2) * 3 = 12.
  KvExprNodePtr parseMultiplicative() {
    KvExprNodePtr left = parseUnary();
    while (peek().isSymbol(u"*") || peek().isSymbol(u"/")) {
      const int pos = peek().position;
      const KvExprArith op = next().text == u"*" ? KvExprArith::Multiply : KvExprArith::Divide;
      KvExprNodePtr right = parseUnary();
      const KvExprNode *l = left.get(), *r = right.get();
      left = fold(std::make_unique<KvExprArithmeticNode>(pos, op, std::move(left), std::move(right)), {l, r});
    }
    return left;
  }

  // A sign binds tighter than * and /, and a negated number normally folds into a negative
  // literal. A plus sign adds no node, but it still counts as a nesting level because the method
  // calls itself.
  KvExprNodePtr parseUnary() {
    if (peek().isSymbol(u"-")) {
      const int pos = next().position;
      const Nesting nesting(*this, pos);
      KvExprNodePtr operand = parseUnary();
      const KvExprNode *o = operand.get();
      return fold(std::make_unique<KvExprNegate>(pos, std::move(operand)), {o});
    }
    if (peek().isSymbol(u"+")) {
      const Nesting nesting(*this, next().position);
      return parseUnary();
    }
    return parsePrimary();
  }

  // Chooses the narrowest exact type: 12 becomes Integer, 12.0 stays Decimal because of its point,
  // and a whole number beyond 64 bits stays Decimal too. A number with an exponent, such as 1e3,
  // or one that does not fit the decimal type is read as a double.
  KvExprNodePtr number(const KvExprToken &t) {
    const bool exponent = t.text.contains(u'e', Qt::CaseInsensitive);
    if (!exponent) {
      if (auto d = kvExprDecimal(KvDecimal::fromString(t.text))) {
        if (!t.text.contains(u'.')) {
          if (auto i = d->toInt64()) return std::make_unique<KvExprLiteral>(t.position, KvExprValue::integer(*i));
        }
        return std::make_unique<KvExprLiteral>(t.position, KvExprValue::decimal(*d));
      }
    }
    bool ok = false;
    const double f = t.text.toDouble(&ok);
    if (!ok) throw EKvExprError::syntax(QStringLiteral("nieprawidłowa liczba '%1'").arg(t.text), t.position);
    return std::make_unique<KvExprLiteral>(t.position, KvExprValue::floating(f));
  }

  // {d 'yyyy-mm-dd'}, {t 'hh:mm:ss'}, {dt 'yyyy-mm-dd hh:mm:ss'} ({ts ...} too)
  KvExprNodePtr escapedLiteral(int pos) {
    const KvExprToken &kind = next();
    KvExprType type;
    if (kind.isWord(u"d")) type = KvExprType::Date;
    else if (kind.isWord(u"t")) type = KvExprType::Time;
    else if (kind.isWord(u"dt") || kind.isWord(u"ts")) type = KvExprType::DateTime;
    else throw EKvExprError::syntax(QStringLiteral("oczekiwano d, t lub dt po '{'"), kind.position);
    const KvExprToken &value = next();
    if (value.kind != KvExprToken::String)
      throw EKvExprError::syntax(QStringLiteral("oczekiwano tekstu daty w '{%1 ...}'").arg(kind.text), value.position);
    expectSymbol(u"}");
    try {
      return std::make_unique<KvExprLiteral>(pos, kvExprConvert(KvExprValue::string(value.text), type));
    } catch (const EKvExprError &e) {
      throw EKvExprError::syntax(e.detail(), value.position);
    }
  }

  // Expects the opening parenthesis to be consumed already and consumes the closing one. An empty
  // list is accepted here; the number of arguments is checked later by the caller's builder.
  std::vector<KvExprNodePtr> arguments() {
    std::vector<KvExprNodePtr> args;
    if (acceptSymbol(u")")) return args;
    do {
      args.push_back(parseOr());
    } while (acceptSymbol(u","));
    expectSymbol(u")");
    return args;
  }

  // DS.Field and DS."Field": a field of a named data set (a dot was an error
  // before, so no expression changes meaning).
  KvExprNodePtr qualifiedField(const QString &qualifier, int pos) {
    next();  // the dot
    const KvExprToken &f = next();
    if (f.kind != KvExprToken::Name && f.kind != KvExprToken::QuotedName) unexpected(f);
    const QString full = qualifier + u'.' + f.text;
    const int index = m_resolver ? m_resolver->qualifiedFieldIndex(qualifier, f.text) : -1;
    if (index < 0) throw EKvExprError::syntax(QStringLiteral("nieznane pole [%1]").arg(full), pos);
    return std::make_unique<KvExprField>(pos, full, index, m_resolver->fieldType(index));
  }

  // SUM(argument [, extra...]) handed to the compile's hook, which answers
  // the field index standing for the call. The argument is checked here and
  // passed on as text.
  KvExprNodePtr hookedAggregate(const QString &name, int pos) {
    // The call becomes an ordinary field node with an unknown type, so texts compared with it are
    // not converted at compile time. This path does not set m_hasAggregate.
    KvExprAggregateCall call;
    call.function = name.toUpper();
    call.position = pos;
    if (call.function == u"COUNT" && peek().isSymbol(u"*")) {
      next();
      call.argument = QStringLiteral("*");
    } else if (!peek().isSymbol(u")")) {
      const int start = peek().position;
      if (m_inAggregate)
        throw EKvExprError::syntax(QStringLiteral("zagnieżdżona funkcja agregująca [%1]").arg(name), pos);
      m_inAggregate = true;
      KvExprNodePtr checked = parseOr();
      m_inAggregate = false;
      // The parsed argument serves as a check and is then dropped; what goes to the hook is the
      // source text up to the token that ended it. For SUM(Price * 2, DS1) that is 9 characters
      // from offset 4, "Price * 2".
      call.argument = m_text.mid(start, peek().position - start).trimmed();
    }
    while (acceptSymbol(u",")) {
      // Extra arguments are single names or texts, not expressions, and reach the hook without
      // their quotes.
      const KvExprToken &a = next();
      if (a.kind != KvExprToken::Name && a.kind != KvExprToken::QuotedName && a.kind != KvExprToken::String)
        unexpected(a);
      call.extra << a.text;
    }
    expectSymbol(u")");
    const int index = m_options.aggregateHook(call);
    if (index < 0) throw EKvExprError::syntax(QStringLiteral("nieznana funkcja [%1]").arg(name), pos);
    return std::make_unique<KvExprField>(pos, call.function, index, KvExprType::Unknown);
  }

  // The compile's own functions first, then the process-wide ones.
  std::shared_ptr<const KvExprFunction> findFunction(const QString &name) const {
    if (m_options.functions)
      if (auto fn = m_options.functions->find(name)) return fn;
    return KvExprFunctionRegistry::instance().find(name);
  }

  KvExprNodePtr field(const QString &name, int pos) {
    const int index = m_resolver ? m_resolver->fieldIndex(name) : -1;
    if (index < 0) throw EKvExprError::syntax(QStringLiteral("nieznane pole [%1]").arg(name), pos);
    return std::make_unique<KvExprField>(pos, name, index, m_resolver->fieldType(index));
  }

  // A negative max means no upper limit; registered functions pass the same number twice to demand
  // an exact count.
  static void checkCount(const QString &name, int pos, size_t count, int min, int max) {
    if (int(count) < min || (max >= 0 && int(count) > max))
      throw EKvExprError::syntax(QStringLiteral("nieprawidłowa liczba argumentów funkcji [%1]").arg(name), pos);
  }

  KvExprNodePtr builtinCall(const BuiltinInfo &info, const QString &name, int pos, std::vector<KvExprNodePtr> args) {
    checkCount(name, pos, args.size(), info.minArgs, info.maxArgs);
    std::vector<const KvExprNode *> children;
    for (const auto &a : args) children.push_back(a.get());
    std::shared_ptr<KvExprCallCache> clock;
    if (info.fn == KvExprBuiltin::Now || info.fn == KvExprBuiltin::CurrentDate || info.fn == KvExprBuiltin::CurrentTime) {
      // The cache is created at the first clock function and shared by the later ones, so NOW()
      // and CURRENT_DATE in one expression are given the same object.
      if (!m_clock) m_clock = std::make_shared<KvExprCallCache>();
      clock = m_clock;
    }
    auto node = std::make_unique<KvExprBuiltinCall>(pos, info.fn, std::move(args), std::move(clock));
    measure(*node, children);
    // With no arguments this stays true, so NOW() also goes to fold(), and pure() alone decides
    // whether it may become a constant.
    bool literal = true;
    for (const KvExprNode *c : children) literal = literal && c->isLiteral();
    return literal ? fold(std::move(node), {}) : KvExprNodePtr(std::move(node));
  }

  KvExprNodePtr registeredCall(std::shared_ptr<const KvExprFunction> fn, const QString &name, int pos,
                               std::vector<KvExprNodePtr> args) {
    const int n = int(fn->argumentKinds.size());
    checkCount(name, pos, args.size(), n, n);
    std::shared_ptr<KvExprCallCache> cache;
    if (fn->constantPerEvaluation) {
      if (args.empty()) {
        // Calls of the same function without arguments share one cache within the expression.
        // Calls with literal arguments each get their own, since F(1) and F(2) may differ, and
        // with other arguments the cache stays null.
        std::shared_ptr<KvExprCallCache> &shared = m_callCaches[fn.get()];
        if (!shared) shared = std::make_shared<KvExprCallCache>();
        cache = shared;
      } else if (std::all_of(args.begin(), args.end(), [](const KvExprNodePtr &a) { return a->isLiteral(); })) {
        // Arguments that vary by row (inside an aggregate) must reach the function.
        cache = std::make_shared<KvExprCallCache>();
      }
    }
    std::vector<const KvExprNode *> children;
    for (const auto &a : args) children.push_back(a.get());
    auto node = std::make_unique<KvExprRegisteredCall>(pos, std::move(fn), std::move(args), std::move(cache));
    measure(*node, children);
    // Registered calls are measured but not folded, so even with constant arguments the function
    // is not run during the compile.
    return node;
  }

  // SUBSTRING(s FROM a [FOR b]) besides SUBSTRING(s, a [, b])
  std::vector<KvExprNodePtr> substringArguments() {
    std::vector<KvExprNodePtr> args;
    args.push_back(parseOr());
    if (acceptWord(u"FROM")) {
      args.push_back(parseAdditive());
      if (acceptWord(u"FOR")) args.push_back(parseAdditive());
    } else {
      while (acceptSymbol(u",")) args.push_back(parseOr());
    }
    expectSymbol(u")");
    return args;
  }

  KvExprNodePtr aggregate(KvExprAggregateKind kind, const QString &name, int pos) {
    if (!m_options.allowAggregates)
      throw EKvExprError::syntax(QStringLiteral("funkcja agregująca [%1] niedozwolona w tym wyrażeniu").arg(name), pos);
    if (m_inAggregate)
      throw EKvExprError::syntax(QStringLiteral("zagnieżdżona funkcja agregująca [%1]").arg(name), pos);
    m_hasAggregate = true;
    KvExprNodePtr argument;
    if (kind == KvExprAggregateKind::Count && peek().isSymbol(u"*")) {
      next();
    } else {
      // The flag is raised just while the argument is parsed, so SUM(MAX(x)) is refused but SUM(x)
      // + MAX(y) is allowed. COUNT(*) leaves the argument null.
      m_inAggregate = true;
      argument = parseOr();
      m_inAggregate = false;
    }
    expectSymbol(u")");
    const KvExprNode *a = argument.get();
    auto node = std::make_unique<KvExprAggregate>(pos, kind, name.toUpper(), std::move(argument), m_cs);
    measure(*node, std::initializer_list<const KvExprNode *>{a});
    // Not folded even for a constant argument, because the result depends on the rows: SUM(1)
    // grows with their number.
    return node;
  }

  KvExprNodePtr parsePrimary() {
    const KvExprToken &t = next();
    switch (t.kind) {
      case KvExprToken::Number: return number(t);
      case KvExprToken::String: return std::make_unique<KvExprLiteral>(t.position, KvExprValue::string(t.text));
      case KvExprToken::QuotedName: return field(t.text, t.position);
      case KvExprToken::End: unexpected(t);
      case KvExprToken::Symbol:
        if (t.text == u"(") {
          KvExprNodePtr inner = parseOr();
          expectSymbol(u")");
          return inner;
        }
        if (t.text == u"{") return escapedLiteral(t.position);
        unexpected(t);
      case KvExprToken::Name: break;
    }
    if (t.isWord(u"NULL")) return std::make_unique<KvExprLiteral>(t.position, KvExprValue::null());
    if (t.isWord(u"TRUE")) return std::make_unique<KvExprLiteral>(t.position, KvExprValue::boolean(true));
    if (t.isWord(u"FALSE")) return std::make_unique<KvExprLiteral>(t.position, KvExprValue::boolean(false));
    if (isReserved(t)) unexpected(t);
    const QString name = t.text;
    const int pos = t.position;
    // The dot is tested before anything else, so a qualifier may share its name with a function or
    // a field.
    if (peek().isSymbol(u".")) return qualifiedField(name, pos);
    if (acceptSymbol(u"(")) {
      // The order of these tests settles name clashes: the hook takes aggregate names first, then
      // built-ins, then the engine's aggregates. A registered function with one of those names is
      // not reached through a call with parentheses.
      if (m_options.aggregateHook && findAggregate(name)) return hookedAggregate(name, pos);
      if (const BuiltinInfo *b = findBuiltin(name)) {
        auto args = b->fn == KvExprBuiltin::Substring ? substringArguments() : arguments();
        return builtinCall(*b, name, pos, std::move(args));
      }
      if (auto kind = findAggregate(name)) return aggregate(*kind, name, pos);
      if (auto fn = findFunction(name)) return registeredCall(fn, name, pos, arguments());
      throw EKvExprError::syntax(QStringLiteral("nieznana funkcja [%1]").arg(name), pos);
    }
    // Without parentheses a field wins over a function of the same name, so a column called
    // CURRENT_DATE stays readable; CURRENT_DATE() still calls the function.
    if (m_resolver && m_resolver->fieldIndex(name) >= 0) return field(name, pos);
    // Functions without arguments may be written without parentheses.
    if (const BuiltinInfo *b = findBuiltin(name); b && b->bare) return builtinCall(*b, name, pos, {});
    if (auto fn = findFunction(name); fn && fn->argumentKinds.isEmpty())
      return registeredCall(fn, name, pos, {});
    // Nothing matched, so this lookup serves to raise the unknown field error.
    return field(name, pos);
  }

  QString m_text;
  std::vector<KvExprToken> m_tokens;
  size_t m_pos = 0;
  const KvExprFieldResolver *m_resolver;
  // A reference, not a copy: the options passed to kvExprParse() must live until parsing ends.
  const KvExprOptions &m_options;
  Qt::CaseSensitivity m_cs;
  bool m_hasAggregate = false;
  bool m_inAggregate = false;
  int m_depth = 0;
  // Keyed by function address, so two names leading to the same function object share a cache.
  std::map<const KvExprFunction *, std::shared_ptr<KvExprCallCache>> m_callCaches;
  std::shared_ptr<KvExprCallCache> m_clock;
};

}  // namespace

// The parser lives for this one call; the caches it created live on through the nodes that hold
// them.
KvExprParseResult kvExprParse(const QString &text, const KvExprFieldResolver *resolver,
                              const KvExprOptions &options) {
  return Parser(text, resolver, options).parse();
}
