#pragma once
// The compiled form: expression and statement nodes with every name already
// resolved to a slot, a variable cell, a routine or a host item. Members of
// objects are resolved on first use and cached per node.

#include "platform/script/KvScriptCore.h"

#include <QtCore/QMetaProperty>

// --- expressions ------------------------------------------------------------

struct KvConstExpr final : KvExpr {
  KvScriptValue value;
  explicit KvConstExpr(KvScriptValue v) : value(std::move(v)) { constValue = &value; }
  KvScriptValue eval(KvFrame&) override { return value; }
  const KvScriptValue* peek(KvFrame&) override { return &value; }
  bool isConstant() const override { return true; }
};

struct KvLocalExpr final : KvExpr {
  int slot;
  bool writable = true;  // false for a const parameter
  explicit KvLocalExpr(int s, KvTypeP t, bool w = true) : slot(s), writable(w) {
    type = std::move(t);
    localSlot = s;
  }
  KvScriptValue eval(KvFrame& f) override { return f.cells[slot]; }
  const KvScriptValue* peek(KvFrame& f) override { return &f.cells[slot]; }
  KvScriptValue* ref(KvFrame& f) override { return &f.cells[slot]; }
  bool assignable() const override { return writable; }
  void assign(KvFrame& f, KvScriptValue v) override { f.cells[slot] = KvTypes::coerce(type, std::move(v)); }
  bool bindRef(KvFrame& f, KvVarRef& out, KvVarRefKeepP&) override {
    out.p = &f.cells[slot];
    return writable;
  }
};

// A variable of an enclosing routine, `hops` static links up.
struct KvOuterLocalExpr final : KvExpr {
  int hops, slot;
  bool writable = true;  // false for a const parameter
  KvOuterLocalExpr(int h, int s, KvTypeP t, bool w = true) : hops(h), slot(s), writable(w) {
    type = std::move(t);
    peekable = true;
  }
  KvScriptValue& cell(KvFrame& f) const {
    KvFrame* fr = &f;
    for (int i = 0; i < hops; ++i) fr = fr->outer;
    return fr->cells[slot];
  }
  KvScriptValue eval(KvFrame& f) override { return cell(f); }
  const KvScriptValue* peek(KvFrame& f) override { return &cell(f); }
  KvScriptValue* ref(KvFrame& f) override { return &cell(f); }
  bool assignable() const override { return writable; }
  void assign(KvFrame& f, KvScriptValue v) override { cell(f) = KvTypes::coerce(type, std::move(v)); }
  bool bindRef(KvFrame& f, KvVarRef& out, KvVarRefKeepP&) override {
    out.p = &cell(f);
    return writable;
  }
};

// A var or out parameter (of this routine, or of an enclosing one `hops`
// static links up): the caller's storage.
struct KvRefParamExpr final : KvExpr {
  int hops, index;
  KvRefParamExpr(int h, int i, KvTypeP t) : hops(h), index(i) {
    type = std::move(t);
    peekable = true;
    pureInt = true;  // reading it has no side effects: integer operators may read it directly
  }
  bool evalInt(KvFrame& f, qint64& out) override {
    const KvScriptValue& v = target(f).get();
    if (v.t != KvVt::Int) return false;
    out = v.i;
    return true;
  }
  KV_HOT KvVarRef& target(KvFrame& f) const {
    KvFrame* fr = &f;
    for (int i = 0; i < hops; ++i) fr = fr->outer;
    return fr->refs[index];
  }
  KvScriptValue eval(KvFrame& f) override { return target(f).get(); }
  // An array element is not lent out: evaluating the other operand may replace the array.
  const KvScriptValue* peek(KvFrame& f) override { return target(f).p; }
  KvScriptValue* ref(KvFrame& f) override { return &target(f).get(); }
  bool assignable() const override { return true; }
  void assign(KvFrame& f, KvScriptValue v) override {
    KvScriptValue c = KvTypes::coerce(type, std::move(v));
    target(f).get() = std::move(c);
  }
  bool bindRef(KvFrame& f, KvVarRef& out, KvVarRefKeepP&) override {
    out = target(f);  // what the outer call keeps outlives this call
    return true;
  }
};

