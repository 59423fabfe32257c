#pragma once
// The runtime control of a PDF view: a PDF viewer bound to one blob field.
// Moving to another record shows that record's document (an empty view for
// a null field, "Pole %s nie zawiera dokumentu PDF" for bytes that are no
// PDF); posting the record writes back only a document this record gave
// that differs from the field, so unchanged bytes leave the field alone.

#include "framework/ui/views/TKvDocumentControl.h"
#include "platform/widgets/pdf/KvPdfViewer.h"

class TKvPDFViewer : public KvPdfViewer, public TKvDocumentControl {
  Q_OBJECT
  Q_INTERFACES(IKvView)
 public:
  explicit TKvPDFViewer(QWidget* parent = nullptr);
  ~TKvPDFViewer() override;
};
