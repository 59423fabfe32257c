// The compiler: the program, names and declarations (constants, variables,
// types, routine headers and bodies). Statements and expressions are read in
// KvScriptCompileStatements.cpp and KvScriptCompileExpressions.cpp.

#include "platform/script/KvScriptCompilerParts.h"

namespace KvCompile {

// --- names -----------------------------------------------------------------

KvTypeP Compiler::typeByName(const QString& name, const KvToken& tk) {
  // Built-in names are tried first, so a script type of the same name cannot replace one. An item
  // that is neither a class nor a type, such as a constant, ends in the error below.
  if (KvTypeP b = KvTypes::builtin(name)) return b;
  if (auto it = lookupItem(name.toUpper())) {
    if (it->cls) return KvTypes::objectOf(it->cls->name());
    if (it->type) return it->type;
  }
  fail(QStringLiteral("Nieznany typ: '%1'").arg(name), tk);
}

bool Compiler::classHasMember(const KvTypeP& type, const QString& name) {
  // False also covers "not known": a variant, or an object type without a class name, gives no
  // class to search.
  if (!type || type->kind != KvTk::Object || type->name.isEmpty()) return false;
  // Members every object has.
  for (const char* common : {"Free", "Destroy", "ClassName"})
    if (name.compare(QLatin1String(common), Qt::CaseInsensitive) == 0) return true;
  auto c = d.lookupClass(type->name);
  // Walks from the class to its ancestors, looking at Qt properties and then at registered
  // members. A class that names itself as parent ends the walk, and the limit of 64 steps ends a
  // longer circle such as A, B, A.
  for (int guard = 0; c && guard < 64; ++guard) {
    if (const QMetaObject* m = c->metaObject())
      if (kvScriptProperty(m, name).isValid()) return true;
    if (c->findMember(name)) return true;
    if (c->parentName().compare(c->name(), Qt::CaseInsensitive) == 0) break;
    c = d.lookupClass(c->parentName());
  }
  return false;
}

// --- declarations ------------------------------------------------------------

void Compiler::program() {
  // Has to run before the sections are read and leaves the position where it was, so the same
  // headers are read a second time below.
  prescanRoutines();
  if (accept(KvTok::Program)) {
    ident();
    expect(KvTok::Semi);
  }
  if (accept(KvTok::Uses)) {
    do ident();
    while (accept(KvTok::Comma));
    expect(KvTok::Semi);
  }
  auto main = std::make_shared<KvRoutine>();
  // routineDecl() compares with this name to tell a top-level routine from a nested one, so both
  // places must change together.
  main->name = QStringLiteral("$main");
  main->unit = d.unit;
  // The prescan may have added routines already, so this one need not be first in the list; d.main
  // is what identifies it.
  d.unit->routines.push_back(main);
  main->sig = std::make_shared<KvScriptSignature>();
  RoutineScope ms;
  ms.routine = main.get();
  scope = &ms;
  // Sections may come in any order and repeat. Each one registers its names as it is read, so a
  // later section can use them.
  for (;;) {
    if (is(KvTok::Const)) constSection(true);
    else if (is(KvTok::Var)) varSection(true, nullptr);
    else if (is(KvTok::Type)) typeSection();
    else if (is(KvTok::Procedure) || is(KvTok::Function)) routineDecl();
    else break;
  }
  auto block = std::make_unique<KvBlockStmt>();
  if (is(KvTok::Begin)) {
    next();
    block->body = statementList({KvTok::EndKw});
    expect(KvTok::EndKw);
    // The dot may be left out when the text ends right after `end`; anything else there is an
    // error.
    if (!accept(KvTok::Dot) && !is(KvTok::End)) expect(KvTok::Dot);
  } else if (is(KvTok::EndKw) && peekTok().kind == KvTok::Dot) {
    next();
    next();
  }
  if (!is(KvTok::End)) fail(QStringLiteral("Nieoczekiwane %1 po końcu skryptu").arg(describe(cur())));
  // Globals with an initial value got it at compile time; nothing to run for them.
  main->body = std::move(block);
  // Copied after the statements are read, because `with` adds slots while its statement is
  // compiled.
  main->nSlots = ms.nSlots;
  main->slotTypes = ms.extraTypes;
  for (const auto& t : main->slotTypes) main->slotInit.push_back(KvTypes::initial(t));
  main->defined = true;
  // A header that was registered, by the prescan or with `forward`, but got no body by the end of
  // the text is reported here, at the first token.
  for (const auto& item : d.script.order)
    if (item->routine && !item->routine->defined)
      fail(QStringLiteral("Brak treści zapowiedzianej procedury: '%1'").arg(item->name), t[0]);
  d.main = std::move(main);
  scope = nullptr;
}

// Registers the headers of all top-level routines first, so a routine may
// call one declared further down. Routines nested in others are left to the
// main pass.
void Compiler::prescanRoutines() {
  const size_t save = p;
  // Headers are read outside any routine: defaults see only global names.
  RoutineScope outside;
  RoutineScope* const savedScope = scope;
  scope = &outside;
  // depth counts open blocks and pending counts headers still waiting for a body. For `procedure
  // A; procedure B; begin end; begin end;` A is seen with pending 0 and is registered; B is seen
  // with pending 1 and is taken as nested. The two `end`s then bring pending from 2 back to 0.
  int depth = 0;
  int pending = 0;  // routine headers whose bodies are still to come
  while (!is(KvTok::End)) {
    KvTok k = cur().kind;
    // `case`, `try` and `record` close with an `end` of their own, so they must be counted like
    // `begin`, or a routine would seem to finish too early.
    if (k == KvTok::Begin || k == KvTok::Case || k == KvTok::Try || k == KvTok::Record) {
      ++depth;
      next();
      continue;
    }
    if (k == KvTok::EndKw) {
      // Only the `end` that brings depth back to 0 closes a routine body. The tests for zero keep
      // both counters from going negative on a stray `end` or on the main block.
      if (depth > 0 && --depth == 0 && pending > 0) --pending;
      next();
      continue;
    }
    if (depth == 0 && (k == KvTok::Procedure || k == KvTok::Function)) {
      bool fn = k == KvTok::Function;
      const bool topLevel = pending == 0;
      bool forward = false;
      next();
      // A header naming a type from the script's own type section can fail here, as those sections
      // have not been read yet. Such a routine is registered when the main pass reaches it.
      try {
        auto sig = header(fn);
        while (is(KvTok::Ident) && isDirective(cur().upper)) {
          if (cur().upper == QLatin1String("FORWARD")) forward = true;
          next();
          accept(KvTok::Semi);
        }
        QString upper = sig->name.toUpper();
        // The first header of a name is the one kept; a duplicate is left for routineDecl() to
        // report.
        if (topLevel && !d.script.find(upper)) {
          auto r = std::make_shared<KvRoutine>();
          r->unit = d.unit;
          d.unit->routines.push_back(r);
          r->name = sig->name;
          r->sig = sig;
          auto item = std::make_shared<KvScriptItem>();
          item->kind = KvScriptEngine::ItemKind::Routine;
          item->name = sig->name;
          item->routine = r;
          item->sig = sig;
          d.script.put(item);
        }
      } catch (const KvCompileError&) {
        // reported again, with its position, by the main pass
      }
      // A forward header has no body to wait for, and counting it would make the routines after it
      // look nested.
      if (!forward) ++pending;
      continue;
    }
    next();
  }
  p = save;
  // `outside` is a local object, so scope must not keep pointing at it after the return.
  scope = savedScope;
}

// Expects the word in upper case. Of these directives the callers act on FORWARD; the others are
// read and skipped.
bool Compiler::isDirective(const QString& upper) {
  static const QStringList directives = {QStringLiteral("FORWARD"), QStringLiteral("OVERLOAD"),
                                         QStringLiteral("OVERRIDE"), QStringLiteral("VIRTUAL"),
                                         QStringLiteral("STDCALL"), QStringLiteral("REGISTER"),
                                         QStringLiteral("CDECL"), QStringLiteral("INLINE")};
  return directives.contains(upper);
}

// Only literals, constants and operators on them: nothing a compile could
// run as a side effect (no calls of routines, host functions or members).
bool isConstantExpr(KvExpr* e) {
  // An absent operand counts as constant, so a set element without an upper bound, where `hi` is
  // null, passes.
  if (!e) return true;
  if (dynamic_cast<KvConstExpr*>(e)) return true;
  // Constants and enumeration members live in read-only cells. A global variable is a cell too,
  // but its value can change, so it is refused.
  if (auto* c = dynamic_cast<KvCellExpr*>(e)) return c->cell->readOnly;
  if (auto* b = dynamic_cast<KvBinExpr*>(e)) return isConstantExpr(b->l.get()) && isConstantExpr(b->r.get());
  if (auto* u = dynamic_cast<KvUnaryExpr*>(e)) return isConstantExpr(u->e.get());
  if (auto* c = dynamic_cast<KvCastExpr*>(e)) return c->type->kind != KvTk::Object && isConstantExpr(c->e.get());
  if (auto* i = dynamic_cast<KvIntrinsicExpr*>(e)) return isConstantExpr(i->arg.get());
  if (auto* s = dynamic_cast<KvSetCtorExpr*>(e)) {
    for (auto& el : s->elems)
      if (!isConstantExpr(el.lo.get()) || !isConstantExpr(el.hi.get())) return false;
    return true;
  }
  if (auto* in = dynamic_cast<KvInListExpr*>(e)) return isConstantExpr(in->value.get()) && isConstantExpr(in->set.get());
  // Node kinds not named above are refused, so a new kind must be added here before it can appear
  // in a constant.
  return false;
}

KvScriptValue Compiler::constValue(KvExpr& e, const KvToken& tk) {
  // This test has to come before eval(): the expression is run during the compile, in a frame made
  // from nullptr and a fresh context, so nothing that needs a running routine may get further.
  if (!isConstantExpr(&e)) fail(QStringLiteral("Oczekiwano wyrażenia stałego"), tk);
  KvScriptCtx ctx;
  ctx.data = d.self->sharedData();
  KvFrame f{nullptr, &ctx};
  try {
    return e.eval(f);
  } catch (const KvScriptError& err) {
    fail(QStringLiteral("Oczekiwano wyrażenia stałego: %1").arg(err.message()), tk);
  } catch (const std::exception& err) {
    fail(QStringLiteral("Oczekiwano wyrażenia stałego: %1").arg(QString::fromUtf8(err.what())), tk);
  }
}

KvScriptValue Compiler::initialiser(const KvTypeP& type) {
  Nest nest(*this);
  const KvToken tk = cur();
  // A parenthesis opens a list of elements when an array is expected; for other types it just
  // begins an expression. Nested arrays recurse by element type, so `((1, 2), (3, 4))` fits an
  // array of arrays.
  if (type && type->kind == KvTk::Array && is(KvTok::LParen)) {
    next();
    std::vector<KvScriptValue> items;
    if (!is(KvTok::RParen)) {
      do items.push_back(initialiser(type->elem));
      while (accept(KvTok::Comma));
    }
    expect(KvTok::RParen);
    // A static array must be filled exactly: bounds 1..3 need 3 - 1 + 1 = 3 values. A dynamic one
    // takes any number, even none, and starts at index 0.
    if (type->isStatic && qint64(items.size()) != type->high - type->low + 1)
      fail(QStringLiteral("Liczba elementów (%1) różni się od deklaracji (%2)")
               .arg(items.size())
               .arg(type->high - type->low + 1),
           tk);
    return KvScriptValue::fromArray(std::move(items), type->isStatic ? type->low : 0);
  }
  KvExprP e = expression();
  KvScriptValue v = constValue(*e, tk);
  // Without a declared type the value stays as the expression gave it.
  return type ? coerceConst(type, std::move(v), tk) : v;
}

KvScriptValue Compiler::coerceConst(const KvTypeP& type, KvScriptValue v, const KvToken& tk) {
  // A failed conversion is turned into a compile error here because only the caller's token tells
  // where the value stands in the text.
  try {
    return KvTypes::coerce(type, std::move(v));
  } catch (const KvScriptError& err) {
    fail(QStringLiteral("Niezgodne typy: %1").arg(err.message()), tk);
  }
}

void Compiler::constSection(bool global) {
  expect(KvTok::Const);
  while (is(KvTok::Ident)) {
    const KvToken tk = cur();
    QString name = ident();
    KvTypeP type;
    if (accept(KvTok::Colon)) type = parseType();
    expect(KvTok::Eq);
    // The value is read before the name is registered, so a constant may use earlier ones but
    // cannot refer to itself.
    KvScriptValue v = initialiser(type);
    expect(KvTok::Semi);
    if (global) {
      auto item = std::make_shared<KvScriptItem>();
      item->kind = KvScriptEngine::ItemKind::Constant;
      item->name = name;
      // The last field marks the cell read-only, which is what isConstantExpr() tests when a later
      // constant uses this one.
      item->cell = std::make_shared<KvVarCell>(KvVarCell{std::move(v), type ? type : KvTypes::variant(), true});
      d.script.put(item);
    } else {
      // A local constant takes no slot: -1 stands in its place and the value travels with the
      // name.
      scope->vars.push_back(LocalVar{name.toUpper(), -1, type ? type : KvTypes::variant(), std::move(v)});
    }
  }
}

// Globals get their value here, at compile time. A local needs it again on every call, so its
// initial value becomes an assignment added to `inits`, which routineBody() puts in front of the
// statements.
void Compiler::varSection(bool global, std::vector<KvStmtP>* inits) {
  expect(KvTok::Var);
  while (is(KvTok::Ident)) {
    std::vector<KvToken> names;
    do {
      names.push_back(cur());
      ident();
    } while (accept(KvTok::Comma));
    expect(KvTok::Colon);
    KvTypeP type = parseType();
    std::optional<KvScriptValue> init;
    KvToken initTok = cur();
    if (accept(KvTok::Eq)) {
      initTok = cur();
      // Evaluated once for the whole group: in `a, b: Integer = 5` both names get a copy of the
      // same 5.
      init = initialiser(type);
    }
    expect(KvTok::Semi);
    for (const auto& n : names) {
      if (global) {
        auto item = std::make_shared<KvScriptItem>();
        item->kind = KvScriptEngine::ItemKind::Variable;
        item->name = n.text;
        KvScriptValue v = init ? *init : KvTypes::initial(type);
        item->cell = std::make_shared<KvVarCell>(KvVarCell{std::move(v), type, false});
        d.script.put(item);
      } else {
        // One slot per name, even though the group shares its type.
        int slot = scope->newSlot(type);
        scope->vars.push_back(LocalVar{n.upper, slot, type, std::nullopt});
        if (init && inits) {
          auto st = at(std::make_unique<KvAssignStmt>(), initTok);
          st->target = std::make_unique<KvLocalExpr>(slot, type);
          st->value = std::make_unique<KvConstExpr>(*init);
          inits->push_back(std::move(st));
        }
      }
    }
  }
}

void Compiler::typeSection() {
  expect(KvTok::Type);
  while (is(KvTok::Ident)) {
    // The type's name is registered after its definition has been read, so a type cannot refer to
    // itself.
    QString name = ident();
    expect(KvTok::Eq);
    auto item = std::make_shared<KvScriptItem>();
    item->name = name;
    if (accept(KvTok::LParen)) {
      // An enumeration: the names become constants 0, 1, 2 ...
      auto et = std::make_shared<KvScriptType>();
      et->kind = KvTk::Enum;
      et->name = name;
      qint64 k = 0;
      do {
        QString member = ident();
        auto c = std::make_shared<KvScriptItem>();
        c->kind = KvScriptEngine::ItemKind::Constant;
        c->name = member;
        // Members become script-wide constants right away, usable without the type's name. They
        // share `et`, whose range is filled in after the loop.
        c->cell = std::make_shared<KvVarCell>(KvVarCell{KvScriptValue::fromInt(k++), et, true});
        d.script.put(c);
      } while (accept(KvTok::Comma));
      expect(KvTok::RParen);
      et->hasRange = true;
      et->low = 0;
      // k has moved one past the last member: (Red, Green, Blue) leaves k at 3, so the range is
      // 0..2.
      et->high = k - 1;
      item->kind = KvScriptEngine::ItemKind::Enumeration;
      item->type = et;
    } else if (is(KvTok::Class) || is(KvTok::Record)) {
      fail(QStringLiteral("Skrypty nie obsługują deklaracji klas i rekordów"));
    } else {
      item->kind = KvScriptEngine::ItemKind::Type;
      item->type = parseType();
    }
    expect(KvTok::Semi);
    d.script.put(item);
  }
}

KvTypeP Compiler::parseType() {
  Nest nest(*this);
  const KvToken tk = cur();
  if (accept(KvTok::Array)) {
    std::vector<std::pair<qint64, qint64>> dims;
    if (accept(KvTok::LBrack)) {
      do {
        KvExprP lo = simpleExpr();
        expect(KvTok::DotDot);
        KvExprP hi = simpleExpr();
        // Bounds must be constant, because the size is fixed in the type itself.
        dims.emplace_back(KvSv::toInt(constValue(*lo, tk)), KvSv::toInt(constValue(*hi, tk)));
      } while (accept(KvTok::Comma));
      expect(KvTok::RBrack);
    }
    expect(KvTok::Of);
    // In `array of const` the elements are variants.
    KvTypeP elem = accept(KvTok::Const) ? KvTypes::variant() : parseType();
    // No bounds means a dynamic array.
    if (dims.empty()) return KvTypes::arrayOf(elem);
    // Built from the last dimension outwards: `array[1..2, 0..3] of T` first wraps T in 0..3, then
    // that in 1..2, so the first index selects a whole row.
    for (auto it = dims.rbegin(); it != dims.rend(); ++it) {
      auto a = std::make_shared<KvScriptType>();
      a->kind = KvTk::Array;
      a->name = QStringLiteral("array");
      a->isStatic = true;
      a->low = it->first;
      a->high = it->second;
      a->elem = elem;
      elem = a;
    }
    return elem;
  }
  if (accept(KvTok::Set)) {
    expect(KvTok::Of);
    KvTypeP elem = parseType();
    // A set of a host set type is the host set itself (a bit mask).
    if (elem && elem->kind == KvTk::Set) return elem;
    return KvTypes::setOf(elem);
  }
  if (is(KvTok::Ident) && cur().upper == QLatin1String("STRING")) {
    next();
    if (accept(KvTok::LBrack)) {  // string[n]
      // The length is read and dropped: `string[20]` gives the same type as `string`.
      expression();
      expect(KvTok::RBrack);
    }
    return KvTypes::basic(KvTk::String);
  }
  QString name = ident();
  return typeByName(name, tk);
}

std::shared_ptr<KvScriptSignature> Compiler::header(bool isFunction) {
  // Runs twice for a top-level routine, in the prescan and in the main pass, so it builds a
  // signature and registers nothing.
  auto sig = std::make_shared<KvScriptSignature>();
  sig->isFunction = isFunction;
  sig->name = ident();
  if (is(KvTok::Dot)) fail(QStringLiteral("W skryptach nie można deklarować metod"));
  if (accept(KvTok::LParen)) {
    while (!is(KvTok::RParen)) {
      KvScriptParam::Mode mode = KvScriptParam::Mode::Value;
      if (accept(KvTok::Const)) mode = KvScriptParam::Mode::Const;
      else if (accept(KvTok::Var)) mode = KvScriptParam::Mode::Var;
      else if (isWord("OUT") && peekTok().kind == KvTok::Ident) {
        next();
        mode = KvScriptParam::Mode::Out;
      }
      QStringList names;
      do names << ident();
      while (accept(KvTok::Comma));
      KvTypeP type = KvTypes::variant();
      QString typeName;
      if (accept(KvTok::Colon)) {
        // Just the first token of the type is kept, so `array of Integer` is recorded as `array`.
        typeName = cur().text;
        // Looked at before parseType() moves past these tokens.
        const bool open = is(KvTok::Array) && peekTok().kind == KvTok::Of;
        type = parseType();
        if (open) {
          // The flag goes on a copy, since the type object may be shared with other declarations.
          auto t = std::make_shared<KvScriptType>(*type);
          t->openArray = true;
          type = std::move(t);
        }
      }
      bool hasDef = false;
      KvScriptValue def;
      if (accept(KvTok::Eq)) {
        const KvToken tk = cur();
        KvExprP e = expression();
        // The default is checked against the type now and then given to each name of the group, as
        // in `a, b: Integer = 1`.
        def = coerceConst(type, constValue(*e, tk), tk);
        hasDef = true;
      }
      for (const QString& n : names) {
        KvScriptParam prm;
        prm.name = n;
        prm.mode = mode;
        prm.typeName = typeName;
        prm.type = type;
        prm.hasDefault = hasDef;
        prm.defaultValue = def;
        sig->params.push_back(std::move(prm));
      }
      if (!accept(KvTok::Semi)) break;
    }
    expect(KvTok::RParen);
  }
  if (isFunction) {
    if (accept(KvTok::Colon)) {
      sig->resultTypeName = cur().text;
      sig->resultType = parseType();
    } else {
      // A function without a declared result type returns a variant.
      sig->resultType = KvTypes::variant();
    }
  }
  expect(KvTok::Semi);
  // Called last, when the parameters and the result type are complete.
  sig->finish();
  return sig;
}

void Compiler::routineDecl() {
  Nest nest(*this);
  bool fn = is(KvTok::Function);
  const KvToken tk = cur();
  next();
  // Inside the main routine's own scope a declaration is top-level; inside another routine it is
  // nested.
  const bool nested = scope && scope->routine && scope->routine->name != QLatin1String("$main");
  auto sig = header(fn);
  bool forward = false;
  while (is(KvTok::Ident) && isDirective(cur().upper)) {
    if (cur().upper == QLatin1String("FORWARD")) forward = true;
    next();
    expect(KvTok::Semi);
  }
  QString upper = sig->name.toUpper();
  std::shared_ptr<KvRoutine> r;
  if (nested) {
    // Local to the enclosing routine: visible in its body and in routines nested after it.
    if (forward) fail(QStringLiteral("Zagnieżdżone procedury nie mogą być zapowiadane"), tk);
    // Just this routine's own nested names are compared, so a nested routine may reuse the name of
    // a global one.
    for (const auto& [name, existing] : scope->nested)
      if (name == upper) fail(QStringLiteral("Ponowna deklaracja identyfikatora: '%1'").arg(sig->name), tk);
    r = std::make_shared<KvRoutine>();
    r->unit = d.unit;
    d.unit->routines.push_back(r);
    scope->nested.emplace_back(upper, r);
  } else if (auto existing = d.script.find(upper)) {
    if (!existing->routine) fail(QStringLiteral("Ponowna deklaracja identyfikatora: '%1'").arg(sig->name), tk);
    if (existing->routine->defined) fail(QStringLiteral("Ponowna deklaracja identyfikatora: '%1'").arg(sig->name), tk);
    // The registered object is filled in rather than replaced, so what was compiled against it
    // earlier still refers to this routine.
    r = existing->routine;
  } else {
    r = std::make_shared<KvRoutine>();
    r->unit = d.unit;
    d.unit->routines.push_back(r);
    auto item = std::make_shared<KvScriptItem>();
    item->kind = KvScriptEngine::ItemKind::Routine;
    item->name = sig->name;
    item->routine = r;
    d.script.put(item);
  }
  r->name = sig->name;
  // The signature read in the main pass takes the place of the one from the prescan, both in the
  // routine and, below, in its item.
  r->sig = sig;
  r->line = tk.line;
  r->col = tk.col;
  if (!nested)
    if (auto item = d.script.find(upper)) item->sig = sig;
  // The routine stays undefined until its body comes; program() checks for that at the end.
  if (forward) return;
  routineBody(r, nested ? scope : nullptr);
}

void Compiler::routineBody(const std::shared_ptr<KvRoutine>& r, RoutineScope* parentScope) {
  RoutineScope rs;
  rs.routine = r.get();
  rs.parentScope = parentScope;
  rs.upperName = r->name.toUpper();
  // Parameters take the first slots in their order. For `function F(a, b)` a is 0 and b is 1,
  // nParams is 2, and the result and the locals follow. Parameters are numbered directly rather
  // than through newSlot().
  for (const auto& prm : r->sig->params)
    rs.vars.push_back(LocalVar{prm.name.toUpper(), rs.nSlots++, prm.type, std::nullopt, prm.byRef(),
                               prm.mode == KvScriptParam::Mode::Const});
  rs.nParams = rs.nSlots;
  if (r->sig->isFunction) {
    rs.resultType = r->sig->resultType ? r->sig->resultType : KvTypes::variant();
    rs.resultSlot = rs.newSlot(rs.resultType);
  }
  RoutineScope* outer = scope;
  scope = &rs;
  std::vector<KvStmtP> inits;
  // Declarations are read one by one into the same scope, so a nested routine sees the variables
  // declared before it.
  for (;;) {
    if (is(KvTok::Var)) varSection(false, &inits);
    else if (is(KvTok::Const)) constSection(false);
    else if (is(KvTok::Procedure) || is(KvTok::Function)) routineDecl();
    else break;
  }
  const KvToken bt = cur();
  expect(KvTok::Begin);
  auto block = at(std::make_unique<KvBlockStmt>(), bt);
  // The initial values go in first, so that the body's own statements find the variables set.
  block->body = std::move(inits);
  for (auto& s : statementList({KvTok::EndKw})) block->body.push_back(std::move(s));
  expect(KvTok::EndKw);
  expect(KvTok::Semi);
  scope = outer;
  // A body of one statement runs without its block.
  if (block->body.size() == 1) r->body = std::move(block->body.front());
  else r->body = std::move(block);
  // Read after the body, because handler variables and `with` objects took slots while it was
  // compiled.
  r->nSlots = rs.nSlots;
  r->resultSlot = rs.resultSlot;
  r->slotTypes = rs.extraTypes;
  r->slotInit.clear();
  for (const auto& t : r->slotTypes) r->slotInit.push_back(KvTypes::initial(t));
  // Set at the very end; until then the routine counts as announced but without a body.
  r->defined = true;
}

}  // namespace KvCompile

