#pragma once
// The global property-editor registry: (type, owner class, property name) to
// an editor, or to nothing (the property is hidden). The type is a declared
// type name ("TDatasetName", "TColor"), "string" for every string property, or
// a class name that the property's value class (or declared class) is or
// descends from. An empty owner class or property name means any. The most
// specific entry wins: a named property before any property, an exact type
// before a class ancestor or "string", a nearer owner class before a farther
// one or none; between equals the later registration.

#include "platform/widgets/propertygrid/KvPropertyEditor.h"

#include <functional>
#include <memory>

class QMetaObject;

using KvPropertyEditorFactory = std::function<std::unique_ptr<KvPropertyEditor>()>;

template <class T>
KvPropertyEditorFactory KvEditorOf() {
  return [] { return std::make_unique<T>(); };
}

class KvPropertyEditorRegistry {
 public:
  // A null factory hides the property.
  static void Register(const QString& type, const QString& ownerClass, const QString& propertyName,
                       KvPropertyEditorFactory factory);
  // Removes the entries registered for exactly these keys (tests).
  static void Unregister(const QString& type, const QString& ownerClass, const QString& propertyName);

  struct Match {
    bool found = false;   // an entry applies
    bool hidden = false;  // it hides the property
    KvPropertyEditorFactory factory;
  };
  // The entry for the property of an object of class `owner`; `value` is the
  // current object value of a class property (may be null).
  static Match Find(const KvPropInfo& info, const QMetaObject* owner, const QObject* value);

  // The editor for the property: the registry's, else the standard editor of
  // its kind; nullptr when hidden.
  static std::unique_ptr<KvPropertyEditor> CreateEditor(const KvPropInfo& info, const QMetaObject* owner,
                                                        const QObject* value);
};
