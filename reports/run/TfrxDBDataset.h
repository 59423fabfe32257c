#pragma once
// A data set as a report run binds it: the rows (a data set of the data
// layer), the name the template knows it by (component name and user name)
// and the range of rows to print. A run makes one per bound report data set;
// scripts make their own for the stream routines. It never owns the rows.

#include "platform/report/template/KvReportEnums.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

class KvDataSet;
class KvTableAdapter;

class TfrxDBDataset : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString Name READ Name WRITE SetName)
  Q_PROPERTY(QString UserName READ UserName WRITE SetUserName)
  Q_PROPERTY(KvReportEnums::TKvRangeBegin RangeBegin READ RangeBegin WRITE SetRangeBegin)
  Q_PROPERTY(KvReportEnums::TKvRangeEnd RangeEnd READ RangeEnd WRITE SetRangeEnd)
  Q_PROPERTY(int RangeEndCount READ RangeEndCount WRITE SetRangeEndCount)
  Q_PROPERTY(bool CloseDataSource READ CloseDataSource WRITE SetCloseDataSource)
 public:
  Q_INVOKABLE explicit TfrxDBDataset(QObject* owner = nullptr);

  QString Name() const { return objectName(); }
  void SetName(const QString& v) { setObjectName(v); }
  QString UserName() const { return userName_; }
  void SetUserName(const QString& v) { userName_ = v; }
  KvDataSet* DataSet() const;
  void SetDataSet(KvDataSet* v);
  KvReportEnums::TKvRangeBegin RangeBegin() const { return rangeBegin_; }
  void SetRangeBegin(KvReportEnums::TKvRangeBegin v) { rangeBegin_ = v; }
  KvReportEnums::TKvRangeEnd RangeEnd() const { return rangeEnd_; }
  void SetRangeEnd(KvReportEnums::TKvRangeEnd v) { rangeEnd_ = v; }
  int RangeEndCount() const { return rangeEndCount_; }
  void SetRangeEndCount(int v) { rangeEndCount_ = v; }
  // Whether the rows are closed when the report ends (off for providers' rows).
  bool CloseDataSource() const { return closeDataSource_; }
  void SetCloseDataSource(bool v) { closeDataSource_ = v; }
  // A detail that follows its master through its update adapter goes with it,
  // so the report reads the detail rows of each master row at once.
  KvTableAdapter* Adapter() const;
  void SetAdapter(KvTableAdapter* v);
  // Rows were given and are gone since (their provider was freed).
  bool RowsGone() const { return hadRows_ && dataSet_.isNull(); }

 private:
  QString userName_;
  QPointer<KvDataSet> dataSet_;
  QPointer<KvTableAdapter> adapter_;
  KvReportEnums::TKvRangeBegin rangeBegin_ = KvReportEnums::rbFirst;
  KvReportEnums::TKvRangeEnd rangeEnd_ = KvReportEnums::reLast;
  int rangeEndCount_ = 0;
  bool closeDataSource_ = true;
  bool hadRows_ = false;
};
