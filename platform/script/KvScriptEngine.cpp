/*
 * Registered items and compiled script items sit in two tables of one shared data block, and a
 * name is searched there first, then along the parent chain, then in the standard library.
 * Registration fills the first table; compile() swaps the second in and out as a whole, so a
 * failed compile leaves the earlier program usable. execute() and callFunction() then run code in
 * a fresh context that shares the data block, convert values between QVariant and script form, and
 * pass through guarded(), which gives run-time errors their position. Compile before execute(),
 * and again after setText().
 */
#include "platform/script/KvScriptEngine.h"

#include "platform/base/KvError.h"
#include "platform/base/meta/KvMetaInfo.h"
#include "platform/script/KvScriptCompiler.h"
#include "platform/script/KvScriptCore.h"
#include "platform/script/KvScriptStdLib.h"

#include <QtCore/QRegularExpression>

// Keeps the map and the ordered list in step: an item of the same name in another letter case is
// replaced, and the new one goes to the end of the order instead of taking the old place.
void KvItemTable::put(const KvItemP& item) {
  const QString upper = item->name.toUpper();
  if (auto old = byName.value(upper)) {
    old->retire();
    // Inserting into the map overwrites only the map entry, so without this erase the list would
    // still hold the retired item and items() would report both.
    order.erase(std::remove(order.begin(), order.end(), old), order.end());
  }
  byName.insert(upper, item);
  order.push_back(item);
}

// Expects a key that is already upper case, since put() stores upper-case keys; a mixed-case name
// would find nothing.
bool KvItemTable::remove(const QString& upperName) {
  auto old = byName.take(upperName);
  if (!old) return false;
  old->retire();
  order.erase(std::remove(order.begin(), order.end(), old), order.end());
  return true;
}

// At each engine the compiled script is asked before the registered items, so a script's own
// declaration hides a host item of the same name, and a nearer engine hides a farther one.
KvItemP KvScriptEngineData::lookup(const QString& upperName) const {
  for (const KvScriptEngineData* e = this; e; e = e->parentData()) {
    if (auto it = e->script.find(upperName)) return it;
    if (auto it = e->registered.find(upperName)) return it;
  }
  // The library must stop here. While it is being built, its registrations reach this lookup, and
  // calling standardLibrary() then would re-enter the initialization of its static local.
  if (isStdLib) return nullptr;
  return KvScriptEngine::standardLibrary().data().registered.find(upperName);
}

KvItemP KvScriptEngineData::lookupLocal(const QString& upperName) const { return script.find(upperName); }

// The nearest item decides even when it is not a class: a variable that shares a class's name
// hides the class and gives nullptr.
std::shared_ptr<KvScriptClass> KvScriptEngineData::lookupClass(const QString& name) const {
  KvItemP it = lookup(name.toUpper());
  return it ? it->cls : nullptr;
}

// Matches the meta-object exactly and looks only at registered items, in order of adding, so the
// first of several classes with one meta-object wins. Base classes are not tried here; classOf()
// climbs to them.
std::shared_ptr<KvScriptClass> KvScriptEngineData::lookupClassByMeta(const QMetaObject* meta) const {
  auto search = [meta](const KvScriptEngineData& e) -> std::shared_ptr<KvScriptClass> {
    for (const auto& item : e.registered.order)
      if (item->cls && item->cls->metaObject() == meta) return item->cls;
    return nullptr;
  };
  for (const KvScriptEngineData* e = this; e; e = e->parentData())
    if (auto c = search(*e)) return c;
  if (isStdLib) return nullptr;
  return search(KvScriptEngine::standardLibrary().data());
}

// Asks classifiers from this engine outwards before the built-in mapping, so a host can rename
// even the conversion errors. An empty result means that no one knew the exception.
QString KvScriptEngineData::classify(const std::exception& ex) const {
  for (const KvScriptEngineData* e = this; e; e = e->parentData()) {
    if (e->classifier) {
      QString name = e->classifier(ex);
      if (!name.isEmpty()) return name;
    }
  }
  // The platform's own conversion errors under the names scripts know.
  if (dynamic_cast<const EKvDivByZero*>(&ex)) return QStringLiteral("EDivByZero");
  if (dynamic_cast<const EKvConvertError*>(&ex)) return QStringLiteral("EConvertError");
  if (dynamic_cast<const EKvVariantError*>(&ex)) return QStringLiteral("EVariantError");
  return {};
}

