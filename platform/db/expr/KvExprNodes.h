#pragma once
// The compiled tree of an expression (internal to the engine). Each node
// evaluates itself against a context; the parser builds the tree and folds
// the parts that do not depend on the row.

#include "platform/db/expr/KvExprLike.h"
#include "platform/db/expr/KvExprOps.h"
#include "platform/db/expr/KvExprValue.h"

#include <QtCore/QString>

#include <memory>
#include <optional>
#include <vector>

class KvExprRow;
class KvExprRowRange;
struct KvExprFunction;

struct KvExprContext {
  const KvExprRow *row = nullptr;
  // Set while an aggregate expression is evaluated over a range.
  const KvExprRowRange *range = nullptr;
  int first = 0;
  int count = 0;
  quint64 evaluation = 0;  // number of this evaluation, for constant functions
};

class KvExprNode {
public:
  explicit KvExprNode(int position) : m_position(position) {}
  virtual ~KvExprNode() = default;
  KvExprNode(const KvExprNode &) = delete;
  KvExprNode &operator=(const KvExprNode &) = delete;

  virtual KvExprValue eval(const KvExprContext &c) const = 0;
  // The value as a condition: True, False or Null (unknown). Conditions
  // compute it without building a value.
  virtual std::optional<bool> test(const KvExprContext &c) const;
  // Same result for every row and every evaluation given literal children:
  // the parser may fold the node into a literal.
  virtual bool pure() const { return true; }
  virtual bool isLiteral() const { return false; }

  int position() const { return m_position; }
  KvExprType type() const { return m_type; }
  void setType(KvExprType t) { m_type = t; }
  // Levels of the tree below and including this node (a leaf has 1); the
  // parser keeps it bounded so that evaluation cannot exhaust the stack.
  int height() const { return m_height; }
  void setHeight(int h) { m_height = h; }

private:
  int m_position;
  int m_height = 1;
  KvExprType m_type = KvExprType::Unknown;
};
using KvExprNodePtr = std::unique_ptr<KvExprNode>;

// Evaluates a condition operand: Null, or a Boolean (other types converted).
std::optional<bool> kvExprTruthConverted(const KvExprValue &v);
inline std::optional<bool> kvExprTruth(const KvExprValue &v) {
  if (v.type == KvExprType::Boolean) return v.b;
  if (v.type == KvExprType::Null) return std::nullopt;
  return kvExprTruthConverted(v);
}

// Base of the nodes whose value is a condition (comparisons, AND/OR/NOT, LIKE,
// IN, IS NULL, BETWEEN): they implement test() and eval() follows from it.
class KvExprCondition : public KvExprNode {
public:
  explicit KvExprCondition(int position) : KvExprNode(position) { setType(KvExprType::Boolean); }
  KvExprValue eval(const KvExprContext &c) const final;
};

class KvExprLiteral final : public KvExprNode {
public:
  KvExprLiteral(int position, KvExprValue value);
  KvExprValue eval(const KvExprContext &) const override { return m_value; }
  bool isLiteral() const override { return true; }
  const KvExprValue &value() const { return m_value; }

private:
  KvExprValue m_value;
};

class KvExprField final : public KvExprNode {
public:
  KvExprField(int position, QString name, int index, KvExprType declared);
  KvExprValue eval(const KvExprContext &c) const override;
  bool pure() const override { return false; }

private:
  QString m_name;
  int m_index;
};

class KvExprNegate final : public KvExprNode {
public:
  KvExprNegate(int position, KvExprNodePtr operand) : KvExprNode(position), m_operand(std::move(operand)) {}
  KvExprValue eval(const KvExprContext &c) const override;

private:
  KvExprNodePtr m_operand;
};

class KvExprNot final : public KvExprCondition {
public:
  KvExprNot(int position, KvExprNodePtr operand);
  std::optional<bool> test(const KvExprContext &c) const override;

private:
  KvExprNodePtr m_operand;
};

class KvExprArithmeticNode final : public KvExprNode {
public:
  KvExprArithmeticNode(int position, KvExprArith op, KvExprNodePtr left, KvExprNodePtr right);
  KvExprValue eval(const KvExprContext &c) const override;

private:
  KvExprArith m_op;
  KvExprNodePtr m_left, m_right;
};

class KvExprConcat final : public KvExprNode {
public:
  KvExprConcat(int position, KvExprNodePtr left, KvExprNodePtr right);
  KvExprValue eval(const KvExprContext &c) const override;

private:
  KvExprNodePtr m_left, m_right;
};

enum class KvExprCompareOp : unsigned char { Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual };

class KvExprCompare final : public KvExprCondition {
public:
  KvExprCompare(int position, KvExprCompareOp op, KvExprNodePtr left, KvExprNodePtr right, Qt::CaseSensitivity cs,
                bool partial);
  std::optional<bool> test(const KvExprContext &c) const override;

private:
  KvExprCompareOp m_op;
  KvExprNodePtr m_left, m_right;
  const KvExprValue *m_rightLiteral = nullptr;  // m_right's value when it is a literal
  Qt::CaseSensitivity m_cs;
  bool m_partial;
};

class KvExprLogical final : public KvExprCondition {
public:
  enum Op { And, Or };
  KvExprLogical(int position, Op op, KvExprNodePtr left, KvExprNodePtr right);
  std::optional<bool> test(const KvExprContext &c) const override;

private:
  Op m_op;
  KvExprNodePtr m_left, m_right;
};

class KvExprLikeNode final : public KvExprCondition {
public:
  // A literal pattern (and escape) is prepared here once.
  KvExprLikeNode(int position, KvExprNodePtr subject, KvExprNodePtr pattern, KvExprNodePtr escape, bool negated,
                 Qt::CaseSensitivity cs);
  std::optional<bool> test(const KvExprContext &c) const override;

private:
  static std::optional<QChar> escapeChar(const KvExprValue &v);
  KvExprNodePtr m_subject, m_pattern, m_escape;
  std::optional<KvExprLike> m_prepared;
  bool m_negated;
  Qt::CaseSensitivity m_cs;
};

class KvExprIn final : public KvExprCondition {
public:
  KvExprIn(int position, KvExprNodePtr subject, std::vector<KvExprNodePtr> items, bool negated,
           Qt::CaseSensitivity cs);
  std::optional<bool> test(const KvExprContext &c) const override;

private:
  KvExprNodePtr m_subject;
  std::vector<KvExprNodePtr> m_items;
  bool m_negated;
  Qt::CaseSensitivity m_cs;
};

class KvExprIsNull final : public KvExprCondition {
public:
  KvExprIsNull(int position, KvExprNodePtr operand, bool negated);
  std::optional<bool> test(const KvExprContext &c) const override;

private:
  KvExprNodePtr m_operand;
  bool m_negated;
};

class KvExprBetween final : public KvExprCondition {
public:
  KvExprBetween(int position, KvExprNodePtr subject, KvExprNodePtr low, KvExprNodePtr high, bool negated,
                Qt::CaseSensitivity cs);
  std::optional<bool> test(const KvExprContext &c) const override;

private:
  KvExprNodePtr m_subject, m_low, m_high;
  bool m_negated;
  Qt::CaseSensitivity m_cs;
};

// The value of a constant function within one evaluation; calls of the same
// function without arguments share one, so it runs once however often named.
struct KvExprCallCache {
  quint64 evaluation = 0;
  KvExprValue value;
};

// Built-in scalar functions.
enum class KvExprBuiltin : unsigned char {
  Upper, Lower, Trim, LTrim, RTrim, Substring, Length, Iif, Coalesce, Year, Month, Day, Hour, Minute, Second,
  Abs, Now, CurrentDate, CurrentTime
};

class KvExprBuiltinCall final : public KvExprNode {
public:
  // `clock`: the reading of the clock shared by the clock functions of one
  // expression (GETDATE, CURRENT_DATE, ... agree within an evaluation).
  KvExprBuiltinCall(int position, KvExprBuiltin fn, std::vector<KvExprNodePtr> args,
                    std::shared_ptr<KvExprCallCache> clock = nullptr);
  KvExprValue eval(const KvExprContext &c) const override;
  bool pure() const override;

private:
  KvExprValue clock(const KvExprContext &c) const;
  KvExprBuiltin m_fn;
  std::vector<KvExprNodePtr> m_args;
  std::shared_ptr<KvExprCallCache> m_clock;
};

class KvExprRegisteredCall final : public KvExprNode {
public:
  KvExprRegisteredCall(int position, std::shared_ptr<const KvExprFunction> fn, std::vector<KvExprNodePtr> args,
                       std::shared_ptr<KvExprCallCache> cache);
  KvExprValue eval(const KvExprContext &c) const override;
  bool pure() const override { return false; }

private:
  KvExprValue call(const KvExprContext &c) const;
  std::shared_ptr<const KvExprFunction> m_fn;
  std::vector<KvExprNodePtr> m_args;
  std::shared_ptr<KvExprCallCache> m_cache;
};

enum class KvExprAggregateKind : unsigned char { Sum, Count, Avg, Min, Max };

class KvExprAggregate final : public KvExprNode {
public:
  // `argument` null for COUNT(*).
  KvExprAggregate(int position, KvExprAggregateKind kind, QString name, KvExprNodePtr argument,
                  Qt::CaseSensitivity cs);
  KvExprValue eval(const KvExprContext &c) const override;
  bool pure() const override { return false; }

private:
  KvExprAggregateKind m_kind;
  QString m_name;
  KvExprNodePtr m_argument;
  Qt::CaseSensitivity m_cs;
};
