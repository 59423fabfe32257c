/*
 * Keeps the settings of a search box as plain values until Compose builds the widget from them.
 * The setters for the data source, width, search fields and search type only store their value and
 * do not touch a box that already exists, so set them before Compose.
 */
#pragma once
// The search box of a button row: filters or locates in the provider of one
// data source of the page form.

#include "framework/core/KvTypes.h"
#include "framework/ui/elements/KvUiElementTypes.h"
#include "framework/ui/elements/TKvUIElement.h"

class TKvTextEditUISearchItem;

class TKvUIBRSearch : public TKvUIElement {
  Q_OBJECT
  KV_PROP_D(KvUiEl::TKvUIButtonAlign, Align, "alignRight", "", "")
  KV_PROP_D(KvUi::TdxLayoutAlignHorz, AlignHorz, "ahRight", "", "")
  KV_PROP_D(KvUi::TdxLayoutAlignVert, AlignVert, "avClient", "", "")
  KV_PROP(QString, Dataset, "TDatasetName", "")
  KV_PROP_D(int, Width, "100", "", "")
  KV_PROP(QString, SearchFields, "", "")
  KV_PROP_D(KvTypes::TKvSearchType, SearchType, "stFilter", "", "")
 public:
  Q_INVOKABLE explicit TKvUIBRSearch(QObject* owner = nullptr);
  KvUiEl::TKvUIButtonAlign Align() const { return align_; }
  // Also sets the horizontal layout alignment: alignLeft becomes left, and any other value becomes
  // right.
  void SetAlign(KvUiEl::TKvUIButtonAlign v);
  QString Dataset() const { return dataset_; }
  void SetDataset(const QString& v) { dataset_ = v; }
  int Width() const { return width_; }
  void SetWidth(int v) { width_ = v; }
  QString SearchFields() const { return searchFields_; }
  void SetSearchFields(const QString& v) { searchFields_ = v; }
  KvTypes::TKvSearchType SearchType() const { return searchType_; }
  void SetSearchType(KvTypes::TKvSearchType v) { searchType_ = v; }

  // Null until Compose has registered the box as the wrapped object.
  TKvTextEditUISearchItem* Box() const;
  QObject* Compose(QObject* owner) override;
  void Assign(const QObject* source) override;

 private:
  // The starting values here, alignRight, 100 and stFilter, are also written as text in the
  // property declarations above; change both together.
  KvUiEl::TKvUIButtonAlign align_ = KvUiEl::alignRight;
  QString dataset_;
  int width_ = 100;
  QString searchFields_;
  KvTypes::TKvSearchType searchType_ = KvTypes::stFilter;
};
