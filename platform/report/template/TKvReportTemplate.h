#pragma once
// A report template: what is printed (pages of bands of objects) and from
// what (data sets, queries, variables), with a title and a script. The
// format marker and version are always stored; templates are read and
// written as bytes by the reports layer.

#include "platform/report/template/TKvReportData.h"
#include "platform/report/template/TKvReportPages.h"
#include "platform/report/template/TKvReportVariables.h"

class TKvReportTemplate : public TPersistent {
  Q_OBJECT
  KV_PROP_RO(TCollection*, DataSets, "TKvTemplateDataSets", "")
  KV_PROP(QString, Format, "", "")
  KV_PROP(int, FormatVersion, "", "")
  KV_PROP_RO(TKvReportObjectList*, Pages, "TKvReportObjectList", "")
  KV_PROP_RO(TCollection*, Queries, "TKvTemplateQueries", "")
  KV_PROP(QStringList, ScriptText, "TStrings", "")
  KV_PROP(QString, Title, "", "")
  KV_PROP_RO(TKvReportVariables*, Variables, "TKvReportVariables", "")
  KV_REPORT_FIELD(QString, Format, QString())
  KV_REPORT_FIELD(int, FormatVersion, 0)
  KV_REPORT_FIELD(QStringList, ScriptText, {})
  KV_REPORT_FIELD(QString, Title, QString())
 public:
  // The marker and the newest version this program writes and reads.
  static QString FormatMarker() { return QStringLiteral("KavrinReport"); }
  static constexpr int CurrentVersion = 1;

  Q_INVOKABLE explicit TKvReportTemplate(QObject* owner = nullptr);
  ~TKvReportTemplate() override;

  TCollection* DataSets() const { return dataSets_; }
  TCollection* Queries() const { return queries_; }
  TKvReportObjectList* Pages() const { return pages_; }
  TKvReportVariables* Variables() const { return variables_; }

  TKvTemplateDataSet* AddDataSet(const QString& name, const QString& userName);
  TKvTemplateQuery* AddQuery(const QString& name, const QString& sql);
  TKvTemplateDataSet* FindDataSet(const QString& name) const;  // by name or user name, any case
  TKvReportPage* AddPage(const QString& name);
  QList<TKvReportPage*> ReportPages() const { return pages_->OfType<TKvReportPage>(); }
  QList<TKvDialogPage*> DialogPages() const { return pages_->OfType<TKvDialogPage>(); }

  // A new template: one landscape report page named "Page1" (unique).
  static TKvReportTemplate* CreateNew(QObject* owner = nullptr);
  // A page name not used by another page ("Page<n>").
  QString UniquePageName() const;

 private:
  TCollection* dataSets_;
  TCollection* queries_;
  TKvReportObjectList* pages_;
  TKvReportVariables* variables_;
};

// Registers the template classes by their stored names (idempotent).
void KvRegisterReportTemplateClasses();
