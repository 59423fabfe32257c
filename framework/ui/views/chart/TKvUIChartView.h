/*
 * Stores the settings of a chart and reports edits to them, so that the element can be changed
 * before and after it is composed. Simple setters compare, store and then raise a light change;
 * series and data groups do the same through their collection, which knows the view. The category,
 * title and collection objects are created with the view and handed out by pointer, so callers
 * edit them in place. Once composed, the element also gives access to its runtime view and grid,
 * both null before that.
 */
#pragma once
// The page element of a chart view: one category field, value series and
// data groups of a data source drawn as a diagram. Composing builds a grid
// control with one level showing a TKvGridDBChartView, or, inside a grid
// view, a detail level (a tab) under that view's level, keyed by the
// master-detail fields of the data source.

#include "framework/core/model/TKvCollection.h"
#include "framework/core/model/TKvCollectionItem.h"
#include "framework/ui/views/KvViewPublish.h"
#include "framework/ui/views/KvViewTypes.h"
#include "framework/ui/views/TKvPlainViewFields.h"
#include "framework/ui/views/TKvUICustomView.h"

#include <QtCore/QPointer>

class KvGridLevel;
class TKvGrid;
class TKvGridDBChartView;
class TKvUIChartView;

namespace KvChartUi {
// Gives the namespace a Qt meta-object, which Q_ENUM_NS needs to make enum values known by name.
// The property declarations below write their defaults as such names, for example "dtColumn".
Q_NAMESPACE
enum TKvChartDiagramType { dtBar, dtStackedBar, dtLine, dtColumn, dtStackedColumn, dtArea, dtPie };
Q_ENUM_NS(TKvChartDiagramType)
enum TcxGridChartPartOrientation { cpoDefault, cpoHorizontal, cpoVertical };
Q_ENUM_NS(TcxGridChartPartOrientation)
enum TcxGridChartPartPosition { cppDefault, cppNone, cppLeft, cppTop, cppRight, cppBottom };
Q_ENUM_NS(TcxGridChartPartPosition)
enum TcxGridChartPartAlignment { cpaDefault, cpaStart, cpaCenter, cpaEnd };
Q_ENUM_NS(TcxGridChartPartAlignment)
}  // namespace KvChartUi

// The category field.
class TKvCategories : public TKvUICustomViewOptions {
  Q_OBJECT
  KV_PROP(QString, DisplayText, "", "")
  KV_PROP(QString, FieldName, "TFieldName", "")
  KV_PROP_D(KvView::TdxSortOrder, SortOrder, "soNone", "", "")
 public:
  // The options object belongs to one view, passed to the base; the setters below go through the
  // base's setReporting instead of assigning the field directly.
  explicit TKvCategories(TKvUICustomView* view) : TKvUICustomViewOptions(view) {}
  QString DisplayText() const { return displayText_; }
  void SetDisplayText(const QString& v) { setReporting(displayText_, v); }
  QString FieldName() const { return fieldName_; }
  void SetFieldName(const QString& v) { setReporting(fieldName_, v); }
  KvView::TdxSortOrder SortOrder() const { return sortOrder_; }
  void SetSortOrder(KvView::TdxSortOrder v) { setReporting(sortOrder_, v); }

 private:
  QString displayText_, fieldName_;
  KvView::TdxSortOrder sortOrder_ = KvView::soNone;
};

// The chart title.
class TKvUIGridChartTitle : public TKvUICustomOptions {
  Q_OBJECT
  KV_PROP_D(KvChartUi::TcxGridChartPartAlignment, Alignment, "cpaDefault", "", "")
  KV_PROP_D(KvChartUi::TcxGridChartPartPosition, Position, "cppDefault", "", "")
  KV_PROP(QString, Text, "", "")
 public:
  explicit TKvUIGridChartTitle(TKvUIElement* element) : TKvUICustomOptions(element) {}
  KvChartUi::TcxGridChartPartAlignment Alignment() const { return alignment_; }
  void SetAlignment(KvChartUi::TcxGridChartPartAlignment v) { setReporting(alignment_, v); }
  KvChartUi::TcxGridChartPartPosition Position() const { return position_; }
  void SetPosition(KvChartUi::TcxGridChartPartPosition v) { setReporting(position_, v); }
  QString Text() const { return text_; }
  void SetText(const QString& v) { setReporting(text_, v); }
  // Copies alignment, position and text from another title.
  void Assign(const QObject* source) override;

 private:
  KvChartUi::TcxGridChartPartAlignment alignment_ = KvChartUi::cpaDefault;
  KvChartUi::TcxGridChartPartPosition position_ = KvChartUi::cppDefault;
  QString text_;
};

