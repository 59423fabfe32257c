// Contracts every definition class keeps, checked through the metadata layer
// so that a property added later is covered without touching these tests:
// Assign copies every stored property, setters follow the modification rule,
// and every class the streamer may meet is found and created by its name.

#include "DefTestSupport.h"

#include "framework/core/KvCoreClasses.h"
#include "framework/core/model/TKvDataSet.h"
#include "framework/core/model/TKvLookup.h"
#include "framework/core/model/TKvStyle.h"
#include "framework/core/variables/TKvVariable.h"
#include "platform/base/KvError.h"
#include "platform/base/meta/KvClassRegistry.h"
#include "platform/base/meta/KvMetaInfo.h"
#include "platform/base/meta/TCollection.h"
#include "platform/base/meta/TPersistent.h"

#include <QtCore/QMetaEnum>
#include <QtCore/QSet>
#include <QtCore/QUuid>

#include <gtest/gtest.h>

#include <memory>

namespace {

QObject* objectOf(const QVariant& v) {
  if (!(v.metaType().flags() & QMetaType::PointerToQObject)) return nullptr;
  return *static_cast<QObject* const*>(v.constData());
}

QString key(const QObject* o, const KvPropInfo& p) {
  return QString::fromLatin1(o->metaObject()->className()) + QLatin1Char('.') + QString::fromLatin1(p.name);
}

// Properties whose value is derived from others or needs a dictionary entry.
const QSet<QString> kNotFilled = {"TKvStatement.SQLText", "TKvField.DataDictionaryEntry"};

// A value of the property that differs from the current one (and so, for a
// fresh object, from the constructor value). salt tells items apart.
std::optional<QVariant> otherValue(const QObject* o, const KvPropInfo& p, int salt) {
  const QVariant current = p.property.read(o);
  switch (p.kind) {
    case KvPropKind::Integer:
    case KvPropKind::Int64: return KvMetaInfo::VariantOfOrdinal(p, KvMetaInfo::OrdinalOf(p, current) + 3 + salt);
    case KvPropKind::Enumeration: {
      if (current.metaType().id() == QMetaType::Bool) return QVariant(!current.toBool());
      const QMetaEnum e = p.property.enumerator();
      const qint64 now = KvMetaInfo::OrdinalOf(p, current);
      for (int i = 0; i < e.keyCount(); ++i) {
        const int k = e.value((i + 1 + salt) % e.keyCount());
        if (k != now) return KvMetaInfo::VariantOfOrdinal(p, k);
      }
      return std::nullopt;
    }
    case KvPropKind::Set: {
      const QMetaEnum e = p.property.enumerator();
      return KvMetaInfo::VariantOfOrdinal(p, KvMetaInfo::OrdinalOf(p, current) ^ e.value(salt % e.keyCount()));
    }
    case KvPropKind::Float: return QVariant(2.5 + salt);
    case KvPropKind::String:
      if (p.name == "GUID") return QVariant(QUuid::createUuid().toString(QUuid::WithBraces).toUpper());
      if (p.name == "VarType") return QVariant(salt % 2 ? QStringLiteral("varInteger") : QStringLiteral("varDouble"));
      return QVariant(QStringLiteral("X%1_%2").arg(QString::fromLatin1(p.name)).arg(salt));
    case KvPropKind::Variant: return QVariant(QStringLiteral("v%1").arg(salt));
    case KvPropKind::StringList: return QVariant(QStringList{QStringLiteral("l%1").arg(salt), QString::fromLatin1(p.name)});
    default: return std::nullopt;
  }
}

// Sets every writable property of the object tree to a value other than its
// default; collections get two filled items. A refused value (a setter's own
// check) is left as it is: the comparison covers whatever the object holds.
void fillTree(QObject* o, int salt) {
  for (const KvPropInfo& p : KvMetaInfo::Properties(o->metaObject())) {
    if (kNotFilled.contains(key(o, p))) continue;
    if (p.kind == KvPropKind::Class) {
      QObject* value = objectOf(p.property.read(o));
      if (auto* c = qobject_cast<TCollection*>(value)) {
        for (int i = 0; i < 2; ++i) fillTree(c->Add(), salt * 10 + i + 1);
      } else if (value) {
        fillTree(value, salt);
      }
      continue;
    }
    if (!p.property.isWritable()) continue;
    const auto v = otherValue(o, p, salt);
    if (!v) continue;
    try {
      p.property.write(o, *v);
    } catch (const EKvError&) {
    }
  }
}

// What Assign leaves out on purpose (the classes' own rules).
const QSet<QString> kNotCopied = {
    // the row, the connection and the index list stay the target's; the
    // variables come from the schema, not from the source
    "TKvDataSet.ConnectionDefName", "TKvDataSet.Idx", "TKvDataSet.Description", "TKvDataSet.Indexes",
    "TKvDataSet.Variables",
    // a copied statement keeps its own GUID
    "TKvStatement.GUID", "TKvStatement.Description",
    // the dataset copies the named values of its small items only
    "TKvAggregate.Description", "TKvConstraint.Description", "TKvConstraint.CheckTime", "TKvEvent.Description",
    "TKvMacro.Description", "TKvParam.Description", "TKvParam.PageParam",
    // a dictionary entry copies the field part only
    "TKvDDField.Idx", "TKvDDField.OriginTableName", "TKvDDField.OriginColumnName"};

void compareTrees(const QObject* a, const QObject* b, const QString& path, QStringList& diffs) {
  auto* ca = qobject_cast<const TCollection*>(a);
  auto* cb = qobject_cast<const TCollection*>(b);
  if (ca && cb) {
    if (ca->Count() != cb->Count()) diffs << path + QStringLiteral(" count %1 vs %2").arg(ca->Count()).arg(cb->Count());
    else
      for (int i = 0; i < ca->Count(); ++i)
        compareTrees(ca->Items(i), cb->Items(i), path + QStringLiteral("[%1]").arg(i), diffs);
    return;
  }
  for (const KvPropInfo& p : KvMetaInfo::Properties(a->metaObject())) {
    if (kNotCopied.contains(key(a, p))) continue;
    const QString at = path + QLatin1Char('.') + QString::fromLatin1(p.name);
    const QVariant va = p.property.read(a), vb = p.property.read(b);
    if (p.kind == KvPropKind::Class) {
      const QObject* oa = objectOf(va);
      const QObject* ob = objectOf(vb);
      if (!oa || !ob) {
        if (oa != ob) diffs << at + " (nil on one side)";
        continue;
      }
      compareTrees(oa, ob, at, diffs);
      continue;
    }
    if (va != vb) diffs << at + " '" + va.toString() + "' vs '" + vb.toString() + "'";
  }
}

}  // namespace

