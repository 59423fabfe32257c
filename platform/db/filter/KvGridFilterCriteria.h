#pragma once
// The filter of a grid: an AND/OR tree of conditions on columns. It is kept
// as a tree for the user (filter bar, drop-downs, builder) and handed on as a
// text of the dataset expression language, so the same rows pass whether the
// grid filters in memory or the provider filters the query. Values are always
// printed as literals (texts in quotes with doubled quotes, dates in {d ...}),
// so a typed value can never leave its literal; field names are always
// "quoted" with doubled quotes.

#include <QtCore/QString>
#include <QtCore/QVariant>

#include <vector>

enum class KvGridFilterOp {
  Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual,
  Like, NotLike, Contains, NotContains, BeginsWith, EndsWith,
  Blank, NonBlank, InList, NotInList, Between, NotBetween,
  Expression  // `expression` holds a condition of the expression language
};

struct KvGridFilterCondition {
  QString fieldName;
  KvGridFilterOp op = KvGridFilterOp::Equal;
  QVariant value;        // the value; Between: the lower bound
  QVariant value2;       // Between: the upper bound
  QVariantList values;   // InList
  QString expression;    // Expression
  QString displayText;   // what the filter bar shows for the value (optional)
  bool operator==(const KvGridFilterCondition& o) const;
};

class KvGridFilterNode {
 public:
  enum class Kind { Condition, And, Or };
  Kind kind = Kind::And;
  bool negated = false;
  KvGridFilterCondition condition;          // Kind::Condition
  std::vector<KvGridFilterNode> children;   // And / Or

  static KvGridFilterNode makeCondition(const KvGridFilterCondition& c);
  static KvGridFilterNode makeGroup(Kind kind, std::vector<KvGridFilterNode> children = {});
  bool isEmpty() const { return kind != Kind::Condition && children.empty(); }
  bool operator==(const KvGridFilterNode& o) const;
};

class KvGridFilterCriteria {
 public:
  KvGridFilterNode& root() { return m_root; }
  const KvGridFilterNode& root() const { return m_root; }
  bool isEmpty() const { return m_root.isEmpty(); }
  void clear() { m_root = KvGridFilterNode::makeGroup(KvGridFilterNode::Kind::And); }

  // The conditions on one column (the drop-down filter of that column):
  // replaces every top-level condition on `fieldName` with `conditions`,
  // joined by OR when there are several; none removes the column's filter.
  void setColumnFilter(const QString& fieldName, const std::vector<KvGridFilterCondition>& conditions);
  void removeColumnFilter(const QString& fieldName);
  bool hasColumnFilter(const QString& fieldName) const;

  // The expression text ("" for no filter).
  QString toText() const;
  // Reads a text printed by toText (or written by hand in the same forms).
  // A part that is no plain condition on a field becomes an Expression
  // condition holding that part. Raises EKvExprError for a syntax error.
  static KvGridFilterCriteria fromText(const QString& text);

  // Single pieces, for the filter bar and tests.
  static QString literal(const QVariant& value);
  static QString fieldRef(const QString& fieldName);
  static QString conditionText(const KvGridFilterCondition& c);
  // What the filter bar shows: "NAZWA zawiera 'x' i ...".
  QString displayText() const;

 private:
  KvGridFilterNode m_root = KvGridFilterNode::makeGroup(KvGridFilterNode::Kind::And);
};
