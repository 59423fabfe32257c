// Run-time nodes of `with`: the objects of the statement and the names that
// resolve to their members at run time.

#include "platform/script/KvScriptNodeParts.h"

using Op = KvSv::Op;
using namespace KvNode;

// A nil object cannot tell whether it has the member: a variable or constant
// outside of that name is not taken for it (that would silently read or write
// the wrong thing); the access to nil is the error. Routines outside stay
// callable.
KvExpr* KvWithMemberExpr::pick(KvFrame& f) {
  bool nilObject = false;
  for (auto& m : members) {
    const KvScriptValue* v = m->obj->peek(f);
    QObject* o = v ? KvSv::toObject(*v) : nullptr;
    if (!o) {
      nilObject = true;
      continue;
    }
    if (m->servedBy(*f.ctx, o)) return m.get();
  }
  if (outside && !(nilObject && outsideIsData)) return outside.get();
  if (nilObject) KvRt::error(QStringLiteral("Obiekt jest nil (%1)").arg(name), QStringLiteral("EAccessViolation"));
  KvRt::error(QStringLiteral("Nieznany identyfikator: '%1'").arg(name));
}

KvFlow KvWithStmt::exec(KvFrame& f) {
  kvMark(f, this);
  for (auto& [slot, e] : objects) f.cells[slot] = e->eval(f);
  return body ? body->exec(f) : KvFlow::Normal;
}
