/*
 * Builds the table of members that a host class offers to scripts and gives objects made by
 * handlers an owner. The add methods fill a Member and append it through one private helper, which
 * returns a reference so the caller can adjust the entry further. Members are held by unique_ptr,
 * so such references stay valid while the vector grows. Lookup covers this class alone and does
 * not follow the parent name.
 */
#include "platform/script/KvScriptClass.h"

#include "platform/script/KvScriptEngine.h"
#include "platform/script/KvScriptSignature.h"
#include "platform/script/KvScriptValue.h"

QObject* KvScriptCallArgs::object(int i) const { return KvSv::toObject(KvSv::fromVariant(value(i))); }

QVariant KvScriptCallArgs::adopt(QObject* object) {
  if (object && !object->parent()) {
    // An owner given for the call comes first, then the engine's object holder. With neither, the
    // object is returned still without a parent.
    QObject* owner = m_owner ? m_owner : m_engine ? m_engine->objectHolder() : nullptr;
    if (owner) object->setParent(owner);
  }
  return QVariant::fromValue(object);
}

KvScriptClass::KvScriptClass(QString name, QString parentName, const QMetaObject* meta)
    : m_name(std::move(name)), m_parentName(std::move(parentName)), m_meta(meta) {}

KvScriptClass::KvScriptClass(const KvScriptClass& other)
    : m_name(other.m_name), m_parentName(other.m_parentName), m_meta(other.m_meta),
      m_defaultProperty(other.m_defaultProperty) {
  // Each member is copied into a new object, so adding to or changing the copy leaves the original
  // class alone. The parsed signatures are still shared between the two through their shared_ptr.
  for (const auto& m : other.m_members) m_members.push_back(std::make_unique<Member>(*m));
}

KvScriptClass::~KvScriptClass() = default;

KvScriptClass::Member& KvScriptClass::add(std::unique_ptr<Member> m) {
  m_members.push_back(std::move(m));
  return *m_members.back();
}

KvScriptClass::Member& KvScriptClass::addMethod(const QString& syntax, KvScriptMethodHandler handler) {
  auto m = std::make_unique<Member>();
  // The kind, name and result type are all taken from the parsed syntax text, so that text is the
  // single source for them.
  m->signature = KvScriptSignature::parse(syntax);
  m->kind = m->signature->isConstructor ? MemberKind::Constructor : MemberKind::Method;
  m->name = m->signature->name;
  m->typeName = m->signature->resultTypeName;
  m->method = std::move(handler);
  return add(std::move(m));
}

KvScriptClass::Member& KvScriptClass::addConstructor(const QString& syntax, KvScriptMethodHandler handler) {
  Member& m = addMethod(syntax, std::move(handler));
  // Marks the member as a constructor even when the syntax text does not say so; the parsed
  // signature itself is left unchanged.
  m.kind = MemberKind::Constructor;
  return m;
}

KvScriptClass::Member& KvScriptClass::addProperty(const QString& name, const QString& typeName,
                                                  KvScriptGetHandler getter, KvScriptSetHandler setter) {
  auto m = std::make_unique<Member>();
  m->kind = MemberKind::Property;
  m->name = name;
  m->typeName = typeName;
  m->getter = std::move(getter);
  m->setter = std::move(setter);
  // A property without a setter is read-only. The test reads the member's copy because the
  // parameter has just been moved from.
  m->readOnly = !m->setter;
  return add(std::move(m));
}

KvScriptClass::Member& KvScriptClass::addIndexedProperty(const QString& name, const QString& indexTypes,
                                                         const QString& typeName, KvScriptMethodHandler handler,
                                                         bool readOnly) {
  auto m = std::make_unique<Member>();
  m->kind = MemberKind::IndexedProperty;
  m->name = name;
  m->typeName = typeName;
  // "Integer, Integer" gives two entries without blanks; empty parts are dropped.
  for (const QString& t : indexTypes.split(QLatin1Char(','), Qt::SkipEmptyParts)) m->indexTypes << t.trimmed();
  m->method = std::move(handler);
  m->readOnly = readOnly;
  return add(std::move(m));
}

const KvScriptClass::Member* KvScriptClass::findMember(const QString& name) const {
  for (const auto& m : m_members)
    if (m->name.compare(name, Qt::CaseInsensitive) == 0) return m.get();
  return nullptr;
}