TEST(DefinitionContract, AssignCopiesEveryStoredProperty) {
  KvRegisterCoreClasses();
  // Classes whose Assign copies a whole object: every other registered class
  // falls back to the persistent base, which refuses the assignment.
  const QSet<QString> assignable = {"TKvDatasets", "TKvStatements", "TKvFields", "TKvDDFields", "TFont"};
  QSet<QString> seen;
  for (const QString& name : KvClassRegistry::Names()) {
    // Items are copied through their lists (a free item has no list to
    // tell a copy from a sibling).
    if (!KvClassRegistry::CanCreate(name) || KvClassRegistry::InheritsFrom(name, "TCollectionItem")) continue;
    std::unique_ptr<QObject> source(KvClassRegistry::Create(name));
    std::unique_ptr<QObject> target(KvClassRegistry::Create(name));
    auto* s = qobject_cast<TPersistent*>(source.get());
    auto* t = qobject_cast<TPersistent*>(target.get());
    if (!s || !t) continue;
    if (auto* c = qobject_cast<TCollection*>(s)) {
      for (int i = 0; i < 2; ++i) fillTree(c->Add(), i + 1);
    } else {
      fillTree(s, 1);
    }
    try {
      t->Assign(s);
    } catch (const EKvConvertError&) {
      EXPECT_FALSE(assignable.contains(name)) << name.toStdString() << " refuses Assign";
      continue;
    }
    seen.insert(name);
    QStringList diffs;
    compareTrees(s, t, name, diffs);
    EXPECT_TRUE(diffs.isEmpty()) << diffs.join(QLatin1Char('\n')).toStdString();
  }
  for (const QString& name : assignable) EXPECT_TRUE(seen.contains(name)) << name.toStdString();
}

namespace {

// The objects of a dataset definition whose setters the rule covers: the
// definition, its option objects and one item of each list.
QList<QObject*> definitionParts(TKvDataSet* d) {
  QList<QObject*> parts{d};
  for (const KvPropInfo& p : KvMetaInfo::Properties(d->metaObject())) {
    if (p.kind != KvPropKind::Class) continue;
    QObject* value = objectOf(p.property.read(d));
    if (auto* c = qobject_cast<TCollection*>(value)) {
      if (c->Count() == 0) c->Add();
      parts << c->Items(0);
    } else if (value) {
      parts << value;
    }
  }
  return parts;
}

}  // namespace

