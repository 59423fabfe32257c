#pragma once
// What report expressions can name, as numbered reads the expression engine
// reads through KvExprRow: fields of the bound data sets (by name or alias,
// bare or qualified "DS.Field" / DS."Field"), variables, Page#, TotalPages#,
// Line#, Date, Time, names the unknown-value hook answers, and running totals
// (SUM, COUNT, AVG, MIN, MAX over the rows a data band printed).

#include "platform/db/expr/KvExprRow.h"
#include "platform/db/expr/KvExprValue.h"
#include "platform/db/expr/KvExpression.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class KvDataSet;
class KvField;
class KvExprFunctionTable;
class TKvTemplateDataSet;
class TKvReportVariables;
class TKvReportBand;

// A compiled report expression and the reads it reads.
struct KvReportExpr {
  KvExpression expression;
  QSet<int> reads;
  bool usesTotalPages = false;
};

class KvReportScope : public KvExprFieldResolver {
 public:
  enum class SlotKind { Field, Variable, PageNo, TotalPages, LineNo, Date, Time, Unknown, Aggregate };
  struct Binding {
    QString name, userName;  // the template's names
    const TKvTemplateDataSet* def = nullptr;
    QPointer<KvDataSet> dataSet;  // null: not bound
  };
  struct Aggregate {
    QString function;                        // SUM, COUNT, AVG, MIN, MAX
    std::shared_ptr<KvReportExpr> argument;  // null for COUNT(*)
    QString argumentText;                    // as written, with the data sets it may read
    QString bandName;                        // the data band whose rows count ("" = the default)
    const TKvReportBand* owner = nullptr;    // the band whose object uses it
    QString objectName;                      // that object
    const TKvReportBand* counted = nullptr;  // resolved by the engine
    const TKvReportBand* resetBy = nullptr;  // the band whose start resets it (null: never)
    int count = 0;
    KvExprValue total, min, max;
    void reset();
    void add(const KvExprValue& v);
    QVariant value() const;
  };
  using UnknownValueHook = std::function<std::optional<QVariant>(const QString& name)>;

  KvReportScope();
  ~KvReportScope() override;

  // Data sets and queries of the template, in that order.
  int addBinding(const Binding& b);
  int bindingCount() const { return static_cast<int>(bindings_.size()); }
  Binding& binding(int i) { return bindings_[i]; }
  int findBinding(const QString& name) const;  // by name or user name, any case
  void setVariables(const TKvReportVariables* variables) { variables_ = variables; }
  void setUnknownValueHook(UnknownValueHook hook) { unknown_ = std::move(hook); }

  // Compiles one expression of an object; the bands' data sets named in
  // `preferred` are searched first for bare field names. Errors name the
  // object, its page and the position.
  std::shared_ptr<KvReportExpr> compile(const QString& text, const QString& objectName, const QString& pageName,
                                        const TKvReportBand* band, const QList<int>& preferred);
  QVariant evaluate(const KvReportExpr& e, const QHash<int, QVariant>* snapshot = nullptr) const;
  // The current values of the reads (for values filled in later); without
  // the totals when they are to be read later too.
  QHash<int, QVariant> snapshot(const QSet<int>& reads, bool withAggregates = true) const;

  std::vector<Aggregate>& aggregates() { return aggregates_; }
  // Compiles the template variables that are expressions (before the first page).
  void compileVariables();

  // Run state the reads read.
  int page = 0, totalPages = 0, line = 0;
  QDateTime started = QDateTime::currentDateTime();

  // KvExprFieldResolver
  int fieldIndex(const QString& name) const override;
  int qualifiedFieldIndex(const QString& qualifier, const QString& name) const override;
  KvExprType fieldType(int slot) const override;

  QVariant slotValue(int slot) const;
  SlotKind slotKind(int slot) const { return slots_[slot].kind; }

 private:
  struct Slot {
    SlotKind kind;
    int binding = -1;
    QString name;
    mutable QPointer<KvField> field;  // a field's last lookup (its data set's fields may be made again)
  };
  int slotFor(SlotKind kind, int binding, const QString& name) const;
  int aggregateSlot(const QString& function, const QString& argument, const QStringList& extra);
  QVariant variableValue(const QString& name) const;

  std::vector<Binding> bindings_;
  const TKvReportVariables* variables_ = nullptr;
  UnknownValueHook unknown_;
  std::unique_ptr<KvExprFunctionTable> functions_;
  mutable std::vector<Slot> slots_;
  mutable QHash<QString, int> slotIndex_;
  std::vector<Aggregate> aggregates_;
  mutable QHash<QString, std::shared_ptr<KvReportExpr>> variableExprs_;
  mutable QSet<QString> evaluatingVariables_;
  // While compiling: the data sets searched first, the reads read, the band.
  mutable QList<int> preferred_;
  mutable QSet<int>* recording_ = nullptr;
  const TKvReportBand* band_ = nullptr;
  QString object_, page_;
};
