#pragma once
// A button bound to one of the data actions of a data source. Choosing the
// action type fills in the action's standard caption, hint and shortcut
// (not while the page is read, and never an empty caption or shortcut 0).

#include "framework/ui/actions/KvActionTypes.h"
#include "framework/ui/elements/TKvUICustomButton.h"

class TKvUIActionButton : public TKvUICustomButton {
  Q_OBJECT
  Q_PROPERTY(KvTypes::TKvActionType ActionType READ ActionType WRITE SetActionType)
  Q_CLASSINFO("kvt:ActionType", "")
  Q_CLASSINFO("kvh:ActionType", "")
  KV_PROP(QString, Dataset, "TDatasetName", "")
  KV_PROP_D(bool, AutoWidth, "True", "", "")
  KV_PROP_D(int, Width, "75", "", "")
  KV_PROP_D(KvUiEl::TKvUIButtonType, ButtonType, "bkStandard", "", "")
  KV_PROP(QString, Glyph, "TFileName", "")
  KV_PROP(QString, Hint, "", "")
  KV_PROP_D(int, ImageIndex, "-1", "TImageIndex", "")
  KV_PROP(QString, PopupMenuElement, "TKvPopupMenuElementName", "")
  KV_PROP_D(int, ShortCut, "0", "TShortCut", "")
 public:
  Q_INVOKABLE explicit TKvUIActionButton(QObject* owner = nullptr) : TKvUICustomButton(owner) {}

  KvActions::TKvActionType ActionType() const { return actionType_; }
  void SetActionType(KvActions::TKvActionType v);
  // The business-object name of the nearest ancestor that gives one, else the stored name.
  QString Dataset() const;
  void SetDataset(const QString& v);

  void SetupControl() override;
  void CreateAction() override;
  void Assign(const QObject* source) override;

  // The image of the shared list that stands for a type (-1: none).
  static int ImageOfType(KvActions::TKvActionType type);
  // Whether the type gets the orange face of the saving actions.
  static bool SavingType(KvActions::TKvActionType type);

 private:
  KvActions::TKvActionType actionType_ = KvActions::atInsert;
  QString dataset_;
};

// The business-object name an element's ancestors give, or "".
QString KvBusinessObjectOfAncestors(const TKvUIElement* element);
