#include "platform/script/KvScriptCompiler.h"

#include "platform/script/KvScriptLexer.h"
#include "platform/script/KvScriptNodes.h"

#include <QtCore/QRegularExpression>

#include <limits>
#include <optional>

namespace {

using Op = KvSv::Op;

struct LocalVar {
  QString upper;
  int slot = -1;
  KvTypeP type;
  std::optional<KvScriptValue> constant;
};

struct WithScope {
  int slot;
  KvTypeP type;
};

struct RoutineScope {
  KvRoutine* routine = nullptr;  // the main block has one too
  RoutineScope* parentScope = nullptr;  // the routine this one is nested in
  std::vector<std::pair<QString, std::shared_ptr<KvRoutine>>> nested;  // routines declared inside
  std::vector<LocalVar> vars;
  std::vector<KvTypeP> extraTypes;  // cells after the parameters
  int nParams = 0;
  int nSlots = 0;
  int resultSlot = -1;
  KvTypeP resultType;
  QString upperName;
  std::vector<WithScope> withs;
  int loops = 0;

  int newSlot(KvTypeP t) {
    extraTypes.push_back(std::move(t));
    return nSlots++;
  }
};

class Compiler {
 public:
  Compiler(KvScriptEngineData& d, std::vector<KvToken> toks) : d(d), t(std::move(toks)) {}

  void program();
  // The token being read (the position of an error raised outside the parser).
  const KvToken& where() const { return t[p]; }

 private:
  KvScriptEngineData& d;
  std::vector<KvToken> t;
  size_t p = 0;
  RoutineScope* scope = nullptr;
  // One bound for every recursive path of the parser (statements, expressions,
  // types, routines, initialisers), so hostile text cannot exhaust the stack.
  static constexpr int kMaxNesting = 400;
  int nesting = 0;
  struct Nest {
    Compiler& c;
    explicit Nest(Compiler& x) : c(x) {
      if (++c.nesting > kMaxNesting) {
        --c.nesting;
        c.fail(QStringLiteral("Zbyt głębokie zagnieżdżenie"));
      }
    }
    ~Nest() { --c.nesting; }
  };

  // --- tokens ---
  const KvToken& cur() const { return t[p]; }
  const KvToken& peekTok(size_t k = 1) const { return t[std::min(p + k, t.size() - 1)]; }
  bool is(KvTok k) const { return t[p].kind == k; }
  bool isWord(const char* w) const {
    return t[p].kind == KvTok::Ident && t[p].upper == QLatin1String(w);
  }
  void next() {
    if (p + 1 < t.size()) ++p;
  }
  bool accept(KvTok k) {
    if (!is(k)) return false;
    next();
    return true;
  }
  [[noreturn]] void fail(const QString& msg, const KvToken& at) const { throw KvCompileError{msg, at.line, at.col}; }
  [[noreturn]] void fail(const QString& msg) const { fail(msg, cur()); }
  void expect(KvTok k) {
    if (!accept(k)) fail(QStringLiteral("Oczekiwano %1, a znaleziono %2").arg(kvTokenText(k), describe(cur())));
  }
  static QString describe(const KvToken& tk) {
    if (tk.kind == KvTok::Ident) return QLatin1Char('\'') + tk.text + QLatin1Char('\'');
    return kvTokenText(tk.kind);
  }
  QString ident() {
    if (!is(KvTok::Ident)) fail(QStringLiteral("Oczekiwano identyfikatora, a znaleziono %1").arg(describe(cur())));
    QString s = cur().text;
    next();
    return s;
  }
  template <class N>
  std::unique_ptr<N> at(std::unique_ptr<N> n, const KvToken& tk) {
    n->line = tk.line;
    n->col = tk.col;
    return n;
  }

  // --- names ---
  KvItemP lookupItem(const QString& upper) const { return d.lookup(upper); }
  KvTypeP typeByName(const QString& name, const KvToken& tk);
  KvTypeP classTypeOf(const QString& typeName) {
    if (typeName.isEmpty()) return KvTypes::variant();
    if (KvTypeP b = KvTypes::builtin(typeName)) return b;
    if (auto it = lookupItem(typeName.toUpper())) {
      if (it->cls) return KvTypes::objectOf(it->cls->name());
      if (it->type) return it->type;
    }
    return KvTypes::variant();
  }
  bool classHasMember(const KvTypeP& type, const QString& name);

