#pragma once
// Columns of the banded grid view: a grid column placed in a band.

#include "framework/ui/views/KvBandedFieldRules.h"
#include "framework/ui/views/TKvGridViewField.h"

class TKvGridBandedViewField : public TKvGridViewField, public IKvBandedField {
  Q_OBJECT
  Q_INTERFACES(IKvBandedField)
  KV_PROP_D(int, BandIndex, "-1", "", "")
  KV_PROP_D(int, ColIndex, "-1", "", "")
  KV_PROP_D(int, RowIndex, "0", "", "")

 public:
  Q_INVOKABLE TKvGridBandedViewField();

  int BandIndex() const { return placement_.bandIndex; }
  // -1 takes the column out of every band (and its position with it).
  void SetBandIndex(int value) override;
  int ColIndex() const { return placement_.colIndex; }
  void SetColIndex(int value) override;
  int RowIndex() const { return placement_.rowIndex; }
  void SetRowIndex(int value) override;
  int GetBandIndex() const override { return BandIndex(); }
  int GetColIndex() const override { return ColIndex(); }
  int GetRowIndex() const override { return RowIndex(); }

  // Hiding a column takes it out of its band's positions.
  void SetVisible(bool value) override;
  void SetIndex(int index) override;
  void Assign(const QObject* source) override;

  KvBandPlacement& Placement() { return placement_; }

 private:
  KvBandPlacement placement_;
};

class TKvGridBandedViewFields : public TKvGridViewFields {
  Q_OBJECT
 public:
  explicit TKvGridBandedViewFields(TKvUIElement* view)
      : TKvGridViewFields(view, &TKvGridBandedViewField::staticMetaObject, FieldFactory<TKvGridBandedViewField>()) {}
  TKvGridBandedViewField* Items(int index) const {
    return static_cast<TKvGridBandedViewField*>(TCollection::Items(index));
  }
  TKvGridBandedViewField* Add() { return static_cast<TKvGridBandedViewField*>(TCollection::Add()); }
  void RecalcColIndexes() override { KvRecalcColIndexes<TKvGridBandedViewField>(this); }
};
