#pragma once
// Toolbars and popup menus of a page, and the sub items that nest menus in
// them. A toolbar docks a bar of the page form's bar manager (a bar of the
// same name is reused) in a dock control at its place; a popup menu gives
// its name to its menu, so buttons composed after it drop it down; their
// children become the items of the bar or menu.

#include "framework/ui/elements/KvUiElementTypes.h"
#include "framework/ui/elements/TKvUIContainer.h"

class TKvUIToolbar : public TKvUIContainer {
  Q_OBJECT
  KV_PROP_D(int, Color, "536870912", "TColor", "")
  KV_PROP_D(bool, UseRestSpace, "False", "", "")
  KV_PROP_D(bool, WholeRow, "True", "", "")
 public:
  // The platform's default colour (no colour of its own).
  static constexpr int clDefault = 0x20000000;
  Q_INVOKABLE explicit TKvUIToolbar(QObject* owner = nullptr) : TKvUIContainer(owner) {}
  int Color() const { return color_; }
  void SetColor(int v) { color_ = v; }
  bool UseRestSpace() const { return useRestSpace_; }
  void SetUseRestSpace(bool v) { useRestSpace_ = v; }
  bool WholeRow() const { return wholeRow_; }
  void SetWholeRow(bool v) { wholeRow_ = v; }
  TKvUIContainerValidatorClass GetValidatorClass() const override;
  QObject* Compose(QObject* owner) override;
  void Assign(const QObject* source) override;

 private:
  int color_ = clDefault;
  bool useRestSpace_ = false;
  bool wholeRow_ = true;
};

class TKvUIPopupMenu : public TKvUIContainer {
  Q_OBJECT
  KV_PROP_D(bool, ShowDescriptions, "False", "", "")
  KV_PROP_D(KvUiEl::TdxBarMenuItemSize, Size, "misNormal", "", "")
 public:
  Q_INVOKABLE explicit TKvUIPopupMenu(QObject* owner = nullptr) : TKvUIContainer(owner) {}
  bool ShowDescriptions() const { return showDescriptions_; }
  void SetShowDescriptions(bool v);
  KvUiEl::TdxBarMenuItemSize Size() const { return size_; }
  void SetSize(KvUiEl::TdxBarMenuItemSize v);
  TKvUIContainerValidatorClass GetValidatorClass() const override;
  QObject* Compose(QObject* owner) override;
  void Assign(const QObject* source) override;

 private:
  bool showDescriptions_ = false;
  KvUiEl::TdxBarMenuItemSize size_ = KvUiEl::misNormal;
};

class TKvUISubItem : public TKvUIContainer {
  Q_OBJECT
  KV_PROP_D(KvUiEl::TdxBarItemAlign, Align, "iaLeft", "", "")
  KV_PROP_D(bool, BeginGroup, "False", "", "")
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_CLASSINFO("kvt:Caption", "")
  Q_CLASSINFO("kvh:Caption", "")
  KV_PROP_D(int, ImageIndex, "-1", "TImageIndex", "")
  KV_PROP_D(KvUiEl::TdxBarPaintStyle, PaintStyle, "psStandard", "", "")
  KV_PROP_D(KvUiEl::TdxBarItemPosition, Position, "ipBeginsNewRow", "", "")
 public:
  Q_INVOKABLE explicit TKvUISubItem(QObject* owner = nullptr) : TKvUIContainer(owner) {}
  KvUiEl::TdxBarItemAlign Align() const { return align_; }
  void SetAlign(KvUiEl::TdxBarItemAlign v) { align_ = v; }
  bool BeginGroup() const { return beginGroup_; }
  void SetBeginGroup(bool v) { beginGroup_ = v; }
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int v) { imageIndex_ = v; }
  KvUiEl::TdxBarPaintStyle PaintStyle() const { return paintStyle_; }
  void SetPaintStyle(KvUiEl::TdxBarPaintStyle v) { paintStyle_ = v; }
  KvUiEl::TdxBarItemPosition Position() const { return position_; }
  void SetPosition(KvUiEl::TdxBarItemPosition v) { position_ = v; }
  TKvUIContainerValidatorClass GetValidatorClass() const override;
  QObject* Compose(QObject* owner) override;
  void Assign(const QObject* source) override;

 private:
  KvUiEl::TdxBarItemAlign align_ = KvUiEl::iaLeft;
  bool beginGroup_ = false;
  int imageIndex_ = -1;
  KvUiEl::TdxBarPaintStyle paintStyle_ = KvUiEl::psStandard;
  KvUiEl::TdxBarItemPosition position_ = KvUiEl::ipBeginsNewRow;
};

// The bar toolkit's settings for the element enumerations.
namespace KvBarMap {
int Align(KvUiEl::TdxBarItemAlign a);
int Position(KvUiEl::TdxBarItemPosition p);
int PaintStyle(KvUiEl::TdxBarPaintStyle s);
}  // namespace KvBarMap
