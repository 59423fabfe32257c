/*
 * Turns a class's Qt meta-object into a sorted, cached list of published properties, and converts
 * property values to and from ordinals and set texts. Properties builds the list on first request,
 * taking kinds and type names from the Qt types and tags, help, links and defaults from the class
 * infos; Find searches that cached list. Ordinal defaults are parsed during the build, so
 * DiffersFromDefault compares two integers. Lists and identifier maps share one registry behind a
 * mutex, and a map that a default needs must be registered before the list is built.
 */
#include "platform/base/meta/KvMetaInfo.h"

#include "platform/base/KvColor.h"
#include "platform/base/KvError.h"
#include "platform/base/meta/KvMetaErrors.h"
#include "platform/base/meta/TPersistent.h"

#include <QtCore/QHash>
#include <QtCore/QMetaEnum>
#include <QtCore/QMutex>
#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

namespace {

// The mutex is recursive because Properties holds it while build runs, and build can reach
// IdentMap through parseDefault, which locks it again. Entries in classes are never erased, so
// references to the lists stay valid.
struct Registry {
  QRecursiveMutex mutex;
  std::unordered_map<const QMetaObject*, std::unique_ptr<QList<KvPropInfo>>> classes;
  QHash<QString, std::shared_ptr<const KvIdentMap>> identMaps;
};

// Touched only by RegisterIdentMap while it holds the registry mutex; nothing is ever removed.
std::vector<std::shared_ptr<const KvIdentMap>>& retiredMaps() {
  static std::vector<std::shared_ptr<const KvIdentMap>> r;
  return r;
}

// Integer types the platform names values of.
void registerBuiltInIdentMaps(Registry& r) {
  // The key is matched against a property's typeName, so a plain integer property gets these names
  // through its tag.
  r.identMaps.insert(QStringLiteral("TColor"),
                     std::make_shared<const KvIdentMap>(KvIdentMap{
                         [](qint64 v) -> std::optional<QString> {
                           QString ident;
                           if (kvColorToIdent(static_cast<TColor>(v), &ident)) return ident;
                           return std::nullopt;
                         },
                         [](const QString& s) -> std::optional<qint64> {
                           TColor c = 0;
                           if (kvIdentToColor(s, &c)) return c;
                           return std::nullopt;
                         }}));
}

Registry& registry() {
  static Registry r;
  // The registry is passed in as an argument because calling registry() from the helper would
  // re-enter this initialisation.
  static const bool builtIns = (registerBuiltInIdentMaps(r), true);
  (void)builtIns;
  return r;
}

// Qt searches the class itself before its ancestors, so the nearest declaration of a key wins. The
// found flag tells a value declared as empty from one not declared.
QString classInfo(const QMetaObject* mo, const QByteArray& key, bool* found = nullptr) {
  const int i = mo->indexOfClassInfo(key.constData());
  if (found) *found = i >= 0;
  return i >= 0 ? QString::fromUtf8(mo->classInfo(i).value()) : QString();
}

KvPropKind kindOf(const QMetaProperty& p) {
  // Flags must be tested first, because Qt reports a flag type as an enum type too.
  if (p.isFlagType()) return KvPropKind::Set;
  if (p.isEnumType()) return KvPropKind::Enumeration;
  const QMetaType mt = p.metaType();
  switch (mt.id()) {
    // Boolean is treated as an enumeration with ordinals 0 and 1, so the enumeration branches
    // below test for it before they use enumerator().
    case QMetaType::Bool: return KvPropKind::Enumeration;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong: return KvPropKind::Integer;
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return KvPropKind::Int64;
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: return KvPropKind::Char;
    case QMetaType::QChar: return KvPropKind::WChar;
    case QMetaType::Double:
    case QMetaType::Float: return KvPropKind::Float;
    case QMetaType::QString:
    case QMetaType::QByteArray: return KvPropKind::String;
    case QMetaType::QVariant: return KvPropKind::Variant;
    case QMetaType::QStringList: return KvPropKind::StringList;
    default: break;
  }
  if (mt.flags() & QMetaType::PointerToQObject) return KvPropKind::Class;
  return KvPropKind::Unknown;
}

QString derivedTypeName(const QMetaProperty& p, KvPropKind kind) {
  switch (kind) {
    case KvPropKind::Integer: return QStringLiteral("Integer");
    case KvPropKind::Int64: return QStringLiteral("Int64");
    case KvPropKind::Char: return QStringLiteral("AnsiChar");
    case KvPropKind::WChar: return QStringLiteral("Char");
    case KvPropKind::Float: return QStringLiteral("Double");
    case KvPropKind::String: return QStringLiteral("string");
    case KvPropKind::Variant: return QStringLiteral("Variant");
    case KvPropKind::StringList: return QStringLiteral("TStrings");
    case KvPropKind::Enumeration:
    case KvPropKind::Set:
      if (p.metaType().id() == QMetaType::Bool) return QStringLiteral("Boolean");
      return QString::fromLatin1(p.enumerator().name());
    case KvPropKind::Class:
    case KvPropKind::Unknown: break;
  }
  // Only class and unknown kinds get here: a type written as "ns::TFoo*" loses the star, then the
  // scope, and becomes "TFoo".
  QString t = QString::fromLatin1(p.typeName());
  if (t.endsWith(QLatin1Char('*'))) t.chop(1);
  const int scope = t.lastIndexOf(QLatin1String("::"));
  if (scope >= 0) t = t.mid(scope + 2);
  return t.trimmed();
}

// Reads the raw bytes by size, so it works for enums and flags of different widths. Values are
// sign-extended: a 32-bit flag 0x80000000 becomes -2147483648, the same number SetFromText gets
// from the int that keyToValue returns.
qint64 integralOf(const QVariant& v) {
  const void* d = v.constData();
  switch (v.metaType().sizeOf()) {
    case 1: return *static_cast<const qint8*>(d);
    case 2: return *static_cast<const qint16*>(d);
    case 4: return *static_cast<const qint32*>(d);
    case 8: return *static_cast<const qint64*>(d);
    default: return 0;
  }
}

// Builds the variant with the property's own meta-type, so an enum or flags value keeps its type
// instead of becoming a plain int. The value is cut to the type's width, and an unsupported size
// gives an invalid variant.
QVariant variantOfIntegral(QMetaType mt, qint64 value) {
  switch (mt.sizeOf()) {
    case 1: { qint8 x = static_cast<qint8>(value); return QVariant(mt, &x); }
    case 2: { qint16 x = static_cast<qint16>(value); return QVariant(mt, &x); }
    case 4: { qint32 x = static_cast<qint32>(value); return QVariant(mt, &x); }
    case 8: return QVariant(mt, &value);
    default: return {};
  }
}

// Returns nullopt when the text does not fit the kind, which makes build raise. Boolean texts
// ignore case, while enum and set keys must match exactly.
std::optional<qint64> parseDefault(const KvPropInfo& p, const QString& text) {
  switch (p.kind) {
    case KvPropKind::Enumeration:
      if (p.property.metaType().id() == QMetaType::Bool) {
        if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return 1;
        if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return 0;
        return std::nullopt;
      } else {
        bool ok = false;
        const int v = p.property.enumerator().keyToValue(text.toLatin1().constData(), &ok);
        return ok ? std::optional<qint64>(v) : std::nullopt;
      }
    case KvPropKind::Set: return KvMetaInfo::SetFromText(p.property.enumerator(), text);
    case KvPropKind::Integer:
    case KvPropKind::Int64: {
      bool ok = false;
      const qint64 v = text.toLongLong(&ok);
      if (ok) return v;
      // Numbers are tried first, then names: with the tag TColor, "0" is taken as a number, while
      // "clWindow" fails toLongLong and goes to the identifier map.
      if (auto* m = KvMetaInfo::IdentMap(p.typeName)) return m->fromIdent(text);
      return std::nullopt;
    }
    case KvPropKind::Char:
    case KvPropKind::WChar:
      if (text.size() == 1) return text.at(0).unicode();
      return std::nullopt;
    default: return 0;
  }
}

std::unique_ptr<QList<KvPropInfo>> build(const QMetaObject* mo) {
  auto list = std::make_unique<QList<KvPropInfo>>();
  QSet<QByteArray> seen;
  // From the most derived class up: a property a descendant declares again
  // replaces its ancestor's.
  for (int i = mo->propertyCount() - 1; i >= 0; --i) {
    const QMetaProperty mp = mo->property(i);
    const QByteArray name(mp.name());
    // Walking down from the highest index meets the most derived declaration first, so a name
    // already seen belongs to an ancestor and is skipped.
    if (name == "objectName" || seen.contains(name)) continue;
    seen.insert(name);
    KvPropInfo p;
    p.property = mp;
    p.name = name;
    p.kind = kindOf(mp);
    p.tag = classInfo(mo, "kvt:" + name);
    p.typeName = p.tag.isEmpty() ? derivedTypeName(mp, p.kind) : p.tag;
    p.help = classInfo(mo, "kvh:" + name);
    p.url = classInfo(mo, "kvu:" + name);
    p.defaultText = classInfo(mo, "kvd:" + name, &p.hasDefault);
    if (p.hasDefault && p.isOrdinal()) {
      const auto v = parseDefault(p, p.defaultText);
      // Raising here leaves nothing in the cache, so the next request for this class builds the
      // list again.
      if (!v)
        throw EKvError(QStringLiteral("Nieprawidłowa wartość domyślna [%1] właściwości %2.%3")
                            .arg(p.defaultText, QString::fromLatin1(mo->className()), QString::fromLatin1(name)));
      p.defaultOrdinal = *v;
    }
    list->append(std::move(p));
  }
  // The sort hides the reversed order of the walk; names that differ only in case keep the more
  // derived one first.
  std::stable_sort(list->begin(), list->end(),
                   [](const KvPropInfo& a, const KvPropInfo& b) { return KvMetaInfo::NameLess(a.name, b.name); });
  return list;
}

}  // namespace

