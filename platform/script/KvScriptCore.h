#pragma once
// Internals shared by the compiler, the run-time nodes and the engine: items,
// compiled routines, the execution context and the node interfaces. Not for
// host code.

#include "platform/script/KvScriptClass.h"
#include "platform/script/KvScriptEngine.h"
#include "platform/script/KvScriptErrors.h"
#include "platform/script/KvScriptSignature.h"
#include "platform/script/KvScriptValue.h"

#include <QtCore/QHash>
#include <QtCore/QMetaProperty>
#include <QtCore/QObject>

#include <exception>
#include <limits>
#include <memory>
#include <vector>

struct KvFrame;
struct KvStmt;
struct KvRoutine;

struct KvVarCell {
  KvScriptValue v;
  KvTypeP type;
  bool readOnly = false;
  // Set when the item holding the cell is replaced or removed (a recompile,
  // clear, remove, a new registration of the name): code compiled against it
  // looks the name up again.
  bool stale = false;
};

struct KvScriptItem {
  KvScriptEngine::ItemKind kind = KvScriptEngine::ItemKind::Constant;
  QString name;
  QString category;
  QString description;
  std::shared_ptr<KvVarCell> cell;                // constants, variables, objects
  KvTypeP type;                                   // types, enumerations, sets
  std::shared_ptr<KvScriptSignature> sig;         // functions
  KvScriptMethodHandler handler;                  // functions (host form)
  KvScriptEngine::NativeFunction native = nullptr;  // functions (native form)
  std::shared_ptr<KvRoutine> routine;             // script routines
  std::shared_ptr<KvScriptClass> cls;             // classes
  QString syntax;
  bool stale = false;  // replaced or removed; see KvVarCell::stale
  // Marks the item and what code may hold of it as replaced.
  void retire() {
    stale = true;
    if (cell) cell->stale = true;
  }
};
using KvItemP = std::shared_ptr<KvScriptItem>;

struct KvUnit;

struct KvRoutine {
  QString name;
  std::weak_ptr<KvUnit> unit;  // the compile that made it
  std::shared_ptr<KvScriptSignature> sig;  // params with resolved types
  int nSlots = 0;
  int resultSlot = -1;
  std::vector<KvTypeP> slotTypes;  // types of the cells after the parameters
  std::vector<KvScriptValue> slotInit;  // their initial values
  std::unique_ptr<KvStmt> body;
  bool defined = false;
  int line = 0, col = 0;
};

// Everything one compile made. Code of a unit calls routines of the same unit
// by plain pointer: whoever starts running a unit's code holds the unit.
struct KvUnit {
  std::vector<std::shared_ptr<KvRoutine>> routines;
  // Set when a new compile (or clear) replaces the unit; calls into it from
  // other engines' code look the routine up again by name.
  bool stale = false;
};

// Items of one table (registered or compiled), in the order of adding.
struct KvItemTable {
  QHash<QString, KvItemP> byName;  // upper-case names
  std::vector<KvItemP> order;
  KvItemP find(const QString& upperName) const { return byName.value(upperName); }
  void put(const KvItemP& item);
  bool remove(const QString& upperName);
  // Drops every item; code holding one looks its name up again.
  void clear() {
    for (const auto& it : order) it->retire();
    byName.clear();
    order.clear();
  }
};

// The parent of every object a script owns: freeing such an object deletes
// it, and the engine's end deletes what is left.
class KvScriptOwnedObjects final : public QObject {};

struct KvScriptEngineData {
  KvScriptEngine* self = nullptr;  // nullptr once the engine is destroyed
  std::weak_ptr<KvScriptEngineData> parent;
  const KvScriptEngineData* parentData() const { return parent.lock().get(); }
  KvItemTable registered;
  KvItemTable script;
  QString text;
  QString compiledText;  // the text of the program in `unit` and `main`
  bool compiled = false;
  std::shared_ptr<KvUnit> unit;
  std::shared_ptr<KvRoutine> main;
  QString errorMessage;
  int errorLine = 0, errorCol = 0;
  int maxDepth = 1000;
  qint64 stepBudget = 0;  // statements and loop turns one run may take; 0: no limit
  bool isStdLib = false;  // the built-in library ends every chain
  std::function<QString(const std::exception&)> classifier;
  // Parent of the objects the script owns (see KvScriptEngine::adopt).
  std::unique_ptr<QObject> holder;
  // Upper-case identifier -> the name it compiles as (KvScriptHostTools.h).
  QHash<QString, QString> identifierAliases;

  // Lookup along the chain: own compiled script, own registrations, parents,
  // then the standard library.
  KvItemP lookup(const QString& upperName) const;
  KvItemP lookupLocal(const QString& upperName) const;
  std::shared_ptr<KvScriptClass> lookupClass(const QString& name) const;
  // The class registered with this Qt class, along the chain.
  std::shared_ptr<KvScriptClass> lookupClassByMeta(const QMetaObject* meta) const;
  // The classifier of host exceptions along the chain.
  QString classify(const std::exception& e) const;
};

