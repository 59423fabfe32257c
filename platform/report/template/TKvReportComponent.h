#pragma once
// Base of the named things of a report template (pages, bands, objects).

#include "platform/base/meta/KvMeta.h"
#include "platform/base/meta/TPersistent.h"
#include "platform/report/template/KvReportEnums.h"

class TKvReportComponent : public TPersistent {
  Q_OBJECT
  KV_PROP(QString, Name, "TComponentName", "")
  KV_REPORT_FIELD(QString, Name, QString())
 public:
  explicit TKvReportComponent(QObject* owner = nullptr) : TPersistent(owner) {}
};

// A component with a box, in millimetres from its container's top left;
// OnBeforePrint and OnAfterPrint name script procedures run (with it as
// sender) once before and once after each time it prints.
class TKvReportView : public TKvReportComponent {
  Q_OBJECT
  KV_PROP(double, Height, "", "")
  KV_PROP(double, Left, "", "")
  KV_PROP(QString, OnAfterPrint, "", "")
  KV_PROP(QString, OnBeforePrint, "", "")
  KV_PROP(double, Top, "", "")
  KV_PROP(double, Width, "", "")
  KV_REPORT_FIELD(double, Height, 0)
  KV_REPORT_FIELD(double, Left, 0)
  KV_REPORT_FIELD(QString, OnAfterPrint, QString())
  KV_REPORT_FIELD(QString, OnBeforePrint, QString())
  KV_REPORT_FIELD(double, Top, 0)
  KV_REPORT_FIELD(double, Width, 0)
 public:
  explicit TKvReportView(QObject* owner = nullptr) : TKvReportComponent(owner) {}
};
