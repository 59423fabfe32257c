#pragma once
// The one metadata layer over Qt's meta-object system: the published
// properties of a class in stored order, with the kind, declared type name,
// declared default, help text and link that KV_PROP declarations carry.
// The XML streamer, the script engine and the inspector all read it here.

#include <QtCore/QList>
#include <QtCore/QMetaProperty>
#include <QtCore/QString>

#include <functional>
#include <optional>

class QObject;

// Kind of a published property, named as stored type information names it.
enum class KvPropKind {
  Integer,      // tkInteger (32-bit; integer types with identifiers included)
  Int64,        // tkInt64
  Char,         // tkChar, one narrow character
  WChar,        // tkWChar, QChar
  Enumeration,  // tkEnumeration, Q_ENUM types and Boolean
  Set,          // tkSet, Qt flags whose bits are 1 << ordinal
  Float,        // tkFloat
  String,       // tkUString
  Variant,      // tkVariant
  Class,        // tkClass, a pointer to a QObject
  StringList,   // tkClass holding a TStrings; kept as QStringList by value
  Unknown       // anything else; streaming it is an error
};

struct KvPropInfo {
  QMetaProperty property;
  QByteArray name;
  KvPropKind kind = KvPropKind::Unknown;
  QString typeName;          // declared type name (tag, else derived from the C++ type)
  QString tag;               // the name-type tag as declared, empty when none
  bool hasDefault = false;   // a default is declared ("none declared" is distinct from 0)
  qint64 defaultOrdinal = 0; // the declared default of an ordinal kind
  QString defaultText;       // the declared default as written
  QString help;              // designer help text, empty when none
  QString url;               // help link, empty when none

  bool isOrdinal() const;
  bool isObject() const { return kind == KvPropKind::Class || kind == KvPropKind::StringList; }
};

// Converts an integer type's values to identifiers and back (TColor: clRed).
struct KvIdentMap {
  std::function<std::optional<QString>(qint64)> toIdent;
  std::function<std::optional<qint64>(const QString&)> fromIdent;
};

class KvMetaInfo {
 public:
  // Published properties of the class and its ancestors (objectName left out),
  // sorted by name with the ASCII letters folded to upper case, a name that
  // begins another coming first. Cached per class; thread-safe.
  static const QList<KvPropInfo>& Properties(const QMetaObject* mo);
  static const KvPropInfo* Find(const QMetaObject* mo, QByteArrayView name);

  // Stored type information's name of a kind ("tkInteger", "tkUString" ...).
  static QString KindName(KvPropKind kind);

  // The property order rule, exposed for tests and other writers.
  static bool NameLess(QByteArrayView a, QByteArrayView b);

  // Integer types with identifiers, keyed by declared type name.
  static void RegisterIdentMap(const QString& typeName, KvIdentMap map);
  static const KvIdentMap* IdentMap(const QString& typeName);

  // The ordinal value of a property read as a QVariant (enumerations, sets,
  // Booleans, integers, characters) and its inverse.
  static qint64 OrdinalOf(const KvPropInfo& p, const QVariant& v);
  static QVariant VariantOfOrdinal(const KvPropInfo& p, qint64 ordinal);

  // Set text "[a,b]" of bits (1 << ordinal, here the flag values themselves)
  // and back; nullopt when a member name is unknown or the brackets are missing.
  static QString SetToText(const QMetaEnum& e, qint64 bits);
  static std::optional<qint64> SetFromText(const QMetaEnum& e, const QString& text);

  // True when the property differs from its declared default (always true
  // without one). Only meaningful for ordinal kinds.
  static bool DiffersFromDefault(const KvPropInfo& p, const QObject* object);

  // The object's stored test: TPersistent::IsStored, true for other objects.
  static bool IsStored(const QObject* object, const KvPropInfo& p);
};
