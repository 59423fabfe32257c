/*
 * Translates between field names and aliases by scanning the alias lines, where the first match
 * wins, and builds query parameters inside the query's own collection.
 */
#include "platform/report/template/TKvReportData.h"

QString TKvTemplateDataSet::AliasOf(const QString& field) const {
  for (const QString& line : m_FieldAliases) {
    const int eq = line.indexOf(QLatin1Char('='));
    // Splits at the first equals sign and trims both sides: "CITY = Miasto" answers "Miasto" for
    // "city". Lines without the sign, or starting with it, are skipped.
    if (eq > 0 && line.left(eq).trimmed().compare(field, Qt::CaseInsensitive) == 0) return line.mid(eq + 1).trimmed();
  }
  return QString();
}

QString TKvTemplateDataSet::FieldOfAlias(const QString& alias) const {
  for (const QString& line : m_FieldAliases) {
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq > 0 && line.mid(eq + 1).trimmed().compare(alias, Qt::CaseInsensitive) == 0) return line.left(eq).trimmed();
  }
  return alias;
}

TKvTemplateQuery::TKvTemplateQuery()
    : params_(new TCollection(this, &TKvQueryParam::staticMetaObject, TCollection::FactoryOf<TKvQueryParam>())) {}

TKvQueryParam* TKvTemplateQuery::AddParam(const QString& name, KvReportEnums::TKvParamType type,
                                          const QString& expression) {
  auto* p = static_cast<TKvQueryParam*>(params_->Add());
  p->SetName(name);
  p->SetDataType(type);
  p->SetExpression(expression);
  return p;
}