  // --- declarations ---
  void prescanRoutines();
  static bool isDirective(const QString& upper);
  void declarations(bool global);
  void constSection(bool global);
  void varSection(bool global, std::vector<KvStmtP>* inits);
  void typeSection();
  KvTypeP parseType();
  std::shared_ptr<KvScriptSignature> header(bool isFunction);
  void routineDecl();
  void routineBody(const std::shared_ptr<KvRoutine>& r, RoutineScope* parentScope);
  KvScriptValue constValue(KvExpr& e, const KvToken& tk);
  // The initial value of a constant or variable of the type: an expression, or
  // for an array type a list in parentheses, ('a', 'b', 'c').
  KvScriptValue initialiser(const KvTypeP& type);
  // A constant value converted to the type a declaration gives it.
  KvScriptValue coerceConst(const KvTypeP& type, KvScriptValue v, const KvToken& tk);

  // --- statements ---
  KvStmtP statement();
  std::vector<KvStmtP> statementList(std::initializer_list<KvTok> enders);
  KvStmtP compound();
  KvStmtP ifStmt();
  KvStmtP caseStmt();
  KvStmtP forStmt();
  KvStmtP whileStmt();
  KvStmtP repeatStmt();
  KvStmtP tryStmt();
  KvStmtP raiseStmt();
  KvStmtP withStmt();
  KvStmtP simpleStatement();

  // --- expressions ---
  KvExprP expression();
  KvExprP binary(KvSv::Op op, KvExprP l, KvExprP r, const KvToken& tk);
  KvExprP simpleExpr();
  KvExprP term();
  KvExprP factor();
  KvExprP primary();
  KvExprP postfix(KvExprP e);
  KvExprP identifier(bool statementStart);
  // A name declared outside every routine (the script's, the chain's, the library's).
  KvExprP globalName(const KvToken& tk, const QString& upper);
  bool isDynamicWith(const KvTypeP& type) const;
  std::vector<KvExprP> argList();
  std::unique_ptr<KvSetCtorExpr> setCtor();
  KvExprP callRoutine(const std::shared_ptr<KvRoutine>& r, const KvToken& tk);
  KvExprP callHost(const KvItemP& item, const KvToken& tk);
  KvExprP intrinsic(const QString& upper, const KvToken& tk, bool& handled);
  // The ordinal type of that name (an enumeration, Boolean, Char, a sized integer), or nullptr.
  KvTypeP ordinalTypeNamed(const QString& name);
  static std::optional<KvScriptValue> ordinalBound(const KvTypeP& t, bool high);
  void checkArgs(const KvScriptSignature& sig, const std::vector<KvExprP>& args, const KvToken& tk);
};

// --- names -----------------------------------------------------------------

KvTypeP Compiler::typeByName(const QString& name, const KvToken& tk) {
  if (KvTypeP b = KvTypes::builtin(name)) return b;
  if (auto it = lookupItem(name.toUpper())) {
    if (it->cls) return KvTypes::objectOf(it->cls->name());
    if (it->type) return it->type;
  }
  fail(QStringLiteral("Nieznany typ: '%1'").arg(name), tk);
}

bool Compiler::classHasMember(const KvTypeP& type, const QString& name) {
  if (!type || type->kind != KvTk::Object || type->name.isEmpty()) return false;
  // Members every object has.
  for (const char* common : {"Free", "Destroy", "ClassName"})
    if (name.compare(QLatin1String(common), Qt::CaseInsensitive) == 0) return true;
  auto c = d.lookupClass(type->name);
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
  main->name = QStringLiteral("$main");
  main->unit = d.unit;
  d.unit->routines.push_back(main);
  main->sig = std::make_shared<KvScriptSignature>();
  RoutineScope ms;
  ms.routine = main.get();
  scope = &ms;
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
    if (!accept(KvTok::Dot) && !is(KvTok::End)) expect(KvTok::Dot);
  } else if (is(KvTok::EndKw) && peekTok().kind == KvTok::Dot) {
    next();
    next();
  }
  if (!is(KvTok::End)) fail(QStringLiteral("Nieoczekiwane %1 po końcu skryptu").arg(describe(cur())));
  // Globals with an initial value got it at compile time; nothing to run for them.
  main->body = std::move(block);
  main->nSlots = ms.nSlots;
  main->slotTypes = ms.extraTypes;
  for (const auto& t : main->slotTypes) main->slotInit.push_back(KvTypes::initial(t));
  main->defined = true;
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
  int depth = 0;
  int pending = 0;  // routine headers whose bodies are still to come
  while (!is(KvTok::End)) {
    KvTok k = cur().kind;
    if (k == KvTok::Begin || k == KvTok::Case || k == KvTok::Try || k == KvTok::Record) {
      ++depth;
      next();
      continue;
    }
    if (k == KvTok::EndKw) {
      if (depth > 0 && --depth == 0 && pending > 0) --pending;
      next();
      continue;
    }
    if (depth == 0 && (k == KvTok::Procedure || k == KvTok::Function)) {
      bool fn = k == KvTok::Function;
      const bool topLevel = pending == 0;
      bool forward = false;
      next();
      try {
        auto sig = header(fn);
        while (is(KvTok::Ident) && isDirective(cur().upper)) {
          if (cur().upper == QLatin1String("FORWARD")) forward = true;
          next();
          accept(KvTok::Semi);
        }
        QString upper = sig->name.toUpper();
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
      if (!forward) ++pending;
      continue;
    }
    next();
  }
  p = save;
  scope = savedScope;
}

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
  if (!e) return true;
  if (dynamic_cast<KvConstExpr*>(e)) return true;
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
  return false;
}

