#include "platform/script/KvScriptNodes.h"

#include <QtCore/QMetaMethod>

#include <cmath>

using Op = KvSv::Op;

void KvExpr::assign(KvFrame&, KvScriptValue) {
  KvRt::error(QStringLiteral("Left side cannot be assigned to"));
}

namespace {

bool truthy(const KvScriptValue& v) { return v.t == KvVt::Bool ? v.b : KvSv::toBool(v); }

// Detaches a shared array before it is changed in place (value semantics).
void detach(KvScriptValue& v) {
  if (v.a && v.a.use_count() > 1) v.a = std::make_shared<KvScriptArray>(*v.a);
}

KvScriptValue setOp(Op op, const KvScriptValue& a, const KvScriptValue& b) {
  // A set in a variable is a bit mask; a written set is an array of members.
  if (a.t != KvVt::Array || b.t != KvVt::Array) {
    auto bits = [](const KvScriptValue& v) {
      qint64 r = 0;
      if (v.t == KvVt::Array) {
        if (v.a) for (const auto& e : v.a->items) r |= KvSv::toInt(e);
      } else {
        r = KvSv::toInt(v);
      }
      return r;
    };
    qint64 x = bits(a), y = bits(b);
    return KvScriptValue::fromInt(op == Op::Add ? (x | y) : op == Op::Sub ? (x & ~y) : (x & y));
  }
  std::vector<KvScriptValue> out;
  auto has = [](const KvScriptValue& set, const KvScriptValue& e) {
    if (set.a)
      for (const auto& x : set.a->items)
        if (KvSv::equals(x, e)) return true;
    return false;
  };
  if (op == Op::Add) {
    if (a.a) out = a.a->items;
    if (b.a)
      for (const auto& e : b.a->items)
        if (!has(a, e)) out.push_back(e);
  } else if (a.a) {
    for (const auto& e : a.a->items)
      if ((op == Op::Sub) != has(b, e)) out.push_back(e);
  }
  return KvScriptValue::fromArray(std::move(out));
}

KvScriptValue elementOf(const KvScriptValue& base, const KvScriptValue& idx);

// Evaluated arguments of a host call, coerced by the signature; defaults
// fill the missing ones.
std::vector<KvScriptValue> evalArgs(KvFrame& f, const KvScriptSignature* sig, std::vector<KvExprP>& args) {
  std::vector<KvScriptValue> out;
  size_t np = sig ? sig->params.size() : 0;
  out.reserve(std::max(np, args.size()));
  for (size_t i = 0; i < args.size(); ++i) {
    const KvScriptParam* p = i < np ? &sig->params[i] : nullptr;
    if (p && p->mode == KvScriptParam::Mode::Out && args[i]->assignable()) {
      out.push_back(KvTypes::initial(p->type));
      continue;
    }
    KvScriptValue v = args[i]->eval(f);
    out.push_back(p && !p->byRef() ? KvTypes::coerce(p->type, std::move(v)) : std::move(v));
  }
  for (size_t i = args.size(); i < np; ++i) {
    const KvScriptParam& p = sig->params[i];
    out.push_back(p.hasDefault ? p.defaultValue : KvScriptValue());
  }
  return out;
}

void writeBack(KvFrame& f, const KvScriptSignature* sig, std::vector<KvExprP>& args, std::vector<KvScriptValue>& vals) {
  if (!sig) return;
  for (size_t i = 0; i < args.size() && i < sig->params.size(); ++i)
    if (sig->params[i].byRef() && args[i]->assignable()) args[i]->assign(f, std::move(vals[i]));
}

QVariantList toVariants(const std::vector<KvScriptValue>& vals) {
  QVariantList list;
  list.reserve(qsizetype(vals.size()));
  for (const auto& v : vals) list.append(KvSv::toVariant(v));
  return list;
}

int findPropertyCi(const QMetaObject* m, const QString& name) {
  for (int i = 0; i < m->propertyCount(); ++i)
    if (name.compare(QLatin1String(m->property(i).name()), Qt::CaseInsensitive) == 0) return i;
  return -1;
}

bool hasInvokableCi(const QMetaObject* m, const QString& name) {
  for (int i = 0; i < m->methodCount(); ++i) {
    QMetaMethod mm = m->method(i);
    if (mm.access() == QMetaMethod::Public && mm.methodType() != QMetaMethod::Signal &&
        name.compare(QLatin1String(mm.name()), Qt::CaseInsensitive) == 0)
      return true;
  }
  return false;
}

// Calls a public slot or Q_INVOKABLE method by name with as many arguments as given.
KvScriptValue invokeMeta(QObject* o, const QString& name, std::vector<KvScriptValue>& vals) {
  const QMetaObject* m = o->metaObject();
  for (int i = m->methodCount() - 1; i >= 0; --i) {
    QMetaMethod mm = m->method(i);
    if (mm.access() != QMetaMethod::Public || mm.methodType() == QMetaMethod::Signal) continue;
    if (name.compare(QLatin1String(mm.name()), Qt::CaseInsensitive) != 0) continue;
    if (mm.parameterCount() != int(vals.size()) || vals.size() > 10) continue;
    QVariantList conv;
    for (int k = 0; k < mm.parameterCount(); ++k) {
      QVariant v = KvSv::toVariant(vals[size_t(k)]);
      QMetaType pt = mm.parameterMetaType(k);
      if (pt.flags() & QMetaType::PointerToQObject) {
        QObject* target = KvSv::toObject(vals[size_t(k)]);
        if (target && pt.metaObject() && !target->metaObject()->inherits(pt.metaObject()))
          KvRt::error(QStringLiteral("Incompatible argument %1 of %2").arg(k + 1).arg(name), QStringLiteral("EInvalidCast"));
        conv.append(QVariant(pt, &target));
        continue;
      }
      if (pt.id() != QMetaType::QVariant && v.metaType() != pt && !v.convert(pt))
        KvRt::error(QStringLiteral("Incompatible argument %1 of %2").arg(k + 1).arg(name),
                    QStringLiteral("EVariantTypeCastError"));
      conv.append(v);
    }
    QGenericArgument ga[10];
    for (int k = 0; k < conv.size(); ++k) {
      QMetaType pt = mm.parameterMetaType(k);
      ga[k] = pt.id() == QMetaType::QVariant ? QGenericArgument("QVariant", &conv[k])
                                              : QGenericArgument(pt.name(), conv[k].constData());
    }
    QMetaType rt = mm.returnMetaType();
    QVariant ret;
    QGenericReturnArgument gr;
    if (rt.isValid() && rt.id() != QMetaType::Void) {
      ret = QVariant(rt, nullptr);
      gr = rt.id() == QMetaType::QVariant ? QGenericReturnArgument("QVariant", &ret)
                                           : QGenericReturnArgument(rt.name(), ret.data());
    }
    if (!mm.invoke(o, Qt::DirectConnection, gr, ga[0], ga[1], ga[2], ga[3], ga[4], ga[5], ga[6], ga[7], ga[8], ga[9]))
      KvRt::error(QStringLiteral("Call of %1 failed").arg(name));
    return KvSv::fromVariant(ret);
  }
  KvRt::error(QStringLiteral("No method %1 with %2 arguments").arg(name).arg(vals.size()));
}

KvScriptValue callRegisteredMethod(KvFrame& f, QObject* o, const KvMemberRef& m, const QString& upper,
                                   std::vector<KvExprP>& args) {
  const KvScriptSignature* sig = m.member->signature.get();
  std::vector<KvScriptValue> vals = evalArgs(f, sig, args);
  KvScriptCallArgs ca(toVariants(vals), f.ctx->engine(), f.ctx->data->holder.get());
  QVariant r = m.member->method(o, m.cls, upper, ca);
  if (sig) {
    for (size_t i = 0; i < args.size() && i < sig->params.size(); ++i)
      if (sig->params[i].byRef()) vals[i] = KvSv::fromVariant(ca.value(int(i)));
    writeBack(f, sig, args, vals);
    if (!sig->isFunction) return {};
    return KvTypes::coerce(sig->resultType, KvSv::fromVariant(r));
  }
  return KvSv::fromVariant(r);
}

// The default indexed property of an instance's class chain.
KvMemberRef defaultProperty(KvScriptCtx& ctx, QObject* o) {
  KvMemberRef ref;
  auto c = ctx.classOf(o);
  for (int guard = 0; c && guard < 64; ++guard) {
    if (!c->defaultProperty().isEmpty()) {
      KvMemberCache cache;
      return cache.resolve(ctx, KvTypes::objectOf(c->name()), o, c->defaultProperty());
    }
    if (c->parentName().compare(c->name(), Qt::CaseInsensitive) == 0) break;
    c = ctx.findClass(c->parentName());
  }
  return ref;
}

KvScriptValue indexGet(KvScriptCtx& ctx, const KvScriptValue& base, std::vector<KvScriptValue>& idx) {
  if (base.t == KvVt::Object) {
    QObject* o = KvRt::objectOf(base, QStringLiteral("[]"));
    KvMemberRef ref = defaultProperty(ctx, o);
    if (ref.kind != KvMemberRef::Kind::Registered || ref.member->kind != KvScriptClass::MemberKind::IndexedProperty)
      KvRt::error(QStringLiteral("Class %1 has no default property").arg(KvRt::classNameOf(o)));
    KvScriptCallArgs ca(toVariants(idx), ctx.engine(), ctx.data->holder.get());
    return KvSv::fromVariant(ref.member->method(o, ref.cls, ref.member->name.toUpper() + QStringLiteral(".GET"), ca));
  }
  KvScriptValue cur = base;
  for (const auto& i : idx) cur = elementOf(cur, i);
  return cur;
}

KvScriptValue elementOf(const KvScriptValue& base, const KvScriptValue& idx) {
  qint64 i = KvSv::toInt(idx);
  if (base.t == KvVt::String) {
    if (i < 1 || i > base.s.size()) KvRt::error(QStringLiteral("Range check error"), QStringLiteral("ERangeError"));
    return KvScriptValue::fromString(QString(base.s[qsizetype(i - 1)]));
  }
  if (base.t == KvVt::Array && base.a) {
    qint64 k = i - base.a->low;
    if (k < 0 || k >= qint64(base.a->items.size()))
      KvRt::error(QStringLiteral("Range check error"), QStringLiteral("ERangeError"));
    return base.a->items[size_t(k)];
  }
  if (base.t == KvVt::Array) KvRt::error(QStringLiteral("Range check error"), QStringLiteral("ERangeError"));
  KvRt::error(QStringLiteral("Array type required"), QStringLiteral("EVariantInvalidArgError"));
}

struct HandlingGuard {
  KvScriptCtx& ctx;
  HandlingGuard(KvScriptCtx& c, std::exception_ptr ep) : ctx(c) { ctx.handling.push_back(std::move(ep)); }
  ~HandlingGuard() { ctx.handling.pop_back(); }
};

}  // namespace

