/*
 * Implements copying as a two-step exchange: the target's Assign hands over to the source's
 * AssignTo, and a class that overrides neither ends in a conversion error.
 */
#include "platform/base/meta/TPersistent.h"

#include "platform/base/meta/KvMetaErrors.h"

#include <QtCore/QMetaProperty>

TPersistent::TPersistent(QObject* parent) : QObject(parent) {}

TPersistent::~TPersistent() = default;

void TPersistent::Assign(const QObject* source) {
  // A null source fails this cast too and is reported as "nil".
  if (auto* p = qobject_cast<const TPersistent*>(source)) {
    p->AssignTo(this);
    return;
  }
  RaiseAssignError(source, this);
}

// Reaching the base version means the source has no copy routine for this target either.
void TPersistent::AssignTo(TPersistent* dest) const { RaiseAssignError(this, dest); }

bool TPersistent::IsStored(const QMetaProperty&) const { return true; }

void TPersistent::RaiseAssignError(const QObject* source, const QObject* dest) {
  const QString from = source ? QString::fromLatin1(source->metaObject()->className()) : QStringLiteral("nil");
  const QString to = dest ? QString::fromLatin1(dest->metaObject()->className()) : QStringLiteral("nil");
  throw EKvConvertError(QStringLiteral("Nie można przypisać %1 do %2").arg(from, to));
}
