/*
 * Supplies small classes with one property of many kinds each, so that code driven by metadata can
 * be tested without real definitions. The KV_PROP lines declare a property to the metadata layer,
 * and SAMPLE_FIELD adds the matching getter, setter and member under the same name. TKvSample owns
 * a collection and an options object, while TKvSampleHolder reaches a list of mixed objects
 * through the IKvObjectList interface.
 */
#pragma once
// Definition-like classes declared with the metadata layer only (no
// streaming code), used by the tests of this folder.

#include "framework/core/KvTypes.h"
#include "framework/core/model/TKvCollection.h"
#include "framework/core/model/TKvListenersCollectionItem.h"
#include "platform/base/meta/KvMeta.h"
#include "platform/base/meta/TPersistent.h"
#include "platform/base/meta/IKvObjectList.h"

#include <QtCore/QStringList>
#include <QtCore/QVariant>

// The setter just stores the value and reports no change. The macro ends in a private section, so
// a class must open a new public one after its last use. The name must match the KV_PROP line
// above it.
#define SAMPLE_FIELD(T, N, init)            \
 public:                                    \
  T N() const { return N##_; }              \
  void Set##N(const T& v) { N##_ = v; }     \
                                            \
 private:                                   \
  T N##_ = init;

namespace SampleEnums {
// Lets moc record enumerations that belong to a namespace and not to a class, so their names can
// be looked up at run time.
Q_NAMESPACE
enum TSampleAlignment { taLeftJustify, taRightJustify, taCenter };
Q_ENUM_NS(TSampleAlignment)
enum TSampleValue { svColor = 1 << 0, svFont = 1 << 1, svTextColor = 1 << 2 };
// The values are single bits and can be combined: svColor with svTextColor is 1 + 4 = 5.
Q_DECLARE_FLAGS(TSampleValues, TSampleValue)
Q_FLAG_NS(TSampleValues)
}  // namespace SampleEnums
Q_DECLARE_OPERATORS_FOR_FLAGS(SampleEnums::TSampleValues)

class TKvSampleItem : public TKvListenersCollectionItem {
  Q_OBJECT
  KV_PROP_D(int, Size, "0", "", "")
  KV_PROP(QString, Caption, "", "")
  KV_PROP(double, Weight, "", "")
  SAMPLE_FIELD(int, Size, 0)
  SAMPLE_FIELD(QString, Caption, {})
  SAMPLE_FIELD(double, Weight, 0)
 public:
  // Invokable so that an item can also be created through its meta-object, without the type being
  // known at compile time.
  Q_INVOKABLE TKvSampleItem() = default;
  void Assign(const QObject* source) override;
};

// Counts its living instances, so a test can see whether an options object was created or
// destroyed behind its back.
class TKvSampleOptions : public TPersistent {
  Q_OBJECT
  KV_PROP_D(bool, Enabled, "True", "", "")
  KV_PROP(QString, Hint, "", "")
  SAMPLE_FIELD(bool, Enabled, true)
  SAMPLE_FIELD(QString, Hint, {})
 public:
  explicit TKvSampleOptions(QObject* owner = nullptr) : TPersistent(owner) { ++alive; }
  ~TKvSampleOptions() override { --alive; }
  // Shared by the whole process, so a test should compare it with an earlier reading and not with
  // a fixed number.
  static inline int alive = 0;
};

// Covers the property kinds: scalars, an enumeration, flags, a variant, a string list and nested
// objects. Where KV_PROP_D declares a default, the field starts at the same value, as with Width
// at -1; change both together, or a new object no longer stands at its declared defaults.
class TKvSample : public TPersistent {
  Q_OBJECT
  KV_PROP(bool, Active, "", "")
  KV_PROP_D(bool, ReadOnly, "False", "", "")
  KV_PROP_D(int, Width, "-1", "", "")
  KV_PROP(int, Count, "", "")
  KV_PROP_D(SampleEnums::TSampleAlignment, Alignment, "taLeftJustify", "", "")
  KV_PROP_D(SampleEnums::TSampleValues, AssignedValues, "[]", "", "")
  KV_PROP(QString, Dataset, "TDatasetName", "")
  KV_PROP(QString, Name, "", "")
  KV_PROP(double, Ratio, "", "")
  KV_PROP(QVariant, Value, "", "")
  KV_PROP(QStringList, SQL, "TStrings", "")
  KV_PROP_D(int, Color, "0", "TColor", "")
  KV_PROP(qint64, Big, "", "")
  KV_PROP_RO(TKvCollection*, Items, "TKvSampleItems", "")
  KV_PROP_RO(TKvSampleOptions*, Options, "", "")
  KV_PROP_RO(TKvSampleOptions*, Missing, "", "")
  SAMPLE_FIELD(bool, Active, false)
  SAMPLE_FIELD(bool, ReadOnly, false)
  SAMPLE_FIELD(int, Width, -1)
  SAMPLE_FIELD(int, Count, 0)
  SAMPLE_FIELD(SampleEnums::TSampleAlignment, Alignment, SampleEnums::taLeftJustify)
  SAMPLE_FIELD(SampleEnums::TSampleValues, AssignedValues, {})
  SAMPLE_FIELD(QString, Dataset, {})
  SAMPLE_FIELD(QString, Name, {})
  SAMPLE_FIELD(double, Ratio, 0)
  SAMPLE_FIELD(QVariant, Value, {})
  SAMPLE_FIELD(QStringList, SQL, {})
  SAMPLE_FIELD(int, Color, 0)
  SAMPLE_FIELD(qint64, Big, 0)
 public:
  explicit TKvSample(QObject* owner = nullptr);
  TKvCollection* Items() const { return items_; }
  TKvSampleOptions* Options() const { return options_; }
  // Always null, which gives the tests an object property with no object behind it.
  TKvSampleOptions* Missing() const { return nullptr; }
  bool IsStored(const QMetaProperty& p) const override;
  // Tests clear this to keep Items from being stored even when it holds items.
  bool storeItems = true;

 private:
  // Both objects are created in the constructor with this as their owner, and the pointers don't
  // change afterwards.
  TKvCollection* items_;
  TKvSampleOptions* options_;
};

// A list of child objects of their own classes, like a UI container.
class TKvSampleContainer : public TPersistent, public IKvObjectList {
  Q_OBJECT
  Q_INTERFACES(IKvObjectList)
 public:
  explicit TKvSampleContainer(QObject* owner = nullptr) : TPersistent(owner) {}
  int ObjectCount() const override { return static_cast<int>(children_.size()); }
  // QList::at does no range handling of its own, so index must lie between 0 and ObjectCount() -
  // 1.
  QObject* ObjectAt(int index) const override { return children_.at(index); }
  void ClearObjects() override;
  QObject* AddStreamedObject(const QString& className) override;
  bool OffersContinueQuestion() const override { return offers; }
  // Public so that a test can change the reply of OffersContinueQuestion.
  bool offers = true;

 private:
  // Filled by AddStreamedObject in the order of its calls. ClearObjects deletes the entries, so
  // nothing else may delete one while it is listed.
  QList<QObject*> children_;
};

// Exposes the container as a read-only property: the list object stays the same, and reading can
// change only its contents.
class TKvSampleHolder : public TPersistent {
  Q_OBJECT
  KV_PROP_RO(TKvSampleContainer*, Elements, "TList", "")
 public:
  explicit TKvSampleHolder(QObject* owner = nullptr) : TPersistent(owner), elements_(new TKvSampleContainer(this)) {}
  TKvSampleContainer* Elements() const { return elements_; }

 private:
  TKvSampleContainer* elements_;
};

// Registers the sample classes once per process.
void registerSampleClasses();
