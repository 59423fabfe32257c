#pragma once
// The PDF view: shows the PDF document a blob field of the current record
// holds (TKvPDFViewer). Stored as a page element of class TKvUIPDFView with
// Active, AlignVert (avClient), Dataset, FocusOnEdit, ReadOnly (kept, not
// applied) and Field; it accepts no children.

#include "framework/ui/views/TKvUIDocumentView.h"

class TKvUIPDFView : public TKvUIDocumentView {
  Q_OBJECT
  KV_VIEW_ACTIVE("True")
  KV_VIEW_ALIGN_VERT("avClient")
  KV_VIEW_DATASET
  KV_VIEW_FOCUS_ON_EDIT("False")
  KV_VIEW_READ_ONLY("True")
  KV_PROP(QString, Field, "TFieldName", "Pole z dokumentem PDF")

 public:
  Q_INVOKABLE explicit TKvUIPDFView(QObject* owner = nullptr) : TKvUIDocumentView(owner) {}
  QString GetClassDescription() const override { return QStringLiteral("PDFView"); }
  TKvUIContainerValidatorClass GetValidatorClass() const override;
  class TKvPDFViewer* Viewer() const;

 protected:
  QWidget* CreateControl() override;
};

// Refuses every child.
class TKvUIPDFViewValidator : public TKvUIContainerValidator {};
