// Run-time nodes of `with`: the objects of the statement and the names that
// resolve to their members at run time.

#include "platform/script/KvScriptNodeParts.h"

using Op = KvSv::Op;
using namespace KvNode;

KvExpr* KvWithMemberExpr::pick(KvFrame& f) {
  for (auto& m : members) {
    const KvScriptValue* v = m->obj->peek(f);
    QObject* o = v ? KvSv::toObject(*v) : nullptr;
    if (o && m->servedBy(*f.ctx, o)) return m.get();
  }
  if (outside) return outside.get();
  KvRt::error(QStringLiteral("Nieznany identyfikator: '%1'").arg(name));
}

KvFlow KvWithStmt::exec(KvFrame& f) {
  kvMark(f, this);
  for (auto& [slot, e] : objects) f.cells[slot] = e->eval(f);
  return body ? body->exec(f) : KvFlow::Normal;
}