// --- expressions ------------------------------------------------------------

KvScriptValue KvBinExpr::eval(KvFrame& f) {
  if (op == Op::And || op == Op::Or) {
    KvScriptValue a = l->eval(f);
    if (a.t == KvVt::Bool) {
      if (op == Op::And ? !a.b : a.b) return a;  // short-circuit
      KvScriptValue b = r->eval(f);
      if (b.t == KvVt::Bool) return b;
      return KvSv::binary(op, a, b);
    }
    return KvSv::binary(op, a, r->eval(f));
  }
  // Integers straight from variables and constants, without copies.
  KvScriptValue ta, tb;
  const KvScriptValue* pa = l->peek(f);
  if (!pa) {
    ta = l->eval(f);
    pa = &ta;
  }
  const KvScriptValue* pb = r->peek(f);
  if (!pb) {
    tb = r->eval(f);
    pb = &tb;
  }
  return combine(op, pa == &ta ? std::move(ta) : KvScriptValue(*pa), *pb);
}

KvScriptValue KvBinExpr::combine(Op op, KvScriptValue a, const KvScriptValue& b) {
  if (a.t == KvVt::Int && b.t == KvVt::Int) {
    qint64 x = a.i, y = b.i;
    switch (op) {
      case Op::Add: return KvScriptValue::fromInt(qint64(quint64(x) + quint64(y)));
      case Op::Sub: return KvScriptValue::fromInt(qint64(quint64(x) - quint64(y)));
      case Op::Mul: return KvScriptValue::fromInt(qint64(quint64(x) * quint64(y)));
      case Op::Eq: return KvScriptValue::fromBool(x == y);
      case Op::Ne: return KvScriptValue::fromBool(x != y);
      case Op::Lt: return KvScriptValue::fromBool(x < y);
      case Op::Gt: return KvScriptValue::fromBool(x > y);
      case Op::Le: return KvScriptValue::fromBool(x <= y);
      case Op::Ge: return KvScriptValue::fromBool(x >= y);
      default: break;
    }
    return KvSv::binary(op, a, b);
  }
  if (op == Op::Add && a.t == KvVt::String && b.t == KvVt::String) {
    a.s += b.s;
    return a;
  }
  if ((a.t == KvVt::Array || b.t == KvVt::Array) && (op == Op::Add || op == Op::Sub || op == Op::Mul))
    return setOp(op, a, b);
  return KvSv::binary(op, a, b);
}

