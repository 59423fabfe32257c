#pragma once
// Registration of the system's own editor classes (image combo box now,
// lookups as they come) with the class registry.

#include <QtCore/QString>
#include <QtCore/QStringList>

bool KvRegisterSystemEditorClass(const QString& name);
void KvRegisterSystemEditorClasses();
QStringList KvSystemEditorClassNames();
