#pragma once
// One script engine: the registered vocabulary of its owner, the text of one
// script and its compiled form. Names are looked up in the engine itself, then
// along its parent chain (owner -> global -> library), and at the end in the
// built-in standard library. All name comparisons are case-insensitive.
//
// Errors: compile() and run() return false on a compile error (errorMessage(),
// errorPos()); a run-time error leaves run() and callFunction() as
// KvScriptError, `Abort` as KvScriptAbort, and a host exception raised in a
// handler and not handled by the script as itself.

#include "platform/script/KvScriptClass.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QObject;
struct QMetaObject;
struct KvScriptEngineData;
struct KvScriptValue;
struct KvScriptCtx;

class KvScriptEngine {
 public:
  // Base kinds of registered types, in the engine's order.
  enum class BaseKind { Integer, Boolean, Float, Char, String, Class, Array, Variant, Enumeration };
  enum class ItemKind { Type, Constant, Variable, Object, Function, Routine, Class, Enumeration, Set };
  struct ItemInfo {
    QString name;
    ItemKind kind = ItemKind::Constant;
    QString typeName;
    QString syntax;  // functions and routines
    QString category;
    QString description;
  };
  // Native form of a function for the standard library: arguments in place
  // (by-reference ones are written back from the array after the call).
  using NativeFunction = KvScriptValue (*)(KvScriptCtx& ctx, KvScriptValue* args, int count);

  KvScriptEngine();
  ~KvScriptEngine();
  KvScriptEngine(const KvScriptEngine&) = delete;
  KvScriptEngine& operator=(const KvScriptEngine&) = delete;

  // The next engine of the name lookup; a destroyed parent ends the chain.
  void setParent(KvScriptEngine* parent);
  KvScriptEngine* parent() const;

  // --- registration -------------------------------------------------------
  // Adds a type name; false (and no change) when the name is already known.
  bool addType(const QString& name, BaseKind kind);
  // A read-only variable; false when the name is already known.
  bool addConst(const QString& name, const QString& typeName, const QVariant& value);
  // Names split as comma text and trimmed; valued 0, 1, 2 ... (sets: 1, 2, 4 ...). Always added.
  void addEnum(const QString& typeName, const QString& names);
  void addSet(const QString& typeName, const QString& names);
  // A variable the script reads and writes; replaces one of the same name.
  void addVariable(const QString& name, const QString& typeName, const QVariant& value = {});
  // A named object; the engine keeps only a weak reference.
  void addObject(const QString& name, QObject* object);
  void addFunction(const QString& syntax, KvScriptMethodHandler handler, const QString& category = {},
                   const QString& description = {});
  void addNativeFunction(const QString& syntax, NativeFunction fn, const QString& category = {},
                         const QString& description = {});
  // A class entry; nullptr when the name is already known anywhere in the chain.
  KvScriptClass* addClass(const QString& name, const QString& parentName, const QMetaObject* meta = nullptr);
  // The class entry named so, along the chain; read-only, as the entries of
  // parents and of the standard library are shared with other engines.
  const KvScriptClass* findClass(const QString& name) const;
  // This engine's own entry of the class named so, to add members to. A class
  // registered further along the chain (a parent, the standard library) is
  // first copied into this engine, so the additions stay here and in the
  // engines below; nullptr when no class has the name.
  KvScriptClass* extendClass(const QString& name);
  // Removes an item of this engine (registered or compiled); false when absent.
  bool remove(const QString& name);

  // An item along the chain, or nothing.
  std::optional<ItemInfo> find(const QString& name) const;
  // A procedure, function or variable of this engine's own compiled script.
  std::optional<ItemInfo> findLocal(const QString& name) const;
  // How many parameters a routine of this engine's own script declares; -1
  // when it has none of that name.
  int paramCount(const QString& name) const;
  // The items of this engine, registered ones first, in the order of adding.
  QList<ItemInfo> items() const;

  // Value of a variable or constant along the chain (Unassigned when absent).
  QVariant variable(const QString& name) const;
  // Writes a variable of this engine or a parent; false when none is found.
  bool setVariable(const QString& name, const QVariant& value);

  // --- text and compilation ----------------------------------------------
  void setText(const QString& text);
  QString text() const;
  QStringList lines() const;
  // Removes every item (registered and compiled) and the text.
  void clear();
  // Compiles without running the main block; false on a compile error.
  bool compile();
  // Compiles and, when that succeeds, runs the main block once.
  bool run();
  // Runs the main block of the compiled script again.
  void execute();
  bool isCompiled() const;

  QString errorMessage() const;
  // "line:col" of the last compile error, empty when there was none.
  QString errorPos() const;
  int errorLine() const;
  int errorCol() const;

  // --- calls by name ------------------------------------------------------
  // Calls a procedure or function of this engine's own script. args[i] fills
  // parameter i; after the call every element is overwritten with the current
  // value of its parameter. Null when the script has no such routine (args
  // untouched); an error when args has more elements than the routine has
  // parameters.
  QVariant callFunction(const QString& name, QVariantList& args);
  QVariant callFunction(const QString& name, const QVariantList& args = {});

  // Script call depth at which a "Stack overflow" error is raised.
  void setMaxCallDepth(int depth);
  int maxCallDepth() const;
  // Steps one run (execute, callFunction) may take: every statement and every
  // turn of a loop is one. Past it the run ends in an EOutOfResources script
  // error that no except block of the script can outlast. 0 (the default): no limit.
  void setStepBudget(qint64 steps);
  qint64 stepBudget() const;

  // Names the script class of a host exception (for `on E: X do`); the first
  // classifier along the chain that returns a non-empty name wins, else "Exception".
  void setExceptionClassifier(std::function<QString(const std::exception&)> classifier);

  // Objects the script constructs belong to the engine that runs the script
  // until the script frees them; engine destruction frees what is left.
  QObject* objectHolder() const;
  // Makes a parentless object the script's own, like one it constructed: the
  // script's `Free` deletes it, and the engine's end deletes it if the script
  // never does. False (and no change) for nullptr or an object that has an
  // owner. Host functions that return a new object call this (or
  // KvScriptCallArgs::adopt); any other object a script sees stays with its
  // owner and `Free` leaves it alone.
  bool adopt(QObject* object);

  // The built-in standard library at the end of every chain. It is frozen:
  // nothing can be added to it, and findClass gives its classes read-only, so
  // no host changes what another engine sees.
  static const KvScriptEngine& standardLibrary();

  KvScriptEngineData& data() const { return *d; }
  // Shared with running calls, so that a script whose engine is destroyed by
  // a handler finishes its call safely.
  std::shared_ptr<KvScriptEngineData> sharedData() const { return d; }

 private:
  std::shared_ptr<KvScriptEngineData> d;
};