// Compares names without regard to case, as scripts do. A match that is not scriptable ends the
// search with an invalid property, so it looks the same to callers as a property that does not
// exist.
QMetaProperty kvScriptProperty(const QMetaObject* meta, const QString& name) {
  if (!meta) return {};
  for (const KvPropInfo& p : KvMetaInfo::Properties(meta))
    if (name.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0)
      return p.property.isScriptable() ? p.property : QMetaProperty();
  // Every object's name can be read (writes are refused where it is assigned).
  if (name.compare(QLatin1String("objectName"), Qt::CaseInsensitive) == 0)
    return QObject::staticMetaObject.property(QObject::staticMetaObject.indexOfProperty("objectName"));
  return {};
}

// Finds the closest script class of an object. The dynamic property "kvScriptClass" comes first,
// but a name there that matches no class is passed over. Then the Qt class chain is climbed from
// the most derived class, trying the meta-object and then the class name at each level. If only a
// base class is registered, an object of a derived class gets the base's entry.
std::shared_ptr<KvScriptClass> KvScriptCtx::classOf(const QObject* obj) const {
  if (!obj) return nullptr;
  const KvScriptEngineData& d = *data;
  QVariant own = obj->property("kvScriptClass");
  if (own.isValid())
    if (auto c = d.lookupClass(own.toString())) return c;
  for (const QMetaObject* m = obj->metaObject(); m; m = m->superClass()) {
    if (auto c = d.lookupClassByMeta(m)) return c;
    if (auto c = d.lookupClass(QString::fromLatin1(m->className()))) return c;
  }
  return nullptr;
}

namespace {

// The type name comes from the first source that has one: the cell's type, the item's own type,
// then the result type of the signature.
KvScriptEngine::ItemInfo infoOf(const KvScriptItem& item) {
  KvScriptEngine::ItemInfo info;
  info.name = item.name;
  info.kind = item.kind;
  info.category = item.category;
  info.description = item.description;
  info.syntax = item.syntax;
  if (item.cell && item.cell->type) info.typeName = item.cell->type->name;
  else if (item.type) info.typeName = item.type->name;
  else if (item.sig) info.typeName = item.sig->resultTypeName;
  // Text given at registration is kept; only a routine without any gets a header built from its
  // signature. A function Sum with a const parameter a and a var parameter b, all Integer, gives
  // "function Sum(const a: Integer; var b: Integer): Integer".
  if (info.syntax.isEmpty() && item.routine && item.routine->sig) {
    // The header of a script routine, as the designer offers it for completion.
    const KvScriptSignature& sig = *item.routine->sig;
    QStringList params;
    for (const KvScriptParam& p : sig.params) {
      // Indexed by the numeric value of the parameter mode, so the entries must stay in the order
      // of the Mode enumerators; a new mode needs an entry here.
      static const char* modes[] = {"", "const ", "var ", "out "};
      QString text = QLatin1String(modes[int(p.mode)]) + p.name;
      if (!p.typeName.isEmpty()) text += QStringLiteral(": ") + p.typeName;
      params << text;
    }
    info.syntax = (sig.isFunction ? QStringLiteral("function ") : QStringLiteral("procedure ")) + sig.name;
    if (!params.isEmpty()) info.syntax += QLatin1Char('(') + params.join(QStringLiteral("; ")) + QLatin1Char(')');
    if (sig.isFunction && !sig.resultTypeName.isEmpty()) info.syntax += QStringLiteral(": ") + sig.resultTypeName;
  }
  return info;
}

// A run of commas and white space counts as one separator: "a, b  c" gives a, b and c, and a
// trailing comma adds no empty name.
QStringList splitNames(const QString& names) {
  QStringList out;
  static const QRegularExpression sep(QStringLiteral("[,\\s]+"));
  for (const QString& n : names.split(sep, Qt::SkipEmptyParts)) out << n.trimmed();
  return out;
}

// Runs script code and gives escaping errors their position.
template <class Fn>
void guarded(KvScriptCtx& ctx, Fn&& fn) {
  // The context lives outside the callable, so its line and column still tell where execution
  // stood when the error is caught. Types not listed here, such as KvScriptAbort and the host's
  // own exceptions, pass through unchanged.
  try {
    fn();
  } catch (const KvScriptRaised& r) {
    // `raise EAbort.Create(...)` is the silent abort as much as `Abort` is.
    if (KvRt::instanceIs(ctx, r.object.get(), QStringLiteral("EAbort"))) throw KvScriptAbort();
    throw KvScriptError(r.object->message(), r.object->className(), ctx.line, ctx.col);
  } catch (KvScriptError& e) {
    // A position already set is kept, because it was recorded closer to the failing code than the
    // one known here.
    if (!e.hasPosition()) e.setPosition(ctx.line, ctx.col);
    throw;
  } catch (const EKvDivByZero& e) {
    // The platform's conversions leave as the engine's own run-time errors.
    throw KvScriptError(e.message(), QStringLiteral("EDivByZero"), ctx.line, ctx.col);
  } catch (const EKvConvertError& e) {
    throw KvScriptError(e.message(), QStringLiteral("EConvertError"), ctx.line, ctx.col);
  } catch (const EKvVariantError& e) {
    throw KvScriptError(e.message(), QStringLiteral("EVariantError"), ctx.line, ctx.col);
  }
}

}  // namespace

