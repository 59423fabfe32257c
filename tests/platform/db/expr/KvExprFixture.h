/*
 * Builds the small in-memory table that the expression tests share. kvExprFixture fills a
 * KvExprTestTable, which serves the engine in two roles: at compile time it resolves column names
 * to indexes and types, and at evaluation it hands out rows by number. The position of a column
 * ties together the name list, the type list and the values of each row, so all three have to
 * change in step.
 */
#pragma once
// A small row set with one column of each kind the engine distinguishes.

#include "platform/db/expr/KvExprRow.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <vector>

class KvExprTestRow : public KvExprRow {
public:
  explicit KvExprTestRow(QVariantList values) : m_values(std::move(values)) {}
  QVariant value(int fieldIndex) const override { return m_values.at(fieldIndex); }

private:
  QVariantList m_values;
};

class KvExprTestTable : public KvExprRowRange, public KvExprFieldResolver {
public:
  KvExprTestTable(QStringList names, std::vector<KvExprType> types) : m_names(std::move(names)), m_types(std::move(types)) {}

  void add(QVariantList values) { m_rows.emplace_back(std::move(values)); }

  int rowCount() const override { return int(m_rows.size()); }
  // The reference points into the vector, so a later add may invalidate it.
  const KvExprRow &row(int index) const override { return m_rows.at(size_t(index)); }

  // Scans in column order and ignores letter case, so the first match wins if two names differ
  // only in case; "nazwa" gives 1.
  int fieldIndex(const QString &name) const override {
    for (int i = 0; i < m_names.size(); ++i) {
      if (m_names[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
  }
  KvExprType fieldType(int index) const override { return m_types.at(size_t(index)); }

private:
  QStringList m_names;
  std::vector<KvExprType> m_types;
  std::vector<KvExprTestRow> m_rows;
};

// ID, NAZWA, KWOTA (numeric, delivered as text as from the wire), CENA (double),
// DATA (date), CZAS (timestamp), FLAGA, OPIS, "Nazwa Pełna".
inline KvExprTestTable kvExprFixture() {
  KvExprTestTable t({"ID", "NAZWA", "KWOTA", "CENA", "DATA", "CZAS", "FLAGA", "OPIS", "Nazwa Pełna"},
                    {KvExprType::Integer, KvExprType::String, KvExprType::Decimal, KvExprType::Float,
                     KvExprType::Date, KvExprType::DateTime, KvExprType::Boolean, KvExprType::String,
                     KvExprType::String});
  // An invalid QVariant serves as Null: OPIS in row 0, KWOTA, CENA and CZAS in row 1, DATA and
  // FLAGA in row 2. Expected results elsewhere depend on these places.
  const QVariant null;
  t.add({1, "abc", "10.50", 2.5, QDate(2024, 1, 15), QDateTime(QDate(2024, 1, 15), QTime(10, 30)), true, null,
         "Jan Kowalski"});
  t.add({2, "Abd", null, null, QDate(2024, 2, 29), null, false, "50% rabatu", "Anna_Nowak"});
  t.add({15, "O'Brien", "0.10", 0.2, null, QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59)), null, "ab_c",
         "Zażółć gęślą"});
  return t;
}
