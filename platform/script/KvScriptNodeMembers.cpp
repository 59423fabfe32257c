// Run-time nodes of members: resolution along the class chain, properties,
// methods and indexed properties of objects.

#include "platform/script/KvScriptNodeParts.h"

#include <QtCore/QMetaMethod>

using Op = KvSv::Op;
using namespace KvNode;

namespace {

// A published property (through the metadata layer: objectName and properties
// declared SCRIPTABLE false are not), or an invalid one.
QMetaProperty findPropertyCi(const QMetaObject* m, const QString& name) { return kvScriptProperty(m, name); }

// Qt numbers a class's methods after those of its base, so an index from QObject's methodCount()
// up belongs to a derived class.
bool scriptCallable(const QMetaMethod& mm) {
  // Q_INVOKABLE methods of our own classes only: no slots (deleteLater and the
  // like destroy what the host owns), nothing QObject itself declares.
  return mm.access() == QMetaMethod::Public && mm.methodType() == QMetaMethod::Method &&
         mm.methodIndex() >= QObject::staticMetaObject.methodCount();
}

// Compares names only; a call with the wrong number of arguments is found later, in invokeMeta.
// The loop covers inherited methods too.
bool hasInvokableCi(const QMetaObject* m, const QString& name) {
  for (int i = 0; i < m->methodCount(); ++i) {
    QMetaMethod mm = m->method(i);
    if (scriptCallable(mm) && name.compare(QLatin1String(mm.name()), Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

// Calls a public slot or Q_INVOKABLE method by name with as many arguments as given.
KvScriptValue invokeMeta(QObject* o, const QString& name, std::vector<KvScriptValue>& vals) {
  const QMetaObject* m = o->metaObject();
  // Goes from the highest index down, so a method of the most derived class is tried before one of
  // the same name in its base.
  for (int i = m->methodCount() - 1; i >= 0; --i) {
    QMetaMethod mm = m->method(i);
    if (!scriptCallable(mm)) continue;
    if (name.compare(QLatin1String(mm.name()), Qt::CaseInsensitive) != 0) continue;
    // Overloads are told apart by argument count alone; the first match is used, and a failed
    // conversion raises instead of trying the next. Ten is the size of ga below. Qt lists a method
    // with default arguments once more for each shorter form, so those calls match too.
    if (mm.parameterCount() != int(vals.size()) || vals.size() > 10) continue;
    // Owns the converted arguments during the call. It is filled completely before ga takes
    // addresses into it, since appending may move the elements.
    QVariantList conv;
    for (int k = 0; k < mm.parameterCount(); ++k) {
      QVariant v = KvSv::toVariant(vals[size_t(k)]);
      QMetaType pt = mm.parameterMetaType(k);
      if (pt.flags() & QMetaType::PointerToQObject) {
        QObject* target = KvSv::toObject(vals[size_t(k)]);
        // Nil skips the class test and is passed as a null pointer. The test is needed because the
        // pointer is then labelled with the parameter's type, whatever the object is.
        if (target && pt.metaObject() && !target->metaObject()->inherits(pt.metaObject()))
          KvRt::error(QStringLiteral("Niezgodny argument %1 wywołania %2").arg(k + 1).arg(name), QStringLiteral("EInvalidCast"));
        conv.append(QVariant(pt, &target));
        continue;
      }
      // A QVariant parameter takes the value as it is; others are converted only when the types
      // differ, such as an integer given for a double.
      if (pt.id() != QMetaType::QVariant && v.metaType() != pt && !v.convert(pt))
        KvRt::error(QStringLiteral("Niezgodny argument %1 wywołania %2").arg(k + 1).arg(name),
                    QStringLiteral("EVariantTypeCastError"));
      conv.append(v);
    }
    // Entries past the given arguments stay empty, which invoke takes as the end of the list.
    QGenericArgument ga[10];
    for (int k = 0; k < conv.size(); ++k) {
      QMetaType pt = mm.parameterMetaType(k);
      // A QVariant parameter needs the address of the variant itself, the others the address of
      // the value inside it.
      ga[k] = pt.id() == QMetaType::QVariant ? QGenericArgument("QVariant", &conv[k])
                                              : QGenericArgument(pt.name(), conv[k].constData());
    }
    QMetaType rt = mm.returnMetaType();
    QVariant ret;
    QGenericReturnArgument gr;
    if (rt.isValid() && rt.id() != QMetaType::Void) {
      // Makes a default value of the return type as storage for invoke to write into. For a void
      // method ret stays invalid.
      ret = QVariant(rt, nullptr);
      gr = rt.id() == QMetaType::QVariant ? QGenericReturnArgument("QVariant", &ret)
                                           : QGenericReturnArgument(rt.name(), ret.data());
    }
    // A direct connection runs the method before invoke returns, so the pointers into conv and ret
    // stay valid throughout.
    if (!mm.invoke(o, Qt::DirectConnection, gr, ga[0], ga[1], ga[2], ga[3], ga[4], ga[5], ga[6], ga[7], ga[8], ga[9]))
      KvRt::error(QStringLiteral("Wywołanie %1 nie powiodło się").arg(name));
    return KvSv::fromVariant(ret);
  }
  KvRt::error(QStringLiteral("Brak metody %1 o liczbie argumentów %2").arg(name).arg(vals.size()));
}

}  // namespace

namespace KvNode {

// The receiver of a member call after its arguments or index were evaluated:
// they may have run code that freed it.
QObject* stillAlive(const QPointer<QObject>& guard, const QString& member) {
  // QPointer turns null when its object is destroyed, whereas a raw pointer would still look
  // usable.
  if (!guard)
    KvRt::error(QStringLiteral("Obiekt został zwolniony podczas wywołania %1").arg(member),
                QStringLiteral("EAccessViolation"));
  return guard.data();
}

// Calls a method added with addMethod: evaluate the arguments, make sure the receiver survived
// that, run the handler, then store var and out results in the caller's variables.
KvScriptValue callRegisteredMethod(KvFrame& f, QObject* o, const KvMemberRef& m, const QString& upper,
                                   std::vector<KvExprP>& args) {
  const KvScriptSignature* sig = m.member->signature.get();
  const QPointer<QObject> guard(o);
  std::vector<KvScriptValue> vals = evalArgs(f, sig, args);
  o = stillAlive(guard, m.member->name);
  KvScriptCallArgs ca(toVariants(vals), f.ctx->engine(), f.ctx->data->holder.get());
  QVariant r = m.member->method(o, m.cls, upper, ca);
  if (sig) {
    // Two steps: the handler's changes are in ca and first come back into vals, then writeBack
    // assigns them to the argument expressions. Parameters the caller left out have no expression
    // to receive a value.
    for (size_t i = 0; i < args.size() && i < sig->params.size(); ++i)
      if (sig->params[i].byRef()) vals[i] = KvSv::fromVariant(ca.value(int(i)));
    writeBack(f, sig, args, vals);
    // A procedure gives an empty value whatever its handler returned; a function's result is
    // coerced to its declared type.
    if (!sig->isFunction) return {};
    return KvTypes::coerce(sig->resultType, KvSv::fromVariant(r));
  }
  return KvSv::fromVariant(r);
}

// The default indexed property of an instance's class chain.
KvMemberRef defaultProperty(KvScriptCtx& ctx, QObject* o) {
  // Returned unset when no class of the chain has a default property; callers refuse it because
  // its kind is not Registered.
  KvMemberRef ref;
  auto c = ctx.classOf(o);
  for (int guard = 0; c && guard < 64; ++guard) {
    if (!c->defaultProperty().isEmpty()) {
      // A throwaway cache, as the object can be of a different class at each call. The ref is
      // returned by value and its keep holds the class after the cache is gone.
      KvMemberCache cache;
      return cache.resolve(ctx, KvTypes::objectOf(c->name()), o, c->defaultProperty());
    }
    // The root may name itself as its parent, which ends the walk; the limit of 64 stops a chain
    // that loops in a longer circle.
    if (c->parentName().compare(c->name(), Qt::CaseInsensitive) == 0) break;
    c = ctx.findClass(c->parentName());
  }
  return ref;
}

// Reads base[idx]. An object gets the indexes in a single call to its default property, while
// other values are indexed step by step: a[1, 2] takes element 1, then element 2 of that.
KvScriptValue indexGet(KvScriptCtx& ctx, const KvScriptValue& base, std::vector<KvScriptValue>& idx) {
  if (base.t == KvVt::Object) {
    QObject* o = KvRt::objectOf(base, QStringLiteral("[]"));
    KvMemberRef ref = defaultProperty(ctx, o);
    if (ref.kind != KvMemberRef::Kind::Registered || ref.member->kind != KvScriptClass::MemberKind::IndexedProperty)
      KvRt::error(QStringLiteral("Klasa %1 nie ma właściwości domyślnej").arg(KvRt::classNameOf(o)));
    KvScriptCallArgs ca(toVariants(idx), ctx.engine(), ctx.data->holder.get());
    return KvSv::fromVariant(ref.member->method(o, ref.cls, ref.member->name.toUpper() + QStringLiteral(".GET"), ca));
  }
  KvScriptValue cur = base;
  for (const auto& i : idx) cur = elementOf(cur, i);
  return cur;
}

}  // namespace KvNode

namespace {

// A typecast can name a class the object does not belong to: a member
// registered on that class must not get it, as its handler would take the
// object for what it is not. Checked at every use (objects of one Qt class can
// stand for different script classes).
void refuseOtherClass(KvScriptCtx& ctx, QObject* obj, const KvMemberRef& ref, const QString& name) {
  // Published properties and invokable methods need no test here, as resolve takes them only from
  // a Qt class the object inherits.
  if (ref.kind == KvMemberRef::Kind::Registered && ref.cls && !KvRt::instanceIs(ctx, obj, ref.cls->name()))
    KvRt::error(QStringLiteral("Obiekt klasy %1 nie jest klasy %2 (składowa %3)")
                    .arg(KvRt::classNameOf(obj), ref.cls->name(), name),
                QStringLiteral("EInvalidCast"));
}

}  // namespace

// Finds what a name means on an object and remembers it for the next call. The name and static
// type are not compared on a hit, so one cache must serve one expression node only. The reference
// points into the cache and a later call can overwrite it, which is why the expression nodes copy
// it before running script code.
const KvMemberRef& KvMemberCache::resolve(KvScriptCtx& ctx, const KvTypeP& staticType, QObject* obj,
                                          const QString& name) {
  const QMetaObject* m = obj->metaObject();
  // Script exceptions of different classes share one Qt class, so the meta-object alone would mix
  // them up; their script class name is the second part of the key.
  auto* eo = qobject_cast<KvScriptExceptionObject*>(obj);
  QString dyn = eo ? eo->className() : QString();
  if (valid && meta == m && dyn == dynClass) {
    refuseOtherClass(ctx, obj, ref, name);
    return ref;
  }
  // Stays false during the search, so an error raised on the way cannot leave a half-filled entry
  // that passes for a hit.
  valid = false;
  ref = KvMemberRef();
  meta = m;
  dynClass = dyn;

  // A property registered on the class or an ancestor wins over a published
  // property of the same name: its registration says what scripts may do
  // with it (the data set's registered RecNo stays read-only although the
  // data set publishes a writable one). Otherwise, class by class, a
  // published property, a registered member, an invokable method.
  const auto parentOf = [&](const std::shared_ptr<KvScriptClass>& c) -> std::shared_ptr<KvScriptClass> {
    if (c->parentName().isEmpty() || c->parentName().compare(c->name(), Qt::CaseInsensitive) == 0) return nullptr;
    return ctx.findClass(c->parentName());
  };
  const auto takeRegistered = [&](const std::shared_ptr<KvScriptClass>& c, const KvScriptClass::Member* mem) {
    ref.kind = KvMemberRef::Kind::Registered;
    ref.member = mem;
    ref.cls = c.get();
    // Shares ownership of the class, as member and cls are raw pointers that would dangle once the
    // class was dropped elsewhere.
    ref.keep = c;
  };
  auto searchChain = [&](std::shared_ptr<KvScriptClass> start) {
    int guard = 0;
    for (auto c = start; c && guard < 64; c = parentOf(c), ++guard)
      if (const auto* mem = c->findMember(name); mem && mem->kind == KvScriptClass::MemberKind::Property) {
        takeRegistered(c, mem);
        return true;
      }
    guard = 0;
    for (auto c = start; c && guard < 64; c = parentOf(c), ++guard) {
      const QMetaObject* cm = c->metaObject();
      // After a typecast the chain can hold Qt classes the object does not inherit; reading their
      // properties from it would be invalid, so they are passed over.
      if (cm && m->inherits(cm)) {
        QMetaProperty prop = findPropertyCi(cm, name);
        if (prop.isValid()) {
          ref.kind = KvMemberRef::Kind::MetaProperty;
          ref.prop = prop;
          return true;
        }
      }
      if (const auto* mem = c->findMember(name)) {
        takeRegistered(c, mem);
        return true;
      }
      if (cm && m->inherits(cm) && hasInvokableCi(cm, name)) {
        ref.kind = KvMemberRef::Kind::MetaMethod;
        ref.methodMeta = cm;
        return true;
      }
    }
    return false;
  };

  bool found = false;
  // The declared type is searched first and the object's own class only if that fails. For a
  // variable of type TStream holding a TMemoryStream, Seek is found in the first search and
  // SetSize in the second.
  if (staticType && staticType->kind == KvTk::Object && !staticType->name.isEmpty())
    found = searchChain(ctx.findClass(staticType->name));
  if (!found) found = searchChain(ctx.classOf(obj));
  if (!found) {
    // Last resort: the object's real Qt class, which can publish more than the registered classes
    // describe.
    QMetaProperty prop = findPropertyCi(m, name);
    if (prop.isValid()) {
      ref.kind = KvMemberRef::Kind::MetaProperty;
      ref.prop = prop;
      found = true;
    } else if (hasInvokableCi(m, name)) {
      ref.kind = KvMemberRef::Kind::MetaMethod;
      ref.methodMeta = m;
      found = true;
    }
  }
  if (!found) {
    // Tested last, so a class that has its own member called Free, Destroy or ClassName keeps it.
    if (name.compare(QLatin1String("Free"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("Destroy"), Qt::CaseInsensitive) == 0)
      ref.kind = KvMemberRef::Kind::Free;
    else if (name.compare(QLatin1String("ClassName"), Qt::CaseInsensitive) == 0)
      ref.kind = KvMemberRef::Kind::ClassName;
  }
  // A failed search is remembered too, with kind None; the caller reports the unknown name.
  valid = true;
  refuseOtherClass(ctx, obj, ref, name);
  return ref;
}

KvScriptValue KvMemberExpr::eval(KvFrame& f) {
  KvScriptValue ov = obj->eval(f);
  // Free on nil does nothing. A reference whose object was destroyed has objSet true and does not
  // leave here, so it is not mistaken for nil.
  if (ov.t == KvVt::Object && !ov.o && !ov.objSet && (upper == QLatin1String("FREE"))) return {};  // nil.Free
  QObject* o = KvRt::objectOf(ov, name);
  // A copy, not a reference: evaluating the arguments may run this same node again, by recursion,
  // and refill its cache.
  const KvMemberRef m = cache.resolve(*f.ctx, obj->type, o, name);
  switch (m.kind) {
    case KvMemberRef::Kind::MetaProperty:
      if (!args.empty()) KvRt::error(QStringLiteral("%1 jest właściwością, nie metodą").arg(name));
      return KvSv::fromVariant(m.prop.read(o));
    case KvMemberRef::Kind::MetaMethod: {
      const QPointer<QObject> guard(o);
      std::vector<KvScriptValue> vals;
      for (auto& a : args) vals.push_back(a->eval(f));
      // The receiver is checked after the last argument was evaluated and just before the call.
      return invokeMeta(stillAlive(guard, name), name, vals);
    }
    case KvMemberRef::Kind::Registered:
      switch (m.member->kind) {
        case KvScriptClass::MemberKind::Property:
          if (!args.empty()) KvRt::error(QStringLiteral("%1 jest właściwością, nie metodą").arg(name));
          // The getter's result is coerced to the declared property type; a property without a
          // getter reads as an empty value.
          return m.member->getter ? KvTypes::coerce(KvTypes::builtin(m.member->typeName),
                                                    KvSv::fromVariant(m.member->getter(o, m.cls, upper)))
                                  : KvScriptValue();
        case KvScriptClass::MemberKind::Method: return callRegisteredMethod(f, o, m, upper, args);
        case KvScriptClass::MemberKind::IndexedProperty:
          KvRt::error(QStringLiteral("Właściwość %1 wymaga indeksu").arg(name));
        case KvScriptClass::MemberKind::Constructor:
          KvRt::error(QStringLiteral("Konstruktor %1 wywołany na obiekcie").arg(name));
      }
      break;
    // The object may be gone after this call, so nothing below may touch o.
    case KvMemberRef::Kind::Free: KvRt::freeObject(o); return {};
    case KvMemberRef::Kind::ClassName: return KvScriptValue::fromString(KvRt::classNameOf(o));
    case KvMemberRef::Kind::None: break;
  }
  KvRt::error(QStringLiteral("Nieznana składowa '%1' klasy %2").arg(name, KvRt::classNameOf(o)));
}

void KvMemberExpr::assign(KvFrame& f, KvScriptValue v) {
  KvScriptValue ov = obj->eval(f);
  QObject* o = KvRt::objectOf(ov, name);
  const KvMemberRef m = cache.resolve(*f.ctx, obj->type, o, name);
  if (m.kind == KvMemberRef::Kind::MetaProperty) {
    // The object's name is the host's (lookups and streaming use it): read-only.
    if (!m.prop.isWritable() || m.prop.enclosingMetaObject() == &QObject::staticMetaObject)
      KvRt::error(QStringLiteral("Właściwość %1 jest tylko do odczytu").arg(name));
    const QMetaType pt = m.prop.metaType();
    if (v.t == KvVt::Array && ((pt.flags() & QMetaType::IsEnumeration) || pt.id() == QMetaType::Int ||
                               pt.id() == QMetaType::UInt || pt.id() == QMetaType::LongLong)) {
      // A set of ordinals for a host set property: bit k for the member of ordinal k.
      quint64 mask = 0;
      // The set [0, 2] becomes 1 + 4 = 5; an empty set or a missing array gives 0.
      if (v.a)
        for (const auto& e : v.a->items) {
          const qint64 k = KvSv::toInt(e);
          // Shifting a 64-bit value by a negative count or by 64 and more is undefined in C++, so
          // such ordinals raise an error.
          if (k < 0 || k > 63) KvRt::error(QStringLiteral("Przekroczenie zakresu"), QStringLiteral("ERangeError"));
          mask |= quint64(1) << k;
        }
      v = KvScriptValue::fromInt(qint64(mask));
    }
    QVariant qv = KvSv::toVariant(v);
    if (pt.id() == QMetaType::QVariant) {
      qv = QVariant::fromValue(qv);
    } else if (pt.flags() & QMetaType::PointerToQObject) {
      // An object (or nil) for a property typed with a QObject class: checked, then
      // passed as a pointer of the property's own type.
      QObject* target = KvSv::toObject(v);
      if (target && pt.metaObject() && !target->metaObject()->inherits(pt.metaObject()))
        KvRt::error(QStringLiteral("Incompatible types: Oczekiwano %1, a znaleziono %2")
                        .arg(QString::fromLatin1(pt.metaObject()->className()), KvRt::classNameOf(target)),
                    QStringLiteral("EInvalidCast"));
      // Labels the pointer with the property's declared type, because the write expects that type
      // and not a plain QObject pointer. Nil arrives as a null pointer.
      qv = QVariant(pt, &target);
    }
    // Qt tries to convert the value to the property's type and returns false when it cannot; that
    // becomes a cast error naming the script type.
    if (!m.prop.write(o, qv))
      KvRt::error(QStringLiteral("Nie można przypisać %1 do właściwości %2").arg(KvSv::typeName(v), name),
                  QStringLiteral("EVariantTypeCastError"));
    return;
  }
  if (m.kind == KvMemberRef::Kind::Registered && m.member->kind == KvScriptClass::MemberKind::Property) {
    if (!m.member->setter) KvRt::error(QStringLiteral("Właściwość %1 jest tylko do odczytu").arg(name));
    // Passes the script's value without coercing it to the declared type, so conversion is up to
    // the setter.
    m.member->setter(o, m.cls, upper, KvSv::toVariant(v));
    return;
  }
  if (m.kind == KvMemberRef::Kind::None)
    KvRt::error(QStringLiteral("Nieznana składowa '%1' klasy %2").arg(name, KvRt::classNameOf(o)));
  // Reached for members that exist but cannot be a target, such as methods, indexed properties
  // used without an index, and Free.
  KvRt::error(QStringLiteral("Nie można przypisać wartości do %1").arg(name));
}

// Reads Obj.Name[index]. An indexed property gets the indexes directly; for other members the
// value of Name is fetched first and then indexed.
KvScriptValue KvMemberIndexExpr::eval(KvFrame& f) {
  KvScriptValue ov = obj->eval(f);
  QObject* o = KvRt::objectOf(ov, name);
  const KvMemberRef m = cache.resolve(*f.ctx, obj->type, o, name);
  const QPointer<QObject> guard(o);
  std::vector<KvScriptValue> idx;
  for (auto& e : index) idx.push_back(e->eval(f));
  // Index expressions can call script code that frees the object, so it is checked before its
  // first use below.
  o = stillAlive(guard, name);
  if (m.kind == KvMemberRef::Kind::Registered && m.member->kind == KvScriptClass::MemberKind::IndexedProperty) {
    KvScriptCallArgs ca(toVariants(idx), f.ctx->engine(), f.ctx->data->holder.get());
    return KvSv::fromVariant(m.member->method(o, m.cls, upper + QStringLiteral(".GET"), ca));
  }
  KvScriptValue base;
  if (m.kind == KvMemberRef::Kind::MetaProperty) base = KvSv::fromVariant(m.prop.read(o));
  else if (m.kind == KvMemberRef::Kind::Registered && m.member->kind == KvScriptClass::MemberKind::Property &&
           m.member->getter)
    base = KvSv::fromVariant(m.member->getter(o, m.cls, upper));
  else if (m.kind == KvMemberRef::Kind::Registered && m.member->kind == KvScriptClass::MemberKind::Method) {
    // A method followed by an index is called with no arguments, and the index applies to its
    // result.
    std::vector<KvExprP> none;
    base = callRegisteredMethod(f, o, m, upper, none);
  } else
    KvRt::error(QStringLiteral("Nieznana składowa '%1' klasy %2").arg(name, KvRt::classNameOf(o)));
  return indexGet(*f.ctx, base, idx);
}

// Writes Obj.Name[index] := v, either through the indexed property itself or through the default
// property of the object that Name returns.
void KvMemberIndexExpr::assign(KvFrame& f, KvScriptValue v) {
  KvScriptValue ov = obj->eval(f);
  QObject* o = KvRt::objectOf(ov, name);
  const KvMemberRef m = cache.resolve(*f.ctx, obj->type, o, name);
  const QPointer<QObject> guard(o);
  std::vector<KvScriptValue> idx;
  for (auto& e : index) idx.push_back(e->eval(f));
  o = stillAlive(guard, name);
  if (m.kind == KvMemberRef::Kind::Registered && m.member->kind == KvScriptClass::MemberKind::IndexedProperty) {
    if (m.member->readOnly) KvRt::error(QStringLiteral("Właściwość %1 jest tylko do odczytu").arg(name));
    QVariantList list = toVariants(idx);
    // The value goes after the indexes: with one index the handler finds it as argument 1, as the
    // Items handler of TObjectList expects.
    list.append(KvSv::toVariant(v));
    KvScriptCallArgs ca(std::move(list), f.ctx->engine(), f.ctx->data->holder.get());
    m.member->method(o, m.cls, upper + QStringLiteral(".SET"), ca);
    return;
  }
  KvScriptValue base;
  if (m.kind == KvMemberRef::Kind::MetaProperty) base = KvSv::fromVariant(m.prop.read(o));
  else if (m.kind == KvMemberRef::Kind::Registered && m.member->kind == KvScriptClass::MemberKind::Property &&
           m.member->getter)
    base = KvSv::fromVariant(m.member->getter(o, m.cls, upper));
  // An array or string read from a property is a value held here; changing an element of it would
  // not go through the property's setter, so only objects are accepted.
  if (base.t != KvVt::Object) KvRt::error(QStringLiteral("Nie można przypisać wartości do %1[]").arg(name));
  QObject* inner = KvRt::objectOf(base, name);
  // From here the target is the object that Name returned, for example a list held by a property,
  // and the setter of Name itself is not called.
  KvMemberRef def = defaultProperty(*f.ctx, inner);
  if (def.kind != KvMemberRef::Kind::Registered || def.member->readOnly)
    KvRt::error(QStringLiteral("Nie można przypisać wartości do %1[]").arg(name));
  QVariantList list = toVariants(idx);
  list.append(KvSv::toVariant(v));
  KvScriptCallArgs ca(std::move(list), f.ctx->engine(), f.ctx->data->holder.get());
  // The name comes from the default property, not from the expression, because the handler belongs
  // to the inner object's class.
  def.member->method(inner, def.cls, def.member->name.toUpper() + QStringLiteral(".SET"), ca);
}