// A variable or constant of an engine (registered or a global of a script).
// It is bound by name: when its item is replaced (the parent script was
// recompiled, the host registered the name again) the name is looked up anew
// from the engine that compiled the node.
struct KvCellExpr final : KvExpr {
  std::shared_ptr<KvVarCell> cell;
  std::weak_ptr<KvScriptEngineData> owner;  // the engine whose compile made the node
  QString upper;                            // the name, for the new lookup
  bool writable;
  explicit KvCellExpr(std::shared_ptr<KvVarCell> c) : cell(std::move(c)), writable(!cell->readOnly) {
    type = cell->type;
    peekable = true;
  }
  KvVarCell& live() {
    if (cell->stale) [[unlikely]] rebind();
    return *cell;
  }
  void rebind();
  KvScriptValue eval(KvFrame&) override { return live().v; }
  const KvScriptValue* peek(KvFrame&) override { return &live().v; }
  KvScriptValue* ref(KvFrame&) override {
    KvVarCell& c = live();
    return c.readOnly ? nullptr : &c.v;
  }
  bool assignable() const override { return writable; }
  void assign(KvFrame&, KvScriptValue v) override;
  bool bindRef(KvFrame&, KvVarRef& out, KvVarRefKeepP& keep) override {
    KvVarCell& c = live();
    if (c.readOnly) return false;
    if (!keep) keep = std::make_unique<KvVarRefKeep>();
    keep->cells.push_back(cell);  // a recompile during the call must not free it
    out.p = &c.v;
    return true;
  }
};

struct KvBinExpr : KvExpr {
  KvSv::Op op;
  KvExprP l, r;
  KvBinExpr(KvSv::Op o, KvExprP a, KvExprP b) : op(o), l(std::move(a)), r(std::move(b)) {}
  KvScriptValue eval(KvFrame& f) override;
  // The operator applied to two evaluated operands.
  static KvScriptValue combine(KvSv::Op op, KvScriptValue a, const KvScriptValue& b);
};

// A binary operator node, specialised by operator for integer operands.
std::unique_ptr<KvBinExpr> kvMakeBinExpr(KvSv::Op op, KvExprP l, KvExprP r);

struct KvUnaryExpr final : KvExpr {
  bool isNot;
  KvExprP e;
  KvUnaryExpr(bool n, KvExprP x) : isNot(n), e(std::move(x)) {}
  KvScriptValue eval(KvFrame& f) override {
    KvScriptValue v = e->eval(f);
    return isNot ? KvSv::logicalNot(v) : KvSv::negate(v);
  }
};

// [a, b..c] as a value: a variant array of the members (ranges spelled out).
// A set written of host set constants (each already a bit, 1 << ordinal) is
// their bit mask instead, the form host set properties take.
struct KvSetCtorExpr final : KvExpr {
  struct Elem { KvExprP lo, hi; };
  std::vector<Elem> elems;
  bool bits = false;
  KvScriptValue eval(KvFrame& f) override;
};

// +, -, *, =, <>, <=, >= on sets: arrays of members, or bit masks of host sets.
struct KvSetBinExpr final : KvExpr {
  KvSv::Op op;
  KvExprP l, r;
  KvScriptValue eval(KvFrame& f) override;
  static KvScriptValue apply(KvSv::Op op, const KvScriptValue& a, const KvScriptValue& b);
};

// x in [..] with a written set: membership without building the array.
struct KvInListExpr final : KvExpr {
  KvExprP value;
  std::unique_ptr<KvSetCtorExpr> set;
  KvScriptValue eval(KvFrame& f) override;
};

// x in S where S is a value: a variant array or a set bit mask.
struct KvInValueExpr final : KvExpr {
  KvExprP value, set;
  KvScriptValue eval(KvFrame& f) override;
};

struct KvIsExpr final : KvExpr {
  KvExprP e;
  QString className;
  bool isAs = false;  // `as`: the object itself, or an EInvalidCast error
  KvScriptValue eval(KvFrame& f) override;
};

// TFoo(x) for a class, Integer(x) and the like for plain types.
struct KvCastExpr final : KvExpr {
  KvExprP e;
  KvScriptValue eval(KvFrame& f) override;
};

// A call of a script routine. A routine of the caller's own unit is reached by
// plain pointer (its unit is held while the caller runs); one of another
// engine's unit is held weakly, as a recompile of that engine drops it.
// A routine of another engine (a parent's script) is bound by name: when that
// script is recompiled the call finds the routine of the same name again, and
// a routine that is gone is a script error.
struct KvCallRoutineExpr final : KvExpr {
  KvRoutine* routine = nullptr;
  std::weak_ptr<KvUnit> foreignUnit;
  std::weak_ptr<KvScriptItem> foreignItem;
  std::weak_ptr<KvScriptEngineData> owner;  // the engine whose compile made the node
  bool foreign = false;
  bool isFunction = false;
  int linkHops = -1;  // nested callee: static links from the caller's frame to the callee's parent
  QString name;
  std::vector<KvExprP> args;
  KvScriptValue eval(KvFrame& f) override;
};