TEST(DefinitionContract, SettersFollowTheModificationRule) {
  KvRegisterCoreClasses();
  TKvDatasets* datasets = SchemaInstance()->Datasets();
  TKvDataSet* d = datasets->Add();
  d->SetName("Regula");
  const QList<QObject*> parts = definitionParts(d);
  // Plain stores, and the items of lists that do not pass changes on to
  // the definition (aggregates, constraints, events, indexes): they never
  // mark it. A variable marks itself for its dataset name, script and type.
  QStringList plain = {
      "TKvDataSet.Idx", "TKvDataSet.EventName", "TKvDataSet.Description", "TKvBusinessObjectOptions.GUID",
      "TKvAdvisoryLockOptions.VersionField", "TKvStatement.GUID", "TKvParam.PageParam",
      "TKvAggregate.Active", "TKvAggregate.Expression", "TKvAggregate.GroupingLevel", "TKvAggregate.IndexName",
      "TKvAggregate.Name", "TKvAggregate.Description", "TKvConstraint.CheckTime", "TKvConstraint.CustomConstraint",
      "TKvConstraint.Enabled", "TKvConstraint.ErrorMessage", "TKvConstraint.ImportedConstraint",
      "TKvConstraint.Name", "TKvConstraint.Description", "TKvEvent.Name", "TKvEvent.Description", "TKvIndex.Name",
      "TKvIndex.Description", "TKvVariable.Idx", "TKvVariable.Name", "TKvVariable.Description",
      "TKvVariable.Param"};
  // Values refused by the setters' own checks while designing.
  QStringList refusedExpected = {"TKvAdvisoryLockOptions.CheckVersion", "TKvParam.Variable"};
  QStringList marking, notMarking, refused;
  int salt = 0;
  for (QObject* o : parts) {
    for (const KvPropInfo& p : KvMetaInfo::Properties(o->metaObject())) {
      if (p.kind == KvPropKind::Class || !p.property.isWritable() || kNotFilled.contains(key(o, p))) continue;
      const std::string at = key(o, p).toStdString();
      // A variable is a definition of its own; the rest mark the dataset.
      auto* variable = qobject_cast<TKvVariable*>(o);
      auto modified = [&] { return variable ? variable->Modified() : d->Modified(); };
      auto set = [&] {
        if (const auto v = otherValue(o, p, ++salt % 3)) p.property.write(o, *v);
      };
      try {
        set();
        EXPECT_FALSE(modified()) << at << " marks outside the designer";
        Designing designing;
        {
          Loading loading;
          set();
          EXPECT_FALSE(modified()) << at << " marks while loading";
        }
        set();
        (modified() ? marking : notMarking) << key(o, p);
        d->SetModified(false);
        if (variable) variable->SetModified(false);
      } catch (const EKvError&) {
        refused << key(o, p);
        d->SetModified(false);
      }
    }
  }
  for (QStringList* l : {&plain, &refusedExpected, &notMarking, &refused}) l->sort();
  EXPECT_EQ(notMarking.join(' ').toStdString(), plain.join(' ').toStdString());
  EXPECT_EQ(refused.join(' ').toStdString(), refusedExpected.join(' ').toStdString());
  EXPECT_GT(marking.size(), 60);

  // Assign while designing copies without marking the target.
  TKvDatasets other;
  TKvDataSet* source = other.Add();
  fillTree(source, 1);
  TKvDataSet* copy = datasets->Add();
  Designing designing;
  copy->Assign(source);
  EXPECT_FALSE(copy->Modified());
  EXPECT_EQ(copy->Fields()->Count(), 2);
  datasets->Clear();
}

TEST(DefinitionContract, EveryClassTheStreamerMeetsIsFoundAndCreatedByName) {
  KvRegisterCoreClasses();
  // The names a document may carry in "Type": declared types of object
  // properties, and the item classes of every list, from the schema down.
  QStringList pending{"TKvSchema", "TKvStyleManager"};
  QSet<QString> visited;
  while (!pending.isEmpty()) {
    const QString name = pending.takeFirst();
    if (visited.contains(name)) continue;
    visited.insert(name);
    const QMetaObject* mo = KvClassRegistry::Find(name);
    ASSERT_NE(mo, nullptr) << name.toStdString() << " is not registered";
    for (const KvPropInfo& p : KvMetaInfo::Properties(mo))
      if (p.kind == KvPropKind::Class) pending << p.typeName;
    if (!mo->inherits(&TCollection::staticMetaObject)) continue;
    ASSERT_TRUE(KvClassRegistry::CanCreate(name)) << name.toStdString();
    std::unique_ptr<QObject> list(KvClassRegistry::Create(name));
    const QString item = QString::fromLatin1(static_cast<TCollection*>(list.get())->ItemClass()->className());
    EXPECT_TRUE(KvClassRegistry::CanCreate(item)) << item.toStdString() << " of " << name.toStdString();
    EXPECT_TRUE(KvClassRegistry::InheritsFrom(item, "TCollectionItem")) << item.toStdString();
    pending << item;
  }
  for (const char* name : {"TKvDatasets", "TKvDataSet", "TKvFields", "TKvField", "TKvDDFields", "TKvDDField",
                           "TKvStatements", "TKvParams", "TKvMacros", "TKvAggregates", "TKvConstraints", "TKvEvents",
                           "TKvIndexes", "TKvVariables", "TKvVariable", "TKvLookups", "TKvStyles", "TFont",
                           "TKvDataDictionary", "TKvUpdateOptions", "TKvMasterDetailsOptions"})
    EXPECT_TRUE(visited.contains(name)) << name;
  // Ancestors are found too, and "inherits" answers by name.
  EXPECT_TRUE(KvClassRegistry::InheritsFrom("TKvField", "TKvCustomField"));
  EXPECT_TRUE(KvClassRegistry::InheritsFrom("TKvDDFields", "TKvCustomFields"));
  EXPECT_NE(KvClassRegistry::Find("TKvDataSetOptions"), nullptr);
  EXPECT_FALSE(KvClassRegistry::InheritsFrom("TKvField", "TKvDDField"));
}
