#pragma once
// Windowed tabs of a page: a page control whose tab sheets host their own
// children. A tab sheet may follow a data source: its tab shows the caption,
// enabled state and visibility of a provider action, and a sheet whose action
// becomes disabled hands the view back to the first tab.

#include "framework/ui/elements/KvUiElementTypes.h"
#include "framework/ui/elements/TKvUIContainer.h"

class KvPageControl;
class TKvProviderAction;
class TKvUITabSheet;

class TKvUIPageControl : public TKvUIContainer {
  Q_OBJECT
  KV_PROP_D(int, ActivePageIndex, "0", "", "")
  KV_PROP_D(KvUiEl::TAlign, Align, "alClient", "", "")
  KV_PROP_D(int, Height, "400", "", "")
 public:
  Q_INVOKABLE explicit TKvUIPageControl(QObject* owner = nullptr) : TKvUIContainer(owner) {}
  int ActivePageIndex() const { return activePageIndex_; }
  void SetActivePageIndex(int v);
  KvUiEl::TAlign Align() const { return align_; }
  void SetAlign(KvUiEl::TAlign v) { align_ = v; }
  int Height() const { return height_; }
  void SetHeight(int v) { height_ = v; }

  KvPageControl* Control() const;
  TKvUIContainerValidatorClass GetValidatorClass() const override;
  QObject* Compose(QObject* owner) override;
  void Assign(const QObject* source) override;
  // Whether the change to page index may happen ("<Name>_OnPageChanging").
  bool PageChanging(int index);

 private:
  int activePageIndex_ = 0;
  KvUiEl::TAlign align_ = KvUiEl::alClient;
  int height_ = 400;
};

class TKvUITabSheet : public TKvUIContainer {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_CLASSINFO("kvt:Caption", "")
  Q_CLASSINFO("kvh:Caption", "")
  KV_PROP(QString, Dataset, "TDatasetName", "")
 public:
  Q_INVOKABLE explicit TKvUITabSheet(QObject* owner = nullptr) : TKvUIContainer(owner) {}
  QString Dataset() const { return dataset_; }
  void SetDataset(const QString& v) { dataset_ = v; }
  void SetEnabled(bool value) override;
  TKvUIContainerValidatorClass GetValidatorClass() const override;
  QObject* Compose(QObject* owner) override;
  void Assign(const QObject* source) override;
  QWidget* Sheet() const;
  TKvProviderAction* Action() const;
  // The update handler of the sheet's action.
  void ActionUpdate(QObject* sender);

 private:
  void showAction();
  QString dataset_;
  QPointer<TKvProviderAction> action_;
};

class TKvUIGroupBox : public TKvUIContainer {
  Q_OBJECT
  Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
  Q_CLASSINFO("kvt:Caption", "")
  Q_CLASSINFO("kvh:Caption", "")
  KV_PROP_D(int, Col, "0", "", "")
  KV_PROP_D(int, Row, "0", "", "")
  KV_PROP_D(int, ColSpan, "1", "", "")
  KV_PROP_D(int, RowSpan, "1", "", "")
  KV_PROP_D(bool, ShowCaption, "True", "", "")
 public:
  Q_INVOKABLE explicit TKvUIGroupBox(QObject* owner = nullptr) : TKvUIContainer(owner) {}
  int Col() const { return col_; }
  void SetCol(int v) { col_ = qMax(0, v); }
  int Row() const { return row_; }
  void SetRow(int v) { row_ = qMax(0, v); }
  int ColSpan() const { return colSpan_; }
  void SetColSpan(int v) { colSpan_ = qMax(1, v); }
  int RowSpan() const { return rowSpan_; }
  void SetRowSpan(int v) { rowSpan_ = qMax(1, v); }
  bool ShowCaption() const { return showCaption_; }
  void SetShowCaption(bool v) { showCaption_ = v; }
  TKvUIContainerValidatorClass GetValidatorClass() const override;
  QObject* Compose(QObject* owner) override;
  void Assign(const QObject* source) override;

 private:
  int col_ = 0, row_ = 0, colSpan_ = 1, rowSpan_ = 1;
  bool showCaption_ = true;
};
