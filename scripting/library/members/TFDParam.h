#pragma once
// A statement parameter of a query as scripts see it (class TFDParam). The
// parameter itself is no QObject and goes when the query's statement text
// changes, so the script object names it: each use finds it again in its
// query, and one that is gone is a clear error.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

class KvParam;
class KvQueryDataSet;

class TFDParam : public QObject {
  Q_OBJECT

 public:
  // The script object of the parameter `name` of `query`: one per query and
  // name, owned by the query. Raises the query's error when it has no such
  // parameter.
  static TFDParam* of(KvQueryDataSet* query, const QString& name);

  const QString& name() const { return m_name; }
  // The parameter now (the error of a missing one when the query dropped it).
  KvParam& param() const;

 private:
  TFDParam(KvQueryDataSet* query, const QString& name);
  QPointer<KvQueryDataSet> m_query;
  QString m_name;
};
