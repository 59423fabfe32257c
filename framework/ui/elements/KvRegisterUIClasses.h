#pragma once
// The one start-up list of the classes that stored page, menu and editor
// definitions name: every element, view, menu, layout-group and editor class,
// in thirteen groups. Registering a class makes its ancestors findable too;
// a repeated entry does nothing more. Later element kinds add their classes
// in place in the list (KvRegisterUIClasses.cpp).

#include <QtCore/QList>
#include <QtCore/QStringList>

// Registers the list (once; later calls do nothing).
void KvRegisterUIClasses();

// The names of the list, group by group, in registration order.
const QList<QStringList>& KvUIClassGroups();