using KvCompile::Compiler;

void kvCompileScript(KvScriptEngineData& d) {
  d.unit = std::make_shared<KvUnit>();
  std::vector<KvToken> toks;
  try {
    toks = kvTokenize(d.text);
  } catch (const KvLexError& e) {
    // Lexer errors are passed on as KvCompileError, so callers have one kind to handle.
    throw KvCompileError{e.message, e.line, e.col};
  }
  // Aliases are replaced in the tokens, before parsing, so the compiler sees just the new names.
  // Each token is looked up once: an alias that leads to another alias is not followed. The token
  // stays an identifier, whatever the new word is.
  if (!d.identifierAliases.isEmpty()) {
    for (KvToken& t : toks) {
      if (t.kind != KvTok::Ident) continue;
      auto alias = d.identifierAliases.constFind(t.upper);
      if (alias == d.identifierAliases.constEnd()) continue;
      t.text = *alias;
      // Names are compared by the upper-case form, so it must change together with the text.
      t.upper = alias->toUpper();
    }
  }
  Compiler c(d, std::move(toks));
  try {
    c.program();
  } catch (const KvCompileError&) {
    // Passed on untouched, since it already carries its own position; the errors below get the
    // place where the parser stood.
    throw;
  } catch (const KvScriptError& e) {
    // A value that does not fit where the text puts it (an initialiser, a default).
    throw KvCompileError{e.message(), c.where().line, c.where().col};
  } catch (const std::exception& e) {
    throw KvCompileError{QString::fromUtf8(e.what()), c.where().line, c.where().col};
  }
}