KvScriptValue Compiler::constValue(KvExpr& e, const KvToken& tk) {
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
  if (type && type->kind == KvTk::Array && is(KvTok::LParen)) {
    next();
    std::vector<KvScriptValue> items;
    if (!is(KvTok::RParen)) {
      do items.push_back(initialiser(type->elem));
      while (accept(KvTok::Comma));
    }
    expect(KvTok::RParen);
    if (type->isStatic && qint64(items.size()) != type->high - type->low + 1)
      fail(QStringLiteral("Liczba elementów (%1) różni się od deklaracji (%2)")
               .arg(items.size())
               .arg(type->high - type->low + 1),
           tk);
    return KvScriptValue::fromArray(std::move(items), type->isStatic ? type->low : 0);
  }
  KvExprP e = expression();
  KvScriptValue v = constValue(*e, tk);
  return type ? coerceConst(type, std::move(v), tk) : v;
}

KvScriptValue Compiler::coerceConst(const KvTypeP& type, KvScriptValue v, const KvToken& tk) {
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
    KvScriptValue v = initialiser(type);
    expect(KvTok::Semi);
    if (global) {
      auto item = std::make_shared<KvScriptItem>();
      item->kind = KvScriptEngine::ItemKind::Constant;
      item->name = name;
      item->cell = std::make_shared<KvVarCell>(KvVarCell{std::move(v), type ? type : KvTypes::variant(), true});
      d.script.put(item);
    } else {
      scope->vars.push_back(LocalVar{name.toUpper(), -1, type ? type : KvTypes::variant(), std::move(v)});
    }
  }
}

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
        c->cell = std::make_shared<KvVarCell>(KvVarCell{KvScriptValue::fromInt(k++), et, true});
        d.script.put(c);
      } while (accept(KvTok::Comma));
      expect(KvTok::RParen);
      et->hasRange = true;
      et->low = 0;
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
        dims.emplace_back(KvSv::toInt(constValue(*lo, tk)), KvSv::toInt(constValue(*hi, tk)));
      } while (accept(KvTok::Comma));
      expect(KvTok::RBrack);
    }
    expect(KvTok::Of);
    KvTypeP elem = accept(KvTok::Const) ? KvTypes::variant() : parseType();
    if (dims.empty()) return KvTypes::arrayOf(elem);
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
      expression();
      expect(KvTok::RBrack);
    }
    return KvTypes::basic(KvTk::String);
  }
  QString name = ident();
  return typeByName(name, tk);
}

