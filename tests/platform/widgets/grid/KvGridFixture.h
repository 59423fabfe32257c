/*
 * Supplies the datasets that the grid tests share: kvTowns() returns a filled, open set, and
 * KvBatchDataSet generates its rows from their numbers as they are fetched. Many tests have
 * counts, texts and row positions of this data written into them, so a changed town or formula
 * shows up there.
 */
#pragma once
// Small datasets for the grid tests: towns with a region, a population and a
// founding date; and a dataset that hands out its rows in batches, as a
// query fetching on demand does.

#include "platform/base/KvVariant.h"
#include "platform/base/KvDecimal.h"
#include "platform/db/dataset/KvDataSource.h"
#include "platform/db/dataset/KvField.h"
#include "platform/db/dataset/KvMemDataSet.h"

#include <QtCore/QDate>

#include <memory>

inline std::unique_ptr<KvMemDataSet> kvTowns() {
  auto ds = std::make_unique<KvMemDataSet>();
  ds->addFieldDef(QStringLiteral("ID"), ftInteger);
  ds->addFieldDef(QStringLiteral("NAZWA"), ftWideString, 40);
  ds->addFieldDef(QStringLiteral("REGION"), ftWideString, 20);
  ds->addFieldDef(QStringLiteral("LUDNOSC"), ftInteger);
  ds->addFieldDef(QStringLiteral("DATA"), ftDate);
  ds->open();
  // The odd values are needed: an apostrophe in a name, accented letters, a row without population
  // and date, and one without a name.
  const QList<QVariantList> rows = {
      {1, QStringLiteral("Mazury"), QStringLiteral("Północ"), 500, QDate(1990, 1, 5)},
      {2, QStringLiteral("Łódź"), QStringLiteral("Centrum"), 670000, QDate(1423, 7, 29)},
      {3, QStringLiteral("Lublin"), QStringLiteral("Wschód"), 340000, QDate(1317, 8, 15)},
      {4, QStringLiteral("Ząbki"), QStringLiteral("Centrum"), 40000, QDate(1967, 1, 1)},
      {5, QStringLiteral("Zakopane"), QStringLiteral("Południe"), 27000, QDate(1933, 10, 1)},
      {6, QStringLiteral("O'Brien"), QStringLiteral("Centrum"), kvNull(), kvNull()},
      {7, kvNull(), QStringLiteral("Wschód"), 100, QDate(2000, 2, 29)},
  };
  for (const QVariantList& r : rows) ds->appendRecord(r);
  ds->commitUpdates();
  // Leaves the first record current, so tests start with row 0.
  ds->first();
  return ds;
}

// Rows 1..total (ID, NAZWA "Wiersz n", GRUPA n % 7, KWOTA n * 10), `batch` per fetch.
class KvBatchDataSet : public KvDataSet {
 public:
  KvBatchDataSet(int total, int batch) : m_total(total), m_batch(batch) {}
  // Counts calls, including those that find nothing left to fetch.
  int fetchCalls = 0;

 protected:
  void openCursor() override {
    // Starts the numbering again, so a reopened set yields the same rows.
    m_next = 0;
    QList<KvFieldDef> defs;
    defs << KvFieldDef{QStringLiteral("ID"), ftInteger};
    defs << KvFieldDef{QStringLiteral("NAZWA"), ftWideString, 30};
    defs << KvFieldDef{QStringLiteral("GRUPA"), ftInteger};
    defs << KvFieldDef{QStringLiteral("KWOTA"), ftInteger};
    bindFieldDefs(defs);
    // Must come before the fetch, which may already reach the end and set the flag to true.
    setSourceEof(false);
    fetchRows(m_batch);
  }
  int fetchBatch() const override { return m_batch; }
  int fetchRows(int count) override {
    ++fetchCalls;
    // A negative count asks for the rest. With 1000 rows of which 200 are fetched, count becomes
    // 1000 and the minimum below cuts it to 800.
    if (count < 0) count = m_total;
    const int n = std::min(count, m_total - m_next);
    if (n > 0) {
      // Gives the store index of the first new row; the values are written from there on.
      const int first = appendFetchedRows(n);
      for (int i = 0; i < n; ++i) {
        // With 200 rows delivered, the next one gets number 201, group 201 % 7 = 5 and amount
        // 2010.
        const int id = m_next + i + 1;
        storeRef().setValue(first + i, defColumns()[0], id);
        storeRef().setValue(first + i, defColumns()[1], QStringLiteral("Wiersz %1").arg(id));
        storeRef().setValue(first + i, defColumns()[2], id % 7);
        storeRef().setValue(first + i, defColumns()[3], id * 10);
      }
      // Advanced after the loop, because the loop derives the row numbers from the old value.
      m_next += n;
      finishFetchedRows(first);
    }
    // Set together with the last row, so no further empty fetch is needed to learn that the source
    // is exhausted.
    if (m_next >= m_total) setSourceEof(true);
    return n;
  }

 private:
  int m_total, m_batch, m_next = 0;
};
