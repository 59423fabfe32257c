/*
 * Resolves the names in report expressions to numbered slots at compile time and reads the slots'
 * current values at evaluation. compile() sets the search order, band and recording set as member
 * state; the expression compiler then calls back into the resolver methods and the aggregate hook,
 * which register slots. evaluate() reads those slots through a row that prefers a snapshot to live
 * values. Bindings, variables and the unknown-value hook must be set before compile(), because
 * names are looked up there. Slots are only appended, so a number stays valid as long as the
 * scope. Const methods also change the caches and the recursion guard, so one scope must not be
 * used by two threads at once.
 */
#include "platform/report/engine/KvReportScope.h"

#include "platform/base/KvError.h"
#include "platform/base/KvVariant.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvField.h"
#include "platform/db/expr/KvExprConvert.h"
#include "platform/db/expr/KvExprError.h"
#include "platform/db/expr/KvExprFieldType.h"
#include "platform/db/expr/KvExprFunctionTable.h"
#include "platform/db/expr/KvExprOps.h"
#include "platform/report/engine/KvReportFunctions.h"
#include "platform/report/template/TKvReportData.h"
#include "platform/report/template/TKvReportVariables.h"

namespace {

bool isWord(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

// The expression engine's own comparison and checked arithmetic: totals
// widen to decimals instead of wrapping and raise its overflow error.
int compareValues(const KvExprValue& a, const KvExprValue& b) { return kvExprCompare(a, b, Qt::CaseSensitive); }

KvExprValue addValues(const KvExprValue& a, const KvExprValue& b) {
  // A Null total means nothing was added yet, so the first value is taken as it is, type included:
  // 5 and then 7 gives 5, then 12.
  if (a.isNull()) return b;
  return kvExprArithmetic(KvExprArith::Add, a, b);
}

}  // namespace

// ---- aggregates ----------------------------------------------------------

void KvReportScope::Aggregate::reset() {
  // The count must go back together with the values: add() recognises the first value by it, and
  // value() an empty run.
  count = 0;
  total = min = max = KvExprValue::null();
}

// Expects the function name in upper case, as aggregateSlot() stores it. COUNT without an argument
// counts every call, with one only values that are not Null. The others skip Null entirely, so it
// does not weigh in an average: 4, Null, 8 gives count 2 and total 12.
void KvReportScope::Aggregate::add(const KvExprValue& v) {
  if (function == QLatin1String("COUNT")) {
    if (!argument || !v.isNull()) ++count;
    return;
  }
  if (v.isNull()) return;
  ++count;
  if (function == QLatin1String("SUM") || function == QLatin1String("AVG")) {
    if (!kvExprIsNumeric(v.type)) throw EKvExprError::evaluation(QStringLiteral("%1 wymaga liczb").arg(function));
    total = addValues(total, v);
  } else if (function == QLatin1String("MIN")) {
    // The count is already raised, so 1 marks the first value, which is taken without comparing it
    // with the Null left by reset().
    if (count == 1 || compareValues(v, min) < 0) min = v;
  } else if (function == QLatin1String("MAX")) {
    if (count == 1 || compareValues(v, max) > 0) max = v;
  }
}

QVariant KvReportScope::Aggregate::value() const {
  if (function == QLatin1String("COUNT")) return count;
  // Over no values COUNT gives 0 and the others Null, which also keeps AVG from dividing by zero.
  if (count == 0) return kvNull();
  if (function == QLatin1String("SUM")) return kvExprToVariant(total);
  if (function == QLatin1String("MIN")) return kvExprToVariant(min);
  if (function == QLatin1String("MAX")) return kvExprToVariant(max);
  // AVG: exact for decimals, to the division scale.
  if (total.type == KvExprType::Float) return total.f / count;
  // An integer total becomes a decimal of scale 0 first, so 3 over 2 is a decimal division and is
  // not cut to 1.
  const KvDecimal sum = total.type == KvExprType::Integer ? KvDecimal::fromScaled(total.i, 0) : total.d;
  return kvExprToVariant(KvExprValue::decimal(sum / KvDecimal::fromScaled(count, 0)));
}

// ---- scope ----------------------------------------------------------------

KvReportScope::KvReportScope() : functions_(kvReportFunctions()) {}
KvReportScope::~KvReportScope() = default;

// The returned index is stored in slots and used in the preferred lists, so the order of bindings
// must not change afterwards.
int KvReportScope::addBinding(const Binding& b) {
  bindings_.push_back(b);
  return static_cast<int>(bindings_.size()) - 1;
}

// The earliest binding wins when several match.
int KvReportScope::findBinding(const QString& name) const {
  for (size_t i = 0; i < bindings_.size(); ++i)
    if (bindings_[i].name.compare(name, Qt::CaseInsensitive) == 0 ||
        bindings_[i].userName.compare(name, Qt::CaseInsensitive) == 0)
      return static_cast<int>(i);
  return -1;
}

// One slot per kind, binding and name in any case: field Imie of binding 2 has the key "0:2:IMIE".
// Kinds without a data set pass -1 as binding; an aggregate passes its index in aggregates_, which
// gives each its own slot.
int KvReportScope::slotFor(SlotKind kind, int binding, const QString& name) const {
  const QString key = QString::number(int(kind)) + QLatin1Char(':') + QString::number(binding) + QLatin1Char(':') +
                      name.toUpper();
  int slot = slotIndex_.value(key, -1);
  if (slot < 0) {
    slots_.push_back(Slot{kind, binding, name});
    slot = static_cast<int>(slots_.size()) - 1;
    slotIndex_.insert(key, slot);
  }
  // Done for slots found in the index too, since a second expression naming the same field needs
  // it among its own reads.
  if (recording_) recording_->insert(slot);
  return slot;
}

// The first match wins, in the order data sets, variables, built-in names, hook. A field or
// variable called Date therefore hides the built-in Date.
int KvReportScope::fieldIndex(const QString& name) const {
  // With four bindings and preferred {2}, the search order is 2, 0, 1, 3.
  QList<int> order = preferred_;
  for (int i = 0; i < bindingCount(); ++i)
    if (!order.contains(i)) order << i;
  for (int i : order) {
    const Binding& b = bindings_[i];
    // An unbound data set is passed over here, while naming it as a qualifier is an error.
    if (!b.dataSet) continue;
    const QString field = b.def ? b.def->FieldOfAlias(name) : name;
    // The slot keeps the field's own name, so an alias and the field it stands for share one slot.
    if (b.dataSet->findField(field)) return slotFor(SlotKind::Field, i, b.dataSet->findField(field)->fieldName());
  }
  if (variables_) {
    const int v = variables_->IndexOf(name);
    if (v >= 0 && !variables_->Variable(v)->IsCategory()) return slotFor(SlotKind::Variable, -1, name);
  }
  if (isWord(name, "Page#")) return slotFor(SlotKind::PageNo, -1, name);
  if (isWord(name, "TotalPages#")) return slotFor(SlotKind::TotalPages, -1, name);
  if (isWord(name, "Line#")) return slotFor(SlotKind::LineNo, -1, name);
  if (isWord(name, "Date")) return slotFor(SlotKind::Date, -1, name);
  if (isWord(name, "Time")) return slotFor(SlotKind::Time, -1, name);
  // Here the hook's answer only proves the name is known; the value is dropped and asked for again
  // at each read. The hook must therefore recognise its names already while compiling.
  if (unknown_ && unknown_(name).has_value()) return slotFor(SlotKind::Unknown, -1, name);
  return -1;
}

int KvReportScope::qualifiedFieldIndex(const QString& qualifier, const QString& name) const {
  const int i = findBinding(qualifier);
  if (i < 0) {
    // "Edit1.Text": a property of something outside, when the hook knows it.
    const QString qualified = qualifier + QLatin1Char('.') + name;
    if (unknown_ && unknown_(qualified).has_value()) return slotFor(SlotKind::Unknown, -1, qualified);
    return -1;
  }
  const Binding& b = bindings_[i];
  // A listed data set never falls through to the hook, and raising here tells a missing binding
  // apart from an unknown field, which gives -1.
  if (!b.dataSet) throw EKvError(QStringLiteral("Źródło danych [%1] nie jest podłączone").arg(qualifier));
  const QString field = b.def ? b.def->FieldOfAlias(name) : name;
  KvField* f = b.dataSet->findField(field);
  return f ? slotFor(SlotKind::Field, i, f->fieldName()) : -1;
}

KvExprType KvReportScope::fieldType(int slot) const {
  const Slot& s = slots_[slot];
  // Only fields have a type known before evaluation.
  if (s.kind != SlotKind::Field) return KvExprType::Unknown;
  const Binding& b = bindings_[s.binding];
  const KvField* f = b.dataSet ? b.dataSet->findField(s.name) : nullptr;
  return f ? kvExprTypeOfField(f->dataType()) : KvExprType::Unknown;
}

// Runs inside compile(), as the expression compiler meets a total. Every call adds a new
// aggregate, even for the same text, because owner and object may differ.
int KvReportScope::aggregateSlot(const QString& function, const QString& argument, const QStringList& extra) {
  Aggregate a;
  a.function = function.toUpper();
  a.owner = band_;
  a.objectName = object_;
  a.bandName = extra.value(0).trimmed();
  const bool countRows =
      a.function == QLatin1String("COUNT") && (argument.trimmed() == QLatin1String("*") || argument.trimmed().isEmpty());
  if (!countRows) {
    // This nested compile() records the argument's fields in the argument's own reads and then
    // restores the outer recording set. The outer expression thus lists only the aggregate slot
    // registered at the end.
    a.argument = compile(argument, object_, page_, band_, preferred_);
    // The same text compiled for another band may read other data sets first.
    QStringList order;
    for (int b : preferred_) order << QString::number(b);
    // Argument "Kwota" with preferred {1, 0} gives "Kwota|1,0".
    a.argumentText = argument.trimmed() + QLatin1Char('|') + order.join(QLatin1Char(','));
  }
  aggregates_.push_back(std::move(a));
  return slotFor(SlotKind::Aggregate, static_cast<int>(aggregates_.size()) - 1, QString());
}

std::shared_ptr<KvReportExpr> KvReportScope::compile(const QString& text, const QString& objectName,
                                                     const QString& pageName, const TKvReportBand* band,
                                                     const QList<int>& preferred) {
  auto e = std::make_shared<KvReportExpr>();
  // Compiling can nest through an aggregate's argument or a variable compiled on first read, so
  // the caller's state is put back on success and in both handlers.
  const QList<int> savedPreferred = preferred_;
  QSet<int>* savedRecording = recording_;
  const TKvReportBand* savedBand = band_;
  const QString savedObject = object_, savedPage = page_;
  auto restore = [&] {
    preferred_ = savedPreferred;
    recording_ = savedRecording;
    band_ = savedBand;
    object_ = savedObject;
    page_ = savedPage;
  };
  preferred_ = preferred;
  recording_ = &e->reads;
  band_ = band;
  object_ = objectName;
  page_ = pageName;
  KvExprOptions options;
  options.functions = functions_.get();
  options.aggregateHook = [this](const KvExprAggregateCall& c) { return aggregateSlot(c.function, c.argument, c.extra); };
  try {
    e->expression = KvExpression::compile(text, this, options);
  } catch (const EKvExprError& x) {
    restore();
    const QString where = pageName.isEmpty() ? QStringLiteral("obiektu [%1]").arg(objectName)
                                             : QStringLiteral("obiektu [%1] na stronie [%2]").arg(objectName, pageName);
    // A negative position means the error has none; the others count from 0 and are shown from 1.
    if (x.position() < 0) throw EKvError(QStringLiteral("Błąd w wyrażeniu [%1] %2: %3").arg(text, where, x.detail()));
    throw EKvError(QStringLiteral("Błąd w wyrażeniu [%1] %2, pozycja %3: %4")
                       .arg(text, where, QString::number(x.position() + 1), x.detail()));
  } catch (const EKvError& x) {
    // Errors without a position, such as the unconnected data set from qualifiedFieldIndex(), keep
    // their message and gain the object's name.
    restore();
    const QString where = pageName.isEmpty() ? QStringLiteral("obiekt [%1]").arg(objectName)
                                             : QStringLiteral("obiekt [%1] na stronie [%2]").arg(objectName, pageName);
    throw EKvError(QStringLiteral("%1 (%2)").arg(x.message(), where));
  }
  restore();
  // The page total may be read directly or inside an aggregate's argument. The argument's flag was
  // set by its own compile(), so deeper nesting is covered too.
  for (int s : e->reads) {
    if (slots_[s].kind == SlotKind::TotalPages) e->usesTotalPages = true;
    if (slots_[s].kind == SlotKind::Aggregate) {
      const Aggregate& a = aggregates_[slots_[s].binding];
      if (a.argument && a.argument->usesTotalPages) e->usesTotalPages = true;
    }
  }
  return e;
}

namespace {
class ScopeRow : public KvExprRow {
 public:
  ScopeRow(const KvReportScope& s, const QHash<int, QVariant>* snap) : s_(s), snap_(snap) {}
  QVariant value(int i) const override {
    // A slot absent from the snapshot is read live, which lets values left out on purpose be
    // filled in later.
    if (snap_) {
      auto it = snap_->find(i);
      if (it != snap_->end()) return it.value();
    }
    return s_.slotValue(i);
  }