// A host function, bound by name like a variable (see KvCellExpr).
struct KvCallHostExpr final : KvExpr {
  KvItemP item;
  std::weak_ptr<KvScriptEngineData> owner;
  QString upper;
  std::vector<KvExprP> args;
  KvScriptValue eval(KvFrame& f) override;
};

// What a member name of an object stands for, found along the class chain.
struct KvMemberRef {
  enum class Kind { None, MetaProperty, MetaMethod, Registered, Free, ClassName };
  Kind kind = Kind::None;
  QMetaProperty prop;
  const QMetaObject* methodMeta = nullptr;  // MetaMethod: the class whose invokables carry the name
  const KvScriptClass::Member* member = nullptr;
  const KvScriptClass* cls = nullptr;  // the class the member was registered for
  std::shared_ptr<KvScriptClass> keep;
};

struct KvMemberCache {
  const QMetaObject* meta = nullptr;
  QString dynClass;
  KvMemberRef ref;
  bool valid = false;
  const KvMemberRef& resolve(KvScriptCtx& ctx, const KvTypeP& staticType, QObject* obj, const QString& name);
};

// obj.Name or obj.Name(args): a property read or a method call.
struct KvMemberExpr final : KvExpr {
  KvExprP obj;
  QString name, upper;
  std::vector<KvExprP> args;
  bool hasArgs = false;
  KvMemberCache cache;
  KvScriptValue eval(KvFrame& f) override;
  bool assignable() const override { return !hasArgs; }
  void assign(KvFrame& f, KvScriptValue v) override;
  // Whether the object has the member.
  bool servedBy(KvScriptCtx& ctx, QObject* o) {
    return cache.resolve(ctx, obj->type, o, name).kind != KvMemberRef::Kind::None;
  }
};

// A name inside `with` objects whose class is known only at run time: the
// member of the first such object that has it, else the name declared outside.
struct KvWithMemberExpr final : KvExpr {
  QString name;
  std::vector<std::unique_ptr<KvMemberExpr>> members;  // one per object, innermost first
  KvExprP outside;                                      // nullptr when nothing outside has the name
  bool outsideIsData = false;                           // `outside` is a variable or constant
  KvExpr* pick(KvFrame& f);
  KvScriptValue eval(KvFrame& f) override { return pick(f)->eval(f); }
  bool assignable() const override { return true; }
  void assign(KvFrame& f, KvScriptValue v) override { pick(f)->assign(f, std::move(v)); }
};

// obj.Name[i, j]: an indexed property, or an index into the property's value.
struct KvMemberIndexExpr final : KvExpr {
  KvExprP obj;
  QString name, upper;
  std::vector<KvExprP> index;
  KvMemberCache cache;
  KvScriptValue eval(KvFrame& f) override;
  bool assignable() const override { return true; }
  void assign(KvFrame& f, KvScriptValue v) override;
};

// base[i, j]: array element, character of a text, or the default property of an object.
struct KvIndexExpr final : KvExpr {
  KvExprP base;
  std::vector<KvExprP> index;
  KvScriptValue eval(KvFrame& f) override;
  KvScriptValue* ref(KvFrame& f) override;
  // An object's default property can be written through a read-only reference.
  bool assignable() const override { return true; }
  void assign(KvFrame& f, KvScriptValue v) override;
  bool bindRef(KvFrame& f, KvVarRef& out, KvVarRefKeepP& keep) override;
};

// TFoo.Create(args)
struct KvConstructExpr final : KvExpr {
  QString className, ctorName;
  std::vector<KvExprP> args;
  KvScriptValue eval(KvFrame& f) override;
};

// Built-ins that need the compiler: Length, High, Low, Ord, Chr, Assigned, SizeOf.
struct KvIntrinsicExpr final : KvExpr {
  enum class Fn { Length, High, Low, Ord, Chr, Assigned, Succ, Pred };
  Fn fn;
  KvExprP arg;
  KvScriptValue eval(KvFrame& f) override;
};

// --- statements -------------------------------------------------------------

// One step of the run's budget: every statement and every turn of a loop.
KV_HOT void kvStep(KvFrame& f) {
  if (--f.ctx->stepsLeft < 0) [[unlikely]] KvRt::budgetSpent(*f.ctx);
}

// Work that grows with the size of what it makes (a text appended to, an array
// sized) takes one step per 64 characters or elements besides its own.
inline void kvCharge(KvFrame& f, qint64 units) {
  f.ctx->stepsLeft -= units / 64;
  if (f.ctx->stepsLeft < 0) [[unlikely]] KvRt::budgetSpent(*f.ctx);
}

inline void kvMark(KvFrame& f, const KvStmt* s) {
  f.ctx->line = s->line;
  f.ctx->col = s->col;
  kvStep(f);
}