namespace {

template <Op O>
struct KvIntBinExpr final : KvBinExpr {
  KvIntBinExpr(KvExprP a, KvExprP b) : KvBinExpr(O, std::move(a), std::move(b)) {}
  KvScriptValue eval(KvFrame& f) override {
    // Variables and constants are read in place; the left operand's value is
    // taken before the right operand is evaluated.
    const KvScriptValue* pa = l->peek(f);
    const KvScriptValue* pb = r->peek(f);
    if (pa && pb) {
      if (pa->t == KvVt::Int && pb->t == KvVt::Int) return apply(pa->i, pb->i);
      return combine(O, *pa, *pb);
    }
    if (pa) {
      if (pa->t == KvVt::Int) {
        const qint64 x = pa->i;
        KvScriptValue b = r->eval(f);
        if (b.t == KvVt::Int) return apply(x, b.i);
        return combine(O, KvScriptValue::fromInt(x), b);
      }
      KvScriptValue a = *pa;
      return combine(O, std::move(a), r->eval(f));
    }
    KvScriptValue a = l->eval(f);
    if (pb) {
      if (a.t == KvVt::Int && pb->t == KvVt::Int) return apply(a.i, pb->i);
      return combine(O, std::move(a), *pb);
    }
    KvScriptValue b = r->eval(f);
    if (a.t == KvVt::Int && b.t == KvVt::Int) return apply(a.i, b.i);
    return combine(O, std::move(a), b);
  }
  static KvScriptValue apply(qint64 x, qint64 y) {
    if constexpr (O == Op::Add) return KvScriptValue::fromInt(qint64(quint64(x) + quint64(y)));
    if constexpr (O == Op::Sub) return KvScriptValue::fromInt(qint64(quint64(x) - quint64(y)));
    if constexpr (O == Op::Mul) return KvScriptValue::fromInt(qint64(quint64(x) * quint64(y)));
    if constexpr (O == Op::Eq) return KvScriptValue::fromBool(x == y);
    if constexpr (O == Op::Ne) return KvScriptValue::fromBool(x != y);
    if constexpr (O == Op::Lt) return KvScriptValue::fromBool(x < y);
    if constexpr (O == Op::Gt) return KvScriptValue::fromBool(x > y);
    if constexpr (O == Op::Le) return KvScriptValue::fromBool(x <= y);
    if constexpr (O == Op::Ge) return KvScriptValue::fromBool(x >= y);
    if constexpr (O == Op::Mod || O == Op::IntDiv) {
      if (y == 0) KvRt::error(QStringLiteral("Dzielenie przez zero"), QStringLiteral("EDivByZero"));
      if (y == -1) return KvScriptValue::fromInt(O == Op::Mod ? 0 : qint64(0 - quint64(x)));
      return KvScriptValue::fromInt(O == Op::Mod ? x % y : x / y);
    }
    return KvSv::binary(O, KvScriptValue::fromInt(x), KvScriptValue::fromInt(y));
  }
};

}  // namespace

std::unique_ptr<KvBinExpr> kvMakeBinExpr(Op op, KvExprP l, KvExprP r) {
  switch (op) {
    case Op::Add: return std::make_unique<KvIntBinExpr<Op::Add>>(std::move(l), std::move(r));
    case Op::Sub: return std::make_unique<KvIntBinExpr<Op::Sub>>(std::move(l), std::move(r));
    case Op::Mul: return std::make_unique<KvIntBinExpr<Op::Mul>>(std::move(l), std::move(r));
    case Op::Mod: return std::make_unique<KvIntBinExpr<Op::Mod>>(std::move(l), std::move(r));
    case Op::IntDiv: return std::make_unique<KvIntBinExpr<Op::IntDiv>>(std::move(l), std::move(r));
    case Op::Eq: return std::make_unique<KvIntBinExpr<Op::Eq>>(std::move(l), std::move(r));
    case Op::Ne: return std::make_unique<KvIntBinExpr<Op::Ne>>(std::move(l), std::move(r));
    case Op::Lt: return std::make_unique<KvIntBinExpr<Op::Lt>>(std::move(l), std::move(r));
    case Op::Gt: return std::make_unique<KvIntBinExpr<Op::Gt>>(std::move(l), std::move(r));
    case Op::Le: return std::make_unique<KvIntBinExpr<Op::Le>>(std::move(l), std::move(r));
    case Op::Ge: return std::make_unique<KvIntBinExpr<Op::Ge>>(std::move(l), std::move(r));
    default: return std::make_unique<KvBinExpr>(op, std::move(l), std::move(r));
  }
}

KvScriptValue KvSetCtorExpr::eval(KvFrame& f) {
  std::vector<KvScriptValue> out;
  for (auto& e : elems) {
    KvScriptValue lo = e.lo->eval(f);
    if (!e.hi) {
      out.push_back(std::move(lo));
      continue;
    }
    KvScriptValue hi = e.hi->eval(f);
    bool chars = lo.t == KvVt::String;
    qint64 a = chars ? (lo.s.isEmpty() ? 0 : lo.s[0].unicode()) : KvSv::toInt(lo);
    qint64 b = chars ? (hi.text().isEmpty() ? 0 : hi.text()[0].unicode()) : KvSv::toInt(hi);
    if (b - a > 65535) KvRt::error(QStringLiteral("Set range too large"), QStringLiteral("ERangeError"));
    for (qint64 k = a; k <= b; ++k)
      out.push_back(chars ? KvScriptValue::fromString(QString(QChar(char16_t(k)))) : KvScriptValue::fromInt(k));
  }
  return KvScriptValue::fromArray(std::move(out));
}

KvScriptValue KvInListExpr::eval(KvFrame& f) {
  KvScriptValue v = value->eval(f);
  for (auto& e : set->elems) {
    KvScriptValue lo = e.lo->eval(f);
    if (!e.hi) {
      if (KvSv::equals(v, lo)) return KvScriptValue::fromBool(true);
      continue;
    }
    KvScriptValue hi = e.hi->eval(f);
    if (KvSv::compare(v, lo) >= 0 && KvSv::compare(v, hi) <= 0) return KvScriptValue::fromBool(true);
  }
  return KvScriptValue::fromBool(false);
}

KvScriptValue KvInValueExpr::eval(KvFrame& f) {
  KvScriptValue v = value->eval(f);
  KvScriptValue s = set->eval(f);
  if (s.t == KvVt::Array) {
    if (s.a)
      for (const auto& e : s.a->items)
        if (KvSv::equals(v, e)) return KvScriptValue::fromBool(true);
    return KvScriptValue::fromBool(false);
  }
  return KvScriptValue::fromBool((KvSv::toInt(v) & KvSv::toInt(s)) != 0);
}

KvScriptValue KvIsExpr::eval(KvFrame& f) {
  KvScriptValue v = e->eval(f);
  QObject* o = KvSv::toObject(v);
  if (!isAs) return KvScriptValue::fromBool(o && KvRt::instanceIs(*f.ctx, o, className));
  if (o && !KvRt::instanceIs(*f.ctx, o, className))
    KvRt::error(QStringLiteral("Invalid class typecast"), QStringLiteral("EInvalidCast"));
  return KvScriptValue::fromObject(o);
}

KvScriptValue KvCastExpr::eval(KvFrame& f) {
  KvScriptValue v = e->eval(f);
  if (type->kind == KvTk::Char && v.t != KvVt::String)
    return KvScriptValue::fromString(QString(QChar(char16_t(KvSv::toInt(v)))));
  if ((type->kind == KvTk::Int || type->kind == KvTk::Enum) && v.t == KvVt::String && v.s.size() == 1)
    return KvScriptValue::fromInt(v.s[0].unicode());
  if ((type->kind == KvTk::Int) && v.t == KvVt::Bool) return KvScriptValue::fromInt(v.b ? 1 : 0);
  if (type->kind == KvTk::Int && v.t == KvVt::Object) return KvScriptValue::fromInt(KvSv::toInt(v));
  return KvTypes::coerce(type, std::move(v));
}