std::shared_ptr<KvScriptSignature> Compiler::header(bool isFunction) {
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
        typeName = cur().text;
        type = parseType();
      }
      bool hasDef = false;
      KvScriptValue def;
      if (accept(KvTok::Eq)) {
        const KvToken tk = cur();
        KvExprP e = expression();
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
      sig->resultType = KvTypes::variant();
    }
  }
  expect(KvTok::Semi);
  sig->finish();
  return sig;
}

void Compiler::routineDecl() {
  Nest nest(*this);
  bool fn = is(KvTok::Function);
  const KvToken tk = cur();
  next();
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
    for (const auto& [name, existing] : scope->nested)
      if (name == upper) fail(QStringLiteral("Ponowna deklaracja identyfikatora: '%1'").arg(sig->name), tk);
    r = std::make_shared<KvRoutine>();
    r->unit = d.unit;
    d.unit->routines.push_back(r);
    scope->nested.emplace_back(upper, r);
  } else if (auto existing = d.script.find(upper)) {
    if (!existing->routine) fail(QStringLiteral("Ponowna deklaracja identyfikatora: '%1'").arg(sig->name), tk);
    if (existing->routine->defined) fail(QStringLiteral("Ponowna deklaracja identyfikatora: '%1'").arg(sig->name), tk);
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
  r->sig = sig;
  r->line = tk.line;
  r->col = tk.col;
  if (!nested)
    if (auto item = d.script.find(upper)) item->sig = sig;
  if (forward) return;
  routineBody(r, nested ? scope : nullptr);
}

void Compiler::routineBody(const std::shared_ptr<KvRoutine>& r, RoutineScope* parentScope) {
  RoutineScope rs;
  rs.routine = r.get();
  rs.parentScope = parentScope;
  rs.upperName = r->name.toUpper();
  for (const auto& prm : r->sig->params) rs.vars.push_back(LocalVar{prm.name.toUpper(), rs.nSlots++, prm.type, std::nullopt});
  rs.nParams = rs.nSlots;
  if (r->sig->isFunction) {
    rs.resultType = r->sig->resultType ? r->sig->resultType : KvTypes::variant();
    rs.resultSlot = rs.newSlot(rs.resultType);
  }
  RoutineScope* outer = scope;
  scope = &rs;
  std::vector<KvStmtP> inits;
  for (;;) {
    if (is(KvTok::Var)) varSection(false, &inits);
    else if (is(KvTok::Const)) constSection(false);
    else if (is(KvTok::Procedure) || is(KvTok::Function)) routineDecl();
    else break;
  }
  const KvToken bt = cur();
  expect(KvTok::Begin);
  auto block = at(std::make_unique<KvBlockStmt>(), bt);
  block->body = std::move(inits);
  for (auto& s : statementList({KvTok::EndKw})) block->body.push_back(std::move(s));
  expect(KvTok::EndKw);
  expect(KvTok::Semi);
  scope = outer;
  // A body of one statement runs without its block.
  if (block->body.size() == 1) r->body = std::move(block->body.front());
  else r->body = std::move(block);
  r->nSlots = rs.nSlots;
  r->resultSlot = rs.resultSlot;
  r->slotTypes = rs.extraTypes;
  r->slotInit.clear();
  for (const auto& t : r->slotTypes) r->slotInit.push_back(KvTypes::initial(t));
  r->defined = true;
}

// --- statements --------------------------------------------------------------

