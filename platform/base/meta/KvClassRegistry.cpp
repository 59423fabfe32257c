/*
 * Keeps a process-wide map from class name to meta-object and optional factory, plus a list of the
 * names in the order they were added. Register fills both under one mutex, and the lookups read
 * them under the same mutex. Create only fetches the factory under the lock and runs it
 * afterwards.
 */
#include "platform/base/meta/KvClassRegistry.h"

#include "platform/base/meta/KvMetaErrors.h"

#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QStringList>

namespace {

struct Entry {
  const QMetaObject* mo = nullptr;
  KvClassRegistry::Factory factory;
};

struct Registry {
  QMutex mutex;
  QHash<QString, Entry> byName;
  QStringList order;
};

Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace

void KvClassRegistry::Register(const QMetaObject* mo, Factory factory) {
  auto& r = registry();
  QMutexLocker lock(&r.mutex);
  const QString name = QString::fromLatin1(mo->className());
  auto it = r.byName.find(name);
  if (it != r.byName.end()) {
    // Known already (perhaps as an ancestor): a factory given now completes it.
    if (factory && !it->factory) it->factory = std::move(factory);
    // The first meta-object and the first factory given for a name stay; later ones are dropped.
    return;
  }
  r.byName.insert(name, Entry{mo, std::move(factory)});
  r.order << name;
  for (const QMetaObject* a = mo->superClass(); a && a != &QObject::staticMetaObject; a = a->superClass()) {
    const QString an = QString::fromLatin1(a->className());
    // A known ancestor had its own ancestors added when it was registered, so the rest of the
    // chain is already present.
    if (r.byName.contains(an)) break;
    r.byName.insert(an, Entry{a, nullptr});
    r.order << an;
  }
}

const QMetaObject* KvClassRegistry::Find(const QString& name) {
  auto& r = registry();
  QMutexLocker lock(&r.mutex);
  auto it = r.byName.constFind(name);
  return it == r.byName.constEnd() ? nullptr : it->mo;
}

const QMetaObject* KvClassRegistry::Get(const QString& name) {
  if (auto* mo = Find(name)) return mo;
  throw EKvClassNotFound(QStringLiteral("Nie znaleziono klasy %1").arg(name));
}

QObject* KvClassRegistry::Create(const QString& name, QObject* owner) {
  // The factory is copied out and called after the lock is released: the mutex is not recursive,
  // so a constructor that used the registry would deadlock.
  Factory f;
  {
    auto& r = registry();
    QMutexLocker lock(&r.mutex);
    auto it = r.byName.constFind(name);
    if (it == r.byName.constEnd()) throw EKvClassNotFound(QStringLiteral("Nie znaleziono klasy %1").arg(name));
    f = it->factory;
  }
  if (!f) throw EKvConvertError(QStringLiteral("Nie można utworzyć obiektu klasy %1").arg(name));
  return f(owner);
}

bool KvClassRegistry::CanCreate(const QString& name) {
  auto& r = registry();
  QMutexLocker lock(&r.mutex);
  auto it = r.byName.constFind(name);
  return it != r.byName.constEnd() && it->factory;
}

// A class counts as inheriting from itself. An unregistered className gives false, since Find
// returns nullptr and the loop never starts.
bool KvClassRegistry::InheritsFrom(const QString& className, const QString& ancestorName) {
  const QMetaObject* mo = Find(className);
  const QByteArray an = ancestorName.toLatin1();
  for (; mo; mo = mo->superClass())
    if (an == mo->className()) return true;
  return false;
}

QStringList KvClassRegistry::Names() {
  auto& r = registry();
  QMutexLocker lock(&r.mutex);
  return r.order;
}