bool KvPropInfo::isOrdinal() const {
  switch (kind) {
    case KvPropKind::Integer:
    case KvPropKind::Int64:
    case KvPropKind::Char:
    case KvPropKind::WChar:
    case KvPropKind::Enumeration:
    case KvPropKind::Set: return true;
    default: return false;
  }
}

// The returned reference is used after the lock is released. That works because a finished list is
// neither changed nor removed.
const QList<KvPropInfo>& KvMetaInfo::Properties(const QMetaObject* mo) {
  auto& r = registry();
  QMutexLocker lock(&r.mutex);
  auto it = r.classes.find(mo);
  if (it == r.classes.end()) it = r.classes.emplace(mo, build(mo)).first;
  return *it->second;
}

// The match is exact in case although the list is sorted without regard to case. The pointer leads
// into the cached list and stays valid.
const KvPropInfo* KvMetaInfo::Find(const QMetaObject* mo, QByteArrayView name) {
  for (const auto& p : Properties(mo))
    if (p.name == name) return &p;
  return nullptr;
}

QString KvMetaInfo::KindName(KvPropKind kind) {
  switch (kind) {
    case KvPropKind::Integer: return QStringLiteral("tkInteger");
    case KvPropKind::Int64: return QStringLiteral("tkInt64");
    case KvPropKind::Char: return QStringLiteral("tkChar");
    case KvPropKind::WChar: return QStringLiteral("tkWChar");
    case KvPropKind::Enumeration: return QStringLiteral("tkEnumeration");
    case KvPropKind::Set: return QStringLiteral("tkSet");
    case KvPropKind::Float: return QStringLiteral("tkFloat");
    case KvPropKind::String: return QStringLiteral("tkUString");
    case KvPropKind::Variant: return QStringLiteral("tkVariant");
    case KvPropKind::Class:
    case KvPropKind::StringList: return QStringLiteral("tkClass");
    case KvPropKind::Unknown: break;
  }
  return QStringLiteral("tkUnknown");
}

