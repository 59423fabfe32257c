/*
 * Supplies the PDF view's child validator and runtime control; Viewer gives null while the control
 * is absent or of another class.
 */
#include "framework/ui/views/pdf/TKvUIPDFView.h"

#include "framework/ui/views/pdf/TKvPDFViewer.h"

TKvUIContainerValidatorClass TKvUIPDFView::GetValidatorClass() const {
  return KvValidatorClassOf<TKvUIPDFViewValidator>();
}

TKvPDFViewer* TKvUIPDFView::Viewer() const { return qobject_cast<TKvPDFViewer*>(Control()); }

QWidget* TKvUIPDFView::CreateControl() { return new TKvPDFViewer(); }