std::vector<KvStmtP> Compiler::statementList(std::initializer_list<KvTok> enders) {
  std::vector<KvStmtP> out;
  auto atEnd = [&] {
    for (KvTok k : enders)
      if (is(k)) return true;
    return is(KvTok::End);
  };
  while (!atEnd()) {
    if (accept(KvTok::Semi)) continue;
    KvStmtP s = statement();
    if (s) out.push_back(std::move(s));
    if (atEnd()) break;
    if (!accept(KvTok::Semi))
      fail(QStringLiteral("Oczekiwano ';', a znaleziono %1").arg(describe(cur())));
  }
  return out;
}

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
      if (accept(KvTok::DotDot)) lb.hi = simpleExpr();
      br.labels.push_back(std::move(lb));
    } while (accept(KvTok::Comma));
    expect(KvTok::Colon);
    br.body = statement();
    s->branches.push_back(std::move(br));
    if (!accept(KvTok::Semi)) break;
  }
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
  if (!s->var->assignable() || (!dynamic_cast<KvLocalExpr*>(s->var.get()) && !dynamic_cast<KvCellExpr*>(s->var.get())))
    fail(QStringLiteral("Zmienna sterująca pętli for musi być zwykłą zmienną"), vt);
  expect(KvTok::Assign);
  s->from = expression();
  if (accept(KvTok::Downto)) s->down = true;
  else expect(KvTok::To);
  s->to = expression();
  expect(KvTok::Do);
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
  if (isWord("ON")) {
    s->hasOn = true;
    while (isWord("ON")) {
      next();
      KvTryExceptStmt::Handler h;
      KvToken classTok = cur();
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
          if (scope->resultSlot < 0) fail(QStringLiteral("Exit z wartością w procedurze"));
          s->value = expression();
          s->resultSlot = scope->resultSlot;
          s->resultType = scope->resultType;
        }
        expect(KvTok::RParen);
      }
      return s;
    }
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
    if (!e->assignable()) fail(QStringLiteral("Nie można przypisać wartości do lewej strony"), tk);
    KvExprP v = expression();
    auto sameVar = [](const KvExpr* a, const KvExpr* b) {
      auto* la = dynamic_cast<const KvLocalExpr*>(a);
      auto* lb = dynamic_cast<const KvLocalExpr*>(b);
      if (la && lb) return la->slot == lb->slot;
      auto* ca = dynamic_cast<const KvCellExpr*>(a);
      auto* cb = dynamic_cast<const KvCellExpr*>(b);
      return ca && cb && ca->cell == cb->cell;
    };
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

// --- expressions -------------------------------------------------------------

namespace {

bool isSetLiteral(const KvExpr& e) { return dynamic_cast<const KvSetCtorExpr*>(&e) != nullptr; }
bool isSetTyped(const KvExpr& e) { return e.type && e.type->kind == KvTk::Set; }

}  // namespace

// The binary operator node; set operands get set semantics.
KvExprP Compiler::binary(Op op, KvExprP l, KvExprP r, const KvToken& tk) {
  const bool setOp = op == Op::Add || op == Op::Sub || op == Op::Mul || op == Op::Eq || op == Op::Ne ||
                     op == Op::Le || op == Op::Ge;
  // A set written in brackets, or two set-typed operands (a host set constant
  // beside a number stays a number, as hosts compute with them).
  if (setOp && (isSetLiteral(*l) || isSetLiteral(*r) || (isSetTyped(*l) && isSetTyped(*r)))) {
    auto n = at(std::make_unique<KvSetBinExpr>(), tk);
    n->op = op;
    if (op == Op::Add || op == Op::Sub || op == Op::Mul) {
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

KvExprP Compiler::expression() {
  KvExprP l = simpleExpr();
  for (;;) {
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
    b->type = KvTypes::basic(KvTk::Bool);
    l = std::move(b);
  }
}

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
    KvTypeP lt = l->type, rt = r->type;
    KvExprP b = binary(op, std::move(l), std::move(r), tk);
    if (lt && rt && lt->kind == rt->kind && (lt->kind == KvTk::String || lt->kind == KvTk::Int)) b->type = lt;
    l = std::move(b);
  }
}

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
    if (op == Op::IntDiv || op == Op::Mod) b->type = KvTypes::basic(KvTk::Int);
    l = std::move(b);
  }
}

KvExprP Compiler::factor() {
  Nest nest(*this);
  const KvToken tk = cur();
  if (accept(KvTok::Not)) {
    auto e = at(std::make_unique<KvUnaryExpr>(true, factor()), tk);
    return e;
  }
  if (accept(KvTok::Minus)) {
    KvExprP x = factor();
    if (auto* c = dynamic_cast<KvConstExpr*>(x.get()); c && c->value.isNumeric()) {
      c->value = KvSv::negate(c->value);
      return x;
    }
    return at(std::make_unique<KvUnaryExpr>(false, std::move(x)), tk);
  }
  if (accept(KvTok::Plus)) return factor();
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
      if (!s->bits) s->type = KvTypes::arrayOf(KvTypes::variant());
      return s;
    }
    case KvTok::Ident: return identifier(false);
    default: break;
  }
  fail(QStringLiteral("Oczekiwano wyrażenia, a znaleziono %1").arg(describe(tk)));
}