namespace {

// The item a replaced name stands for now, looked up from the engine that
// compiled the node; nullptr when that engine is gone.
KvItemP lookupAgain(const std::weak_ptr<KvScriptEngineData>& owner, const QString& upper) {
  auto d = owner.lock();
  return d ? d->lookup(upper) : nullptr;
}

// Whether code compiled for `old` can call `now` with `args`.
bool callFits(const KvScriptSignature& now, const std::vector<KvExprP>& args) {
  if (args.size() > now.params.size() || int(args.size()) < now.minArgs()) return false;
  for (size_t i = 0; i < args.size(); ++i)
    if (now.params[i].byRef() && !args[i]->assignable()) return false;
  return true;
}

}  // namespace

void KvCellExpr::rebind() {
  KvItemP it = lookupAgain(owner, upper);
  if (!it || !it->cell)
    KvRt::error(QStringLiteral("Identyfikator '%1' już nie istnieje (skrypt został zmieniony)").arg(upper));
  if (!it->cell->readOnly != writable && writable)
    KvRt::error(QStringLiteral("Identyfikator '%1' nie jest już zmienną").arg(upper));
  cell = it->cell;
}

void KvCellExpr::assign(KvFrame&, KvScriptValue v) {
  KvVarCell& c = live();
  if (c.readOnly) KvRt::error(QStringLiteral("Nie można przypisać wartości do stałej '%1'").arg(upper));
  c.v = KvTypes::coerce(c.type, std::move(v));
}

KvScriptValue KvCallRoutineExpr::eval(KvFrame& f) {
  std::shared_ptr<KvUnit> keep;  // another engine's unit, alive for the time of the call
  if (foreign) {
    keep = foreignUnit.lock();
    auto item = foreignItem.lock();
    if (!keep || keep->stale || !item || item->stale) {
      // The other script was recompiled: the routine of the same name, if any.
      KvItemP now = lookupAgain(owner, name.toUpper());
      std::shared_ptr<KvUnit> unit = now && now->routine ? now->routine->unit.lock() : nullptr;
      if (!unit || !now->routine->defined)
        KvRt::error(QStringLiteral("Procedura '%1' już nie istnieje (jej skrypt został zmieniony)").arg(name));
      if (!callFits(*now->routine->sig, args) || now->routine->sig->isFunction != isFunction)
        KvRt::error(QStringLiteral("Procedura '%1' ma teraz inne parametry (jej skrypt został zmieniony)").arg(name));
      routine = now->routine.get();
      foreignUnit = unit;
      foreignItem = now;
      keep = std::move(unit);
    }
  }
  KvRoutine& r = *routine;
  const auto& params = r.sig->params;
  const size_t np = params.size();
  KvFrameStorage frame(std::max(r.nSlots, int(np)));
  KvScriptValue* cells = frame.cells();
  for (size_t i = 0; i < np; ++i) {
    const KvScriptParam& p = params[i];
    if (i < args.size()) {
      if (p.mode == KvScriptParam::Mode::Out) cells[i] = KvTypes::initial(p.type);
      else cells[i] = KvTypes::coerce(p.type, args[i]->eval(f));
    } else {
      cells[i] = p.defaultValue;
    }
  }
  KvFrame* link = nullptr;
  if (linkHops >= 0) {
    link = &f;
    for (int i = 0; i < linkHops; ++i) link = link->outer;
  }
  KvScriptValue res = KvRt::runFrame(*f.ctx, r, cells, link);
  for (size_t i = 0; i < args.size() && i < np; ++i)
    if (params[i].byRef()) args[i]->assign(f, std::move(cells[i]));
  return res;
}

KvScriptValue KvCallHostExpr::eval(KvFrame& f) {
  if (item->stale) [[unlikely]] {
    KvItemP now = lookupAgain(owner, upper);
    if (!now || !(now->handler || now->native) || !now->sig)
      KvRt::error(QStringLiteral("Funkcja '%1' już nie istnieje").arg(item->name));
    if (!callFits(*now->sig, args))
      KvRt::error(QStringLiteral("Funkcja '%1' ma teraz inne parametry").arg(item->name));
    item = now;
  }
  std::vector<KvScriptValue> vals = evalArgs(f, item->sig.get(), args);
  KvScriptValue r = KvRt::callFunction(*f.ctx, *item, vals);
  writeBack(f, item->sig.get(), args, vals);
  return r;
}

namespace {
// A typecast can name a class the object does not belong to: a member
// registered on that class must not get it, as its handler would take the
// object for what it is not. Checked at every use (objects of one Qt class can
// stand for different script classes).
void refuseOtherClass(KvScriptCtx& ctx, QObject* obj, const KvMemberRef& ref, const QString& name) {
  if (ref.kind == KvMemberRef::Kind::Registered && ref.cls && !KvRt::instanceIs(ctx, obj, ref.cls->name()))
    KvRt::error(QStringLiteral("Object of class %1 is not a %2 (member %3)")
                    .arg(KvRt::classNameOf(obj), ref.cls->name(), name),
                QStringLiteral("EInvalidCast"));
}
}  // namespace

