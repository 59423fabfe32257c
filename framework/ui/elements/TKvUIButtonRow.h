#pragma once
// A locked horizontal strip of a page that holds buttons, separators,
// edit items and the search box: 37 pixels high (touch-adjusted), caption and
// border hidden, the row look of the page form.

#include "framework/ui/elements/KvUiElementTypes.h"
#include "framework/ui/elements/TKvUIContainer.h"

class TKvUIButtonRow : public TKvUIContainer {
  Q_OBJECT
  KV_PROP_D(KvUiEl::TKvUIBorders, Borders, "[bTop,bBottom]", "", "")
  KV_PROP_D(KvUiEl::TKvButtonRowColor, Color, "pclBlue", "", "")
 public:
  static constexpr int kHeight = 37;
  static constexpr const char* kCaption = "Pasek menu";

  Q_INVOKABLE explicit TKvUIButtonRow(QObject* owner = nullptr) : TKvUIContainer(owner) {}
  KvUiEl::TKvUIBorders Borders() const { return borders_; }
  void SetBorders(KvUiEl::TKvUIBorders v) { borders_ = v; }
  KvUiEl::TKvButtonRowColor Color() const { return color_; }
  void SetColor(KvUiEl::TKvButtonRowColor v) { color_ = v; }

  TKvUIContainerValidatorClass GetValidatorClass() const override;
  QObject* Compose(QObject* owner) override;
  void Assign(const QObject* source) override;

 private:
  KvUiEl::TKvUIBorders borders_ = KvUiEl::TKvUIBorders(KvUiEl::bTop | KvUiEl::bBottom);
  KvUiEl::TKvButtonRowColor color_ = KvUiEl::pclBlue;
};

// A separator between the buttons of a row; Align moves it left or right.
class TKvUIButtonRowSeparator : public TKvUIElement {
  Q_OBJECT
  KV_PROP_D(KvUiEl::TKvUIButtonAlign, Align, "alignLeft", "", "")
 public:
  Q_INVOKABLE explicit TKvUIButtonRowSeparator(QObject* owner = nullptr) : TKvUIElement(owner) {}
  KvUiEl::TKvUIButtonAlign Align() const { return align_; }
  void SetAlign(KvUiEl::TKvUIButtonAlign v);
  QObject* Compose(QObject* owner) override;
  void Assign(const QObject* source) override;

 private:
  KvUiEl::TKvUIButtonAlign align_ = KvUiEl::alignLeft;
};
