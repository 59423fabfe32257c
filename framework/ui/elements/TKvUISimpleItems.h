#pragma once
// The simple layout items of a page: a label, a separator line with an
// optional caption and a splitter between two siblings. Under an owner that
// is not a layout group they compose nothing.

#include "framework/ui/elements/TKvUIElement.h"

class TKvUILabel : public TKvUIElement {
  Q_OBJECT
  KV_PROP(KvUi::TdxLayoutAlignHorz, AlignHorz, "", "")
  KV_PROP(KvUi::TdxLayoutAlignVert, AlignVert, "", "")
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_CLASSINFO("kvt:Caption", "")
  Q_CLASSINFO("kvh:Caption", "")
  KV_PROP_D(int, ImageIndex, "-1", "TImageIndex", "")
 public:
  Q_INVOKABLE explicit TKvUILabel(QObject* owner = nullptr) : TKvUIElement(owner) {}
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int v);
  // A composed label shows the new caption at once.
  void SetCaption(const QString& value) override;
  QObject* Compose(QObject* owner) override;

 private:
  int imageIndex_ = -1;
};

class TKvUISeparator : public TKvUIElement {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_CLASSINFO("kvt:Caption", "")
  Q_CLASSINFO("kvh:Caption", "")
 public:
  Q_INVOKABLE explicit TKvUISeparator(QObject* owner = nullptr) : TKvUIElement(owner) {}
  QObject* Compose(QObject* owner) override;
};

class TKvUISplitter : public TKvUIElement {
  Q_OBJECT
 public:
  static constexpr const char* kCaption = "Splitter";
  Q_INVOKABLE explicit TKvUISplitter(QObject* owner = nullptr) : TKvUIElement(owner) {}
  QObject* Compose(QObject* owner) override;
};
