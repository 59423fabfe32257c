#pragma once
// The template's data: data sets known by component name and user name (with
// field aliases "FIELD=Alias"; an alias "-" hides the field) and queries run
// by the engine on the caller's connection, with typed parameters whose
// values are expressions.

#include "platform/base/meta/KvMeta.h"
#include "platform/base/meta/TCollection.h"
#include "platform/report/template/KvReportEnums.h"

#include <QtCore/QStringList>

class TKvTemplateDataSet : public TCollectionItem {
  Q_OBJECT
  KV_PROP(QStringList, FieldAliases, "TStrings", "")
  KV_PROP(QString, Name, "TComponentName", "")
  KV_PROP(QString, UserName, "", "")
  KV_REPORT_FIELD(QStringList, FieldAliases, {})
  KV_REPORT_FIELD(QString, Name, QString())
  KV_REPORT_FIELD(QString, UserName, QString())
 public:
  Q_INVOKABLE TKvTemplateDataSet() = default;
  // The alias of a field ("" when none); hidden fields answer "-".
  QString AliasOf(const QString& field) const;
  // The field an alias names (case-insensitive), else the name itself.
  QString FieldOfAlias(const QString& alias) const;
};

class TKvQueryParam : public TCollectionItem {
  Q_OBJECT
  KV_PROP_D(KvReportEnums::TKvParamType, DataType, "ptString", "", "")
  KV_PROP(QString, Expression, "", "")
  KV_PROP(QString, Name, "", "")
  KV_REPORT_FIELD(KvReportEnums::TKvParamType, DataType, KvReportEnums::ptString)
  KV_REPORT_FIELD(QString, Expression, QString())
  KV_REPORT_FIELD(QString, Name, QString())
 public:
  Q_INVOKABLE TKvQueryParam() = default;
};

class TKvTemplateQuery : public TKvTemplateDataSet {
  Q_OBJECT
  KV_PROP_RO(TCollection*, Params, "TKvQueryParams", "")
  KV_PROP(QString, SQL, "", "")
  KV_REPORT_FIELD(QString, SQL, QString())
 public:
  Q_INVOKABLE TKvTemplateQuery();
  TCollection* Params() const { return params_; }
  TKvQueryParam* AddParam(const QString& name, KvReportEnums::TKvParamType type, const QString& expression);

 private:
  TCollection* params_;
};
