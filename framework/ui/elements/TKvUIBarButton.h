#pragma once
// A button of a toolbar, popup menu or sub item, bound to an action of the
// page form; an action bar button binds to a data action of a data source.
// The bar button keeps its own image index and shortcut. Placed in a layout
// group or a button row (the rules accept it there) it composes as a plain
// button.

#include "framework/ui/actions/KvActionTypes.h"
#include "framework/ui/elements/TKvUICustomButton.h"

class KvBarButton;

class TKvUIBarButton : public TKvUICustomButton {
  Q_OBJECT
  KV_PROP_D(KvUiEl::TdxBarItemAlign, Align, "iaLeft", "", "")
  KV_PROP_D(bool, BeginGroup, "False", "", "")
  KV_PROP(QString, Description, "", "")
  KV_PROP(QString, Glyph, "TFileName", "")
  KV_PROP_D(int, ImageIndex, "-1", "TImageIndex", "")
  KV_PROP_D(KvUiEl::TdxBarPaintStyle, PaintStyle, "psStandard", "", "")
  KV_PROP_D(KvUiEl::TdxBarItemPosition, Position, "ipBeginsNewRow", "", "")
  KV_PROP(int, ShortCut, "TShortCut", "")
  KV_PROP_D(bool, ShowCaption, "True", "", "")
  KV_PROP_D(bool, Visible, "True", "", "")
 public:
  Q_INVOKABLE explicit TKvUIBarButton(QObject* owner = nullptr) : TKvUICustomButton(owner) {}

  KvUiEl::TdxBarItemAlign Align() const { return align_; }
  void SetAlign(KvUiEl::TdxBarItemAlign v);
  bool BeginGroup() const { return beginGroup_; }
  void SetBeginGroup(bool v);
  int ImageIndex() const { return barImageIndex_; }
  void SetImageIndex(int v);
  KvUiEl::TdxBarPaintStyle PaintStyle() const { return paintStyle_; }
  void SetPaintStyle(KvUiEl::TdxBarPaintStyle v);
  KvUiEl::TdxBarItemPosition Position() const { return position_; }
  void SetPosition(KvUiEl::TdxBarItemPosition v);
  int ShortCut() const { return barShortCut_; }
  void SetShortCut(int v);
  bool ShowCaption() const { return showCaption_; }
  void SetShowCaption(bool v);

  // The bar item composed in a bar (nullptr when composed as a plain button).
  KvBarButton* BarItem() const;
  QObject* Compose(QObject* owner) override;
  void Assign(const QObject* source) override;
  QObject* GetHostForm() const override;
  void SetEnabled(bool value) override;
  void SetVisible(bool value) override;
  virtual void CreateBarAction(QObject* form);

 protected:
  void BindActionToControl() override;

 private:
  KvUiEl::TdxBarItemAlign align_ = KvUiEl::iaLeft;
  bool beginGroup_ = false;
  int barImageIndex_ = -1;
  KvUiEl::TdxBarPaintStyle paintStyle_ = KvUiEl::psStandard;
  KvUiEl::TdxBarItemPosition position_ = KvUiEl::ipBeginsNewRow;
  int barShortCut_ = 0;
  bool showCaption_ = true;
};

class TKvUIActionBarButton : public TKvUIBarButton {
  Q_OBJECT
  Q_PROPERTY(KvTypes::TKvActionType ActionType READ ActionType WRITE SetActionType)
  Q_CLASSINFO("kvt:ActionType", "")
  Q_CLASSINFO("kvh:ActionType", "")
  KV_PROP(QString, Dataset, "TDatasetName", "")
 public:
  Q_INVOKABLE explicit TKvUIActionBarButton(QObject* owner = nullptr) : TKvUIBarButton(owner) {}
  KvActions::TKvActionType ActionType() const { return actionType_; }
  void SetActionType(KvActions::TKvActionType v);
  QString Dataset() const;
  void SetDataset(const QString& v);
  QObject* Compose(QObject* owner) override;
  void SetupControl() override;
  void CreateBarAction(QObject* form) override;
  void CreateAction() override;
  void Assign(const QObject* source) override;

 private:
  // The provider action on the page form; onBar: with the item's shortcut and image.
  void makeDataAction(QObject* form, bool onBar);
  KvActions::TKvActionType actionType_ = KvActions::atInsert;
  QString dataset_;
};