KvScriptEngine::KvScriptEngine() : d(std::make_shared<KvScriptEngineData>()) {
  d->self = this;
  d->holder = std::make_unique<KvScriptOwnedObjects>();
}

// Running calls hold the data block too and may outlive the engine. Clearing the back pointer
// makes parent() return nullptr for child engines instead of a dangling address.
KvScriptEngine::~KvScriptEngine() { d->self = nullptr; }

// Walks up from the proposed parent and throws before anything changes if it meets this engine,
// which also covers an engine made its own parent. If A already has parent B, B.setParent(A) is
// refused; a loop would keep lookup() from ever ending. Passing nullptr detaches the engine.
void KvScriptEngine::setParent(KvScriptEngine* parent) {
  for (KvScriptEngine* e = parent; e; e = e->parent())
    if (e == this) throw KvScriptError(QStringLiteral("Pętla w łańcuchu silników skryptów"));
  d->parent = parent ? parent->d : std::weak_ptr<KvScriptEngineData>();
}

KvScriptEngine* KvScriptEngine::parent() const {
  const KvScriptEngineData* p = d->parentData();
  return p ? p->self : nullptr;
}

// Built-in names win over registered ones, so a host type cannot redefine them. An empty or
// unknown name, or the name of an item that is no type, gives Variant rather than an error.
KvTypeP resolveTypeName(const KvScriptEngineData& d, const QString& name) {
  if (name.isEmpty()) return KvTypes::variant();
  if (KvTypeP b = KvTypes::builtin(name)) return b;
  if (auto it = d.lookup(name.toUpper())) {
    if (it->cls) return KvTypes::objectOf(it->cls->name());
    if (it->type) return it->type;
  }
  return KvTypes::variant();
}

// The check covers the whole chain, so a type of a parent or of the library cannot be shadowed
// this way, unlike with addVariable() and addFunction(), which do not ask.
bool KvScriptEngine::addType(const QString& name, BaseKind kind) {
  if (d->lookup(name.toUpper())) return false;
  auto item = std::make_shared<KvScriptItem>();
  item->kind = ItemKind::Type;
  item->name = name;
  auto t = std::make_shared<KvScriptType>();
  t->name = name;
  switch (kind) {
    case BaseKind::Integer: t->kind = KvTk::Int; break;
    case BaseKind::Boolean: t->kind = KvTk::Bool; break;
    case BaseKind::Float: t->kind = KvTk::Double; break;
    case BaseKind::Char: t->kind = KvTk::Char; break;
    case BaseKind::String: t->kind = KvTk::String; break;
    case BaseKind::Class: t->kind = KvTk::Object; break;
    case BaseKind::Array: t->kind = KvTk::Array; t->elem = KvTypes::variant(); break;
    case BaseKind::Variant: t->kind = KvTk::Variant; break;
    case BaseKind::Enumeration: t->kind = KvTk::Enum; break;
  }
  item->type = t;
  d->registered.put(item);
  return true;
}