// Base of the series and data-group items: a field shown with a text and an
// order; a change is a light change of the chart view.
class TKvChartItem : public TKvCollectionItem {
  Q_OBJECT
  KV_PROP(QString, DisplayText, "", "")
  KV_PROP(QString, FieldName, "TFieldName", "")
  KV_PROP_D(KvView::TdxSortOrder, SortOrder, "soNone", "", "")
 public:
  QString DisplayText() const { return displayText_; }
  void SetDisplayText(const QString& v) { set(displayText_, v); }
  QString FieldName() const { return fieldName_; }
  void SetFieldName(const QString& v) { set(fieldName_, v); }
  KvView::TdxSortOrder SortOrder() const { return sortOrder_; }
  void SetSortOrder(KvView::TdxSortOrder v) { set(sortOrder_, v); }
  void Assign(const QObject* source) override;

 protected:
  // Shared by the setters here and in derived items. An equal value returns early, so writing "A"
  // over "A" raises no change; the field is stored before the report, so whoever reacts reads the
  // new value.
  template <class T>
  void set(T& field, const T& value) {
    if (field == value) return;
    field = value;
    viewChanged();
  }
  // Looks up the view through the owning collection at the time of the change, so an item needs no
  // view of its own.
  void viewChanged();

 private:
  QString displayText_, fieldName_;
  KvView::TdxSortOrder sortOrder_ = KvView::soNone;
};

// A value series: a chart item with a format for its value captions in addition.
class TKvChartSerie : public TKvChartItem {
  Q_OBJECT
  KV_PROP(QString, ValueCaptionFormat, "", "")
 public:
  // Q_INVOKABLE puts the constructor in the meta-object, so a serie can also be created from its
  // class description.
  Q_INVOKABLE TKvChartSerie() = default;
  QString ValueCaptionFormat() const { return valueCaptionFormat_; }
  void SetValueCaptionFormat(const QString& v) { set(valueCaptionFormat_, v); }
  void Assign(const QObject* source) override;

 private:
  QString valueCaptionFormat_;
};

// Adds no properties to the base item; the separate type lets the data group collection create and
// return its own kind of item.
class TKvGridDBChartDataGroup : public TKvChartItem {
  Q_OBJECT
 public:
  Q_INVOKABLE TKvGridDBChartDataGroup() = default;
};

// A collection that remembers its chart view and reports adds, removals
// and item changes to it as light changes.
class TKvChartCollection : public TKvCollection {
  Q_OBJECT
 public:
  // `itemClass` and `factory` must describe the same item type, because the typed accessors of the
  // derived collections cast without checking.
  TKvChartCollection(TKvUIChartView* view, const QMetaObject* itemClass, ItemFactory factory);
  // Null once the view has been destroyed.
  TKvUIChartView* ChartView() const { return view_.data(); }

 protected:
  // Runs the base collection's own update first, then tells the view.
  void Update(TCollectionItem* item) override;

 private:
  // A guarded pointer: an update that arrives after the view is gone finds null and is dropped.
  QPointer<TKvUIChartView> view_;
};

class TKvChartSeries : public TKvChartCollection {
  Q_OBJECT
 public:
  explicit TKvChartSeries(TKvUIChartView* view)
      : TKvChartCollection(view, &TKvChartSerie::staticMetaObject, FactoryOf<TKvChartSerie>()) {}
  // The static cast holds because the constructor registers a factory for TKvChartSerie.
  TKvChartSerie* Add() { return static_cast<TKvChartSerie*>(TCollection::Add()); }
  TKvChartSerie* GetItem(int index) const { return static_cast<TKvChartSerie*>(TCollection::Items(index)); }
  // Copies the values into the item already at that index; `value` itself is not stored and stays
  // with the caller.
  void SetItem(int index, TKvChartSerie* value) { GetItem(index)->Assign(value); }
};

class TKvChartDataGroups : public TKvChartCollection {
  Q_OBJECT
 public:
  // Pairs the class description with the factory of the same type, which the casts below rely on.
  explicit TKvChartDataGroups(TKvUIChartView* view)
      : TKvChartCollection(view, &TKvGridDBChartDataGroup::staticMetaObject, FactoryOf<TKvGridDBChartDataGroup>()) {}
  TKvGridDBChartDataGroup* Add() { return static_cast<TKvGridDBChartDataGroup*>(TCollection::Add()); }
  TKvGridDBChartDataGroup* GetItem(int index) const {
    return static_cast<TKvGridDBChartDataGroup*>(TCollection::Items(index));
  }
};

