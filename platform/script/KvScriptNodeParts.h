#pragma once
// Helpers the run-time node files share (KvScriptNodes*.cpp). Not for other code.

#include "platform/script/KvScriptNodes.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantList>

#include <vector>

namespace KvNode {
// Detaches a shared array before it is changed in place (value semantics).
void detach(KvScriptValue& v);
// +, - and * on two sets held as arrays of members or bit masks.
KvScriptValue setOp(KvSv::Op op, const KvScriptValue& a, const KvScriptValue& b);
// Evaluated arguments of a host call, coerced by the signature; defaults fill the missing ones.
std::vector<KvScriptValue> evalArgs(KvFrame& f, const KvScriptSignature* sig, std::vector<KvExprP>& args);
// Writes the var arguments of a host call back to the caller's variables.
void writeBack(KvFrame& f, const KvScriptSignature* sig, std::vector<KvExprP>& args, std::vector<KvScriptValue>& vals);
QVariantList toVariants(const std::vector<KvScriptValue>& vals);
// The receiver of a member call after its arguments were evaluated (they may have freed it).
QObject* stillAlive(const QPointer<QObject>& guard, const QString& member);
KvScriptValue callRegisteredMethod(KvFrame& f, QObject* o, const KvMemberRef& m, const QString& upper,
                                   std::vector<KvExprP>& args);
// The default indexed property of an instance's class chain.
KvMemberRef defaultProperty(KvScriptCtx& ctx, QObject* o);
// base[idx...]: elements of arrays, characters of texts, an object's default property.
KvScriptValue indexGet(KvScriptCtx& ctx, const KvScriptValue& base, std::vector<KvScriptValue>& idx);
KvScriptValue elementOf(const KvScriptValue& base, const KvScriptValue& idx);
// The item a replaced name stands for now, looked up from the engine that
// compiled the node; nullptr when that engine is gone.
KvItemP lookupAgain(const std::weak_ptr<KvScriptEngineData>& owner, const QString& upper);
// Whether code compiled for an older routine can call `now` with `args`.
bool callFits(const KvScriptSignature& now, const std::vector<KvExprP>& args);
}  // namespace KvNode
