/*
 * Maps properties to editor factories through one shared list of rules, each keyed by type, owner
 * class and property name. CreateEditor asks Find for the best-scoring rule and falls back to a
 * choice by kind when none matches. A rule with an empty factory hides the property: CreateEditor
 * then returns null and the caller makes no row.
 */
#include "platform/widgets/propertygrid/KvPropertyEditorRegistry.h"

#include "platform/base/meta/IKvObjectList.h"
#include "platform/base/meta/KvClassRegistry.h"

#include <QtCore/QMetaObject>

#include <tuple>

namespace {

struct Entry {
  // An empty owner or property matches any; the type has to match in every rule.
  QString type, owner, property;
  KvPropertyEditorFactory factory;
};

std::vector<Entry>& entries() {
  // Built on first use, so registering from a static initialiser works whatever the initialisation
  // order.
  static std::vector<Entry> e;
  return e;
}

// Distance from `mo` up to the class named `name` (0 = itself), -1 when not an ancestor.
int depthOf(const QMetaObject* mo, const QString& name) {
  // From QPushButton, "QWidget" is at 2, past QAbstractButton. A null `mo` gives -1.
  int d = 0;
  for (; mo; mo = mo->superClass(), ++d)
    if (QLatin1String(mo->className()) == name) return d;
  return -1;
}

// 3 = the declared type, 2 = a class the value or the declared class
// descends from, 1 = "string" for a string property, 0 = no match.
int typeScore(const QString& type, const KvPropInfo& info, const QObject* value) {
  if (type.compare(info.typeName, Qt::CaseInsensitive) == 0) return 3;
  if (info.kind == KvPropKind::Class) {
    if (value && depthOf(value->metaObject(), type) >= 0) return 2;
    // Covers a null value, where only the declared class is known.
    if (const QMetaObject* declared = info.property.metaType().metaObject(); declared && depthOf(declared, type) >= 0)
      return 2;
  }
  if (info.kind == KvPropKind::String && type.compare(QLatin1String("string"), Qt::CaseInsensitive) == 0) return 1;
  return 0;
}

}  // namespace

void KvPropertyEditorRegistry::Register(const QString& type, const QString& ownerClass, const QString& propertyName,
                                        KvPropertyEditorFactory factory) {
  // Duplicates are kept; Find prefers the later one.
  entries().push_back({type, ownerClass, propertyName, std::move(factory)});
}

void KvPropertyEditorRegistry::Unregister(const QString& type, const QString& ownerClass, const QString& propertyName) {
  auto& e = entries();
  // Case matters here, unlike in Find's type and property tests.
  std::erase_if(e, [&](const Entry& x) { return x.type == type && x.owner == ownerClass && x.property == propertyName; });
}

KvPropertyEditorRegistry::Match KvPropertyEditorRegistry::Find(const KvPropInfo& info, const QMetaObject* owner,
                                                               const QObject* value) {
  Match best;
  std::tuple<int, int, int, int> bestScore{-1, -1, -1, -1};
  const QString name = QString::fromLatin1(info.name);
  const auto& e = entries();
  for (int i = 0; i < static_cast<int>(e.size()); ++i) {
    const Entry& x = e[i];
    if (!x.property.isEmpty() && x.property.compare(name, Qt::CaseInsensitive) != 0) continue;
    const int ts = typeScore(x.type, info, value);
    if (ts == 0) continue;
    int ownerScore = 0;
    if (!x.owner.isEmpty()) {
      const int d = depthOf(owner, x.owner);
      if (d < 0) continue;
      // The owner itself scores 1000 and its grandparent 998, both above the 0 of a rule for any
      // owner.
      ownerScore = 1000 - d;
    }
    // Compared left to right: a rule naming the property with type score 1 beats an unnamed one
    // with 3. The index settles ties in favour of the latest registration.
    const std::tuple<int, int, int, int> score{x.property.isEmpty() ? 0 : 1, ts, ownerScore, i};
    if (score > bestScore) {
      bestScore = score;
      best.found = true;
      best.hidden = !x.factory;
      best.factory = x.factory;
    }
  }
  return best;
}

std::unique_ptr<KvPropertyEditor> KvPropertyEditorRegistry::CreateEditor(const KvPropInfo& info,
                                                                         const QMetaObject* owner,
                                                                         const QObject* value) {
  const Match m = Find(info, owner, value);
  if (m.found) return m.hidden ? nullptr : m.factory();
  switch (info.kind) {
    case KvPropKind::StringList: return std::make_unique<KvStringsPropertyEditor>();
    case KvPropKind::Class:
      // Lists of child objects of their own classes never unfold here.
      if (value && dynamic_cast<const IKvObjectList*>(value)) return std::make_unique<KvReadOnlyPropertyEditor>();
      // Also taken for a null value, whose row stays blank and does not unfold.
      return std::make_unique<KvClassPropertyEditor>();
    case KvPropKind::Unknown: return std::make_unique<KvReadOnlyPropertyEditor>();
    case KvPropKind::Integer:
    case KvPropKind::Int64:
      if (info.typeName == QLatin1String("TColor")) return std::make_unique<KvColorPropertyEditor>();
      return std::make_unique<KvPropertyEditor>();
    default: return std::make_unique<KvPropertyEditor>();
  }
}