// The value is coerced to the declared type once, here. The last cell field marks it read-only,
// which is what makes setVariable() refuse it.
bool KvScriptEngine::addConst(const QString& name, const QString& typeName, const QVariant& value) {
  if (d->lookup(name.toUpper())) return false;
  auto item = std::make_shared<KvScriptItem>();
  item->kind = ItemKind::Constant;
  item->name = name;
  KvTypeP t = resolveTypeName(*d, typeName);
  item->cell = std::make_shared<KvVarCell>(KvVarCell{KvTypes::coerce(t, KvSv::fromVariant(value)), t, true});
  d->registered.put(item);
  return true;
}

// Registers the type and then one read-only constant per name. For "a, b, c" an enumeration gives
// 0, 1, 2 and the range 0 to 2; a set gives the single bits 1, 2, 4, which can be combined. put()
// replaces existing items of the same names in this engine.
static void addOrdinals(KvScriptEngineData& d, const QString& typeName, const QString& names, bool isSet) {
  auto t = std::make_shared<KvScriptType>();
  t->kind = isSet ? KvTk::Set : KvTk::Enum;
  t->name = typeName;
  auto typeItem = std::make_shared<KvScriptItem>();
  typeItem->kind = isSet ? KvScriptEngine::ItemKind::Set : KvScriptEngine::ItemKind::Enumeration;
  typeItem->name = typeName;
  typeItem->type = t;
  d.registered.put(typeItem);
  qint64 k = 0;
  for (const QString& n : splitNames(names)) {
    auto c = std::make_shared<KvScriptItem>();
    c->kind = KvScriptEngine::ItemKind::Constant;
    c->name = n;
    c->cell = std::make_shared<KvVarCell>(KvVarCell{KvScriptValue::fromInt(isSet ? (qint64(1) << k) : k), t, true});
    d.registered.put(c);
    ++k;
  }
  // The upper bound is known only after the loop. The constants' cells share this type object, so
  // they see the range although they were created before it was set.
  if (!isSet) {
    t->hasRange = true;
    t->low = 0;
    t->high = k - 1;
  }
}

void KvScriptEngine::addEnum(const QString& typeName, const QString& names) { addOrdinals(*d, typeName, names, false); }
void KvScriptEngine::addSet(const QString& typeName, const QString& names) { addOrdinals(*d, typeName, names, true); }

void KvScriptEngine::addVariable(const QString& name, const QString& typeName, const QVariant& value) {
  auto item = std::make_shared<KvScriptItem>();
  item->kind = ItemKind::Variable;
  item->name = name;
  KvTypeP t = resolveTypeName(*d, typeName);
  // An invalid QVariant means that no value was given, so the variable starts with its type's
  // initial value instead of a coerced empty one.
  KvScriptValue v = value.isValid() ? KvTypes::coerce(t, KvSv::fromVariant(value)) : KvTypes::initial(t);
  item->cell = std::make_shared<KvVarCell>(KvVarCell{std::move(v), t, false});
  d->registered.put(item);
}

// The script class is worked out now, from the classes known at this moment; classes registered
// later do not change the type of this item. An object without a known class, or nullptr, keeps
// the plain object type.
void KvScriptEngine::addObject(const QString& name, QObject* object) {
  auto item = std::make_shared<KvScriptItem>();
  item->kind = ItemKind::Object;
  item->name = name;
  KvTypeP t = KvTypes::basic(KvTk::Object);
  if (object) {
    // classOf() needs only the engine data, so a bare context is enough and no script runs.
    KvScriptCtx ctx;
    ctx.data = d;
    if (auto c = ctx.classOf(object)) t = KvTypes::objectOf(c->name());
  }
  item->cell = std::make_shared<KvVarCell>(KvVarCell{KvScriptValue::fromObject(object), t, true});
  d->registered.put(item);
}

// The name is taken from the parsed header, not passed separately. No check for a known name is
// made: an equal name in this engine is replaced, and one in a parent or the library is hidden
// from this engine and those below it.
void KvScriptEngine::addFunction(const QString& syntax, KvScriptMethodHandler handler, const QString& category,
                                 const QString& description) {
  auto item = std::make_shared<KvScriptItem>();
  item->kind = ItemKind::Function;
  item->sig = KvScriptSignature::parse(syntax);
  item->name = item->sig->name;
  item->syntax = syntax;
  item->category = category;
  item->description = description;
  item->handler = std::move(handler);
  d->registered.put(item);
}

