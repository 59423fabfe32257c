#pragma once
// Prepares a report template into pages of primitives. The caller binds data
// sets by the template's names (with range settings), gives the connection
// queries run on, sets outside variable values and installs the hooks; every
// expression is compiled before the first page.
//
//   KvReportEngine e(template);
//   e.bindDataSet("Faktury", &dataSet);
//   e.setConnection(&mainConnection);
//   std::unique_ptr<KvPreparedReport> pages = e.prepare();

#include "platform/report/engine/KvPreparedReport.h"
#include "platform/report/template/KvReportEnums.h"

#include <QtCore/QPointer>
#include <QtCore/QVariant>

#include <functional>
#include <memory>
#include <optional>

class KvConnection;
class KvDataSet;
class KvTableAdapter;
class QObject;
class TKvDialogPage;
class TKvReportTemplate;

struct KvReportDataBinding {
  KvDataSet* dataSet = nullptr;
  KvReportEnums::TKvRangeBegin rangeBegin = KvReportEnums::rbFirst;
  KvReportEnums::TKvRangeEnd rangeEnd = KvReportEnums::reLast;
  int rangeEndCount = 0;
  // A detail that follows its master in the data layer is fetched again at
  // once when the master moves (instead of after the adapter's delay).
  KvTableAdapter* adapter = nullptr;
};

struct KvReportHooks {
  // A name no field, variable or built-in knows, bare ("Imie") or qualified
  // by something that is no data set of the template ("Edit1.Text");
  // nullopt: unknown.
  std::function<std::optional<QVariant>(const QString& name)> unknownValue;
  // A script event of the template (procedure name, sender).
  std::function<void(const QString& procedure, QObject* sender)> scriptEvent;
  // Shows a dialog page; false cancels the report (nothing is prepared). Without
  // this hook dialog pages are skipped.
  std::function<bool(TKvDialogPage& page)> runDialog;
  // The prepared document, after its last page.
  std::function<void(KvPreparedReport& report)> endDocument;
  // Progress: pages begun and data rows printed so far, after each row and
  // each new page. False cancels: prepare() gives nullptr, nothing else.
  std::function<bool(int pages, int rows)> progress;
};

class KvReportEngine {
 public:
  explicit KvReportEngine(const TKvReportTemplate& report);
  ~KvReportEngine();

  // By the template's data-set name or user name (any case). A data set the
  // template does not list is an error.
  void bindDataSet(const QString& name, KvDataSet* dataSet);
  void bindDataSet(const QString& name, const KvReportDataBinding& binding);
  void setConnection(KvConnection* connection);
  // A value, used as it is (never parsed as an expression).
  void setVariable(const QString& name, const QVariant& value);
  KvReportHooks& hooks();

  // Runs the dialog pages, then prepares from the template, data sets and
  // variables as they are at that moment (a dialog may change query texts and
  // variables); every call starts afresh, so a report is prepared again for
  // preview, print and export. nullptr when a dialog page or the progress
  // hook cancelled. Raises EKvError for a template error (naming object, page
  // and position), a failing query (naming it) or an error while printing
  // ("[Memo3] na stronie 2: ...").
  std::unique_ptr<KvPreparedReport> prepare();

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
};
