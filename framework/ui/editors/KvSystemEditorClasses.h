#pragma once
// Registration of the system's own editor classes (the image combo box and
// the lookups) with the class registry.

#include <QtCore/QString>
#include <QtCore/QStringList>

bool KvRegisterSystemEditorClass(const QString& name);
void KvRegisterSystemEditorClasses();
QStringList KvSystemEditorClassNames();
// The description under which the editors registry lists the system's
// settings classes ("Kv DBLookupComboBox" ...); empty for another class.
QString KvSystemEditorDescription(const QString& propertiesClassName);
