#pragma once
// An aggregate of a dataset: an expression with SUM, COUNT, AVG, MIN or MAX
// over the visible rows, or, with a grouping level n > 0, over the rows that
// share the first n sort fields with the current row.

#include <QtCore/QObject>
#include <QtCore/QVariant>

#include <memory>

class KvDataSet;
class KvDataSetExpr;

class KvAggregate : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString AggregateName READ name WRITE setName)
  Q_PROPERTY(QString Expression READ expression WRITE setExpression)
  Q_PROPERTY(int GroupingLevel READ groupingLevel WRITE setGroupingLevel)
  Q_PROPERTY(QString IndexName READ indexName WRITE setIndexName)
  Q_PROPERTY(bool Active READ active WRITE setActive)
  Q_PROPERTY(QVariant Value READ value)

 public:
  explicit KvAggregate(KvDataSet* dataSet);
  ~KvAggregate() override;

  const QString& name() const { return m_name; }
  void setName(const QString& n) { m_name = n; }
  const QString& expression() const { return m_expression; }
  void setExpression(const QString& e);
  int groupingLevel() const { return m_groupingLevel; }
  void setGroupingLevel(int l);
  const QString& indexName() const { return m_indexName; }
  void setIndexName(const QString& n) { m_indexName = n; }
  bool active() const { return m_active; }
  void setActive(bool a);
  // Null while inactive, while the dataset's aggregates are off or closed.
  QVariant value() const;

  void invalidate() { m_valid = false; }
  // Forgets the compiled expression (the fields change with a close).
  void unprepare();
  // The dataset goes first.
  void detach() { m_dataSet = nullptr; }

 private:
  KvDataSet* m_dataSet;
  QString m_name, m_expression, m_indexName;
  int m_groupingLevel = 0;
  bool m_active = false;
  mutable std::unique_ptr<KvDataSetExpr> m_compiled;
  mutable bool m_valid = false;
  mutable QVariant m_value;
};