// Only ASCII letters are folded, and to upper case, which decides where '_' (95) falls: "Ab" sorts
// before "A_" because 'B' is 66. When one name is a prefix of the other, the shorter comes first.
bool KvMetaInfo::NameLess(QByteArrayView a, QByteArrayView b) {
  const qsizetype n = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    auto fold = [](char c) -> unsigned char {
      return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : static_cast<unsigned char>(c);
    };
    const unsigned char x = fold(a[i]), y = fold(b[i]);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

void KvMetaInfo::RegisterIdentMap(const QString& typeName, KvIdentMap map) {
  auto& r = registry();
  QMutexLocker lock(&r.mutex);
  // The old map must be retired before insert overwrites it, or its last reference could go while
  // a caller still uses the pointer from IdentMap.
  if (auto old = r.identMaps.value(typeName)) retiredMaps().push_back(old);
  r.identMaps.insert(typeName, std::make_shared<const KvIdentMap>(std::move(map)));
}

const KvIdentMap* KvMetaInfo::IdentMap(const QString& typeName) {
  auto& r = registry();
  QMutexLocker lock(&r.mutex);
  // A replaced map is kept alive: callers may still hold the old pointer.
  auto it = r.identMaps.constFind(typeName);
  if (it == r.identMaps.constEnd()) return nullptr;
  return it.value().get();
}

qint64 KvMetaInfo::OrdinalOf(const KvPropInfo& p, const QVariant& v) {
  switch (p.kind) {
    case KvPropKind::Enumeration:
      if (v.metaType().id() == QMetaType::Bool) return v.toBool() ? 1 : 0;
      return integralOf(v);
    case KvPropKind::Set: return integralOf(v);
    case KvPropKind::WChar: return v.value<QChar>().unicode();
    // The cast undoes the sign extension: byte 0xE9 gives 233 rather than -23, matching the
    // character code parseDefault returns.
    case KvPropKind::Char: return static_cast<unsigned char>(integralOf(v));
    default: return v.toLongLong();
  }
}

// Reverses OrdinalOf for ordinal kinds, choosing by the Qt type. Any nonzero ordinal becomes True
// for a Boolean.
QVariant KvMetaInfo::VariantOfOrdinal(const KvPropInfo& p, qint64 ordinal) {
  const QMetaType mt = p.property.metaType();
  switch (mt.id()) {
    case QMetaType::Bool: return QVariant(ordinal != 0);
    case QMetaType::QChar: return QVariant::fromValue(QChar(static_cast<char16_t>(ordinal)));
    default: return variantOfIntegral(mt, ordinal);
  }
}

QString KvMetaInfo::SetToText(const QMetaEnum& e, qint64 bits) {
  QStringList names;
  for (int i = 0; i < e.keyCount(); ++i) {
    const qint64 v = e.value(i);
    // Zero keys are skipped because they would match every value. A combined key is listed beside
    // its parts: with A=1, B=2 and AB=3, the value 3 gives "[A,B,AB]", which reads back as 3. Bits
    // without a key are left out.
    if (v != 0 && (bits & v) == v) names << QString::fromLatin1(e.key(i));
  }
  return QLatin1Char('[') + names.join(QLatin1Char(',')) + QLatin1Char(']');
}

// "[]" gives 0, while missing brackets or a single unknown or empty entry reject the whole text,
// so a partly read set is never returned.
std::optional<qint64> KvMetaInfo::SetFromText(const QMetaEnum& e, const QString& text) {
  const QString t = text.trimmed();
  if (!t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']'))) return std::nullopt;
  const QString inner = t.mid(1, t.size() - 2).trimmed();
  qint64 bits = 0;
  if (inner.isEmpty()) return bits;
  for (const QString& part : inner.split(QLatin1Char(','))) {
    bool ok = false;
    const int v = e.keyToValue(part.trimmed().toLatin1().constData(), &ok);
    if (!ok) return std::nullopt;
    bits |= v;
  }
  return bits;
}

bool KvMetaInfo::DiffersFromDefault(const KvPropInfo& p, const QObject* object) {
  // Without a declared default there is nothing to compare with, so the property counts as
  // different and its value is not read.
  if (!p.hasDefault) return true;
  return OrdinalOf(p, p.property.read(object)) != p.defaultOrdinal;
}

// Only a TPersistent can decline to store a property; for other objects the answer is true.
bool KvMetaInfo::IsStored(const QObject* object, const KvPropInfo& p) {
  if (auto* persistent = qobject_cast<const TPersistent*>(object)) return persistent->IsStored(p.property);
  return true;
}
