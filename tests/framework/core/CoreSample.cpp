/*
 * Gives the sample classes the parts that need code: copying an item, building the owned objects,
 * deciding whether Items is stored, creating children by class name and registering classes.
 */
#include "CoreSample.h"

#include "platform/base/meta/KvClassRegistry.h"
#include "platform/base/meta/KvMetaInfo.h"
#include "platform/base/meta/KvMetaErrors.h"

#include <QtCore/QMetaProperty>

void TKvSampleItem::Assign(const QObject* source) {
  auto* s = qobject_cast<const TKvSampleItem*>(source);
  // A null source or one of another class ends up in the base class.
  if (!s) return TKvListenersCollectionItem::Assign(source);
  SetName(s->Name());
  SetDescription(s->Description());
  SetSize(s->Size());
  SetCaption(s->Caption());
  SetWeight(s->Weight());
}

TKvSample::TKvSample(QObject* owner)
    : TPersistent(owner), items_(TKvCollection::Create<TKvSampleItem>(this)), options_(new TKvSampleOptions(this)) {}

bool TKvSample::IsStored(const QMetaProperty& p) const {
  // Items is left out when it is empty or a test has cleared storeItems; other properties are
  // always stored.
  if (qstrcmp(p.name(), "Items") == 0) return storeItems && items_->Count() > 0;
  return true;
}

void TKvSampleContainer::ClearObjects() {
  qDeleteAll(children_);
  children_.clear();
}

QObject* TKvSampleContainer::AddStreamedObject(const QString& className) {
  QObject* o = KvClassRegistry::Create(className, this);
  // Only TPersistent objects may join the list. If o is null, the cast gives null and the delete
  // does nothing, so that case throws as well.
  if (!qobject_cast<TPersistent*>(o)) {
    delete o;
    throw EKvError(QStringLiteral("Niedozwolony element %1").arg(className));
  }
  children_ << o;
  return o;
}

void registerSampleClasses() {
  // The initialiser of a local static runs once, so repeated calls register nothing again.
  static const bool done = [] {
    KvClassRegistry::Register<TKvSample>();
    KvClassRegistry::Register<TKvSampleOptions>();
    return true;
  }();
  (void)done;
}
