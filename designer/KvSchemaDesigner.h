#pragma once
// The designer's entry: the main window's opener for Ctrl+Shift+F11 (the
// permission is checked by the main window). Creates the designer owned by
// the main window, shows it modally and frees it when it closes.

class QWidget;

void KvOpenSchemaDesigner(QWidget* owner);
// The designer's property editors and their registration; called once by
// the opener (and by tests).
void KvRegisterDesignerClasses();
