#pragma once
// View fields that store little more than the data-set field they show:
// chart series, filter-view fields and vertical-grid rows.

#include "framework/ui/views/TKvCustomViewField.h"

class TKvChartViewField : public TKvCustomViewField {
  Q_OBJECT
  KV_PROP(QString, FieldName, "TFieldName", "")
 public:
  Q_INVOKABLE TKvChartViewField() = default;
};

class TKvChartViewFields : public TKvCustomViewFields {
  Q_OBJECT
 public:
  explicit TKvChartViewFields(TKvUIElement* view)
      : TKvCustomViewFields(view, &TKvChartViewField::staticMetaObject, FieldFactory<TKvChartViewField>()) {}
  TKvChartViewField* Items(int index) const { return static_cast<TKvChartViewField*>(TCollection::Items(index)); }
  TKvChartViewField* Add() { return static_cast<TKvChartViewField*>(TCollection::Add()); }
};

class TKvFilterViewField : public TKvCustomViewField {
  Q_OBJECT
  KV_PROP(QString, FieldName, "TFieldName", "")
 public:
  Q_INVOKABLE TKvFilterViewField() = default;
  // The filter item takes the dataset field's editor settings (not stored).
  bool UseEditPropertiesFromField() const { return useEditPropertiesFromField_; }
  void SetUseEditPropertiesFromField(bool value) { useEditPropertiesFromField_ = value; }

 private:
  bool useEditPropertiesFromField_ = false;
};

class TKvFilterViewFields : public TKvCustomViewFields {
  Q_OBJECT
 public:
  explicit TKvFilterViewFields(TKvUIElement* view)
      : TKvCustomViewFields(view, &TKvFilterViewField::staticMetaObject, FieldFactory<TKvFilterViewField>()) {}
  TKvFilterViewField* Items(int index) const { return static_cast<TKvFilterViewField*>(TCollection::Items(index)); }
  TKvFilterViewField* Add() { return static_cast<TKvFilterViewField*>(TCollection::Add()); }
};

// A row of the vertical grid. The vertical grid makes one editor row per
// view row, of the class it installs here (GetRowClass).
class TKvCustomVerticalViewRow : public TKvCustomViewField {
  Q_OBJECT
  KV_PROP(QString, FieldName, "TFieldName", "")
  KV_PROP_D(bool, Visible, "True", "", "")
 public:
  Q_INVOKABLE TKvCustomVerticalViewRow() = default;
  // The editor-row class of the vertical grid; nullptr until the grid layer
  // installs it.
  virtual const QMetaObject* GetRowClass() const { return rowClassSlot(); }
  static void SetRowClass(const QMetaObject* rowClass) { rowClassSlot() = rowClass; }

 private:
  static const QMetaObject*& rowClassSlot() {
    static const QMetaObject* cls = nullptr;
    return cls;
  }
};

class TKvVerticalViewFields : public TKvCustomViewFields {
  Q_OBJECT
 public:
  explicit TKvVerticalViewFields(TKvUIElement* view)
      : TKvCustomViewFields(view, &TKvCustomVerticalViewRow::staticMetaObject,
                            FieldFactory<TKvCustomVerticalViewRow>()) {}
  TKvCustomVerticalViewRow* Items(int index) const {
    return static_cast<TKvCustomVerticalViewRow*>(TCollection::Items(index));
  }
  TKvCustomVerticalViewRow* Add() { return static_cast<TKvCustomVerticalViewRow*>(TCollection::Add()); }
};