// Differs from addFunction() only in storing a plain function pointer in the item's native field
// instead of a handler.
void KvScriptEngine::addNativeFunction(const QString& syntax, NativeFunction fn, const QString& category,
                                       const QString& description) {
  auto item = std::make_shared<KvScriptItem>();
  item->kind = ItemKind::Function;
  item->sig = KvScriptSignature::parse(syntax);
  item->name = item->sig->name;
  item->syntax = syntax;
  item->category = category;
  item->description = description;
  item->native = fn;
  d->registered.put(item);
}

// The returned pointer is not owning: the registered item holds the class, so do not keep the
// pointer past remove(), clear() or a replacement of that name.
KvScriptClass* KvScriptEngine::addClass(const QString& name, const QString& parentName, const QMetaObject* meta) {
  if (d->lookup(name.toUpper())) return nullptr;
  auto item = std::make_shared<KvScriptItem>();
  item->kind = ItemKind::Class;
  item->name = name;
  // A class naming itself as parent would make member searches loop: it gets none.
  QString parent = parentName.compare(name, Qt::CaseInsensitive) == 0 ? QString() : parentName;
  item->cls = std::make_shared<KvScriptClass>(name, parent, meta);
  item->type = KvTypes::objectOf(name);
  d->registered.put(item);
  return item->cls.get();
}

const KvScriptClass* KvScriptEngine::findClass(const QString& name) const { return d->lookupClass(name).get(); }

KvScriptClass* KvScriptEngine::extendClass(const QString& name) {
  if (d->isStdLib) return nullptr;
  const QString upper = name.toUpper();
  // An entry this engine already owns is returned as it is, so repeated calls add to the same
  // class and make no second copy.
  if (auto own = d->registered.find(upper); own && own->cls) return own->cls.get();
  KvItemP found = d->lookup(upper);
  if (!found || !found->cls) return nullptr;
  auto item = std::make_shared<KvScriptItem>();
  item->kind = ItemKind::Class;
  item->name = found->name;
  item->category = found->category;
  item->description = found->description;
  // The copy goes into this engine's table, where lookup() finds it before the inherited one; the
  // entry that other engines share is not touched.
  item->cls = std::make_shared<KvScriptClass>(*found->cls);
  item->type = found->type;
  d->registered.put(item);
  return item->cls.get();
}

bool KvScriptEngine::adopt(QObject* object) { return KvRt::adopt(*d, object); }

// A compiled item goes first. If a registered item has the same name, it becomes visible again,
// and a second call removes it too.
bool KvScriptEngine::remove(const QString& name) {
  const QString upper = name.toUpper();
  if (d->script.remove(upper)) return true;
  return d->registered.remove(upper);
}

std::optional<KvScriptEngine::ItemInfo> KvScriptEngine::find(const QString& name) const {
  if (auto it = d->lookup(name.toUpper())) return infoOf(*it);
  return std::nullopt;
}

// Constants, types and other kinds the script declares give nothing here, even though they are in
// the same table.
std::optional<KvScriptEngine::ItemInfo> KvScriptEngine::findLocal(const QString& name) const {
  auto it = d->script.find(name.toUpper());
  if (it && (it->routine || it->kind == ItemKind::Variable)) return infoOf(*it);
  return std::nullopt;
}

int KvScriptEngine::paramCount(const QString& name) const {
  auto it = d->script.find(name.toUpper());
  if (!it || !it->routine || !it->routine->sig) return -1;
  return static_cast<int>(it->routine->sig->params.size());
}

QList<KvScriptEngine::ItemInfo> KvScriptEngine::items() const {
  QList<ItemInfo> out;
  for (const auto& it : d->registered.order) out.append(infoOf(*it));
  for (const auto& it : d->script.order) out.append(infoOf(*it));
  return out;
}

// Items without a cell, such as functions and classes, give the same invalid QVariant as an
// unknown name.
QVariant KvScriptEngine::variable(const QString& name) const {
  auto it = d->lookup(name.toUpper());
  if (!it || !it->cell) return {};
  return KvSv::toVariant(it->cell->v);
}

