/*
 * Both page kinds share one base class, so a template can hold them in a single list and pick them
 * out by type. A page creates its child list in its constructor, passing itself as the owner, and
 * callers reach the list through a plain accessor. Margins and sizes are stored fields;
 * orientation is applied when the printed size is asked for, without rewriting the stored width
 * and height.
 */
#pragma once
// Pages of a template: report pages (paper and bands) and dialog pages (stored
// only; their controls are of any registered dialog-control class).

#include "platform/report/template/TKvReportBands.h"

// Adds no state of its own; it is the common type of the entries in a template's page list.
class TKvReportPageBase : public TKvReportComponent {
  Q_OBJECT
 public:
  explicit TKvReportPageBase(QObject* owner = nullptr) : TKvReportComponent(owner) {}
};

// A new page is portrait, 210 by 297, with margins of 10 on all four sides.
class TKvReportPage : public TKvReportPageBase {
  Q_OBJECT
  KV_PROP_RO(TKvReportObjectList*, Bands, "TKvReportObjectList", "")
  KV_PROP(double, BottomMargin, "", "")
  KV_PROP(double, LeftMargin, "", "")
  KV_PROP_D(KvReportEnums::TKvPageOrientation, Orientation, "poPortrait", "", "")
  KV_PROP(double, PaperHeight, "", "")
  KV_PROP(double, PaperWidth, "", "")
  KV_PROP(double, RightMargin, "", "")
  KV_PROP(double, TopMargin, "", "")
  KV_REPORT_FIELD(double, BottomMargin, 10)
  KV_REPORT_FIELD(double, LeftMargin, 10)
  KV_REPORT_FIELD(KvReportEnums::TKvPageOrientation, Orientation, KvReportEnums::poPortrait)
  KV_REPORT_FIELD(double, PaperHeight, 297)
  KV_REPORT_FIELD(double, PaperWidth, 210)
  KV_REPORT_FIELD(double, RightMargin, 10)
  KV_REPORT_FIELD(double, TopMargin, 10)
 public:
  Q_INVOKABLE explicit TKvReportPage(QObject* owner = nullptr);
  TKvReportObjectList* Bands() const { return bands_; }
  template <class T>
  T* AddBand(const QString& name, double height) {
    // The band is in the list before its name and height are set. The name is taken as given, with
    // no look at the other bands, so keeping names distinct is up to the caller.
    T* b = bands_->Add<T>();
    b->SetName(name);
    b->SetHeight(height);
    return b;
  }
  // Paper size as printed: portrait as given, landscape with the longer
  // side across.
  double PageWidth() const;
  double PageHeight() const;

 private:
  TKvReportObjectList* bands_;
};

// Base of dialog-page controls; the control classes are registered by the
// layer that shows them.
class TKvDialogControl : public TKvReportView {
  Q_OBJECT
  KV_PROP(QString, Parent, "", "")
  KV_REPORT_FIELD(QString, Parent, QString())
 public:
  Q_INVOKABLE explicit TKvDialogControl(QObject* owner = nullptr) : TKvReportView(owner) {}
};

// A new dialog is 300 wide and 200 high. The handler fields are strings that start empty, and this
// class only stores them.
class TKvDialogPage : public TKvReportPageBase {
  Q_OBJECT
  KV_PROP(QString, Caption, "", "")
  KV_PROP_RO(TKvReportObjectList*, Controls, "TKvReportObjectList", "")
  KV_PROP(int, Height, "", "")
  KV_PROP(QString, OnActivate, "", "")
  KV_PROP(QString, OnClick, "", "")
  KV_PROP(QString, OnDeactivate, "", "")
  KV_PROP(QString, OnHide, "", "")
  KV_PROP(QString, OnShow, "", "")
  KV_PROP(int, Width, "", "")
  KV_REPORT_FIELD(QString, Caption, QString())
  KV_REPORT_FIELD(int, Height, 200)
  KV_REPORT_FIELD(QString, OnActivate, QString())
  KV_REPORT_FIELD(QString, OnClick, QString())
  KV_REPORT_FIELD(QString, OnDeactivate, QString())
  KV_REPORT_FIELD(QString, OnHide, QString())
  KV_REPORT_FIELD(QString, OnShow, QString())
  KV_REPORT_FIELD(int, Width, 300)
 public:
  Q_INVOKABLE explicit TKvDialogPage(QObject* owner = nullptr);
  TKvReportObjectList* Controls() const { return controls_; }

 private:
  TKvReportObjectList* controls_;
};