// One run of script code started by the host (run, callFunction). Nested host
// callbacks that re-enter the engine start their own context.
struct KvScriptCtx {
  std::shared_ptr<KvScriptEngineData> data;
  // The engine running the call; nullptr when a handler destroyed it meanwhile.
  KvScriptEngine* engine() const { return data->self; }
  int depth = 0;
  int maxDepth = 1000;
  qint64 stepsLeft = std::numeric_limits<qint64>::max();  // see KvScriptEngine::setStepBudget
  int line = 0, col = 0;  // statement being executed
  std::vector<std::exception_ptr> handling;  // exceptions whose except blocks run

  KvItemP lookup(const QString& upperName) const { return data->lookup(upperName); }
  std::shared_ptr<KvScriptClass> findClass(const QString& name) const { return data->lookupClass(name); }
  // The registered class of an instance: by its Qt class chain, then by class names.
  std::shared_ptr<KvScriptClass> classOf(const QObject* obj) const;
};

// The cells of one call: on the C++ stack for small routines.
class KvFrameStorage {
 public:
  KV_HOT explicit KvFrameStorage(int count) : m_count(count) {
    if (count <= kInline) {
      m_cells = reinterpret_cast<KvScriptValue*>(m_inline);
      for (int i = 0; i < count; ++i) new (&m_cells[i]) KvScriptValue();
    } else {
      m_heap = std::make_unique<KvScriptValue[]>(size_t(count));
      m_cells = m_heap.get();
    }
  }
  KV_HOT ~KvFrameStorage() {
    if (!m_heap)
      for (int i = 0; i < m_count; ++i) m_cells[i].~KvScriptValue();
  }
  KvFrameStorage(const KvFrameStorage&) = delete;
  KvFrameStorage& operator=(const KvFrameStorage&) = delete;
  KvScriptValue* cells() { return m_cells; }

 private:
  static constexpr int kInline = 12;
  alignas(KvScriptValue) unsigned char m_inline[kInline * sizeof(KvScriptValue)];
  std::unique_ptr<KvScriptValue[]> m_heap;
  KvScriptValue* m_cells = nullptr;
  int m_count = 0;
};

// An array element a var or out parameter stands for. The array is held
// weakly: when it is replaced or emptied meanwhile, using the parameter raises
// an error instead of reaching freed storage.
struct KvVarRefElement {
  std::weak_ptr<KvScriptArray> arr;
  qint64 index = 0;
};

// What one call keeps for its var and out parameters beyond plain storage (the
// cells of global variables, the elements of arrays); made on first need.
struct KvVarRefKeep {
  std::vector<std::shared_ptr<KvVarCell>> cells;
  std::vector<std::unique_ptr<KvVarRefElement>> elements;
};
using KvVarRefKeepP = std::unique_ptr<KvVarRefKeep>;

// What a var or out parameter stands for: the caller's storage (which outlives
// the call), or an array element.
// Left uninitialised in a call's storage: binding sets it.
struct KvVarRef {
  KvScriptValue* p;
  const KvVarRefElement* element;
  KV_HOT KvScriptValue& get() const { return p ? *p : elementValue(); }
  KvScriptValue& elementValue() const;
};

// The references of one call, by parameter index: on the C++ stack for small routines.
class KvVarRefStorage {
 public:
  KV_HOT explicit KvVarRefStorage(int count) {  // NOLINT(cppcoreguidelines-pro-type-member-init)
    if (count > kInline) {
      m_heap = std::make_unique<KvVarRef[]>(size_t(count));
      m_refs = m_heap.get();
    }
  }
  KvVarRefStorage(const KvVarRefStorage&) = delete;
  KvVarRefStorage& operator=(const KvVarRefStorage&) = delete;
  KvVarRef* refs() { return m_refs; }

 private:
  static constexpr int kInline = 8;
  KvVarRef m_inline[kInline];
  std::unique_ptr<KvVarRef[]> m_heap;
  KvVarRef* m_refs = m_inline;
};

struct KvFrame {
  KvScriptValue* cells = nullptr;
  KvScriptCtx* ctx = nullptr;
  KvFrame* outer = nullptr;  // frame of the enclosing routine (nested routines)
  KvVarRef* refs = nullptr;  // by parameter index, for var and out parameters
};


enum class KvFlow : std::uint8_t { Normal, Break, Continue, Exit };

