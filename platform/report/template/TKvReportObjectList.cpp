/*
 * Keeps template objects in order and owns them, accepting only classes that descend from the
 * list's base class. Streamed and directly added objects both pass through Append(), which checks,
 * takes ownership and watches for deletion elsewhere.
 */
#include "platform/report/template/TKvReportObjectList.h"

#include "platform/base/KvError.h"
#include "platform/base/meta/KvClassRegistry.h"

#include <QtCore/QVariant>

TKvReportObjectList::TKvReportObjectList(QObject* owner, const char* baseClass)
    : QObject(owner), base_(baseClass) {}

TKvReportObjectList::~TKvReportObjectList() { ClearObjects(); }

QObject* TKvReportObjectList::ObjectAt(int index) const {
  return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

void TKvReportObjectList::ClearObjects() {
  // Works on a copy, because each deletion calls back into items_ through the destroyed signal.
  const QList<QObject*> old = items_;
  items_.clear();
  qDeleteAll(old);
}

QString TKvReportObjectList::ownerName() const {
  const QObject* o = parent();
  if (!o) return QString();
  const QVariant name = o->property("Name");
  const QString n = name.isValid() ? name.toString() : QString();
  return n.isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : n;
}

QObject* TKvReportObjectList::AddStreamedObject(const QString& className) {
  // Everything is checked before creation, so a refused class name creates no object.
  if (className.isEmpty() || !KvClassRegistry::Find(className) ||
      !KvClassRegistry::InheritsFrom(className, QString::fromLatin1(base_)) || !KvClassRegistry::CanCreate(className))
    throw EKvError(QStringLiteral("Nieznana klasa obiektu raportu [%1] w obiekcie [%2]").arg(className, ownerName()));
  QObject* o = KvClassRegistry::Create(className, nullptr);
  Append(o);
  return o;
}

void TKvReportObjectList::Append(QObject* object) {
  if (!object) return;
  bool ok = false;
  // Compares names up the inheritance chain: TKvMasterData reaches TKvReportBand through
  // TKvDataBand.
  for (const QMetaObject* mo = object->metaObject(); mo && !ok; mo = mo->superClass())
    ok = base_ == mo->className();
  if (!ok)
    throw EKvError(QStringLiteral("Nieznana klasa obiektu raportu [%1] w obiekcie [%2]")
                       .arg(QString::fromLatin1(object->metaObject()->className()), ownerName()));
  object->setParent(this);
  items_ << object;
  // An object deleted elsewhere drops out, leaving no dangling pointer.
  connect(object, &QObject::destroyed, this, [this](QObject* o) { items_.removeAll(o); });
}

void TKvReportObjectList::Remove(QObject* object) {
  // Objects not in this list are left alone.
  if (items_.removeAll(object)) delete object;
}
