// Run-time nodes of calls: script routines (with var and out parameters bound
// to the caller's storage), host functions and constructors.

#include "platform/script/KvScriptNodeParts.h"

using Op = KvSv::Op;
using namespace KvNode;

namespace KvNode {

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
  for (const auto& v : vals) {
    // A freed object is an error, never a nil for the host.
    if (v.t == KvVt::Object && v.objSet && !v.o) [[unlikely]] KvSv::toObject(v);
    list.append(KvSv::toVariant(v));
  }
  return list;
}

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

}  // namespace KvNode

KvScriptValue& KvVarRef::elementValue() const {
  std::shared_ptr<KvScriptArray> a = element->arr.lock();
  const qint64 index = element->index;
  if (!a || index < 0 || index >= qint64(a->items.size()))
    KvRt::error(QStringLiteral("Element tablicy przekazany przez referencję już nie istnieje"),
                QStringLiteral("ERangeError"));
  return a->items[size_t(index)];
}

namespace {

// Values a Pascal `out` parameter clears on entry (managed types).
bool kvManaged(const KvTypeP& t) {
  return !t || t->kind == KvTk::Variant || t->kind == KvTk::String || t->kind == KvTk::Array;
}

}  // namespace

// Binds a var or out argument to `ref`; true when it has no storage of its own
// and was copied into `cell` instead (written back after the call).
static bool kvBindArgument(KvFrame& f, KvExpr& a, const KvScriptParam& p, KvVarRef& ref, KvScriptValue& cell,
                           KvVarRefKeepP& keep) {
  if (a.bindRef(f, ref, keep)) {
    // An open array over an array that does not count from 0 works on a copy
    // that does; the copy goes back with the array's own bounds.
    if (!p.type || !p.type->openArray) return false;
    const KvScriptValue& v = ref.get();
    if (v.t != KvVt::Array || !v.a || v.a->low == 0) return false;
  }
  ref = KvVarRef();
  cell = p.mode == KvScriptParam::Mode::Out ? KvTypes::initial(p.type) : KvTypes::coerce(p.type, a.eval(f));
  ref.p = &cell;
  return true;
}

