#pragma once
// What the runtime controls of the document views (rich text, PDF) share:
// the definition they show (IKvView) and the link to the blob field of the
// current record (KvDocumentFieldLink) that loads each record's document and
// writes the control's changes back. A control passes the link the message
// for bytes it cannot read and fills in what it does with a document
// (DataLink()->OnShow, OnClear, OnSave, OnStateChanged).

#include "framework/core/KvIntf.h"
#include "framework/ui/views/TKvUIDocumentView.h"

#include <QtCore/QPointer>

#include <memory>

class KvDocumentFieldLink;

class TKvDocumentControl : public IKvView, public IKvDocumentControl {
 public:
  KvDataSource* DataSource() const;
  // A new data source loads the document of its current record.
  void SetDataSource(KvDataSource* source) override;
  QString Field() const;
  void SetField(const QString& name) override;
  KvDocumentFieldLink* DataLink() const { return link_.get(); }
  bool Loading() const;
  bool Saving() const;
  // The message shown instead of the document (empty when none is).
  QString Message() const;

  // Reads the document of the current record.
  void LoadFromField();
  // Writes the document into the field (only when it differs, if the
  // control was made so).
  void SaveToField();

  TKvUICustomView* GetView() override { return view_; }
  void SetView(TKvUICustomView* view) override { view_ = view; }

 protected:
  // `badDocument`: "Pole %1 nie zawiera dokumentu ..."; `saveOnlyChanged`:
  // SaveToField leaves a field holding the same bytes alone.
  TKvDocumentControl(const QString& badDocument, bool saveOnlyChanged);
  ~TKvDocumentControl() override;
  // Leaves the data; the control's destructor calls it first, so that no
  // notification reaches a control half destroyed.
  void ReleaseLink();

 private:
  std::unique_ptr<KvDocumentFieldLink> link_;
  QPointer<TKvUICustomView> view_;
  bool saveOnlyChanged_;
};
