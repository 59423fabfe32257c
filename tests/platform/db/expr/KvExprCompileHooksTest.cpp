// Qualified field names, a compile's own function table and the aggregate hook.

#include "platform/db/expr/KvExprError.h"
#include "platform/db/expr/KvExprFunctionTable.h"
#include "platform/db/expr/KvExpression.h"
#include "platform/db/expr/KvExprRow.h"

#include <gtest/gtest.h>

#include <QtCore/QStringList>

namespace {

// Fields A (0) and B (1); qualified D.A (2) and D."B C" (3).
class Resolver : public KvExprFieldResolver {
 public:
  int fieldIndex(const QString& name) const override {
    // Plain names match in any case, while the qualified lookup below compares exactly. In both,
    // -1 means the field is unknown.
    if (name.compare(QLatin1String("A"), Qt::CaseInsensitive) == 0) return 0;
    if (name.compare(QLatin1String("B"), Qt::CaseInsensitive) == 0) return 1;
    return -1;
  }
  int qualifiedFieldIndex(const QString& q, const QString& name) const override {
    qualified << q + QLatin1Char('|') + name;
    if (q != QLatin1String("D")) return -1;
    if (name == QLatin1String("A")) return 2;
    if (name == QLatin1String("B C")) return 3;
    return -1;
  }
  // Mutable because the const lookup above records its arguments here.
  mutable QStringList qualified;
};

class Row : public KvExprRow {
 public:
  // The position is the index the resolver returned, so D.A reads 30 and field 4 reads 500. An
  // index out of range gives an invalid QVariant.
  QVariant value(int i) const override { return QVariantList{1, 2, 30, 40, 500}.value(i); }
};

TEST(KvExprCompileHooks, QualifiedNames) {
  Resolver r;
  // D.A + A is 30 + 1, which shows that the qualified and the plain A stay different fields. The
  // last two cases check that spaces around the dot are allowed and that the dot of 1.5 is still
  // read as part of a number.
  const struct {
    const char* text;
    int value;
  } cases[] = {{"D.A", 30}, {"D.\"B C\"", 40}, {"D.A + A", 31}, {"D . A * 2", 60}, {"1.5 * 0 + D.A", 30}};
  for (const auto& c : cases)
    EXPECT_EQ(KvExpression::compile(QLatin1String(c.text), &r).evaluate(Row()).toDouble(), c.value) << c.text;
  try {
    KvExpression::compile(QStringLiteral("X.A"), &r);
    FAIL();
  } catch (const EKvExprError& e) {
    // The message carries the whole qualified name, and the position points at the qualifier, not
    // at the part after the dot.
    EXPECT_EQ(e.detail().toStdString(), "nieznane pole [X.A]");
    EXPECT_EQ(e.position(), 0);
  }
  // A dot after a name needs another name: neither the end of the text nor a string literal will
  // do.
  EXPECT_THROW(KvExpression::compile(QStringLiteral("D."), &r), EKvExprError);
  EXPECT_THROW(KvExpression::compile(QStringLiteral("D.'A'"), &r), EKvExprError);
  // Without a resolver that knows qualifiers a dot stays an error.
  class Plain : public KvExprFieldResolver {
   public:
    int fieldIndex(const QString&) const override { return 0; }
  } plain;
  // Plain accepts every unqualified name, so the error can only come from the qualifier.
  EXPECT_THROW(KvExpression::compile(QStringLiteral("D.A"), &plain), EKvExprError);
  EXPECT_EQ(KvExpression::compile(QStringLiteral(".5 + 1"), &plain).evaluate().toDouble(), 1.5);
}

TEST(KvExprCompileHooks, FunctionTableIsPerCompile) {
  KvExprFunctionTable table;
  table.registerFunction({QStringLiteral("Podwoj"), QStringLiteral("n"), KvExprType::Unknown, false,
                          [](const QVariantList& a) { return QVariant(a[0].toDouble() * 2); }});
  KvExprOptions withTable;
  // The options keep a pointer, so the table must still exist when the expression is compiled.
  withTable.functions = &table;
  // Registered as Podwoj and called as PODWOJ: function names are matched regardless of case.
  EXPECT_EQ(KvExpression::compile(QStringLiteral("PODWOJ(21)"), nullptr, withTable).evaluate().toInt(), 42);
  EXPECT_THROW(KvExpression::compile(QStringLiteral("Podwoj(21)")), EKvExprError) << "not in other compiles";
  // The parameter description "x" is rejected at registration, before any expression uses it.
  EXPECT_THROW(table.registerFunction({QStringLiteral("Zle"), QStringLiteral("x"), KvExprType::Unknown, false,
                                       [](const QVariantList&) { return QVariant(); }}),
               EKvExprError);
  // Built-in functions still come first.
  table.registerFunction({QStringLiteral("UPPER"), QStringLiteral("s"), KvExprType::Unknown, false,
                          [](const QVariantList&) { return QVariant(QStringLiteral("zła")); }});
  // Registering the name UPPER is accepted, yet the call still gives "A" and not the table's text.
  EXPECT_EQ(KvExpression::compile(QStringLiteral("UPPER('a')"), nullptr, withTable).evaluate().toString(), "A");
}

TEST(KvExprCompileHooks, AggregateHook) {
  Resolver r;
  QList<KvExprAggregateCall> calls;
  KvExprOptions o;
  // The hook runs during compilation and returns the index of the field that replaces the
  // aggregate call.
  o.aggregateHook = [&](const KvExprAggregateCall& c) {
    calls << c;
    return 4;  // the running total lives in field 4
  };
  // Field 4 holds 500, so the result is 500 + 1. The A * (B + 1) inside the call is not computed
  // here, only handed to the hook as text.
  EXPECT_EQ(KvExpression::compile(QStringLiteral("SUM(A * (B + 1), Master) + 1"), &r, o).evaluate(Row()).toInt(), 501);
  ASSERT_EQ(calls.size(), 1);
  EXPECT_EQ(calls[0].function, "SUM");
  EXPECT_EQ(calls[0].argument, "A * (B + 1)");
  EXPECT_EQ(calls[0].extra, QStringList{"Master"});
  KvExpression::compile(QStringLiteral("count(*) || ' ' || max(D.A)"), &r, o);
  // The list is not cleared between compiles: one call from before plus COUNT and MAX makes three.
  ASSERT_EQ(calls.size(), 3);
  EXPECT_EQ(calls[1].function, "COUNT");
  EXPECT_EQ(calls[1].argument, "*");
  EXPECT_EQ(calls[2].argument, "D.A");
  EXPECT_THROW(KvExpression::compile(QStringLiteral("SUM(SUM(A))"), &r, o), EKvExprError);
  // The argument's fields are still checked against the resolver, even though the hook takes over
  // the aggregate.
  EXPECT_THROW(KvExpression::compile(QStringLiteral("SUM(NOPE)"), &r, o), EKvExprError);
  // A name such as Master is accepted as an extra argument, a number is not.
  EXPECT_THROW(KvExpression::compile(QStringLiteral("SUM(A, 1)"), &r, o), EKvExprError);
  // Without the hook aggregates behave as before.
  EXPECT_THROW(KvExpression::compile(QStringLiteral("SUM(A)"), &r), EKvExprError);
}

}  // namespace
