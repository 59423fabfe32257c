#pragma once
// Host classes as scripts see them: one entry per class name with a parent
// name, the published properties of its QMetaObject and the members the host
// adds (methods, constructors, properties, indexed properties).

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <functional>
#include <memory>
#include <vector>

class QObject;
struct QMetaObject;
class KvScriptClass;
class KvScriptEngine;
struct KvScriptSignature;

// Arguments of a handler call. Argument i by position; a var argument is
// written back by position with setValue (the engine copies it to the script
// variable after the handler returns).
class KvScriptCallArgs {
 public:
  explicit KvScriptCallArgs(QVariantList values, KvScriptEngine* engine = nullptr, QObject* owner = nullptr)
      : m_values(std::move(values)), m_engine(engine), m_owner(owner) {}
  // The engine whose script is running the call (nullptr when a handler
  // destroyed it meanwhile).
  KvScriptEngine* engine() const { return m_engine; }
  // Hands a new parentless object to the script running the call and returns
  // it as a value: the script owns it, so its `Free` deletes it, and what the
  // script never frees goes with the engine. For a host function that makes
  // an object for the script (a query, a list). An object that already has a
  // parent is returned as it is and stays with its owner.
  QVariant adopt(QObject* object);
  int count() const { return int(m_values.size()); }
  QVariant value(int i) const { return i >= 0 && i < m_values.size() ? m_values.at(i) : QVariant(); }
  QVariant operator[](int i) const { return value(i); }
  void setValue(int i, const QVariant& v) {
    if (i >= 0 && i < m_values.size()) m_values[i] = v;
  }
  // The array form: all arguments as one list the handler may change in place.
  QVariantList& values() { return m_values; }
  // The object an argument holds (nullptr for nil, Null or 0).
  QObject* object(int i) const;

 private:
  QVariantList m_values;
  KvScriptEngine* m_engine = nullptr;
  QObject* m_owner = nullptr;
};

// Method handler: the instance (nullptr for a global function), the class for
// which the member was registered (nullptr for a global function), the member
// name in upper case and the arguments. Indexed properties get "NAME.GET" with
// the index values, or "NAME.SET" with the index values and the new value last.
// A constructor's handler gets no instance and the class the script named (so
// one constructor serves the descendants); it returns the new object, which
// the running engine owns until the script frees it unless it has a parent.
// Objects travel as QObject* in the QVariants; a number is never taken for an
// object (0 is nil), so a forged reference is an error, not a cast.
using KvScriptMethodHandler =
    std::function<QVariant(QObject* instance, const KvScriptClass* cls, const QString& name, KvScriptCallArgs& args)>;
using KvScriptGetHandler = std::function<QVariant(QObject* instance, const KvScriptClass* cls, const QString& name)>;
using KvScriptSetHandler =
    std::function<void(QObject* instance, const KvScriptClass* cls, const QString& name, const QVariant& value)>;

class KvScriptClass {
 public:
  enum class MemberKind { Method, Constructor, Property, IndexedProperty };
  struct Member {
    MemberKind kind = MemberKind::Method;
    QString name;
    QString typeName;        // property or result type
    QStringList indexTypes;  // indexed property
    bool readOnly = false;
    std::shared_ptr<KvScriptSignature> signature;  // methods and constructors
    KvScriptMethodHandler method;
    KvScriptGetHandler getter;
    KvScriptSetHandler setter;
  };

  KvScriptClass(QString name, QString parentName, const QMetaObject* meta);
  // A copy with every member (an engine's own extension of a shared class).
  KvScriptClass(const KvScriptClass& other);
  KvScriptClass& operator=(const KvScriptClass&) = delete;
  ~KvScriptClass();

  const QString& name() const { return m_name; }
  const QString& parentName() const { return m_parentName; }
  // The Qt class whose published properties the script sees, or nullptr.
  const QMetaObject* metaObject() const { return m_meta; }

  // Syntax in the script notation, e.g. "function FindByName(const AName : string) : TCollectionItem".
  Member& addMethod(const QString& syntax, KvScriptMethodHandler handler);
  Member& addConstructor(const QString& syntax, KvScriptMethodHandler handler);
  Member& addProperty(const QString& name, const QString& typeName, KvScriptGetHandler getter,
                      KvScriptSetHandler setter = {});
  // indexTypes as listed: "Integer" or "Integer, Integer".
  Member& addIndexedProperty(const QString& name, const QString& indexTypes, const QString& typeName,
                             KvScriptMethodHandler handler, bool readOnly = false);
  // The indexed property used for obj[i].
  void setDefaultProperty(const QString& name) { m_defaultProperty = name; }
  const QString& defaultProperty() const { return m_defaultProperty; }

  // Added members in the order of adding; the first match of a name wins.
  const Member* findMember(const QString& name) const;
  const std::vector<std::unique_ptr<Member>>& members() const { return m_members; }

 private:
  Member& add(std::unique_ptr<Member> m);
  QString m_name;
  QString m_parentName;
  const QMetaObject* m_meta = nullptr;
  QString m_defaultProperty;
  std::vector<std::unique_ptr<Member>> m_members;
};