KvExprP Compiler::postfix(KvExprP e) {
  for (;;) {
    if (is(KvTok::Dot)) {
      next();
      const KvToken tk = cur();
      if (tk.text.isEmpty() || tk.kind == KvTok::Str)
        fail(QStringLiteral("Oczekiwano identyfikatora, a znaleziono %1").arg(describe(tk)));
      next();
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
      KvTypeP bt = e->type;
      ix->base = std::move(e);
      do ix->index.push_back(expression());
      while (accept(KvTok::Comma));
      expect(KvTok::RBrack);
      if (bt && bt->kind == KvTk::Array) {
        KvTypeP et = bt->elem;
        for (size_t k = 1; k < ix->index.size() && et && et->kind == KvTk::Array; ++k) et = et->elem;
        ix->type = et;
      } else if (bt && bt->kind == KvTk::String) {
        ix->type = KvTypes::basic(KvTk::Char);
      }
      e = std::move(ix);
      continue;
    }
    if (accept(KvTok::Caret)) continue;
    return e;
  }
}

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
  for (const auto& el : s->elems)
    if (el.hi || !el.lo->type || el.lo->type->kind != KvTk::Set || el.lo->type->elem) bits = false;
  if (bits) {
    s->bits = true;
    s->type = s->elems.front().lo->type;
  }
  return s;
}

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
  if (owner != d.unit) {
    c->foreign = true;
    c->foreignUnit = owner;
    c->foreignItem = lookupItem(r->name.toUpper());
    c->owner = d.self->sharedData();
  }
  if (is(KvTok::LParen)) c->args = argList();
  checkArgs(*r->sig, c->args, tk);
  for (size_t i = 0; i < c->args.size(); ++i)
    if (r->sig->params[i].byRef() && !c->args[i]->assignable())
      fail(QStringLiteral("Parametr '%1' wymaga zmiennej").arg(r->sig->params[i].name), tk);
  c->type = r->sig->isFunction ? r->sig->resultType : KvTypes::basic(KvTk::Void);
  return c;
}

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

KvTypeP Compiler::ordinalTypeNamed(const QString& name) {
  if (KvTypeP b = KvTypes::builtin(name)) return b;
  auto item = lookupItem(name.toUpper());
  if (item && item->type && !item->cell && !item->cls && item->type->kind == KvTk::Enum) return item->type;
  return nullptr;
}

