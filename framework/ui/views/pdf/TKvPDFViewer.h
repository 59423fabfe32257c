#pragma once
// The runtime control of a PDF view: a PDF viewer bound to one blob field.
// Moving to another record shows that record's document (an empty view for
// a null field, "Pole %s nie zawiera dokumentu PDF" for bytes that are no
// PDF); posting the record writes back only a document this record gave
// that differs from the field, so unchanged bytes leave the field alone.

#include "framework/core/KvIntf.h"
#include "framework/ui/views/TKvUIDocumentView.h"
#include "platform/widgets/pdf/KvPdfViewer.h"

#include <QtCore/QPointer>

#include <memory>

class KvDocumentFieldLink;

class TKvPDFViewer : public KvPdfViewer, public IKvView, public IKvDocumentControl {
  Q_OBJECT
  Q_INTERFACES(IKvView)
 public:
  explicit TKvPDFViewer(QWidget* parent = nullptr);
  ~TKvPDFViewer() override;

  KvDataSource* DataSource() const;
  void SetDataSource(KvDataSource* source) override;
  QString Field() const;
  void SetField(const QString& name) override;
  KvDocumentFieldLink* DataLink() const { return link_.get(); }
  bool Loading() const;
  bool Saving() const;

  // Reads the document of the current record.
  void LoadFromField();
  // Writes the document back when the record is posted.
  void SaveToField();

  TKvUICustomView* GetView() override { return view_; }
  void SetView(TKvUICustomView* view) override { view_ = view; }

 private:
  std::unique_ptr<KvDocumentFieldLink> link_;
  QPointer<TKvUICustomView> view_;
};
