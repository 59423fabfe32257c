#pragma once
// The runtime control of a rich-text view: a rich-text editor bound to one
// blob field that holds the document as RTF. Moving to another record loads
// that record's document (an empty one for a null field, "Pole %s nie
// zawiera dokumentu RTF" for bytes that are no RTF, read-only then); each
// change the user makes asks for edit mode and writes the RTF into the field
// at once, clearing the document's modified flag. Loading never asks for
// edit mode. On a data set or field that cannot be modified the document is
// read-only. Words are checked with the program's spelling dictionary.

#include "framework/core/KvIntf.h"
#include "framework/ui/views/TKvUIDocumentView.h"
#include "platform/widgets/richtext/KvRichEdit.h"

#include <QtCore/QPointer>

#include <memory>

class KvDocumentFieldLink;

class TKvRichEditControl : public KvRichEdit, public IKvView, public IKvDocumentControl {
  Q_OBJECT
  Q_INTERFACES(IKvView)
 public:
  explicit TKvRichEditControl(QWidget* parent = nullptr);
  ~TKvRichEditControl() override;

  KvDataSource* DataSource() const;
  void SetDataSource(KvDataSource* source) override;
  QString Field() const;
  void SetField(const QString& name) override;
  KvDocumentFieldLink* DataLink() const { return link_.get(); }
  bool Loading() const;
  bool Saving() const;
  // The message shown instead of the document (empty when none is).
  QString Message() const;

  void LoadFromField();
  void SaveToField();

  TKvUICustomView* GetView() override { return view_; }
  void SetView(TKvUICustomView* view) override { view_ = view; }

 private:
  void onUserChanged();
  void updateReadOnly();

  std::unique_ptr<KvDocumentFieldLink> link_;
  QPointer<TKvUICustomView> view_;
};