const KvMemberRef& KvMemberCache::resolve(KvScriptCtx& ctx, const KvTypeP& staticType, QObject* obj,
                                          const QString& name) {
  const QMetaObject* m = obj->metaObject();
  auto* eo = qobject_cast<KvScriptExceptionObject*>(obj);
  QString dyn = eo ? eo->className() : QString();
  if (valid && meta == m && dyn == dynClass) {
    refuseOtherClass(ctx, obj, ref, name);
    return ref;
  }
  valid = false;
  ref = KvMemberRef();
  meta = m;
  dynClass = dyn;

  auto searchChain = [&](std::shared_ptr<KvScriptClass> c) {
    for (int guard = 0; c && guard < 64; ++guard) {
      const QMetaObject* cm = c->metaObject();
      if (cm && m->inherits(cm)) {
        int idx = findPropertyCi(cm, name);
        if (idx >= 0) {
          ref.kind = KvMemberRef::Kind::MetaProperty;
          ref.prop = cm->property(idx);
          return true;
        }
      }
      if (const auto* mem = c->findMember(name)) {
        ref.kind = KvMemberRef::Kind::Registered;
        ref.member = mem;
        ref.cls = c.get();
        ref.keep = c;
        return true;
      }
      if (cm && m->inherits(cm) && hasInvokableCi(cm, name)) {
        ref.kind = KvMemberRef::Kind::MetaMethod;
        ref.methodMeta = cm;
        return true;
      }
      if (c->parentName().isEmpty() || c->parentName().compare(c->name(), Qt::CaseInsensitive) == 0) break;
      c = ctx.findClass(c->parentName());
    }
    return false;
  };

  bool found = false;
  if (staticType && staticType->kind == KvTk::Object && !staticType->name.isEmpty())
    found = searchChain(ctx.findClass(staticType->name));
  if (!found) found = searchChain(ctx.classOf(obj));
  if (!found) {
    int idx = findPropertyCi(m, name);
    if (idx >= 0) {
      ref.kind = KvMemberRef::Kind::MetaProperty;
      ref.prop = m->property(idx);
      found = true;
    } else if (hasInvokableCi(m, name)) {
      ref.kind = KvMemberRef::Kind::MetaMethod;
      ref.methodMeta = m;
      found = true;
    }
  }
  if (!found) {
    if (name.compare(QLatin1String("Free"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("Destroy"), Qt::CaseInsensitive) == 0)
      ref.kind = KvMemberRef::Kind::Free;
    else if (name.compare(QLatin1String("ClassName"), Qt::CaseInsensitive) == 0)
      ref.kind = KvMemberRef::Kind::ClassName;
  }
  valid = true;
  refuseOtherClass(ctx, obj, ref, name);
  return ref;
}

KvScriptValue KvMemberExpr::eval(KvFrame& f) {
  KvScriptValue ov = obj->eval(f);
  if (ov.t == KvVt::Object && !ov.o && !ov.objSet && (upper == QLatin1String("FREE"))) return {};  // nil.Free
  QObject* o = KvRt::objectOf(ov, name);
  const KvMemberRef m = cache.resolve(*f.ctx, obj->type, o, name);
  switch (m.kind) {
    case KvMemberRef::Kind::MetaProperty:
      if (!args.empty()) KvRt::error(QStringLiteral("%1 is a property, not a method").arg(name));
      return KvSv::fromVariant(m.prop.read(o));
    case KvMemberRef::Kind::MetaMethod: {
      std::vector<KvScriptValue> vals;
      for (auto& a : args) vals.push_back(a->eval(f));
      return invokeMeta(o, name, vals);
    }
    case KvMemberRef::Kind::Registered:
      switch (m.member->kind) {
        case KvScriptClass::MemberKind::Property:
          if (!args.empty()) KvRt::error(QStringLiteral("%1 is a property, not a method").arg(name));
          return m.member->getter ? KvTypes::coerce(KvTypes::builtin(m.member->typeName),
                                                    KvSv::fromVariant(m.member->getter(o, m.cls, upper)))
                                  : KvScriptValue();
        case KvScriptClass::MemberKind::Method: return callRegisteredMethod(f, o, m, upper, args);
        case KvScriptClass::MemberKind::IndexedProperty:
          KvRt::error(QStringLiteral("Property %1 needs an index").arg(name));
        case KvScriptClass::MemberKind::Constructor:
          KvRt::error(QStringLiteral("Constructor %1 called on an instance").arg(name));
      }
      break;
    case KvMemberRef::Kind::Free: KvRt::freeObject(o); return {};
    case KvMemberRef::Kind::ClassName: return KvScriptValue::fromString(KvRt::classNameOf(o));
    case KvMemberRef::Kind::None: break;
  }
  KvRt::error(QStringLiteral("Unknown member '%1' of class %2").arg(name, KvRt::classNameOf(o)));
}

void KvMemberExpr::assign(KvFrame& f, KvScriptValue v) {
  KvScriptValue ov = obj->eval(f);
  QObject* o = KvRt::objectOf(ov, name);
  const KvMemberRef m = cache.resolve(*f.ctx, obj->type, o, name);
  if (m.kind == KvMemberRef::Kind::MetaProperty) {
    if (!m.prop.isWritable()) KvRt::error(QStringLiteral("Property %1 is read-only").arg(name));
    QVariant qv = KvSv::toVariant(v);
    const QMetaType pt = m.prop.metaType();
    if (pt.id() == QMetaType::QVariant) {
      qv = QVariant::fromValue(qv);
    } else if (pt.flags() & QMetaType::PointerToQObject) {
      // An object (or nil) for a property typed with a QObject class: checked, then
      // passed as a pointer of the property's own type.
      QObject* target = KvSv::toObject(v);
      if (target && pt.metaObject() && !target->metaObject()->inherits(pt.metaObject()))
        KvRt::error(QStringLiteral("Incompatible types: %1 expected but %2 found")
                        .arg(QString::fromLatin1(pt.metaObject()->className()), KvRt::classNameOf(target)),
                    QStringLiteral("EInvalidCast"));
      qv = QVariant(pt, &target);
    }
    if (!m.prop.write(o, qv))
      KvRt::error(QStringLiteral("Cannot assign %1 to property %2").arg(KvSv::typeName(v), name),
                  QStringLiteral("EVariantTypeCastError"));
    return;
  }
  if (m.kind == KvMemberRef::Kind::Registered && m.member->kind == KvScriptClass::MemberKind::Property) {
    if (!m.member->setter) KvRt::error(QStringLiteral("Property %1 is read-only").arg(name));
    m.member->setter(o, m.cls, upper, KvSv::toVariant(v));
    return;
  }
  if (m.kind == KvMemberRef::Kind::None)
    KvRt::error(QStringLiteral("Unknown member '%1' of class %2").arg(name, KvRt::classNameOf(o)));
  KvRt::error(QStringLiteral("%1 cannot be assigned to").arg(name));
}

KvScriptValue KvMemberIndexExpr::eval(KvFrame& f) {
  KvScriptValue ov = obj->eval(f);
  QObject* o = KvRt::objectOf(ov, name);
  const KvMemberRef m = cache.resolve(*f.ctx, obj->type, o, name);
  std::vector<KvScriptValue> idx;
  for (auto& e : index) idx.push_back(e->eval(f));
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
    std::vector<KvExprP> none;
    base = callRegisteredMethod(f, o, m, upper, none);
  } else
    KvRt::error(QStringLiteral("Unknown member '%1' of class %2").arg(name, KvRt::classNameOf(o)));
  return indexGet(*f.ctx, base, idx);
}