struct KvExpr {
  KvTypeP type;  // static type, Variant when unknown
  int line = 0, col = 0;
  // Shortcuts for the hot paths: the frame slot of a plain local variable,
  // the value of a constant (so operators read them without a virtual call).
  int localSlot = -1;
  const KvScriptValue* constValue = nullptr;
  bool peekable = false;  // peek() may give a value
  // An integer expression without side effects (+, -, *, div, mod of locals
  // and constants): evalInt may compute it without making values.
  bool pureInt = false;
  virtual ~KvExpr() = default;
  virtual KvScriptValue eval(KvFrame& f) = 0;
  // The value as a condition (comparisons answer without making a value).
  virtual bool evalBool(KvFrame& f);
  // For pureInt nodes: the value when every operand is an integer and nothing
  // overflows, else false (then eval() decides; no side effects are repeated).
  virtual bool evalInt(KvFrame&, qint64&) { return false; }
  // The value in place when the node holds one (variables, constants), else nullptr.
  virtual const KvScriptValue* peek(KvFrame&) { return nullptr; }
  // Storage of the value when it has one (variables, array elements).
  virtual KvScriptValue* ref(KvFrame&) { return nullptr; }
  virtual bool assignable() const { return false; }
  virtual void assign(KvFrame& f, KvScriptValue v);
  // The storage a var parameter stands for, when the expression has one
  // (variables, var parameters, array elements); false otherwise (properties),
  // then the argument is copied in and written back after the call.
  // `keep` holds what the reference needs beyond the call's frames.
  virtual bool bindRef(KvFrame&, KvVarRef&, KvVarRefKeepP& /*keep*/) { return false; }
  virtual bool isConstant() const { return false; }
};
using KvExprP = std::unique_ptr<KvExpr>;

// The value in place of a local variable or constant, else what peek() gives.
KV_HOT const KvScriptValue* kvPeekFast(KvExpr& e, KvFrame& f) {
  if (e.localSlot >= 0) return &f.cells[e.localSlot];
  if (e.constValue) return e.constValue;
  return e.peekable ? e.peek(f) : nullptr;
}

// The integer value of a local, a constant or a pure integer expression.
KV_HOT bool kvIntOf(KvExpr& e, KvFrame& f, qint64& out) {
  const KvScriptValue* v = e.localSlot >= 0 ? &f.cells[e.localSlot] : e.constValue;
  if (v) {
    if (v->t != KvVt::Int) return false;
    out = v->i;
    return true;
  }
  return e.pureInt && e.evalInt(f, out);
}

struct KvStmt {
  int line = 0, col = 0;
  bool isAssign = false;  // a KvAssignStmt: kvExec runs it without a virtual call
  virtual ~KvStmt() = default;
  virtual KvFlow exec(KvFrame& f) = 0;
};
using KvStmtP = std::unique_ptr<KvStmt>;

// The published property of a Qt class that scripts see under `name`
// (case-insensitive), or an invalid one.
QMetaProperty kvScriptProperty(const QMetaObject* meta, const QString& name);

// --- run-time services shared by the nodes and the library ---------------
namespace KvRt {
[[noreturn]] void error(const QString& message, const QString& className = QStringLiteral("Exception"));
// Raised when a run has taken every step of its budget.
[[noreturn]] void budgetSpent(KvScriptCtx& ctx);
// Runs a compiled routine with the given argument values (already coerced);
// by-reference results are left in args.
KvScriptValue callRoutine(KvScriptCtx& ctx, KvRoutine& r, KvScriptValue* args, int count);
// Runs a routine on a frame whose parameters are already in place (r.nSlots
// cells; `refs` for the var and out parameters).
KvScriptValue runFrame(KvScriptCtx& ctx, KvRoutine& r, KvScriptValue* cells, KvFrame* outer = nullptr,
                       KvVarRef* refs = nullptr);
// Calls a host function item with argument values in place.
KvScriptValue callFunction(KvScriptCtx& ctx, const KvScriptItem& item, std::vector<KvScriptValue>& args);
// Script class name of an instance (a script exception's own class, else the Qt class name).
QString classNameOf(const QObject* obj);
// True when obj belongs to the class named (by the registered parent chain or
// the Qt class chain).
bool instanceIs(KvScriptCtx& ctx, const QObject* obj, const QString& className);
// Frees an object the script owns; other objects are left alone.
void freeObject(QObject* obj);
// True for an object owned by a script (adopted or constructed by one).
bool isScriptOwned(const QObject* obj);
// Gives a parentless object to the scripts of `data`; false when it has an owner.
bool adopt(KvScriptEngineData& data, QObject* obj);
// The object of a value, raising a script error for nil when `member` is given.
QObject* objectOf(const KvScriptValue& v, const QString& member);
}  // namespace KvRt

// A script exception raised by `raise` (or created for a host exception when a
// script handles it); carries the object the script sees as E.
class KvScriptExceptionObject : public QObject, public std::enable_shared_from_this<KvScriptExceptionObject> {
  Q_OBJECT
  Q_PROPERTY(QString Message READ message WRITE setMessage)
 public:
  KvScriptExceptionObject(QString className, QString message) : m_className(std::move(className)), m_message(std::move(message)) {}
  const QString& className() const { return m_className; }
  QString message() const { return m_message; }
  void setMessage(const QString& m) { m_message = m; }

 private:
  QString m_className;
  QString m_message;
};

// The C++ exception that carries a raised script exception object.
class KvScriptRaised : public std::exception {
 public:
  explicit KvScriptRaised(std::shared_ptr<KvScriptExceptionObject> obj) : object(std::move(obj)) {}
  const char* what() const noexcept override { return "script exception"; }
  std::shared_ptr<KvScriptExceptionObject> object;
};

namespace KvRt {
// The script exception object for a caught exception (created as needed).
std::shared_ptr<KvScriptExceptionObject> exceptionObject(KvScriptCtx& ctx, const std::exception_ptr& ep);
}  // namespace KvRt
