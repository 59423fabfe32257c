/*
 * Supplies the rich-text view's parts: a TKvRichEditControl created without a parent, a checked
 * cast back to it, and the validator class.
 */
#include "framework/ui/views/richtext/TKvUIRichEditView.h"

#include "framework/ui/views/richtext/TKvRichEditControl.h"

TKvUIContainerValidatorClass TKvUIRichEditView::GetValidatorClass() const {
  return KvValidatorClassOf<TKvUIRichEditViewValidator>();
}

TKvRichEditControl* TKvUIRichEditView::Editor() const { return qobject_cast<TKvRichEditControl*>(Control()); }

QWidget* TKvUIRichEditView::CreateControl() { return new TKvRichEditControl(); }
