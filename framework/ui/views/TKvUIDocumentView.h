#pragma once
// The base of the views that show one document kept in a blob field of the
// current record (rich text, PDF): the field's name, composing the runtime
// control into a layout item with the hidden caption "Widok, obraz", and
// binding the control to the provider's data source. A kind supplies its
// control, its class description and its containment rule.

#include "framework/ui/views/KvViewPublish.h"
#include "framework/ui/views/TKvUICustomView.h"

class KvDataSource;
class QWidget;

// What a document view's runtime control offers its definition.
class IKvDocumentControl {
 public:
  virtual ~IKvDocumentControl() = default;
  virtual void SetDataSource(KvDataSource* source) = 0;
  virtual void SetField(const QString& name) = 0;
};

class TKvUIDocumentView : public TKvUICustomView {
  Q_OBJECT
 public:
  explicit TKvUIDocumentView(QObject* owner = nullptr);
  ~TKvUIDocumentView() override;

  QString Field() const { return field_; }
  // A different name is stored and reported as a light change.
  void SetField(const QString& value);

  // Raises "Niezdefiniowana właściwość Dataset dla widoku [%s]" without a
  // data source, and names the view when the owner is no layout group.
  QObject* Compose(QObject* owner) override;
  void Link() override;
  void Unlink() override;
  void UpdateItems(bool) override {}
  // From a view of the same kind: Field, then the view base.
  void Assign(const QObject* source) override;

  // The composed control (nullptr before composing or once it is gone).
  QWidget* Control() const;

 protected:
  // A new control of the kind, implementing IKvView and IKvDocumentControl.
  virtual QWidget* CreateControl() = 0;

 private:
  IKvDocumentControl* documentControl() const;
  QString field_;
};