struct KvExprStmt final : KvStmt {
  KvExprP e;
  KvFlow exec(KvFrame& f) override {
    kvMark(f, this);
    e->eval(f);
    return KvFlow::Normal;
  }
};

struct KvAssignStmt final : KvStmt {
  KvExprP target, value;
  KvAssignStmt() { isAssign = true; }
  KvFlow exec(KvFrame& f) override { return run(f); }
  KV_HOT KvFlow run(KvFrame& f) {
    kvMark(f, this);
    if (target->localSlot >= 0) {
      qint64 v;
      KvScriptValue& cell = f.cells[target->localSlot];
      if (kvIntOf(*value, f, v)) {
        if (cell.t == KvVt::Int && target->type && target->type->kind == KvTk::Int) cell.i = v;
        else cell = KvTypes::coerce(target->type, KvScriptValue::fromInt(v));
      } else {
        cell = KvTypes::coerce(target->type, value->eval(f));
      }
    } else {
      target->assign(f, value->eval(f));
    }
    return KvFlow::Normal;
  }
};

// A statement, assignments without a virtual call.
KV_HOT KvFlow kvExec(KvStmt& s, KvFrame& f) {
  if (s.isAssign) return static_cast<KvAssignStmt&>(s).run(f);
  return s.exec(f);
}

// s := s + x on a variable: appends in place instead of copying the text.
struct KvAppendStmt final : KvStmt {
  KvExprP target, value;
  KvFlow exec(KvFrame& f) override;
};

struct KvBlockStmt final : KvStmt {
  std::vector<KvStmtP> body;
  KvFlow exec(KvFrame& f) override {
    for (auto& s : body) {
      KvFlow fl = kvExec(*s, f);
      if (fl != KvFlow::Normal) return fl;
    }
    return KvFlow::Normal;
  }
};

struct KvIfStmt final : KvStmt {
  KvExprP cond;
  KvStmtP then, otherwise;
  KvFlow exec(KvFrame& f) override;
};

struct KvCaseStmt final : KvStmt {
  struct Label { KvExprP lo, hi; };
  struct Branch { std::vector<Label> labels; KvStmtP body; };
  KvExprP value;
  std::vector<Branch> branches;
  KvStmtP otherwise;
  KvFlow exec(KvFrame& f) override;
};

struct KvForStmt final : KvStmt {
  KvExprP var, from, to;
  bool down = false;
  KvStmtP body;
  KvFlow exec(KvFrame& f) override;
};

struct KvWhileStmt final : KvStmt {
  KvExprP cond;
  KvStmtP body;
  KvFlow exec(KvFrame& f) override;
};

struct KvRepeatStmt final : KvStmt {
  KvExprP cond;
  std::vector<KvStmtP> body;
  KvFlow exec(KvFrame& f) override;
};

struct KvJumpStmt final : KvStmt {
  KvFlow flow;
  KvExprP value;  // Exit(value)
  int resultSlot = -1;
  KvTypeP resultType;
  explicit KvJumpStmt(KvFlow fl) : flow(fl) {}
  KvFlow exec(KvFrame& f) override {
    kvMark(f, this);
    if (value) f.cells[resultSlot] = KvTypes::coerce(resultType, value->eval(f));
    return flow;
  }
};

struct KvTryExceptStmt final : KvStmt {
  struct Handler { QString className; int slot = -1; KvStmtP body; };
  std::vector<KvStmtP> body;
  std::vector<Handler> handlers;
  std::vector<KvStmtP> otherwise;  // `else` part, or the whole except part without `on`
  bool hasOn = false;
  KvFlow exec(KvFrame& f) override;
};

struct KvTryFinallyStmt final : KvStmt {
  std::vector<KvStmtP> body, fin;
  KvFlow exec(KvFrame& f) override;
};

struct KvRaiseStmt final : KvStmt {
  KvExprP e;  // nullptr: re-raise
  KvFlow exec(KvFrame& f) override;
};

struct KvWithStmt final : KvStmt {
  std::vector<std::pair<int, KvExprP>> objects;  // hidden slot, object expression
  KvStmtP body;
  KvFlow exec(KvFrame& f) override;
};

struct KvIncStmt final : KvStmt {
  KvExprP target, delta;
  bool dec = false;
  KvFlow exec(KvFrame& f) override;
};

// Include(S, E) and Exclude(S, E).
struct KvIncludeStmt final : KvStmt {
  KvExprP target, elem;
  bool exclude = false;
  KvFlow exec(KvFrame& f) override;
};

struct KvSetLengthStmt final : KvStmt {
  KvExprP target;
  KvExprP length;
  KvFlow exec(KvFrame& f) override;
};
