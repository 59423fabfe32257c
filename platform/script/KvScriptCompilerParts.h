#pragma once
// The compiler's parser and its scopes, shared by the compiler files
// (KvScriptCompile*.cpp: declarations, statements, expressions). Not for other code.

#include "platform/script/KvScriptCompiler.h"
#include "platform/script/KvScriptLexer.h"
#include "platform/script/KvScriptNodes.h"

#include <optional>

namespace KvCompile {

using Op = KvSv::Op;

struct LocalVar {
  QString upper;
  int slot = -1;
  KvTypeP type;
  std::optional<KvScriptValue> constant;
  bool refParam = false;  // a var or out parameter: `slot` is its index among the parameters
  bool readOnly = false;  // a const parameter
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

// Only literals, constants and operators on them: nothing a compile could
// run as a side effect (no calls of routines, host functions or members).
bool isConstantExpr(KvExpr* e);

}  // namespace KvCompile
