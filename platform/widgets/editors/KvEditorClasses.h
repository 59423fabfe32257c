#pragma once
// Registration of the editor and editor-settings classes with the class
// registry, so stored definitions can name them.

#include <QtCore/QString>
#include <QtCore/QStringList>

// Registers the class of that name (and its ancestors) when it is one of the
// editors or settings here; false for another name.
bool KvRegisterEditorClass(const QString& name);
// Registers every editor and settings class here.
void KvRegisterEditorClasses();
// Their names.
QStringList KvEditorClassNames();
