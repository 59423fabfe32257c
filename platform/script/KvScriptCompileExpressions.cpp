// The compiler: expressions, names, calls and intrinsics.

#include "platform/script/KvScriptCompilerParts.h"

#include <limits>

namespace KvCompile {

// --- expressions -------------------------------------------------------------

namespace {

// Goes by the node and not by its type, because a bracket literal that is not a bit mask is typed
// as an array of variants.
bool isSetLiteral(const KvExpr& e) { return dynamic_cast<const KvSetCtorExpr*>(&e) != nullptr; }
bool isSetTyped(const KvExpr& e) { return e.type && e.type->kind == KvTk::Set; }

}  // namespace

// The binary operator node; set operands get set semantics.
KvExprP Compiler::binary(Op op, KvExprP l, KvExprP r, const KvToken& tk) {
  // Only these operators have a set meaning; others, such as Lt or Div, make a plain binary node
  // even with set operands.
  const bool setOp = op == Op::Add || op == Op::Sub || op == Op::Mul || op == Op::Eq || op == Op::Ne ||
                     op == Op::Le || op == Op::Ge;
  // A set written in brackets, or two set-typed operands (a host set constant
  // beside a number stays a number, as hosts compute with them).
  if (setOp && (isSetLiteral(*l) || isSetLiteral(*r) || (isSetTyped(*l) && isSetTyped(*r)))) {
    auto n = at(std::make_unique<KvSetBinExpr>(), tk);
    n->op = op;
    if (op == Op::Add || op == Op::Sub || op == Op::Mul) {
      // These are references into the operand nodes, so the result type has to be settled before
      // the operands are moved into the new node. The left set type is preferred, then the right
      // one; two literals without a set type give an array of variants.
      const KvTypeP& lt = l->type;
      const KvTypeP& rt = r->type;
      n->type = lt && lt->kind == KvTk::Set ? lt : rt && rt->kind == KvTk::Set ? rt : KvTypes::arrayOf(KvTypes::variant());
    } else {
      n->type = KvTypes::basic(KvTk::Bool);
    }
    n->l = std::move(l);
    n->r = std::move(r);
    return n;
  }
  return at(kvMakeBinExpr(op, std::move(l), std::move(r)), tk);
}

// Lowest precedence level: comparisons, `in` and `is`. The loop folds to the left, so a = b = c is
// read as (a = b) = c.
KvExprP Compiler::expression() {
  KvExprP l = simpleExpr();
  for (;;) {
    // The operator token is copied before the parser moves on, because the node built later takes
    // its position from it.
    const KvToken tk = cur();
    Op op;
    switch (tk.kind) {
      case KvTok::Eq: op = Op::Eq; break;
      case KvTok::Ne: op = Op::Ne; break;
      case KvTok::Lt: op = Op::Lt; break;
      case KvTok::Gt: op = Op::Gt; break;
      case KvTok::Le: op = Op::Le; break;
      case KvTok::Ge: op = Op::Ge; break;
      case KvTok::In: {
        next();
        // A bracket list right after `in` keeps its elements and ranges as a list node; otherwise
        // the right side is an ordinary value that is tested as a whole.
        if (is(KvTok::LBrack)) {
          auto n = at(std::make_unique<KvInListExpr>(), tk);
          n->value = std::move(l);
          n->set = setCtor();
          n->type = KvTypes::basic(KvTk::Bool);
          l = std::move(n);
        } else {
          auto n = at(std::make_unique<KvInValueExpr>(), tk);
          n->value = std::move(l);
          n->set = simpleExpr();
          n->type = KvTypes::basic(KvTk::Bool);
          l = std::move(n);
        }
        continue;
      }
      case KvTok::Is: {
        next();
        const KvToken ct = cur();
        QString cn = ident();
        // TObject is accepted by name even when no such class is registered. An unknown class is
        // reported at the class name, not at the operator.
        if (!d.lookupClass(cn) && cn.compare(QLatin1String("TObject"), Qt::CaseInsensitive) != 0)
          fail(QStringLiteral("Nieznana klasa: '%1'").arg(cn), ct);
        auto n = at(std::make_unique<KvIsExpr>(), tk);
        n->e = std::move(l);
        n->className = cn;
        n->type = KvTypes::basic(KvTk::Bool);
        l = std::move(n);
        continue;
      }
      default: return l;
    }
    next();
    KvExprP r = simpleExpr();
    KvExprP b = binary(op, std::move(l), std::move(r), tk);
    // Comparisons yield Bool whatever type the node was given when it was built.
    b->type = KvTypes::basic(KvTk::Bool);
    l = std::move(b);
  }
}

// Middle level, where `or` and `xor` bind as tightly as plus. So a = b or c = d is read as (a = (b
// or c)) = d, and scripts need parentheses around the comparisons.
KvExprP Compiler::simpleExpr() {
  KvExprP l = term();
  for (;;) {
    const KvToken tk = cur();
    Op op;
    switch (tk.kind) {
      case KvTok::Plus: op = Op::Add; break;
      case KvTok::Minus: op = Op::Sub; break;
      case KvTok::Or: op = Op::Or; break;
      case KvTok::Xor: op = Op::Xor; break;
      default: return l;
    }
    next();
    KvExprP r = term();
    // The types are copied first because the next line moves both operands away.
    KvTypeP lt = l->type, rt = r->type;
    KvExprP b = binary(op, std::move(l), std::move(r), tk);
    // Two strings stay String and two integers stay Int. In other mixes, such as Int with Double,
    // the type that binary() left on the node stands.
    if (lt && rt && lt->kind == rt->kind && (lt->kind == KvTk::String || lt->kind == KvTk::Int)) b->type = lt;
    l = std::move(b);
  }
}

// Tightest binary level, where `and` ranks with multiplication: x > 0 and y > 0 is read as (x > (0
// and y)) > 0.
KvExprP Compiler::term() {
  KvExprP l = factor();
  for (;;) {
    const KvToken tk = cur();
    Op op;
    switch (tk.kind) {
      case KvTok::Star: op = Op::Mul; break;
      case KvTok::Slash: op = Op::Div; break;
      case KvTok::Div: op = Op::IntDiv; break;
      case KvTok::Mod: op = Op::Mod; break;
      case KvTok::And: op = Op::And; break;
      case KvTok::Shl: op = Op::Shl; break;
      case KvTok::Shr: op = Op::Shr; break;
      case KvTok::As: {
        next();
        const KvToken ct = cur();
        QString cn = ident();
        if (!d.lookupClass(cn) && cn.compare(QLatin1String("TObject"), Qt::CaseInsensitive) != 0)
          fail(QStringLiteral("Nieznana klasa: '%1'").arg(cn), ct);
        // `as` shares its node with `is`, told apart by isAs. Its type is the named class and not
        // Bool, so what follows it can be compiled against that class.
        auto n = at(std::make_unique<KvIsExpr>(), tk);
        n->e = std::move(l);
        n->className = cn;
        n->isAs = true;
        n->type = KvTypes::objectOf(cn);
        l = std::move(n);
        continue;
      }
      default: return l;
    }
    next();
    KvExprP r = factor();
    KvExprP b = binary(op, std::move(l), std::move(r), tk);
    // `div` and `mod` are Int whatever the operands are; the other operators keep the type already
    // on the node.
    if (op == Op::IntDiv || op == Op::Mod) b->type = KvTypes::basic(KvTk::Int);
    l = std::move(b);
  }
}

// Signs, parentheses, brackets and arguments all nest by coming back through this method, so the
// guard object here is entered once for each level of expression nesting.
KvExprP Compiler::factor() {
  Nest nest(*this);
  const KvToken tk = cur();
  // `not` takes just the next factor, so not a = b is read as (not a) = b.
  if (accept(KvTok::Not)) {
    auto e = at(std::make_unique<KvUnaryExpr>(true, factor()), tk);
    return e;
  }
  if (accept(KvTok::Minus)) {
    KvExprP x = factor();
    // A minus before a numeric constant is folded into it, so -5 is one constant that keeps its
    // type. Changing the node in place is fine for a named constant too, as each use of the name
    // gets a node of its own.
    if (auto* c = dynamic_cast<KvConstExpr*>(x.get()); c && c->value.isNumeric()) {
      c->value = KvSv::negate(c->value);
      return x;
    }
    return at(std::make_unique<KvUnaryExpr>(false, std::move(x)), tk);
  }
  if (accept(KvTok::Plus)) return factor();
  // Member access and indexing bind tighter than a sign: -a.b negates the member b, not a.
  return postfix(primary());
}

KvExprP Compiler::primary() {
  const KvToken tk = cur();
  switch (tk.kind) {
    case KvTok::Int: {
      next();
      auto c = at(std::make_unique<KvConstExpr>(KvScriptValue::fromInt(tk.i)), tk);
      c->type = KvTypes::basic(KvTk::Int);
      return c;
    }
    case KvTok::Float: {
      next();
      auto c = at(std::make_unique<KvConstExpr>(KvScriptValue::fromDouble(tk.d)), tk);
      c->type = KvTypes::basic(KvTk::Double);
      return c;
    }
    case KvTok::Str: {
      next();
      auto c = at(std::make_unique<KvConstExpr>(KvScriptValue::fromString(tk.text)), tk);
      c->type = KvTypes::basic(KvTk::String);
      return c;
    }
    case KvTok::Nil: {
      next();
      // nil is typed as an object without a class name, so it is not tied to any one class.
      auto c = at(std::make_unique<KvConstExpr>(KvScriptValue::fromObject(nullptr)), tk);
      c->type = KvTypes::basic(KvTk::Object);
      return c;
    }
    case KvTok::LParen: {
      next();
      KvExprP e = expression();
      expect(KvTok::RParen);
      return e;
    }
    case KvTok::LBrack: {
      auto s = setCtor();
      // setCtor sets a type only for bit masks, so any other literal used as a value, the empty
      // one included, is typed here as an array of variants.
      if (!s->bits) s->type = KvTypes::arrayOf(KvTypes::variant());
      return s;
    }
    // Passing false says this is no assignment target. Inside a function F, the name F in an
    // expression is therefore a call, not its result variable.
    case KvTok::Ident: return identifier(false);
    default: break;
  }
  fail(QStringLiteral("Oczekiwano wyrażenia, a znaleziono %1").arg(describe(tk)));
}

// Wraps the value once for each suffix, so a.b[1].c becomes a member of an indexed member of a,
// built from the inside out.
KvExprP Compiler::postfix(KvExprP e) {
  for (;;) {
    if (is(KvTok::Dot)) {
      next();
      const KvToken tk = cur();
      // The test looks at the token's text and not for an Ident token, so other tokens that carry
      // text can name a member; a string literal is ruled out explicitly.
      if (tk.text.isEmpty() || tk.kind == KvTok::Str)
        fail(QStringLiteral("Oczekiwano identyfikatora, a znaleziono %1").arg(describe(tk)));
      next();
      // Name and index values go into one node, so an indexed property receives them together
      // instead of being read first and indexed afterwards.
      if (is(KvTok::LBrack)) {
        auto m = at(std::make_unique<KvMemberIndexExpr>(), tk);
        m->obj = std::move(e);
        m->name = tk.text;
        m->upper = tk.text.toUpper();
        next();
        do m->index.push_back(expression());
        while (accept(KvTok::Comma));
        expect(KvTok::RBrack);
        e = std::move(m);
      } else {
        auto m = at(std::make_unique<KvMemberExpr>(), tk);
        m->obj = std::move(e);
        m->name = tk.text;
        m->upper = tk.text.toUpper();
        // hasArgs tells Name() from plain Name, which an empty argument list alone could not.
        if (is(KvTok::LParen)) {
          m->hasArgs = true;
          m->args = argList();
        }
        e = std::move(m);
      }
      continue;
    }
    if (is(KvTok::LBrack)) {
      const KvToken tk = cur();
      next();
      auto ix = at(std::make_unique<KvIndexExpr>(), tk);
      // Taken before the base is moved into the node, since the result type is derived from it
      // below.
      KvTypeP bt = e->type;
      ix->base = std::move(e);
      do ix->index.push_back(expression());
      while (accept(KvTok::Comma));
      expect(KvTok::RBrack);
      if (bt && bt->kind == KvTk::Array) {
        KvTypeP et = bt->elem;
        // The first index is already accounted for by elem; each further one goes a level deeper.
        // For an array of arrays of Int, a[i, j] starts at the inner array and ends at Int. The
        // loop stops early when the type runs out of array levels.
        for (size_t k = 1; k < ix->index.size() && et && et->kind == KvTk::Array; ++k) et = et->elem;
        ix->type = et;
      } else if (bt && bt->kind == KvTk::String) {
        // Indexing a String gives a Char. A base that is neither an array nor a string leaves the
        // node's type unset here.
        ix->type = KvTypes::basic(KvTk::Char);
      }
      e = std::move(ix);
      continue;
    }
    // The dereference sign is read and dropped, so p^.x builds the same nodes as p.x.
    if (accept(KvTok::Caret)) continue;
    return e;
  }
}

// Requires the opening parenthesis, so callers look for it first when arguments are optional.
// Empty parentheses give an empty list.
std::vector<KvExprP> Compiler::argList() {
  std::vector<KvExprP> args;
  expect(KvTok::LParen);
  if (!is(KvTok::RParen)) {
    do args.push_back(expression());
    while (accept(KvTok::Comma));
  }
  expect(KvTok::RParen);
  return args;
}

// Reads one bracket literal of single values and ranges. In [1, 3..5] the first element has no
// upper bound, and the second runs from 3 to 5.
std::unique_ptr<KvSetCtorExpr> Compiler::setCtor() {
  auto s = at(std::make_unique<KvSetCtorExpr>(), cur());
  expect(KvTok::LBrack);
  if (!is(KvTok::RBrack)) {
    do {
      KvSetCtorExpr::Elem el;
      el.lo = expression();
      if (accept(KvTok::DotDot)) el.hi = expression();
      s->elems.push_back(std::move(el));
    } while (accept(KvTok::Comma));
  }
  expect(KvTok::RBrack);
  // Host set constants (their type is a set without element type) make a bit mask.
  bool bits = !s->elems.empty();
  // One element that is a range, has no type, is not a set or has an element type turns the mask
  // off for the whole literal. An empty literal is no mask either.
  for (const auto& el : s->elems)
    if (el.hi || !el.lo->type || el.lo->type->kind != KvTk::Set || el.lo->type->elem) bits = false;
  if (bits) {
    s->bits = true;
    // The mask takes its type from its first element; the types of the others are not compared
    // with it.
    s->type = s->elems.front().lo->type;
  }
  return s;
}

// Checks the number of arguments, not their types. With three parameters and a minimum of 2, two
// or three arguments pass.
void Compiler::checkArgs(const KvScriptSignature& sig, const std::vector<KvExprP>& args, const KvToken& tk) {
  if (args.size() > sig.params.size())
    fail(QStringLiteral("Zbyt wiele parametrów w wywołaniu '%1'").arg(sig.name), tk);
  if (int(args.size()) < sig.minArgs())
    fail(QStringLiteral("Za mało parametrów w wywołaniu '%1'").arg(sig.name), tk);
}

KvExprP Compiler::callRoutine(const std::shared_ptr<KvRoutine>& r, const KvToken& tk) {
  auto c = at(std::make_unique<KvCallRoutineExpr>(), tk);
  c->routine = r.get();
  c->name = r->name;
  c->isFunction = r->sig->isFunction;
  std::shared_ptr<KvUnit> owner = r->unit.lock();
  // A routine of another unit also records that unit, its item and the shared data of this script;
  // one of the same unit needs only the routine pointer.
  if (owner != d.unit) {
    c->foreign = true;
    c->foreignUnit = owner;
    c->foreignItem = lookupItem(r->name.toUpper());
    c->owner = d.self->sharedData();
  }
  if (is(KvTok::LParen)) c->args = argList();
  // Has to come before the loop below, which uses the argument index on the parameter list and
  // would run past its end with surplus arguments.
  checkArgs(*r->sig, c->args, tk);
  for (size_t i = 0; i < c->args.size(); ++i)
    if (r->sig->params[i].byRef() && !c->args[i]->assignable())
      fail(QStringLiteral("Parametr '%1' wymaga zmiennej").arg(r->sig->params[i].name), tk);
  // A procedure gets type Void, not an empty type, so it differs from a value whose type is
  // unknown.
  c->type = r->sig->isFunction ? r->sig->resultType : KvTypes::basic(KvTk::Void);
  return c;
}

// Host functions describe their result by a type name, which is resolved to a type here, while a
// script routine already carries the type itself.
KvExprP Compiler::callHost(const KvItemP& item, const KvToken& tk) {
  auto c = at(std::make_unique<KvCallHostExpr>(), tk);
  c->item = item;
  c->owner = d.self->sharedData();
  c->upper = item->name.toUpper();
  if (is(KvTok::LParen)) c->args = argList();
  checkArgs(*item->sig, c->args, tk);
  c->type = item->sig->isFunction ? classTypeOf(item->sig->resultTypeName) : KvTypes::basic(KvTk::Void);
  return c;
}

// Any built-in type is returned, ordinal or not; ordinalBound turns down the unsuitable ones. Of
// the declared names only an enumeration counts, and not a variable or class that happens to have
// a type.
KvTypeP Compiler::ordinalTypeNamed(const QString& name) {
  if (KvTypeP b = KvTypes::builtin(name)) return b;
  auto item = lookupItem(name.toUpper());
  if (item && item->type && !item->cell && !item->cls && item->type->kind == KvTk::Enum) return item->type;
  return nullptr;
}

// An empty result means that no constant bound exists: no type, a kind that is not ordinal, an
// enumeration without a range or an integer type name missing from the table.
std::optional<KvScriptValue> Compiler::ordinalBound(const KvTypeP& t, bool high) {
  if (!t) return std::nullopt;
  switch (t->kind) {
    case KvTk::Bool: return KvScriptValue::fromBool(high);
    case KvTk::Char: return KvScriptValue::fromString(QString(QChar(char16_t(high ? 0xFFFF : 0))));
    case KvTk::Enum:
      if (!t->hasRange) return std::nullopt;
      return KvScriptValue::fromInt(high ? t->high : t->low);
    case KvTk::Int: {
      // All integer types share one kind, so the bounds are found by type name: High of Byte is
      // 255, Low of SmallInt is -32768. The 32-bit minimum is written as a subtraction because
      // 2147483648 does not fit an int.
      static const QHash<QString, std::pair<qint64, qint64>> ranges = {
          {QStringLiteral("INTEGER"), {-2147483647 - 1, 2147483647}}, {QStringLiteral("LONGINT"), {-2147483647 - 1, 2147483647}},
          {QStringLiteral("CARDINAL"), {0, 4294967295LL}},         {QStringLiteral("LONGWORD"), {0, 4294967295LL}},
          {QStringLiteral("DWORD"), {0, 4294967295LL}},            {QStringLiteral("WORD"), {0, 65535}},
          {QStringLiteral("BYTE"), {0, 255}},                      {QStringLiteral("SHORTINT"), {-128, 127}},
          {QStringLiteral("SMALLINT"), {-32768, 32767}},
          {QStringLiteral("INT64"), {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()}},
          {QStringLiteral("NATIVEINT"), {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()}},
      };
      auto r = ranges.constFind(t->name.toUpper());
      if (r == ranges.constEnd()) return std::nullopt;
      return KvScriptValue::fromInt(high ? r->second : r->first);
    }
    default: return std::nullopt;
  }
}

// Called with the name already read and the next token current. `handled` tells the caller whether
// the name was taken here; without an opening parenthesis it is not, so a bare Length is looked up
// like other names.
KvExprP Compiler::intrinsic(const QString& upper, const KvToken& tk, bool& handled) {
  handled = false;
  if (!is(KvTok::LParen)) return nullptr;
  static const QHash<QString, KvIntrinsicExpr::Fn> fns = {
      {QStringLiteral("LENGTH"), KvIntrinsicExpr::Fn::Length}, {QStringLiteral("HIGH"), KvIntrinsicExpr::Fn::High},
      {QStringLiteral("LOW"), KvIntrinsicExpr::Fn::Low},       {QStringLiteral("ORD"), KvIntrinsicExpr::Fn::Ord},
      {QStringLiteral("CHR"), KvIntrinsicExpr::Fn::Chr},       {QStringLiteral("ASSIGNED"), KvIntrinsicExpr::Fn::Assigned},
      {QStringLiteral("SUCC"), KvIntrinsicExpr::Fn::Succ},     {QStringLiteral("PRED"), KvIntrinsicExpr::Fn::Pred},
  };
  auto it = fns.constFind(upper);
  if (it != fns.constEnd() && (*it == KvIntrinsicExpr::Fn::Low || *it == KvIntrinsicExpr::Fn::High)) {
    // Low(T) and High(T) of an ordinal type, or of a value of one: a constant.
    const bool high = *it == KvIntrinsicExpr::Fn::High;
    const KvToken& arg = peekTok();
    // Only the exact form of one name and a closing parenthesis can be a constant bound. Nothing
    // has been consumed yet, so any other argument can still be parsed as an expression further
    // down.
    if (arg.kind == KvTok::Ident && peekTok(2).kind == KvTok::RParen) {
      KvTypeP t = ordinalTypeNamed(arg.text);
      if (!t) {
        // If the name is no type, the type of a variable is used: first this routine's variables,
        // latest first, then a global that is not read-only.
        for (auto v = scope->vars.rbegin(); v != scope->vars.rend() && !t; ++v)
          if (v->upper == arg.upper) t = v->type;
        if (!t)
          if (auto item = lookupItem(arg.upper); item && item->cell && !item->cell->readOnly) t = item->cell->type;
      }
      // Without a bound, as for an array variable, control falls through to the general intrinsic
      // node below, which takes the argument as an expression.
      if (std::optional<KvScriptValue> bound = ordinalBound(t, high)) {
        handled = true;
        // Steps over the opening parenthesis, the name and the closing parenthesis checked above.
        next();
        next();
        next();
        auto c = at(std::make_unique<KvConstExpr>(*bound), tk);
        // An enumeration keeps its own type. Otherwise the type follows the value: a bound held as
        // a string is a Char, so High(Char) is a Char and High(Byte) an Int.
        c->type = t->kind == KvTk::Enum ? t : KvTypes::basic(bound->t == KvVt::Bool ? KvTk::Bool : bound->t == KvVt::String ? KvTk::Char : KvTk::Int);
        return c;
      }
      if (ordinalTypeNamed(arg.text) == nullptr && !lookupItem(arg.upper) && KvTypes::builtin(arg.text))
        fail(QStringLiteral("Low i High wymagają typu porządkowego"), tk);
    }
  }
  if (it != fns.constEnd()) {
    handled = true;
    next();
    auto e = at(std::make_unique<KvIntrinsicExpr>(), tk);
    e->fn = *it;
    e->arg = expression();
    expect(KvTok::RParen);
    // Chr gives Char and Assigned gives Bool; the others, Succ and Pred among them, are typed as
    // Int.
    e->type = e->fn == KvIntrinsicExpr::Fn::Chr        ? KvTypes::basic(KvTk::Char)
              : e->fn == KvIntrinsicExpr::Fn::Assigned ? KvTypes::basic(KvTk::Bool)
                                                       : KvTypes::basic(KvTk::Int);
    return e;
  }
  // A built-in type name before a parenthesis is a cast, as in Integer(x), and has exactly one
  // operand.
  if (KvTypeP bt = KvTypes::builtin(tk.text)) {
    handled = true;
    next();
    auto c = at(std::make_unique<KvCastExpr>(), tk);
    c->e = expression();
    expect(KvTok::RParen);
    c->type = bt;
    return c;
  }
  return nullptr;
}

// Resolves a name from the inside out: `with` objects known to have the member, this routine's
// variables and result, nested and enclosing routines, `with` objects of unknown class, and last
// the global names. Reordering these steps changes which declaration hides another.
KvExprP Compiler::identifier(bool statementStart) {
  const KvToken tk = cur();
  const QString upper = tk.upper;
  next();
  // members of `with` objects first
  for (auto it = scope->withs.rbegin(); it != scope->withs.rend(); ++it) {
    // The list is walked backwards, so the innermost `with` that has the member wins. The object
    // is read from its local slot, not evaluated again for each member.
    if (!classHasMember(it->type, tk.text)) continue;
    if (is(KvTok::LBrack)) {
      auto m = at(std::make_unique<KvMemberIndexExpr>(), tk);
      m->obj = std::make_unique<KvLocalExpr>(it->slot, it->type);
      m->name = tk.text;
      m->upper = upper;
      next();
      do m->index.push_back(expression());
      while (accept(KvTok::Comma));
      expect(KvTok::RBrack);
      return m;
    }
    auto m = at(std::make_unique<KvMemberExpr>(), tk);
    m->obj = std::make_unique<KvLocalExpr>(it->slot, it->type);
    m->name = tk.text;
    m->upper = upper;
    if (is(KvTok::LParen)) {
      m->hasArgs = true;
      m->args = argList();
    }
    return m;
  }
  for (auto it = scope->vars.rbegin(); it != scope->vars.rend(); ++it) {
    if (it->upper != upper) continue;
    // A local constant is put in as its value, so no slot is read and the result cannot be
    // assigned to.
    if (it->constant) {
      auto c = at(std::make_unique<KvConstExpr>(*it->constant), tk);
      c->type = it->type;
      return c;
    }
    // The 0 means the current routine's own frame; the loop over enclosing scopes passes the
    // number of levels to climb.
    if (it->refParam) return at(std::make_unique<KvRefParamExpr>(0, it->slot, it->type), tk);
    // A read-only local yields a node that is not assignable, which also keeps it from being
    // passed to a by-reference parameter.
    return at(std::make_unique<KvLocalExpr>(it->slot, it->type, !it->readOnly), tk);
  }
  // Result always names the result variable, while the function's own name does so only as an
  // assignment target at the start of a statement: F := 1 sets the result, but F elsewhere is a
  // call. A local variable of the same name has already won above.
  if (scope->resultSlot >= 0 &&
      ((upper == scope->upperName && statementStart && is(KvTok::Assign)) || upper == QLatin1String("RESULT")))
    return at(std::make_unique<KvLocalExpr>(scope->resultSlot, scope->resultType), tk);
  // routines nested here or in an enclosing routine, then variables of enclosing routines
  int hops = 0;
  // hops counts the scopes climbed: 0 is the current routine, 1 the one enclosing it. The
  // generated nodes keep the count to reach the right frame.
  for (RoutineScope* s = scope; s; s = s->parentScope, ++hops) {
    for (const auto& [name, routine] : s->nested) {
      if (name != upper) continue;
      KvExprP call = callRoutine(routine, tk);
      static_cast<KvCallRoutineExpr*>(call.get())->linkHops = hops;
      return call;
    }
    // This routine's own variables and result were tried before the loop; only its nested routines
    // are still open here.
    if (s == scope) continue;
    for (auto it = s->vars.rbegin(); it != s->vars.rend(); ++it) {
      if (it->upper != upper) continue;
      if (it->constant) {
        auto c = at(std::make_unique<KvConstExpr>(*it->constant), tk);
        c->type = it->type;
        return c;
      }
      if (it->refParam) return at(std::make_unique<KvRefParamExpr>(hops, it->slot, it->type), tk);
      return at(std::make_unique<KvOuterLocalExpr>(hops, it->slot, it->type, !it->readOnly), tk);
    }
    // The result of an enclosing function: Result, or its name as the target of an assignment.
    if (s->resultSlot >= 0 &&
        (upper == QLatin1String("RESULT") || (upper == s->upperName && statementStart && is(KvTok::Assign))))
      return at(std::make_unique<KvOuterLocalExpr>(hops, s->resultSlot, s->resultType), tk);
  }
  // Members of `with` objects whose class is known only at run time: looked
  // up on the object when the statement runs, before the names outside.
  std::vector<const WithScope*> dynamicWiths;
  for (auto it = scope->withs.rbegin(); it != scope->withs.rend(); ++it)
    if (isDynamicWith(it->type)) dynamicWiths.push_back(&*it);
  // True and False stay constants inside such a `with` instead of turning into lookups on the
  // object.
  if (!dynamicWiths.empty() && upper != QLatin1String("TRUE") && upper != QLatin1String("FALSE")) {
    const size_t start = p;
    auto node = at(std::make_unique<KvWithMemberExpr>(), tk);
    node->name = tk.text;
    for (const WithScope* w : dynamicWiths) {
      // Arguments are parsed again from the same position for each candidate, because every member
      // node owns its argument nodes and they cannot be shared.
      p = start;
      auto m = at(std::make_unique<KvMemberExpr>(), tk);
      m->obj = std::make_unique<KvLocalExpr>(w->slot, w->type);
      m->name = tk.text;
      m->upper = upper;
      if (is(KvTok::LParen)) {
        m->hasArgs = true;
        m->args = argList();
      }
      node->members.push_back(std::move(m));
    }
    const size_t end = p;
    p = start;
    // A trial parse: if the name has no valid meaning outside, the error is swallowed and the node
    // is left with only its members.
    try {
      // The name as declared outside, when it reads the same text.
      KvExprP outside = globalName(tk, upper);
      // The outside meaning counts only if it consumed the same tokens. A class name followed by
      // .Create reads beyond the member form and is therefore dropped.
      if (p == end) {
        node->outsideIsData = dynamic_cast<KvCellExpr*>(outside.get()) != nullptr;
        node->outside = std::move(outside);
      }
    } catch (const KvCompileError&) {
    }
    // Puts the parser behind the member form whether the trial succeeded, failed or read further,
    // so the caller goes on from a known place.
    p = end;
    return node;
  }
  return globalName(tk, upper);
}

// True when compilation cannot tell the members: no type, a variant, or an object whose class is
// unnamed or not registered. Other kinds, such as Int, are not dynamic.
bool Compiler::isDynamicWith(const KvTypeP& type) const {
  if (!type || type->kind == KvTk::Variant) return true;
  if (type->kind != KvTk::Object) return false;
  return type->name.isEmpty() || !d.lookupClass(type->name);
}

KvExprP Compiler::globalName(const KvToken& tk, const QString& upper) {
  if (upper == QLatin1String("TRUE") || upper == QLatin1String("FALSE")) {
    auto c = at(std::make_unique<KvConstExpr>(KvScriptValue::fromBool(upper == QLatin1String("TRUE"))), tk);
    c->type = KvTypes::basic(KvTk::Bool);
    return c;
  }
  // The script's own declarations come before the intrinsics and the wider lookup after them. A
  // script can thus declare its own Length, while in a call the intrinsic hides an item found only
  // by the wider lookup.
  KvItemP item = d.script.find(upper);
  if (!item) {
    bool handled = false;
    KvExprP e = intrinsic(upper, tk, handled);
    if (handled) return e;
    item = lookupItem(upper);
  }
  if (!item) fail(QStringLiteral("Niezadeklarowany identyfikator: '%1'").arg(tk.text), tk);
  // A global variable or constant is reached through its cell; the node also takes the script's
  // shared data and the name in upper case.
  if (item->cell) {
    auto c = at(std::make_unique<KvCellExpr>(item->cell), tk);
    c->owner = d.self->sharedData();
    c->upper = upper;
    return c;
  }
  if (item->routine) return callRoutine(item->routine, tk);
  if (item->handler || item->native) return callHost(item, tk);
  if (item->cls) {
    const QString cname = item->cls->name();
    // A class name must be followed by a dot or a parenthesis. TFoo.Create(x) constructs an object
    // and TFoo(x) casts one; both are typed as TFoo. The constructor name is stored here without
    // being checked against the class.
    if (accept(KvTok::Dot)) {
      auto c = at(std::make_unique<KvConstructExpr>(), tk);
      c->className = cname;
      c->ctorName = ident();
      if (is(KvTok::LParen)) c->args = argList();
      c->type = KvTypes::objectOf(cname);
      return c;
    }
    if (accept(KvTok::LParen)) {
      auto c = at(std::make_unique<KvCastExpr>(), tk);
      c->e = expression();
      expect(KvTok::RParen);
      c->type = KvTypes::objectOf(cname);
      return c;
    }
    fail(QStringLiteral("Odwołania do klasy '%1' nie można użyć jako wartości").arg(tk.text), tk);
  }
  if (item->type) {
    // A declared type can only be used as a cast in an expression; without the parenthesis it is
    // an error.
    if (accept(KvTok::LParen)) {
      auto c = at(std::make_unique<KvCastExpr>(), tk);
      c->e = expression();
      expect(KvTok::RParen);
      c->type = item->type;
      return c;
    }
    fail(QStringLiteral("Typu '%1' nie można użyć jako wartości").arg(tk.text), tk);
  }
  fail(QStringLiteral("Niezadeklarowany identyfikator: '%1'").arg(tk.text), tk);
}

}  // namespace KvCompile