void KvMemberIndexExpr::assign(KvFrame& f, KvScriptValue v) {
  KvScriptValue ov = obj->eval(f);
  QObject* o = KvRt::objectOf(ov, name);
  const KvMemberRef m = cache.resolve(*f.ctx, obj->type, o, name);
  std::vector<KvScriptValue> idx;
  for (auto& e : index) idx.push_back(e->eval(f));
  if (m.kind == KvMemberRef::Kind::Registered && m.member->kind == KvScriptClass::MemberKind::IndexedProperty) {
    if (m.member->readOnly) KvRt::error(QStringLiteral("Property %1 is read-only").arg(name));
    QVariantList list = toVariants(idx);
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
  if (base.t != KvVt::Object) KvRt::error(QStringLiteral("%1[] cannot be assigned to").arg(name));
  QObject* inner = KvRt::objectOf(base, name);
  KvMemberRef def = defaultProperty(*f.ctx, inner);
  if (def.kind != KvMemberRef::Kind::Registered || def.member->readOnly)
    KvRt::error(QStringLiteral("%1[] cannot be assigned to").arg(name));
  QVariantList list = toVariants(idx);
  list.append(KvSv::toVariant(v));
  KvScriptCallArgs ca(std::move(list), f.ctx->engine(), f.ctx->data->holder.get());
  def.member->method(inner, def.cls, def.member->name.toUpper() + QStringLiteral(".SET"), ca);
}

KvScriptValue KvIndexExpr::eval(KvFrame& f) {
  KvScriptValue b = base->eval(f);
  std::vector<KvScriptValue> idx;
  idx.reserve(index.size());
  for (auto& e : index) idx.push_back(e->eval(f));
  return indexGet(*f.ctx, b, idx);
}

namespace {

// The element storage reached from `cur` by the index values (arrays only),
// detaching shared arrays on the way; nullptr when a level is no array.
KvScriptValue* walkElements(KvScriptValue* cur, const std::vector<KvScriptValue>& idx) {
  for (const auto& iv : idx) {
    if (!cur || cur->t != KvVt::Array || !cur->a) return nullptr;
    qint64 i = KvSv::toInt(iv);
    detach(*cur);
    qint64 k = i - cur->a->low;
    if (k < 0 || k >= qint64(cur->a->items.size()))
      KvRt::error(QStringLiteral("Range check error"), QStringLiteral("ERangeError"));
    cur = &cur->a->items[size_t(k)];
  }
  return cur;
}

}  // namespace

// Index values are evaluated before any storage is looked up: evaluating them
// may run code that changes the array.
KvScriptValue* KvIndexExpr::ref(KvFrame& f) {
  std::vector<KvScriptValue> idx;
  idx.reserve(index.size());
  for (auto& e : index) idx.push_back(e->eval(f));
  return walkElements(base->ref(f), idx);
}

void KvIndexExpr::assign(KvFrame& f, KvScriptValue v) {
  std::vector<KvScriptValue> idx;
  idx.reserve(index.size());
  for (auto& e : index) idx.push_back(e->eval(f));
  KvScriptValue* b = base->ref(f);
  if (b && b->t == KvVt::Array) {
    KvScriptValue* cell = walkElements(b, idx);
    if (!cell) KvRt::error(QStringLiteral("Array type required"));
    *cell = KvTypes::coerce(type, std::move(v));
    return;
  }
  if (b && b->t == KvVt::String && idx.size() == 1) {
    qint64 i = KvSv::toInt(idx[0]);
    if (i < 1 || i > b->s.size()) KvRt::error(QStringLiteral("Range check error"), QStringLiteral("ERangeError"));
    QString c = KvSv::toStr(v);
    b->s[qsizetype(i - 1)] = c.isEmpty() ? QChar() : c[0];
    return;
  }
  KvScriptValue bv = b ? *b : base->eval(f);
  if (bv.t != KvVt::Object) KvRt::error(QStringLiteral("Left side cannot be assigned to"));
  QObject* o = KvRt::objectOf(bv, QStringLiteral("[]"));
  KvMemberRef def = defaultProperty(*f.ctx, o);
  if (def.kind != KvMemberRef::Kind::Registered || def.member->kind != KvScriptClass::MemberKind::IndexedProperty)
    KvRt::error(QStringLiteral("Class %1 has no default property").arg(KvRt::classNameOf(o)));
  if (def.member->readOnly) KvRt::error(QStringLiteral("Property %1 is read-only").arg(def.member->name));
  QVariantList list = toVariants(idx);
  list.append(KvSv::toVariant(v));
  KvScriptCallArgs ca(std::move(list), f.ctx->engine(), f.ctx->data->holder.get());
  def.member->method(o, def.cls, def.member->name.toUpper() + QStringLiteral(".SET"), ca);
}

KvScriptValue KvConstructExpr::eval(KvFrame& f) {
  auto cls = f.ctx->findClass(className);
  if (!cls) KvRt::error(QStringLiteral("Unknown class %1").arg(className));
  const KvScriptClass::Member* ctor = nullptr;
  auto c = cls;
  for (int guard = 0; c && guard < 64 && !ctor; ++guard) {
    const auto* mem = c->findMember(ctorName);
    if (mem && mem->kind == KvScriptClass::MemberKind::Constructor) ctor = mem;
    if (ctor || c->parentName().compare(c->name(), Qt::CaseInsensitive) == 0) break;
    c = f.ctx->findClass(c->parentName());
  }
  QObject* o = nullptr;
  if (ctor) {
    const KvScriptSignature* sig = ctor->signature.get();
    std::vector<KvScriptValue> vals = evalArgs(f, sig, args);
    KvScriptCallArgs ca(toVariants(vals), f.ctx->engine(), f.ctx->data->holder.get());
    // The handler gets the class the script named, so one constructor serves its descendants.
    QVariant r = ctor->method(nullptr, cls.get(), ctorName.toUpper(), ca);
    o = KvSv::toObject(KvSv::fromVariant(r));
  } else if (cls->metaObject() && cls->metaObject()->constructorCount() > 0 && args.empty()) {
    o = cls->metaObject()->newInstance();
  } else {
    KvRt::error(QStringLiteral("Class %1 has no constructor %2").arg(className, ctorName));
  }
  if (o && !o->parent()) KvRt::adopt(*f.ctx->data, o);
  return KvScriptValue::fromObject(o);
}

KvScriptValue KvIntrinsicExpr::eval(KvFrame& f) {
  KvScriptValue v = arg->eval(f);
  switch (fn) {
    case Fn::Length:
      if (v.t == KvVt::String) return KvScriptValue::fromInt(v.s.size());
      if (v.t == KvVt::Array) return KvScriptValue::fromInt(v.a ? qint64(v.a->items.size()) : 0);
      if (v.isEmpty() || v.isNull()) return KvScriptValue::fromInt(0);
      return KvScriptValue::fromInt(KvSv::toStr(v).size());
    case Fn::High:
      if (v.t == KvVt::Array) return KvScriptValue::fromInt(v.a ? v.a->low + qint64(v.a->items.size()) - 1 : -1);
      if (v.t == KvVt::String) return KvScriptValue::fromInt(v.s.size());
      KvRt::error(QStringLiteral("Array type required"));
    case Fn::Low:
      if (v.t == KvVt::Array) return KvScriptValue::fromInt(v.a ? v.a->low : 0);
      if (v.t == KvVt::String) return KvScriptValue::fromInt(1);
      KvRt::error(QStringLiteral("Array type required"));
    case Fn::Ord:
      if (v.t == KvVt::String) return KvScriptValue::fromInt(v.s.isEmpty() ? 0 : v.s[0].unicode());
      if (v.t == KvVt::Bool) return KvScriptValue::fromInt(v.b ? 1 : 0);
      return KvScriptValue::fromInt(KvSv::toInt(v));
    case Fn::Chr: return KvScriptValue::fromString(QString(QChar(char16_t(KvSv::toInt(v)))));
    case Fn::Assigned:
      if (v.t == KvVt::Object) return KvScriptValue::fromBool(!v.o.isNull());
      if (v.t == KvVt::Int) return KvScriptValue::fromBool(v.i != 0);
      return KvScriptValue::fromBool(!(v.isEmpty() || v.isNull()));
    case Fn::Succ:
    case Fn::Pred: {
      qint64 d = fn == Fn::Succ ? 1 : -1;
      if (v.t == KvVt::String && v.s.size() == 1) return KvScriptValue::fromString(QString(QChar(char16_t(v.s[0].unicode() + d))));
      return KvScriptValue::fromInt(KvSv::toInt(v) + d);
    }
  }
  return {};
}

// --- statements -------------------------------------------------------------

KvFlow KvAssignStmt::exec(KvFrame& f) {
  kvMark(f, this);
  target->assign(f, value->eval(f));
  return KvFlow::Normal;
}

KvFlow KvAppendStmt::exec(KvFrame& f) {
  kvMark(f, this);
  KvScriptValue r = value->eval(f);
  KvScriptValue* p = target->ref(f);
  if (p && p->t == KvVt::String && r.t == KvVt::String) {
    p->s += r.s;
    return KvFlow::Normal;
  }
  if (p && p->t == KvVt::Int && r.t == KvVt::Int) {
    p->i = qint64(quint64(p->i) + quint64(r.i));
    return KvFlow::Normal;
  }
  KvScriptValue cur = p ? *p : target->eval(f);
  KvScriptValue sum = (cur.t == KvVt::Array || r.t == KvVt::Array) ? setOp(Op::Add, cur, r) : KvSv::binary(Op::Add, cur, r);
  target->assign(f, std::move(sum));
  return KvFlow::Normal;
}

KvFlow KvIfStmt::exec(KvFrame& f) {
  kvMark(f, this);
  if (truthy(cond->eval(f))) return then ? then->exec(f) : KvFlow::Normal;
  return otherwise ? otherwise->exec(f) : KvFlow::Normal;
}

KvFlow KvCaseStmt::exec(KvFrame& f) {
  kvMark(f, this);
  KvScriptValue v = value->eval(f);
  for (auto& br : branches) {
    for (auto& lb : br.labels) {
      bool hit;
      if (lb.hi) hit = KvSv::compare(v, lb.lo->eval(f)) >= 0 && KvSv::compare(v, lb.hi->eval(f)) <= 0;
      else hit = KvSv::equals(v, lb.lo->eval(f));
      if (hit) return br.body ? br.body->exec(f) : KvFlow::Normal;
    }
  }
  return otherwise ? otherwise->exec(f) : KvFlow::Normal;
}

KvFlow KvForStmt::exec(KvFrame& f) {
  kvMark(f, this);
  KvScriptValue a = from->eval(f);
  KvScriptValue b = to->eval(f);
  bool chars = a.t == KvVt::String && a.s.size() == 1;
  qint64 x = chars ? a.s[0].unicode() : KvSv::toInt(a);
  qint64 y = chars ? (b.text().isEmpty() ? 0 : b.text()[0].unicode()) : KvSv::toInt(b);
  KvScriptValue* p = var->ref(f);
  if (!p) KvRt::error(QStringLiteral("Invalid loop variable"));
  for (qint64 i = x; down ? i >= y : i <= y; down ? --i : ++i) {
    if (chars) *p = KvScriptValue::fromString(QString(QChar(char16_t(i))));
    else if (p->t == KvVt::Int) p->i = i;
    else *p = KvScriptValue::fromInt(i);
    KvFlow fl = body ? body->exec(f) : KvFlow::Normal;
    if (fl == KvFlow::Break) break;
    if (fl == KvFlow::Exit) return fl;
  }
  return KvFlow::Normal;
}

KvFlow KvWhileStmt::exec(KvFrame& f) {
  kvMark(f, this);
  while (truthy(cond->eval(f))) {
    KvFlow fl = body ? body->exec(f) : KvFlow::Normal;
    if (fl == KvFlow::Break) break;
    if (fl == KvFlow::Exit) return fl;
  }
  return KvFlow::Normal;
}

KvFlow KvRepeatStmt::exec(KvFrame& f) {
  kvMark(f, this);
  for (;;) {
    for (auto& s : body) {
      KvFlow fl = s->exec(f);
      if (fl == KvFlow::Break) return KvFlow::Normal;
      if (fl == KvFlow::Exit) return fl;
      if (fl == KvFlow::Continue) break;
    }
    if (truthy(cond->eval(f))) break;
  }
  return KvFlow::Normal;
}

KvFlow KvTryExceptStmt::exec(KvFrame& f) {
  kvMark(f, this);
  std::exception_ptr ep;
  KvFlow fl = KvFlow::Normal;
  const int depth = f.ctx->depth;
  try {
    for (auto& s : body) {
      fl = s->exec(f);
      if (fl != KvFlow::Normal) break;
    }
  } catch (...) {
    ep = std::current_exception();
  }
  if (!ep) return fl;
  // The handler runs here, after the C++ catch block has been left.
  f.ctx->depth = depth;
  std::shared_ptr<KvScriptExceptionObject> holder;  // E lives until the handler ends
  if (hasOn) {
    holder = KvRt::exceptionObject(*f.ctx, ep);
    QObject* eo = holder.get();
    for (auto& h : handlers) {
      if (!KvRt::instanceIs(*f.ctx, eo, h.className)) continue;
      if (h.slot >= 0) f.cells[h.slot] = KvScriptValue::fromObject(eo);
      HandlingGuard guard(*f.ctx, ep);
      return h.body ? h.body->exec(f) : KvFlow::Normal;
    }
    if (otherwise.empty()) std::rethrow_exception(ep);
  }
  HandlingGuard guard(*f.ctx, ep);
  for (auto& s : otherwise) {
    fl = s->exec(f);
    if (fl != KvFlow::Normal) return fl;
  }
  return KvFlow::Normal;
}

KvFlow KvTryFinallyStmt::exec(KvFrame& f) {
  kvMark(f, this);
  std::exception_ptr ep;
  KvFlow fl = KvFlow::Normal;
  const int depth = f.ctx->depth;
  try {
    for (auto& s : body) {
      fl = s->exec(f);
      if (fl != KvFlow::Normal) break;
    }
  } catch (...) {
    ep = std::current_exception();
  }
  f.ctx->depth = depth;
  for (auto& s : fin) {
    KvFlow ff = s->exec(f);
    if (ff != KvFlow::Normal) break;
  }
  if (ep) std::rethrow_exception(ep);
  return fl;
}

KvFlow KvRaiseStmt::exec(KvFrame& f) {
  kvMark(f, this);
  if (!e) {
    if (f.ctx->handling.empty()) KvRt::error(QStringLiteral("Re-raise outside of an exception handler"));
    std::rethrow_exception(f.ctx->handling.back());
  }
  KvScriptValue v = e->eval(f);
  QObject* o = KvSv::toObject(v);
  auto* eo = qobject_cast<KvScriptExceptionObject*>(o);
  if (!eo) KvRt::error(QStringLiteral("Only exception objects can be raised"));
  std::shared_ptr<KvScriptExceptionObject> sp = eo->weak_from_this().lock();
  if (!sp) {
    eo->setParent(nullptr);
    sp = std::shared_ptr<KvScriptExceptionObject>(eo);
  }
  throw KvScriptRaised(std::move(sp));
}

KvFlow KvWithStmt::exec(KvFrame& f) {
  kvMark(f, this);
  for (auto& [slot, e] : objects) f.cells[slot] = e->eval(f);
  return body ? body->exec(f) : KvFlow::Normal;
}

KvFlow KvIncStmt::exec(KvFrame& f) {
  kvMark(f, this);
  qint64 d = delta ? KvSv::toInt(delta->eval(f)) : 1;
  if (dec) d = -d;
  KvScriptValue* p = target->ref(f);
  if (p && p->t == KvVt::Int) {
    p->i = qint64(quint64(p->i) + quint64(d));
    return KvFlow::Normal;
  }
  KvScriptValue cur = p ? *p : target->eval(f);
  if (cur.t == KvVt::String && cur.s.size() == 1)
    target->assign(f, KvScriptValue::fromString(QString(QChar(char16_t(cur.s[0].unicode() + d)))));
  else
    target->assign(f, KvSv::binary(Op::Add, cur, KvScriptValue::fromInt(d)));
  return KvFlow::Normal;
}

KvFlow KvSetLengthStmt::exec(KvFrame& f) {
  kvMark(f, this);
  qint64 n = KvSv::toInt(length->eval(f));
  if (n < 0) n = 0;
  if (n > (qint64(1) << 26)) KvRt::error(QStringLiteral("Range check error"), QStringLiteral("ERangeError"));
  KvScriptValue* p = target->ref(f);
  if (!p) KvRt::error(QStringLiteral("Variable required"));
  KvTypeP t = target->type;
  if (p->t == KvVt::String || (t && (t->kind == KvTk::String || t->kind == KvTk::Char))) {
    QString s = p->t == KvVt::String ? p->s : QString();
    s.resize(qsizetype(n), QChar(u' '));
    *p = KvScriptValue::fromString(std::move(s));
    return KvFlow::Normal;
  }
  if (p->t != KvVt::Array || !p->a) *p = KvScriptValue::fromArray({});
  detach(*p);
  KvTypeP elem = t && t->kind == KvTk::Array ? t->elem : KvTypes::variant();
  p->a->items.resize(size_t(n), KvTypes::initial(elem));
  return KvFlow::Normal;
}

// --- run-time services ----------------------------------------------------

namespace KvRt {

void error(const QString& message, const QString& className) { throw KvScriptError(message, className); }

KvScriptValue runFrame(KvScriptCtx& ctx, KvRoutine& r, KvScriptValue* cells, KvFrame* outer) {
  if (!r.defined || !r.body) error(QStringLiteral("Routine %1 has no body").arg(r.name));
  if (ctx.depth >= ctx.maxDepth) error(QStringLiteral("Stack overflow"), QStringLiteral("EStackOverflow"));
  struct DepthGuard {
    KvScriptCtx& c;
    explicit DepthGuard(KvScriptCtx& x) : c(x) { ++c.depth; }
    ~DepthGuard() { --c.depth; }
  } guard(ctx);
  const int line = ctx.line, col = ctx.col;
  const int np = int(r.sig->params.size());
  for (int i = np; i < r.nSlots; ++i) {
    const KvScriptValue& init = r.slotInit[size_t(i - np)];
    if (!init.isEmpty()) cells[i] = init;
  }
  KvFrame fr{cells, &ctx, outer};
  r.body->exec(fr);
  ctx.line = line;
  ctx.col = col;
  return r.resultSlot >= 0 ? std::move(cells[r.resultSlot]) : KvScriptValue();
}

KvScriptValue callRoutine(KvScriptCtx& ctx, KvRoutine& r, KvScriptValue* args, int count) {
  const int np = int(r.sig->params.size());
  KvFrameStorage frame(std::max(r.nSlots, np));
  KvScriptValue* cells = frame.cells();
  for (int i = 0; i < np && i < count; ++i) cells[i] = std::move(args[i]);
  KvScriptValue res = runFrame(ctx, r, cells);
  for (int i = 0; i < np && i < count; ++i) args[i] = std::move(cells[i]);
  return res;
}

KvScriptValue callFunction(KvScriptCtx& ctx, const KvScriptItem& item, std::vector<KvScriptValue>& args) {
  if (item.native) return item.native(ctx, args.data(), int(args.size()));
  const KvScriptSignature* sig = item.sig.get();
  KvScriptCallArgs ca(toVariants(args), ctx.engine(), ctx.data->holder.get());
  QVariant r = item.handler(nullptr, nullptr, sig ? sig->name.toUpper() : item.name.toUpper(), ca);
  if (sig)
    for (size_t i = 0; i < args.size() && i < sig->params.size(); ++i)
      if (sig->params[i].byRef()) args[i] = KvSv::fromVariant(ca.value(int(i)));
  if (sig && !sig->isFunction) return {};
  return KvTypes::coerce(sig ? sig->resultType : KvTypeP(), KvSv::fromVariant(r));
}

QString classNameOf(const QObject* obj) {
  if (!obj) return QStringLiteral("nil");
  if (auto* eo = qobject_cast<const KvScriptExceptionObject*>(obj)) return eo->className();
  QVariant own = obj->property("kvScriptClass");
  if (own.isValid()) return own.toString();
  return QString::fromLatin1(obj->metaObject()->className());
}

bool instanceIs(KvScriptCtx& ctx, const QObject* obj, const QString& className) {
  if (!obj) return false;
  if (className.compare(QLatin1String("TObject"), Qt::CaseInsensitive) == 0) return true;
  auto target = ctx.findClass(className);
  if (target && target->metaObject() && obj->metaObject()->inherits(target->metaObject())) return true;
  auto walk = [&](QString name) {
    for (int guard = 0; guard < 64 && !name.isEmpty(); ++guard) {
      if (name.compare(className, Qt::CaseInsensitive) == 0) return true;
      auto c = ctx.findClass(name);
      if (!c || c->parentName().compare(name, Qt::CaseInsensitive) == 0) return false;
      name = c->parentName();
    }
    return false;
  };
  if (auto* eo = qobject_cast<const KvScriptExceptionObject*>(obj)) return walk(eo->className());
  if (auto c = ctx.classOf(obj); c && walk(c->name())) return true;
  for (const QMetaObject* m = obj->metaObject(); m; m = m->superClass())
    if (walk(QString::fromLatin1(m->className()))) return true;
  return false;
}

bool isScriptOwned(const QObject* obj) {
  return obj && dynamic_cast<const KvScriptOwnedObjects*>(obj->parent()) != nullptr;
}

bool adopt(KvScriptEngineData& data, QObject* obj) {
  if (!obj || obj->parent() || !data.holder) return false;
  obj->setParent(data.holder.get());
  return true;
}

void freeObject(QObject* obj) {
  if (isScriptOwned(obj)) delete obj;
}

QObject* objectOf(const KvScriptValue& v, const QString& member) {
  QObject* o = KvSv::toObject(v);
  if (!o) error(QStringLiteral("Object is nil (%1)").arg(member), QStringLiteral("EAccessViolation"));
  return o;
}

std::shared_ptr<KvScriptExceptionObject> exceptionObject(KvScriptCtx& ctx, const std::exception_ptr& ep) {
  std::shared_ptr<KvScriptExceptionObject> obj;
  try {
    std::rethrow_exception(ep);
  } catch (const KvScriptRaised& r) {
    obj = r.object;
  } catch (const KvScriptError& e) {
    obj = std::make_shared<KvScriptExceptionObject>(e.className(), e.message());
  } catch (const KvScriptAbort& e) {
    obj = std::make_shared<KvScriptExceptionObject>(QStringLiteral("EAbort"), QString::fromUtf8(e.what()));
  } catch (const std::exception& e) {
    QString cls = ctx.data->classify(e);
    obj = std::make_shared<KvScriptExceptionObject>(cls.isEmpty() ? QStringLiteral("Exception") : cls,
                                                    QString::fromUtf8(e.what()));
  } catch (...) {
    obj = std::make_shared<KvScriptExceptionObject>(QStringLiteral("Exception"), QStringLiteral("Unknown exception"));
  }
  return obj;
}

}  // namespace KvRt