// The nearest item decides: a read-only constant here makes the write fail even if a parent has a
// writable variable of that name. A write to a parent's variable changes the parent's own cell, so
// other engines below it see the new value.
bool KvScriptEngine::setVariable(const QString& name, const QVariant& value) {
  auto it = d->lookup(name.toUpper());
  if (!it || !it->cell || it->cell->readOnly) return false;
  it->cell->v = KvTypes::coerce(it->cell->type, KvSv::fromVariant(value));
  return true;
}

// Only the flag is dropped; the previous program stays in place. Until the next compile execute()
// throws, while callFunction() still reaches the old routines.
void KvScriptEngine::setText(const QString& text) {
  d->text = text;
  d->compiled = false;
}

QString KvScriptEngine::text() const { return d->text; }

// Windows line ends are reduced first so that no line keeps a trailing carriage return. Empty text
// gives one empty line.
QStringList KvScriptEngine::lines() const {
  QString t = d->text;
  t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  return t.split(QLatin1Char('\n'));
}

// The parent, the classifier, the limits and the object holder are kept. The unit is marked stale
// before it is released, because a running call may still hold it.
void KvScriptEngine::clear() {
  d->registered.clear();
  d->script.clear();
  if (d->unit) d->unit->stale = true;
  d->main.reset();
  d->unit.reset();
  d->text.clear();
  d->compiledText.clear();
  d->compiled = false;
  d->errorMessage.clear();
  d->errorLine = d->errorCol = 0;
}

bool KvScriptEngine::compile() {
  // The program in place stays until the new one compiles.
  KvItemTable oldScript;
  // Moves the old program aside, so that the compiler starts with an empty script table and the
  // old declarations do not take part in name lookup.
  std::swap(oldScript, d->script);
  std::shared_ptr<KvUnit> oldUnit = std::move(d->unit);
  std::shared_ptr<KvRoutine> oldMain = std::move(d->main);
  d->unit.reset();
  d->main.reset();
  d->compiled = false;
  d->errorMessage.clear();
  d->errorLine = d->errorCol = 0;
  try {
    kvCompileScript(*d);
  } catch (const KvCompileError& e) {
    // Drops what the failed compile had already declared and marks its unit stale before the
    // earlier program is put back.
    d->script.clear();
    if (d->unit) d->unit->stale = true;
    std::swap(oldScript, d->script);
    d->unit = std::move(oldUnit);
    d->main = std::move(oldMain);
    // With an earlier program restored, the text goes back as well, so text() matches what runs.
    // After a good text A and a faulty text B, compile() returns false, text() gives A again, and
    // the error position refers to B. Without an earlier program the faulty text stays.
    if (d->main) {
      d->compiled = true;
      d->text = d->compiledText;
    }
    d->errorMessage = e.message;
    d->errorLine = e.line;
    d->errorCol = e.col;
    return false;
  }
  // The old program is let go only now that the new one is complete. A call still running in it
  // keeps its unit alive and can see the stale mark.
  oldScript.clear();
  if (oldUnit) oldUnit->stale = true;
  d->compiled = true;
  d->compiledText = d->text;
  return true;
}

// False stands for a compile error only; errors of the running script leave as exceptions from
// execute().
bool KvScriptEngine::run() {
  if (!compile()) return false;
  execute();
  return true;
}

void KvScriptEngine::execute() {
  if (!d->compiled || !d->main) throw KvScriptError(QStringLiteral("Skrypt nie jest skompilowany"));
  std::shared_ptr<KvUnit> unit = d->unit;  // the running code survives a recompile from inside it
  std::shared_ptr<KvRoutine> main = d->main;
  KvScriptCtx ctx;
  ctx.data = d;
  ctx.maxDepth = d->maxDepth;
  // The context is new for each run, so the budget starts full every time. Zero leaves the
  // context's own default in place.
  if (d->stepBudget > 0) ctx.stepsLeft = d->stepBudget;
  guarded(ctx, [&] { KvRt::callRoutine(ctx, *main, nullptr, 0); });
}

bool KvScriptEngine::isCompiled() const { return d->compiled; }
QString KvScriptEngine::errorMessage() const { return d->errorMessage; }
QString KvScriptEngine::errorPos() const {
  if (d->errorLine <= 0) return {};
  return QStringLiteral("%1:%2").arg(d->errorLine).arg(d->errorCol);
}
int KvScriptEngine::errorLine() const { return d->errorLine; }
int KvScriptEngine::errorCol() const { return d->errorCol; }

