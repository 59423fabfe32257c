// The compiler: statements.

#include "platform/script/KvScriptCompilerParts.h"

namespace KvCompile {

// --- statements --------------------------------------------------------------

std::vector<KvStmtP> Compiler::statementList(std::initializer_list<KvTok> enders) {
  // The ender that stops the list is left unread, so the caller has to expect it itself, as
  // compound() does with `end`.
  std::vector<KvStmtP> out;
  auto atEnd = [&] {
    for (KvTok k : enders)
      if (is(k)) return true;
    return is(KvTok::End);
  };
  while (!atEnd()) {
    // Empty statements leave no node, so `;;` adds nothing to the list.
    if (accept(KvTok::Semi)) continue;
    KvStmtP s = statement();
    if (s) out.push_back(std::move(s));
    // The last statement before an ender needs no semicolon, so this test comes before the one for
    // `;`.
    if (atEnd()) break;
    if (!accept(KvTok::Semi))
      fail(QStringLiteral("Oczekiwano ';', a znaleziono %1").arg(describe(cur())));
  }
  return out;
}

// Null stands for an empty statement, and the token that ends it stays unread for the caller.
// Branches and loop bodies can therefore be null, as in `if a then else b`, where `then` is null.
KvStmtP Compiler::statement() {
  Nest nest(*this);
  switch (cur().kind) {
    case KvTok::Begin: return compound();
    case KvTok::If: return ifStmt();
    case KvTok::Case: return caseStmt();
    case KvTok::For: return forStmt();
    case KvTok::While: return whileStmt();
    case KvTok::Repeat: return repeatStmt();
    case KvTok::Try: return tryStmt();
    case KvTok::Raise: return raiseStmt();
    case KvTok::With: return withStmt();
    case KvTok::Semi:
    case KvTok::EndKw:
    case KvTok::Else:
    case KvTok::Until:
    case KvTok::Except:
    case KvTok::Finally: return nullptr;
    default: return simpleStatement();
  }
}

KvStmtP Compiler::compound() {
  // Copied before expect() moves on, so that the block is made from the `begin` token.
  const KvToken tk = cur();
  expect(KvTok::Begin);
  auto b = at(std::make_unique<KvBlockStmt>(), tk);
  b->body = statementList({KvTok::EndKw});
  expect(KvTok::EndKw);
  return b;
}

KvStmtP Compiler::ifStmt() {
  auto s = at(std::make_unique<KvIfStmt>(), cur());
  expect(KvTok::If);
  s->cond = expression();
  expect(KvTok::Then);
  s->then = statement();
  // An `else` goes to the nearest `if`, because the inner statement() call has already taken it:
  // in `if a then if b then x else y`, y belongs to b.
  if (accept(KvTok::Else)) s->otherwise = statement();
  return s;
}

KvStmtP Compiler::caseStmt() {
  auto s = at(std::make_unique<KvCaseStmt>(), cur());
  expect(KvTok::Case);
  s->value = expression();
  expect(KvTok::Of);
  while (!is(KvTok::Else) && !is(KvTok::EndKw)) {
    KvCaseStmt::Branch br;
    do {
      KvCaseStmt::Label lb;
      lb.lo = simpleExpr();
      // `1, 3..5: x` gives two labels: the first has no `hi`, the second has lo 3 and hi 5.
      if (accept(KvTok::DotDot)) lb.hi = simpleExpr();
      br.labels.push_back(std::move(lb));
    } while (accept(KvTok::Comma));
    expect(KvTok::Colon);
    br.body = statement();
    s->branches.push_back(std::move(br));
    // Without a semicolon this was the last branch, so what follows has to be `else` or `end`.
    if (!accept(KvTok::Semi)) break;
  }
  // Here the else part is a list of statements running up to `end`, hence the block; in ifStmt()
  // it is one statement.
  if (accept(KvTok::Else)) {
    auto b = at(std::make_unique<KvBlockStmt>(), cur());
    b->body = statementList({KvTok::EndKw});
    s->otherwise = std::move(b);
  }
  expect(KvTok::EndKw);
  return s;
}

KvStmtP Compiler::forStmt() {
  auto s = at(std::make_unique<KvForStmt>(), cur());
  expect(KvTok::For);
  const KvToken vt = cur();
  s->var = identifier(false);
  // Being assignable is not enough: the control variable must be a local slot or a cell. vt was
  // kept so that the error points at the name.
  if (!s->var->assignable() || (!dynamic_cast<KvLocalExpr*>(s->var.get()) && !dynamic_cast<KvCellExpr*>(s->var.get())))
    fail(QStringLiteral("Zmienna sterująca pętli for musi być zwykłą zmienną"), vt);
  expect(KvTok::Assign);
  s->from = expression();
  if (accept(KvTok::Downto)) s->down = true;
  else expect(KvTok::To);
  s->to = expression();
  expect(KvTok::Do);
  // This counter is what lets simpleStatement() accept `break` and `continue`. It belongs to the
  // scope, so a loop in one routine does not count for another.
  ++scope->loops;
  s->body = statement();
  --scope->loops;
  return s;
}

KvStmtP Compiler::whileStmt() {
  auto s = at(std::make_unique<KvWhileStmt>(), cur());
  expect(KvTok::While);
  s->cond = expression();
  expect(KvTok::Do);
  ++scope->loops;
  s->body = statement();
  --scope->loops;
  return s;
}

KvStmtP Compiler::repeatStmt() {
  auto s = at(std::make_unique<KvRepeatStmt>(), cur());
  expect(KvTok::Repeat);
  ++scope->loops;
  s->body = statementList({KvTok::Until});
  --scope->loops;
  expect(KvTok::Until);
  s->cond = expression();
  return s;
}

KvStmtP Compiler::tryStmt() {
  const KvToken tk = cur();
  expect(KvTok::Try);
  // The body is read before it is known which kind of try this is, so the node is made afterwards
  // from the token kept in tk.
  std::vector<KvStmtP> body = statementList({KvTok::Except, KvTok::Finally});
  if (accept(KvTok::Finally)) {
    auto s = at(std::make_unique<KvTryFinallyStmt>(), tk);
    s->body = std::move(body);
    s->fin = statementList({KvTok::EndKw});
    expect(KvTok::EndKw);
    return s;
  }
  expect(KvTok::Except);
  auto s = at(std::make_unique<KvTryExceptStmt>(), tk);
  s->body = std::move(body);
  // hasOn tells a list of `on` handlers from a plain except part, whose statements all go to
  // `otherwise`.
  if (isWord("ON")) {
    s->hasOn = true;
    while (isWord("ON")) {
      next();
      KvTryExceptStmt::Handler h;
      KvToken classTok = cur();
      // In `on E: EError do` the first word is a variable, in `on EError do` it is the class; the
      // colon decides. classTok follows the class name, so an unknown class is reported at the
      // right word.
      QString first = ident();
      QString varName;
      if (accept(KvTok::Colon)) {
        varName = first;
        classTok = cur();
        h.className = ident();
      } else {
        h.className = first;
      }
      if (!d.lookupClass(h.className))
        fail(QStringLiteral("Nieznana klasa wyjątku: '%1'").arg(h.className), classTok);
      expect(KvTok::Do);
      // The handler's variable is visible in its own body alone: cutting vars back to this mark
      // drops the name, while its slot stays allocated.
      size_t mark = scope->vars.size();
      if (!varName.isEmpty()) {
        KvTypeP et = KvTypes::objectOf(h.className);
        h.slot = scope->newSlot(et);
        scope->vars.push_back(LocalVar{varName.toUpper(), h.slot, et, std::nullopt});
      }
      h.body = statement();
      scope->vars.resize(mark);
      s->handlers.push_back(std::move(h));
      if (!accept(KvTok::Semi)) break;
    }
    if (accept(KvTok::Else)) s->otherwise = statementList({KvTok::EndKw});
  } else {
    s->otherwise = statementList({KvTok::EndKw});
  }
  expect(KvTok::EndKw);
  return s;
}

KvStmtP Compiler::raiseStmt() {
  auto s = at(std::make_unique<KvRaiseStmt>(), cur());
  expect(KvTok::Raise);
  // These tokens can end a statement, so a `raise` in front of one has no operand and s->e stays
  // null.
  if (!is(KvTok::Semi) && !is(KvTok::EndKw) && !is(KvTok::Else) && !is(KvTok::Except) && !is(KvTok::Finally) &&
      !is(KvTok::Until))
    s->e = expression();
  return s;
}

KvStmtP Compiler::withStmt() {
  auto s = at(std::make_unique<KvWithStmt>(), cur());
  expect(KvTok::With);
  size_t mark = scope->withs.size();
  do {
    // The expression is read before its own scope is pushed, so in `with a, b do` the name b is
    // resolved with a already open, but not with itself.
    KvExprP e = expression();
    KvTypeP type = e->type ? e->type : KvTypes::variant();
    int slot = scope->newSlot(type);
    scope->withs.push_back(WithScope{slot, type});
    s->objects.emplace_back(slot, std::move(e));
  } while (accept(KvTok::Comma));
  expect(KvTok::Do);
  s->body = statement();
  scope->withs.resize(mark);
  return s;
}

KvStmtP Compiler::simpleStatement() {
  const KvToken tk = cur();
  if (is(KvTok::Ident)) {
    // u is read again after next(), so moving the parser on must not change the token it refers
    // to.
    const QString& u = cur().upper;
    if (u == QLatin1String("BREAK") || u == QLatin1String("CONTINUE")) {
      if (!scope->loops) fail(QStringLiteral("%1 poza pętlą").arg(cur().text));
      next();
      return at(std::make_unique<KvJumpStmt>(u == QLatin1String("BREAK") ? KvFlow::Break : KvFlow::Continue), tk);
    }
    if (u == QLatin1String("EXIT")) {
      next();
      auto s = at(std::make_unique<KvJumpStmt>(KvFlow::Exit), tk);
      if (accept(KvTok::LParen)) {
        if (!is(KvTok::RParen)) {
          // A negative resultSlot marks a scope without a result: `exit(1)` is refused there,
          // while `exit` and `exit()` are accepted.
          if (scope->resultSlot < 0) fail(QStringLiteral("Exit z wartością w procedurze"));
          s->value = expression();
          s->resultSlot = scope->resultSlot;
          s->resultType = scope->resultType;
        }
        expect(KvTok::RParen);
      }
      return s;
    }
    // These words are plain identifiers to the lexer. The parenthesis decides, so a variable
    // called Inc can still be set with `Inc := 1`.
    if ((u == QLatin1String("INC") || u == QLatin1String("DEC")) && peekTok().kind == KvTok::LParen) {
      next();
      next();
      auto s = at(std::make_unique<KvIncStmt>(), tk);
      s->dec = u == QLatin1String("DEC");
      s->target = expression();
      if (!s->target->assignable()) fail(QStringLiteral("Wymagana zmienna"), tk);
      if (accept(KvTok::Comma)) s->delta = expression();
      expect(KvTok::RParen);
      return s;
    }
    // A script item of the same name wins over the built-in form. prescanRoutines() has registered
    // top-level headers by now, so the routine may even be declared further down.
    if ((u == QLatin1String("INCLUDE") || u == QLatin1String("EXCLUDE")) && peekTok().kind == KvTok::LParen &&
        !d.script.find(u)) {
      next();
      next();
      auto s = at(std::make_unique<KvIncludeStmt>(), tk);
      s->exclude = u == QLatin1String("EXCLUDE");
      s->target = expression();
      if (!s->target->assignable()) fail(QStringLiteral("Wymagana zmienna"), tk);
      expect(KvTok::Comma);
      s->elem = expression();
      expect(KvTok::RParen);
      return s;
    }
    if (u == QLatin1String("SETLENGTH") && peekTok().kind == KvTok::LParen) {
      next();
      next();
      auto s = at(std::make_unique<KvSetLengthStmt>(), tk);
      s->target = expression();
      if (!s->target->assignable()) fail(QStringLiteral("Wymagana zmienna"), tk);
      expect(KvTok::Comma);
      s->length = expression();
      expect(KvTok::RParen);
      return s;
    }
  }
  KvExprP e;
  if (is(KvTok::Ident)) e = postfix(identifier(true));
  else if (is(KvTok::LParen)) e = postfix(primary());
  else fail(QStringLiteral("Oczekiwano instrukcji, a znaleziono %1").arg(describe(cur())));
  if (accept(KvTok::Assign)) {
    if (!e->assignable()) {
      auto* local = dynamic_cast<KvLocalExpr*>(e.get());
      auto* outer = dynamic_cast<KvOuterLocalExpr*>(e.get());
      // A const parameter gets its own message, since the left side is a variable and the general
      // text would not tell why it is refused.
      if ((local && !local->writable) || (outer && !outer->writable))
        fail(QStringLiteral("Nie można przypisać wartości do parametru const '%1'").arg(tk.text), tk);
      fail(QStringLiteral("Nie można przypisać wartości do lewej strony"), tk);
    }
    KvExprP v = expression();
    // Compares which variable is meant, not how it is written: locals by slot, by-reference
    // parameters by hops and index, cells by pointer. Any other pair of nodes counts as different.
    auto sameVar = [](const KvExpr* a, const KvExpr* b) {
      auto* la = dynamic_cast<const KvLocalExpr*>(a);
      auto* lb = dynamic_cast<const KvLocalExpr*>(b);
      if (la && lb) return la->slot == lb->slot;
      auto* ra = dynamic_cast<const KvRefParamExpr*>(a);
      auto* rb = dynamic_cast<const KvRefParamExpr*>(b);
      if (ra && rb) return ra->hops == rb->hops && ra->index == rb->index;
      auto* ca = dynamic_cast<const KvCellExpr*>(a);
      auto* cb = dynamic_cast<const KvCellExpr*>(b);
      return ca && cb && ca->cell == cb->cell;
    };
    // `s := s + x` becomes an append of x to s, so s is not read as a separate operand. The
    // variable must be the left operand: `s := x + s` stays a plain assignment. The right operand
    // is moved out of v, and the rest of v is dropped.
    if (auto* bin = dynamic_cast<KvBinExpr*>(v.get()); bin && bin->op == Op::Add && sameVar(e.get(), bin->l.get())) {
      auto s = at(std::make_unique<KvAppendStmt>(), tk);
      s->target = std::move(e);
      s->value = std::move(bin->r);
      return s;
    }
    auto s = at(std::make_unique<KvAssignStmt>(), tk);
    s->target = std::move(e);
    s->value = std::move(v);
    return s;
  }
  auto s = at(std::make_unique<KvExprStmt>(), tk);
  s->e = std::move(e);
  return s;
}

}  // namespace KvCompile