std::optional<KvScriptValue> Compiler::ordinalBound(const KvTypeP& t, bool high) {
  if (!t) return std::nullopt;
  switch (t->kind) {
    case KvTk::Bool: return KvScriptValue::fromBool(high);
    case KvTk::Char: return KvScriptValue::fromString(QString(QChar(char16_t(high ? 0xFFFF : 0))));
    case KvTk::Enum:
      if (!t->hasRange) return std::nullopt;
      return KvScriptValue::fromInt(high ? t->high : t->low);
    case KvTk::Int: {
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
    if (arg.kind == KvTok::Ident && peekTok(2).kind == KvTok::RParen) {
      KvTypeP t = ordinalTypeNamed(arg.text);
      if (!t) {
        for (auto v = scope->vars.rbegin(); v != scope->vars.rend() && !t; ++v)
          if (v->upper == arg.upper) t = v->type;
        if (!t)
          if (auto item = lookupItem(arg.upper); item && item->cell && !item->cell->readOnly) t = item->cell->type;
      }
      if (std::optional<KvScriptValue> bound = ordinalBound(t, high)) {
        handled = true;
        next();
        next();
        next();
        auto c = at(std::make_unique<KvConstExpr>(*bound), tk);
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
    e->type = e->fn == KvIntrinsicExpr::Fn::Chr        ? KvTypes::basic(KvTk::Char)
              : e->fn == KvIntrinsicExpr::Fn::Assigned ? KvTypes::basic(KvTk::Bool)
                                                       : KvTypes::basic(KvTk::Int);
    return e;
  }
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

KvExprP Compiler::identifier(bool statementStart) {
  const KvToken tk = cur();
  const QString upper = tk.upper;
  next();
  // members of `with` objects first
  for (auto it = scope->withs.rbegin(); it != scope->withs.rend(); ++it) {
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
    if (it->constant) {
      auto c = at(std::make_unique<KvConstExpr>(*it->constant), tk);
      c->type = it->type;
      return c;
    }
    return at(std::make_unique<KvLocalExpr>(it->slot, it->type), tk);
  }
  if (scope->resultSlot >= 0 &&
      ((upper == scope->upperName && statementStart && is(KvTok::Assign)) || upper == QLatin1String("RESULT")))
    return at(std::make_unique<KvLocalExpr>(scope->resultSlot, scope->resultType), tk);
  // routines nested here or in an enclosing routine, then variables of enclosing routines
  int hops = 0;
  for (RoutineScope* s = scope; s; s = s->parentScope, ++hops) {
    for (const auto& [name, routine] : s->nested) {
      if (name != upper) continue;
      KvExprP call = callRoutine(routine, tk);
      static_cast<KvCallRoutineExpr*>(call.get())->linkHops = hops;
      return call;
    }
    if (s == scope) continue;
    for (auto it = s->vars.rbegin(); it != s->vars.rend(); ++it) {
      if (it->upper != upper) continue;
      if (it->constant) {
        auto c = at(std::make_unique<KvConstExpr>(*it->constant), tk);
        c->type = it->type;
        return c;
      }
      return at(std::make_unique<KvOuterLocalExpr>(hops, it->slot, it->type), tk);
    }
  }
  // Members of `with` objects whose class is known only at run time: looked
  // up on the object when the statement runs, before the names outside.
  std::vector<const WithScope*> dynamicWiths;
  for (auto it = scope->withs.rbegin(); it != scope->withs.rend(); ++it)
    if (isDynamicWith(it->type)) dynamicWiths.push_back(&*it);
  if (!dynamicWiths.empty() && upper != QLatin1String("TRUE") && upper != QLatin1String("FALSE")) {
    const size_t start = p;
    auto node = at(std::make_unique<KvWithMemberExpr>(), tk);
    node->name = tk.text;
    for (const WithScope* w : dynamicWiths) {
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
    try {
      // The name as declared outside, when it reads the same text.
      KvExprP outside = globalName(tk, upper);
      if (p == end) node->outside = std::move(outside);
    } catch (const KvCompileError&) {
    }
    p = end;
    return node;
  }
  return globalName(tk, upper);
}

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
  KvItemP item = d.script.find(upper);
  if (!item) {
    bool handled = false;
    KvExprP e = intrinsic(upper, tk, handled);
    if (handled) return e;
    item = lookupItem(upper);
  }
  if (!item) fail(QStringLiteral("Niezadeklarowany identyfikator: '%1'").arg(tk.text), tk);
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

}  // namespace

void kvCompileScript(KvScriptEngineData& d) {
  d.unit = std::make_shared<KvUnit>();
  std::vector<KvToken> toks;
  try {
    toks = kvTokenize(d.text);
  } catch (const KvLexError& e) {
    throw KvCompileError{e.message, e.line, e.col};
  }
  if (!d.identifierAliases.isEmpty()) {
    for (KvToken& t : toks) {
      if (t.kind != KvTok::Ident) continue;
      auto alias = d.identifierAliases.constFind(t.upper);
      if (alias == d.identifierAliases.constEnd()) continue;
      t.text = *alias;
      t.upper = alias->toUpper();
    }
  }
  Compiler c(d, std::move(toks));
  try {
    c.program();
  } catch (const KvCompileError&) {
    throw;
  } catch (const KvScriptError& e) {
    // A value that does not fit where the text puts it (an initialiser, a default).
    throw KvCompileError{e.message(), c.where().line, c.where().col};
  } catch (const std::exception& e) {
    throw KvCompileError{QString::fromUtf8(e.what()), c.where().line, c.where().col};
  }
}
