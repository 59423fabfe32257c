/*
 * Keeps a script's line list and a query's statement in step, using the text last exchanged,
 * stored on the list, to tell which side has changed.
 */
#include "scripting/library/members/KvQuerySqlLines.h"

#include "platform/db/conn/KvConnection.h"
#include "platform/db/dataset/KvQueryDataSet.h"
#include "platform/script/KvScriptLists.h"

namespace {
const char kSqlList[] = "kvScriptSQL";
const char kSqlSynced[] = "kvScriptSQLSynced";

KvScriptStringList* existing(KvQueryDataSet* q) {
  return q->findChild<KvScriptStringList*>(QLatin1String(kSqlList), Qt::FindDirectChildrenOnly);
}
}  // namespace

namespace KvQuerySqlLines {

void push(KvQueryDataSet* q) {
  KvScriptStringList* l = existing(q);
  if (!l) return;
  const QString text = l->text();
  // Unedited lines are not sent, so they cannot overwrite a statement set from C++.
  if (text == l->property(kSqlSynced).toString()) return;
  l->setProperty(kSqlSynced, text);
  q->setSQL(text);
}

KvScriptStringList* lines(KvQueryDataSet* q) {
  KvScriptStringList* l = existing(q);
  if (!l) {
    l = new KvScriptStringList;
    l->setObjectName(QLatin1String(kSqlList));
    l->setParent(q);
  }
  // A new list has empty text and no synced text, so it counts as unchanged and takes over the
  // query's statement.
  if (l->text() == l->property(kSqlSynced).toString() && l->text() != q->sql()) {
    l->setText(q->sql());
    l->setProperty(kSqlSynced, l->text());
  }
  return l;
}

}  // namespace KvQuerySqlLines