// The body of a routine on a frame whose parameters are in place; shared by
// calls from script code (inlined there) and calls from the host.
KV_HOT KvScriptValue kvRunBody(KvScriptCtx& ctx, KvRoutine& r, KvScriptValue* cells, KvFrame* outer, KvVarRef* refs) {
  if (!r.defined || !r.body) [[unlikely]]
    KvRt::error(QStringLiteral("Procedura %1 nie ma treści").arg(r.name));
  if (ctx.depth >= ctx.maxDepth) [[unlikely]]
    KvRt::error(QStringLiteral("Przepełnienie stosu"), QStringLiteral("EStackOverflow"));
  struct DepthGuard {
    KvScriptCtx& c;
    explicit DepthGuard(KvScriptCtx& x) : c(x) { ++c.depth; }
    ~DepthGuard() { --c.depth; }
  } guard(ctx);
  const int line = ctx.line, col = ctx.col;
  const int np = int(r.sig->params.size());
  // Initial values of the locals, which follow the parameters.
  const KvScriptValue* init = r.slotInit.data();
  for (int i = np; i < r.nSlots; ++i)
    if (!init[i - np].isEmpty()) cells[i] = init[i - np];
  KvFrame fr{cells, &ctx, outer, refs};
  kvExec(*r.body, fr);
  ctx.line = line;
  ctx.col = col;
  return r.resultSlot >= 0 ? std::move(cells[r.resultSlot]) : KvScriptValue();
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
  KvFrame* link = nullptr;
  if (linkHops >= 0) {
    link = &f;
    for (int i = 0; i < linkHops; ++i) link = link->outer;
  }
  if (!r.sig->hasByRef) [[likely]] {
    for (size_t i = 0; i < np; ++i) {
      const KvScriptParam& p = params[i];
      if (i < args.size()) {
        KvExpr& a = *args[i];
        qint64 v;
        if (kvIntOf(a, f, v)) cells[i] = KvTypes::coerce(p.type, KvScriptValue::fromInt(v));
        else cells[i] = KvTypes::coerce(p.type, a.eval(f));
      } else {
        cells[i] = p.defaultValue;
      }
    }
    return kvRunBody(*f.ctx, r, cells, link, nullptr);
  }
  // var and out parameters stand for the caller's storage. An argument without
  // one (a property) is copied in and written back after the call.
  KvVarRefStorage refStore{int(np)};
  KvVarRef* refs = refStore.refs();
  KvVarRefKeepP refKeep;
  bool copied = false;
  for (size_t i = 0; i < np; ++i) {
    const KvScriptParam& p = params[i];
    if (i >= args.size()) {
      cells[i] = p.defaultValue;
      refs[i].p = &cells[i];
      continue;
    }
    KvExpr& a = *args[i];
    if (!p.byRef()) {
      qint64 v;
      if (kvIntOf(a, f, v)) cells[i] = KvTypes::coerce(p.type, KvScriptValue::fromInt(v));
      else cells[i] = KvTypes::coerce(p.type, a.eval(f));
      continue;
    }
    if (kvBindArgument(f, a, p, refs[i], cells[i], refKeep)) {
      copied = true;
      continue;
    }
    if (p.mode == KvScriptParam::Mode::Out && kvManaged(p.type)) refs[i].get() = KvTypes::initial(p.type);
  }
  KvScriptValue res = kvRunBody(*f.ctx, r, cells, link, refs);
  if (copied)
    for (size_t i = 0; i < args.size() && i < np; ++i) {
      if (!params[i].byRef() || refs[i].p != &cells[i]) continue;
      if (params[i].type && params[i].type->openArray && cells[i].t == KvVt::Array && cells[i].a) {
        const KvScriptValue now = args[i]->eval(f);
        if (now.t == KvVt::Array && now.a && now.a->low != cells[i].a->low) {
          detach(cells[i]);
          cells[i].a->low = now.a->low;
        }
      }
      args[i]->assign(f, std::move(cells[i]));
    }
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

KvScriptValue KvConstructExpr::eval(KvFrame& f) {
  auto cls = f.ctx->findClass(className);
  if (!cls) KvRt::error(QStringLiteral("Nieznana klasa %1").arg(className));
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
    KvRt::error(QStringLiteral("Klasa %1 nie ma konstruktora %2").arg(className, ctorName));
  }
  if (o && !o->parent()) KvRt::adopt(*f.ctx->data, o);
  return KvScriptValue::fromObject(o);
}

namespace KvRt {

KvScriptValue runFrame(KvScriptCtx& ctx, KvRoutine& r, KvScriptValue* cells, KvFrame* outer, KvVarRef* refs) {
  return kvRunBody(ctx, r, cells, outer, refs);
}

// A host call: var and out parameters stand for the elements of `args`; the
// others are copies, put back into `args` after the call.
KvScriptValue callRoutine(KvScriptCtx& ctx, KvRoutine& r, KvScriptValue* args, int count) {
  const auto& params = r.sig->params;
  const int np = int(params.size());
  KvFrameStorage frame(std::max(r.nSlots, np));
  KvScriptValue* cells = frame.cells();
  KvVarRefStorage refStore(r.sig->hasByRef ? np : 0);
  KvVarRef* refs = r.sig->hasByRef ? refStore.refs() : nullptr;
  for (int i = 0; i < np; ++i) {
    const bool byRef = params[size_t(i)].byRef();
    if (byRef) refs[i].p = i < count ? &args[i] : &cells[i];
    else if (i < count) cells[i] = std::move(args[i]);
  }
  KvScriptValue res = runFrame(ctx, r, cells, nullptr, refs);
  for (int i = 0; i < np && i < count; ++i)
    if (!params[size_t(i)].byRef()) args[i] = std::move(cells[i]);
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

}  // namespace KvRt