 private:
  const KvReportScope& s_;
  const QHash<int, QVariant>* snap_;
};
}  // namespace

QVariant KvReportScope::evaluate(const KvReportExpr& e, const QHash<int, QVariant>* snapshot) const {
  return e.expression.evaluate(ScopeRow(*this, snapshot));
}

// TotalPages# is always left out, so it is read when the expression is finally evaluated. Taken on
// page 3, a snapshot keeps 3 for Page#; evaluated once totalPages is 7, "3" and "7" come out
// together.
QHash<int, QVariant> KvReportScope::snapshot(const QSet<int>& used, bool withAggregates) const {
  QHash<int, QVariant> out;
  for (int s : used)
    if (slots_[s].kind != SlotKind::TotalPages && (withAggregates || slots_[s].kind != SlotKind::Aggregate))
      out.insert(s, slotValue(s));
  return out;
}

void KvReportScope::compileVariables() {
  if (!variables_) return;
  for (int i = 0; i < variables_->Count(); ++i) {
    const TKvReportVariable* v = variables_->Variable(i);
    if (v->IsCategory() || v->Expression().isEmpty()) continue;
    // Variables belong to no band, so bare field names are searched in plain binding order.
    variableExprs_.insert(v->Name().toUpper(), compile(v->Expression(), v->Name(), QStringLiteral("zmienne"), nullptr, {}));
  }
}

QVariant KvReportScope::variableValue(const QString& name) const {
  const int i = variables_ ? variables_->IndexOf(name) : -1;
  if (i < 0) return kvNull();
  const TKvReportVariable* v = variables_->Variable(i);
  // A value set from outside is used as it is; only a template expression is evaluated.
  if (v->Expression().isEmpty()) return v->Value().isValid() ? v->Value() : kvNull();
  const QString key = name.toUpper();
  // With A defined as B + 1 and B as A, reading A marks A, then B, and meets A again; raising here
  // ends the endless recursion.
  if (evaluatingVariables_.contains(key))
    throw EKvExprError::evaluation(QStringLiteral("zmienna [%1] odwołuje się do siebie").arg(name));
  auto it = variableExprs_.find(key);
  if (it == variableExprs_.end()) {
    auto* self = const_cast<KvReportScope*>(this);
    it = variableExprs_.insert(key, self->compile(v->Expression(), name, QStringLiteral("zmienne"), nullptr, {}));
  }
  evaluatingVariables_.insert(key);
  try {
    // The reference is to the object the shared pointer owns, so a nested variable that adds to
    // the hash does not move it.
    const QVariant r = evaluate(**it);
    evaluatingVariables_.remove(key);
    return r;
  } catch (...) {
    // Without this, one failed evaluation would make every later read of the variable look like a
    // self-reference.
    evaluatingVariables_.remove(key);
    throw;
  }
}

QVariant KvReportScope::slotValue(int slot) const {
  const Slot& s = slots_[slot];
  switch (s.kind) {
    case SlotKind::Field: {
      const Binding& b = bindings_[s.binding];
      // A closed or empty data set reads as Null, not as an error.
      if (!b.dataSet || !b.dataSet->active() || b.dataSet->isEmpty()) return kvNull();
      KvField* f = s.field.data();
      // The cached pointer turns null when the field is destroyed, and the data set test catches a
      // changed binding; only then is the field looked up by name again.
      if (!f || f->dataSet() != b.dataSet) s.field = f = b.dataSet->findField(s.name);
      if (!f || f->isNull()) return kvNull();
      return f->value();
    }
    case SlotKind::Variable: return variableValue(s.name);
    case SlotKind::PageNo: return page;
    case SlotKind::TotalPages: return totalPages;
    case SlotKind::LineNo: return line;
    // Date and Time come from one stored moment, so they do not change between pages.
    case SlotKind::Date: return started.date();
    case SlotKind::Time: return started.time();
    case SlotKind::Unknown: {
      // A name the hook knew while compiling may be unknown by now; it then reads as Null.
      const auto v = unknown_ ? unknown_(s.name) : std::nullopt;
      return v ? *v : kvNull();
    }
    // The running value at this moment, covering only the rows added since the last reset.
    case SlotKind::Aggregate: return aggregates_[s.binding].value();
  }
  return kvNull();
}
