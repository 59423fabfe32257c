#pragma once
// Classes found by their stored name: name, meta-object, factory, ancestors.
// Registering a class also registers its ancestors up to (not including)
// QObject, stopping at the first one already known, so abstract bases are
// findable by name too. Stored names equal C++ class names.

#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <type_traits>

class QObject;

class KvClassRegistry {
 public:
  // Creates an object of the class with the given owner (QObject parent).
  using Factory = std::function<QObject*(QObject* owner)>;

  static void Register(const QMetaObject* mo, Factory factory);

  // Registers T (with a factory when T is not abstract and is constructible
  // from a QObject* owner or without arguments) and its ancestors.
  template <class T>
  static void Register() {
    if constexpr (!std::is_abstract_v<T> && std::is_constructible_v<T, QObject*>)
      Register(&T::staticMetaObject, [](QObject* owner) -> QObject* { return new T(owner); });
    else if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
      Register(&T::staticMetaObject, [](QObject* owner) -> QObject* {
        QObject* o = new T();
        o->setParent(owner);
        return o;
      });
    else
      Register(&T::staticMetaObject, nullptr);
  }

  // The registered class of that name (exact), or nullptr.
  static const QMetaObject* Find(const QString& name);
  // As Find, but an unknown name raises EKvClassNotFound "Nie znaleziono klasy %s".
  static const QMetaObject* Get(const QString& name);
  // Creates an object of the registered class; EKvClassNotFound for an unknown
  // name, EKvConvertError for a class registered without a factory.
  static QObject* Create(const QString& name, QObject* owner = nullptr);
  static bool CanCreate(const QString& name);

  // Whether the class registered as className is ancestorName or descends from
  // it (by the meta-object chain; the ancestor need not be registered).
  static bool InheritsFrom(const QString& className, const QString& ancestorName);

  // Names in registration order (for the inspector and tests).
  static QStringList Names();
};
