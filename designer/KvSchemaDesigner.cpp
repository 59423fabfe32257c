/*
 * Registers the designer's property editors, then runs the designer modally as a local object that
 * ends with the call.
 */
#include "designer/KvSchemaDesigner.h"

#include "designer/TSchemaEditorForm.h"
#include "designer/propeditors/KvDesignerPropEditors.h"


void KvRegisterDesignerClasses() {
  KvRegisterDesignerPropertyEditors();
}

void KvOpenSchemaDesigner(QWidget* owner) {
  KvRegisterDesignerClasses();
  TSchemaEditorForm form(owner);
  form.showModal();
}