// The definition half of the chart: it keeps the settings, while drawing is left to the runtime
// view. CreateLevelView is virtual, so a descendant can put another runtime view into the level.
class TKvUIChartView : public TKvUICustomView {
  Q_OBJECT
  KV_VIEW_ACTIVE("True")
  KV_VIEW_CAPTION
  KV_VIEW_DATASET
  KV_VIEW_FIELDS("TKvChartViewFields")
  KV_VIEW_READ_ONLY("True")
  KV_PROP(TKvCategories*, Categories, "", "")
  KV_PROP(TKvChartDataGroups*, DataGroups, "", "")
  KV_PROP_D(KvChartUi::TKvChartDiagramType, DiagramType, "dtColumn", "", "")
  KV_PROP_D(bool, GridMode, "True", "", "")
  KV_PROP_D(KvChartUi::TcxGridChartPartOrientation, LegendOrientation, "cpoDefault", "", "")
  KV_PROP_D(KvChartUi::TcxGridChartPartPosition, LegendPosition, "cppDefault", "", "")
  KV_PROP_D(bool, PopupMenu, "False", "", "")
  KV_PROP(TKvChartSeries*, Series, "", "")
  KV_PROP(TKvUIGridChartTitle*, Title, "", "")
  KV_PROP(QString, SyncWithView, "", "")

 public:
  // Invokable and with a default owner, so the element can be created through its meta-object.
  Q_INVOKABLE explicit TKvUIChartView(QObject* owner = nullptr);
  ~TKvUIChartView() override;
  QString GetClassDescription() const override { return QStringLiteral("ChartView"); }

  TKvCategories* Categories() const { return categories_; }
  void SetCategories(TKvCategories* v) { categories_ = v; }
  TKvChartDataGroups* DataGroups() const { return dataGroups_; }
  void SetDataGroups(TKvChartDataGroups* v) { dataGroups_ = v; }
  KvChartUi::TKvChartDiagramType DiagramType() const { return diagramType_; }
  void SetDiagramType(KvChartUi::TKvChartDiagramType v) { set(diagramType_, v); }
  bool GridMode() const { return gridMode_; }
  void SetGridMode(bool v) { set(gridMode_, v); }
  KvChartUi::TcxGridChartPartOrientation LegendOrientation() const { return legendOrientation_; }
  void SetLegendOrientation(KvChartUi::TcxGridChartPartOrientation v) { set(legendOrientation_, v); }
  KvChartUi::TcxGridChartPartPosition LegendPosition() const { return legendPosition_; }
  void SetLegendPosition(KvChartUi::TcxGridChartPartPosition v) { set(legendPosition_, v); }
  bool PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(bool v) { set(popupMenu_, v); }
  TKvChartSeries* Series() const { return series_; }
  void SetSeries(TKvChartSeries* v) { series_ = v; }
  TKvUIGridChartTitle* Title() const { return title_; }
  // Ignores its argument: the title object made by the constructor stays, and is changed through
  // Title().
  void SetTitle(TKvUIGridChartTitle*) {}
  QString SyncWithView() const { return syncWithView_; }
  // Stores the name of the table view that follows the chart; nothing is looked up here.
  void SetSyncWithView(const QString& v) { set(syncWithView_, v); }

  // The element's caption, then the title's text.
  void SetCaption(const QString& value) override;
  // Copies the chart's own properties (the source's series and data groups
  // replace this view's), then the view base's.
  void Assign(const QObject* source) override;
  TKvViewFieldsClass GetViewFieldsClass() const override { return KvViewFieldsClassOf<TKvChartViewFields>(); }

  // --- composing and the runtime side
  QObject* Compose(QObject* owner) override;
  // Called by Compose after the grid is known. `level` is the parent's level for a detail view and
  // null for a view with a grid of its own.
  virtual void CreateLevelView(TKvGrid* grid, KvGridLevel* level);
  void Link() override;
  void Unlink() override;
  void UpdateItems(bool) override {}
  TKvGridDBChartView* RuntimeView() const;
  // The grid control the view's level is in (its parent's for a detail level).
  TKvGrid* Grid() const;

 private:
  // The view's counterpart of the item setter: equal values are skipped, others are stored and
  // then reported as a light change.
  template <class T>
  void set(T& field, const T& value) {
    if (field == value) return;
    field = value;
    Changed(ectLight);
  }

  // This object, the two collections and the title have no initialiser here; the constructor must
  // create them, as SetCaption and Assign use them without a null check.
  TKvCategories* categories_;
  TKvChartDataGroups* dataGroups_;
  // The initial values of the simple settings match the defaults named in the property
  // declarations above, such as dtColumn and "True" for GridMode. Change both places together.
  KvChartUi::TKvChartDiagramType diagramType_ = KvChartUi::dtColumn;
  bool gridMode_ = true;
  KvChartUi::TcxGridChartPartOrientation legendOrientation_ = KvChartUi::cpoDefault;
  KvChartUi::TcxGridChartPartPosition legendPosition_ = KvChartUi::cppDefault;
  bool popupMenu_ = false;
  TKvChartSeries* series_;
  TKvUIGridChartTitle* title_;
  QString syncWithView_;
  // Guarded, because the grid can be destroyed before the element. Held as a plain widget and cast
  // back by Grid().
  QPointer<QWidget> grid_;
};
