#pragma once
// Bands: horizontal strips of a page that print their objects once per
// occasion (title, page header and footer, each data row, group breaks,
// summary). A data band holds its own header, footer, group header/footer
// pairs (the n-th footer closes the n-th header; the first pair is the
// outermost group) and at most one detail data band.

#include "platform/report/template/TKvReportComponent.h"
#include "platform/report/template/TKvReportObjectList.h"

class TKvReportBand : public TKvReportComponent {
  Q_OBJECT
  KV_PROP(double, Height, "", "")
  KV_PROP_RO(TKvReportObjectList*, Objects, "TKvReportObjectList", "")
  KV_PROP(QString, OnAfterPrint, "", "")
  KV_PROP(QString, OnBeforePrint, "", "")
  KV_PROP_D(bool, StartNewPage, "False", "", "")
  KV_PROP_D(bool, Stretch, "False", "", "")
  KV_REPORT_FIELD(double, Height, 0)
  KV_REPORT_FIELD(QString, OnAfterPrint, QString())
  KV_REPORT_FIELD(QString, OnBeforePrint, QString())
  KV_REPORT_FIELD(bool, StartNewPage, false)
  KV_REPORT_FIELD(bool, Stretch, false)
 public:
  explicit TKvReportBand(QObject* owner = nullptr);
  TKvReportObjectList* Objects() const { return objects_; }
  template <class T>
  T* AddObject(const QString& name) {
    T* o = objects_->Add<T>();
    o->SetName(name);
    return o;
  }

 private:
  TKvReportObjectList* objects_;
};

class TKvReportTitle : public TKvReportBand {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TKvReportTitle(QObject* owner = nullptr) : TKvReportBand(owner) {}
};
class TKvPageHeader : public TKvReportBand {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TKvPageHeader(QObject* owner = nullptr) : TKvReportBand(owner) {}
};
class TKvPageFooter : public TKvReportBand {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TKvPageFooter(QObject* owner = nullptr) : TKvReportBand(owner) {}
};
class TKvReportSummary : public TKvReportBand {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TKvReportSummary(QObject* owner = nullptr) : TKvReportBand(owner) {}
};
// Printed before the first row and after the last row of its data band.
class TKvDataHeader : public TKvReportBand {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TKvDataHeader(QObject* owner = nullptr) : TKvReportBand(owner) {}
};
class TKvDataFooter : public TKvReportBand {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TKvDataFooter(QObject* owner = nullptr) : TKvReportBand(owner) {}
};
// Printed whenever the value of Condition changes between rows.
class TKvGroupHeader : public TKvReportBand {
  Q_OBJECT
  KV_PROP(QString, Condition, "", "")
  KV_REPORT_FIELD(QString, Condition, QString())
 public:
  Q_INVOKABLE explicit TKvGroupHeader(QObject* owner = nullptr) : TKvReportBand(owner) {}
};
class TKvGroupFooter : public TKvReportBand {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TKvGroupFooter(QObject* owner = nullptr) : TKvReportBand(owner) {}
};

// Printed once per row of its data set (by the template's data-set name).
class TKvDataBand : public TKvReportBand {
  Q_OBJECT
  KV_PROP_RO(TKvReportObjectList*, Bands, "TKvReportObjectList", "")
  KV_PROP(QString, DataSet, "", "")
  KV_PROP_D(KvReportEnums::TKvRangeBegin, RangeBegin, "rbFirst", "", "")
  KV_PROP_D(KvReportEnums::TKvRangeEnd, RangeEnd, "reLast", "", "")
  KV_PROP_D(int, RangeEndCount, "0", "", "")
  KV_REPORT_FIELD(QString, DataSet, QString())
  KV_REPORT_FIELD(KvReportEnums::TKvRangeBegin, RangeBegin, KvReportEnums::rbFirst)
  KV_REPORT_FIELD(KvReportEnums::TKvRangeEnd, RangeEnd, KvReportEnums::reLast)
  KV_REPORT_FIELD(int, RangeEndCount, 0)
 public:
  explicit TKvDataBand(QObject* owner = nullptr);
  TKvReportObjectList* Bands() const { return bands_; }
  template <class T>
  T* AddBand(const QString& name, double height) {
    T* b = bands_->Add<T>();
    b->SetName(name);
    b->SetHeight(height);
    return b;
  }
  TKvDataHeader* Header() const;
  TKvDataFooter* Footer() const;
  QList<TKvGroupHeader*> GroupHeaders() const { return bands_->OfType<TKvGroupHeader>(); }
  QList<TKvGroupFooter*> GroupFooters() const { return bands_->OfType<TKvGroupFooter>(); }
  TKvDataBand* Detail() const;

 private:
  TKvReportObjectList* bands_;
};

class TKvMasterData : public TKvDataBand {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TKvMasterData(QObject* owner = nullptr) : TKvDataBand(owner) {}
};
class TKvDetailData : public TKvDataBand {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit TKvDetailData(QObject* owner = nullptr) : TKvDataBand(owner) {}
};
