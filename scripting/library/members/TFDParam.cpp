/*
 * Ties a script's parameter object to a query by name, reusing one object per name.
 */
#include "scripting/library/members/TFDParam.h"

#include "platform/db/conn/KvConnection.h"
#include "platform/db/conn/KvParam.h"
#include "platform/db/dataset/KvQueryDataSet.h"
#include "platform/script/KvScriptErrors.h"
#include "scripting/library/members/KvQuerySqlLines.h"

TFDParam::TFDParam(KvQueryDataSet* query, const QString& name) : QObject(query), m_query(query), m_name(name) {}

TFDParam* TFDParam::of(KvQueryDataSet* query, const QString& name) {
  // Looked up first: a missing name raises here, before an object is created.
  const KvParam& p = query->paramByName(name);
  for (QObject* child : query->children())
    if (auto* t = qobject_cast<TFDParam*>(child); t && t->m_name.compare(p.name(), Qt::CaseInsensitive) == 0) return t;
  return new TFDParam(query, p.name());
}

KvParam& TFDParam::param() const {
  if (!m_query) throw KvScriptError(QStringLiteral("Parametr [%1] należy do zwolnionego zapytania").arg(m_name));
  // Edited lines may change the parameters, so they go in before the lookup.
  KvQuerySqlLines::push(m_query);
  return m_query->paramByName(m_name);
}
