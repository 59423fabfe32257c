#pragma once
// Base of the objects whose published properties are stored: it adds the
// per-object stored test and the copy protocol (Assign / AssignTo).

#include <QtCore/QObject>

class QMetaProperty;

class TPersistent : public QObject {
  Q_OBJECT
 public:
  explicit TPersistent(QObject* parent = nullptr);
  ~TPersistent() override;

  // Copies the settings of source into this object. The base asks the source
  // to do it (AssignTo) and fails when neither side knows how.
  virtual void Assign(const QObject* source);

  // The stored test of a published property: false keeps it out of the stored
  // form. Scalar properties that answer true still follow their kind's rule
  // (declared default, non-zero, non-empty); an object-valued property is
  // written exactly when this answers true and its value is assigned.
  virtual bool IsStored(const QMetaProperty& property) const;

 protected:
  virtual void AssignTo(TPersistent* dest) const;

 public:
  // "Nie można przypisać %s do %s" with the class names, for Assign overrides
  // that meet a source they do not know.
  [[noreturn]] static void RaiseAssignError(const QObject* source, const QObject* dest);
};
