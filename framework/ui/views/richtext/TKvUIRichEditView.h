#pragma once
// The rich-text view: shows and edits the RTF document a blob field of the
// current record holds (TKvRichEditControl). Stored as a page element of
// class TKvUIRichEditView with Active, AlignVert (avClient), Dataset,
// FocusOnEdit, ReadOnly (kept, not applied to the control) and Field; it
// accepts no children.

#include "framework/ui/views/TKvUIDocumentView.h"

class TKvRichEditControl;

class TKvUIRichEditView : public TKvUIDocumentView {
  Q_OBJECT
  KV_VIEW_ACTIVE("True")
  KV_VIEW_ALIGN_VERT("avClient")
  KV_VIEW_DATASET
  KV_VIEW_FOCUS_ON_EDIT("False")
  KV_VIEW_READ_ONLY("True")
  KV_PROP(QString, Field, "TFieldName", "Pole z dokumentem RTF")

 public:
  Q_INVOKABLE explicit TKvUIRichEditView(QObject* owner = nullptr) : TKvUIDocumentView(owner) {}
  QString GetClassDescription() const override { return QStringLiteral("RichEditView"); }
  TKvUIContainerValidatorClass GetValidatorClass() const override;
  TKvRichEditControl* Editor() const;

 protected:
  QWidget* CreateControl() override;
};

// Refuses every child.
class TKvUIRichEditViewValidator : public TKvUIContainerValidator {};
