/*
 * Defines the rows of a card view and the collection that makes them. A row adds four card
 * settings to the common view field and stores them silently, while the settings it inherits
 * report their changes to the view. The collection hands its item class and factory to the base,
 * which is what lets its accessors return the row type.
 */
#pragma once
// Rows of the card grid view.

#include "framework/ui/views/KvViewTypes.h"
#include "framework/ui/views/TKvCustomViewField.h"

class TKvCardViewField : public TKvCustomViewField {
  Q_OBJECT
  KV_PROP(QString, FieldName, "TFieldName", "")
  KV_PROP_D(bool, BeginsLayer, "False", "", "")
  KV_PROP_D(KvView::TcxGridCardViewRowKind, Kind, "rkData", "", "")
  KV_PROP_D(int, LayerIndex, "-1", "", "")
  KV_PROP_D(int, Width, "0", "", "")

 public:
  Q_INVOKABLE TKvCardViewField() = default;

  // The four card settings are stored as they come, with no change report.
  bool BeginsLayer() const { return beginsLayer_; }
  void SetBeginsLayer(bool v) { beginsLayer_ = v; }
  KvView::TcxGridCardViewRowKind Kind() const { return kind_; }
  void SetKind(KvView::TcxGridCardViewRowKind v) { kind_ = v; }
  int LayerIndex() const { return layerIndex_; }
  void SetLayerIndex(int v) { layerIndex_ = v; }
  int Width() const { return width_; }
  void SetWidth(int v) { width_ = v; }

  // The card settings are copied first, so they are in place when the base setters report to the
  // view. The base call runs for any source, so a field of another view kind still passes on the
  // common settings.
  void Assign(const QObject* source) override {
    if (auto* src = qobject_cast<const TKvCardViewField*>(source)) {
      beginsLayer_ = src->beginsLayer_;
      kind_ = src->kind_;
      layerIndex_ = src->layerIndex_;
      width_ = src->width_;
    }
    TKvCustomViewField::Assign(source);
  }

 private:
  bool beginsLayer_ = false;
  KvView::TcxGridCardViewRowKind kind_ = KvView::rkData;
  int layerIndex_ = -1;
  int width_ = 0;
};

class TKvCardViewFields : public TKvCustomViewFields {
  Q_OBJECT
 public:
  explicit TKvCardViewFields(TKvUIElement* view)
      : TKvCustomViewFields(view, &TKvCardViewField::staticMetaObject, FieldFactory<TKvCardViewField>()) {}
  // The cast relies on the item class and factory given to the constructor.
  TKvCardViewField* Items(int index) const { return static_cast<TKvCardViewField*>(TCollection::Items(index)); }
  TKvCardViewField* Add() { return static_cast<TKvCardViewField*>(TCollection::Add()); }
};