// Looks only in this engine's compiled table, so registered functions and routines of parents
// cannot be called this way.
QVariant KvScriptEngine::callFunction(const QString& name, QVariantList& args) {
  auto item = d->script.find(name.toUpper());
  // A null value that is still valid, unlike the invalid QVariant a procedure returns, so a caller
  // can tell a missing routine from one without a result.
  if (!item || !item->routine) return QVariant::fromValue(nullptr);
  // The routine refers to its unit only weakly, so this lock is what keeps the unit alive if the
  // script is recompiled or cleared during the call.
  std::shared_ptr<KvUnit> unit = item->routine->unit.lock();  // held while its code runs
  std::shared_ptr<KvRoutine> r = item->routine;
  const auto& params = r->sig->params;
  if (args.size() > qsizetype(params.size()))
    throw KvScriptError(QStringLiteral("Zbyt wiele argumentów dla %1: podano %2, zadeklarowano %3")
                            .arg(r->name)
                            .arg(args.size())
                            .arg(params.size()),
                        QStringLiteral("EVariantBadIndexError"));
  KvScriptCtx ctx;
  ctx.data = d;
  ctx.maxDepth = d->maxDepth;
  if (d->stepBudget > 0) ctx.stepsLeft = d->stepBudget;
  std::vector<KvScriptValue> argv(params.size());
  KvScriptValue result;
  // The arguments are converted inside the guard too, so a value that does not fit its parameter
  // leaves as a KvScriptError like any other run-time error.
  guarded(ctx, [&] {
    for (size_t i = 0; i < params.size(); ++i) {
      // An out parameter ignores the value passed in and starts at its initial value. For
      // parameters a, b = 5 and c, all Integer, args {2} gives a = 2 and b = 5, and c gets the
      // initial value of its type.
      const KvScriptParam& p = params[i];
      if (qsizetype(i) < args.size())
        argv[i] = p.mode == KvScriptParam::Mode::Out ? KvTypes::initial(p.type)
                                                     : KvTypes::coerce(p.type, KvSv::fromVariant(args[qsizetype(i)]));
      else if (p.hasDefault)
        argv[i] = KvScriptValue(p.defaultValue);
      else
        argv[i] = KvTypes::initial(p.type);
    }
    result = KvRt::callRoutine(ctx, *r, argv.data(), int(argv.size()));
  });
  // Value parameters are written back as well as var and out ones, so a script that changes its
  // own copy changes args. Omitted parameters are not appended, and when the call throws, args
  // stay as they were.
  for (qsizetype i = 0; i < args.size(); ++i) args[i] = KvSv::toVariant(argv[size_t(i)]);
  return r->sig->isFunction ? KvSv::toVariant(result) : QVariant();
}

// Results written to var and out parameters land in the copy and are lost; use the other overload
// to get them.
QVariant KvScriptEngine::callFunction(const QString& name, const QVariantList& args) {
  QVariantList copy = args;
  return callFunction(name, copy);
}

void KvScriptEngine::setMaxCallDepth(int depth) { d->maxDepth = depth; }
// Negative values are stored as 0, so stepBudget() never reports one.
void KvScriptEngine::setStepBudget(qint64 steps) { d->stepBudget = steps > 0 ? steps : 0; }
qint64 KvScriptEngine::stepBudget() const { return d->stepBudget; }
int KvScriptEngine::maxCallDepth() const { return d->maxDepth; }

void KvScriptEngine::setExceptionClassifier(std::function<QString(const std::exception&)> classifier) {
  d->classifier = std::move(classifier);
}

QObject* KvScriptEngine::objectHolder() const { return d->holder.get(); }

// Built once, on first use; C++ makes the initialization of a static local thread-safe.
const KvScriptEngine& KvScriptEngine::standardLibrary() {
  static const std::unique_ptr<KvScriptEngine> lib = [] {
    auto e = std::make_unique<KvScriptEngine>();
    // Must be set before the installation: registration calls lookup(), which without the flag
    // would ask for this library while it is still being built.
    e->data().isStdLib = true;
    kvInstallStandardLibrary(*e);
    return e;
  }();
  return *lib;
}
