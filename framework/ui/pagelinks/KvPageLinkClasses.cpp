/*
 * Keeps an ordered list of page-link classes, finds them by class or display name, and creates
 * links through their Qt meta-objects. The shared list is filled on the first call of
 * PageLinkClasses, in the same step that registers the classes for streaming.
 */
#include "framework/ui/pagelinks/KvPageLinkClasses.h"

#include "framework/ui/pagelinks/TKvPageLinkCommand.h"
#include "framework/ui/pagelinks/TKvPageLinkCommandParams.h"
#include "framework/ui/pagelinks/TKvPageLinks.h"
#include "platform/base/meta/KvClassRegistry.h"

QString KvPageLinkClass::className() const {
  return metaObject ? QString::fromLatin1(metaObject->className()) : QString();
}

void KvPageLinkClassRegistry::Register(const QMetaObject* metaObject, const QString& displayName) {
  // Removing the old entry first keeps a class from being listed twice. Registering it again
  // therefore moves it to the end under its new name: A, B, C becomes B, C, A.
  Unregister(metaObject);
  classes_.append(KvPageLinkClass{metaObject, displayName});
}

void KvPageLinkClassRegistry::Unregister(const QMetaObject* metaObject) {
  classes_.removeIf([&](const KvPageLinkClass& c) { return c.metaObject == metaObject; });
}

QStringList KvPageLinkClassRegistry::DisplayNames() const {
  QStringList names;
  // The names come in the order of Classes(), so an index into one fits the other.
  for (const KvPageLinkClass& c : classes_) names << c.displayName;
  return names;
}

const QMetaObject* KvPageLinkClassRegistry::FindClass(const QString& className) const {
  for (const KvPageLinkClass& c : classes_)
    if (c.className() == className) return c.metaObject;
  return nullptr;
}

const QMetaObject* KvPageLinkClassRegistry::FindByDisplayName(const QString& displayName) const {
  // Display names are not checked for being unique; if two classes share one, the first registered
  // wins.
  for (const KvPageLinkClass& c : classes_)
    if (c.displayName == displayName) return c.metaObject;
  return nullptr;
}

TKvCustomPageLink* KvPageLinkClassRegistry::CreateLink(const QString& className, QObject* parent) const {
  const QMetaObject* mo = FindClass(className);
  if (!mo) return nullptr;
  // newInstance works only for a class with an invokable constructor that takes a QObject*.
  // Otherwise it gives null, which the cast passes on, as it does for an object that is no page
  // link.
  return qobject_cast<TKvCustomPageLink*>(mo->newInstance(Q_ARG(QObject*, parent)));
}

KvPageLinkClassRegistry& PageLinkClasses() {
  // The static initializer runs once, even when threads call at the same time. The registry is
  // never deleted, so it can still be used while other static objects are destroyed at exit.
  static KvPageLinkClassRegistry* registry = [] {
    auto* r = new KvPageLinkClassRegistry;
    r->Register(&TKvDockedPageLink::staticMetaObject, QStringLiteral("DockedPageLink"));
    r->Register(&TKvModalPageLink::staticMetaObject, QStringLiteral("ModalPageLink"));
    r->Register(&TKvDynamicPageLink::staticMetaObject, QStringLiteral("DynamicPageLink"));
    // This second registry serves creation by class name when streaming. The command list and
    // parameters go only there, since they are not links to choose from.
    KvClassRegistry::Register<TKvDockedPageLink>();
    KvClassRegistry::Register<TKvModalPageLink>();
    KvClassRegistry::Register<TKvDynamicPageLink>();
    KvClassRegistry::Register<TKvPageLinkCommandList>();
    KvClassRegistry::Register<TKvLocatePageLinkCommandParam>();
    KvClassRegistry::Register<TKvRefreshRecordPageLinkCommandParam>();
    KvClassRegistry::Register<TKvRefreshAllPageLinkCommandParam>();
    KvClassRegistry::Register<TKvWherePageLinkCommandParam>();
    KvClassRegistry::Register<TKvParamPageLinkCommandParam>();
    return r;
  }();
  return *registry;
}
