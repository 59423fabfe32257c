// Statements generated for a row: text by update mode, quoting of names,
// values only as parameters, and the fields each statement leaves out.

#include "platform/base/KvVariant.h"
#include "platform/db/dataset/KvDataSetError.h"
#include "platform/db/dataset/KvField.h"
#include "platform/db/dataset/KvMemDataSet.h"
#include "platform/db/update/KvSqlGenerator.h"

#include <gtest/gtest.h>

#include <QtCore/QHash>

namespace {

// A row given by two maps: values as changed and as read.
class MapRow : public KvUpdateRow {
 public:
  QHash<QString, QVariant> now, before;
  // A field missing from the map reads as null, so a test has to fill in only the values it cares
  // about.
  QVariant newValue(const KvField* f) const override { return now.value(f->fieldName(), kvNull()); }
  QVariant oldValue(const KvField* f) const override { return before.value(f->fieldName(), kvNull()); }
  // Writes go to the new values only, which leaves the old ones intact for the WHERE clause.
  void setValue(const KvField* f, const QVariant& v) override { now[f->fieldName()] = v; }
};

class KvSqlGeneratorTest : public ::testing::Test {
 protected:
  // The starting point of each test is a row where only name differs between old and new. Its old
  // value has a quote and its new value looks like SQL, so a value pasted into the text would be
  // noticed. The null note exercises IS NULL, and the mixed-case table name comes out in lower
  // case, each part quoted.
  void SetUp() override {
    ds.addFieldDef("id", ftInteger);
    ds.addFieldDef("name", ftString, 40);
    ds.addFieldDef("qty", ftInteger);
    ds.addFieldDef("note", ftMemo);
    ds.open();
    ds.fieldByName("id")->setProviderFlags(pfInUpdate | pfInWhere | pfInKey);
    opts.updateTableName = "Sklep.Towary";
    row.before = {{"id", 7}, {"name", "a'b"}, {"qty", 3}, {"note", kvNull()}};
    row.now = row.before;
    row.now["name"] = "x; DROP TABLE t";
  }
  KvMemDataSet ds;
  KvUpdateOptions opts;
  MapRow row;
};

TEST_F(KvSqlGeneratorTest, UpdateTextByMode) {
  struct Case {
    TUpdateMode mode;
    const char* sql;
  } cases[] = {
      {upWhereKeyOnly, R"(UPDATE "sklep"."towary" SET "name" = :NEW_name WHERE "id" = :OLD_id)"},
      {upWhereAll, R"(UPDATE "sklep"."towary" SET "name" = :NEW_name WHERE "id" = :OLD_id AND "name" = :OLD_name AND "qty" = :OLD_qty AND "note" IS NULL)"},
      {upWhereChanged, R"(UPDATE "sklep"."towary" SET "name" = :NEW_name WHERE "id" = :OLD_id AND "name" = :OLD_name)"},
  };
  for (const Case& c : cases) {
    opts.updateMode = c.mode;
    opts.refreshMode = rmManual;
    const KvGeneratedSql g = KvSqlGenerator(ds, opts).update(row);
    EXPECT_EQ(g.sql.toStdString(), c.sql) << int(c.mode);
    // Values never enter the text.
    EXPECT_FALSE(g.sql.contains("DROP"));
    EXPECT_FALSE(g.sql.contains("a'b"));
  }
}

TEST_F(KvSqlGeneratorTest, NullsAndFlagsInWhere) {
  // A null old value is compared with IS NULL; a field without pfInWhere is not compared.
  ds.fieldByName("note")->setProviderFlags(pfInUpdate);
  row.before["qty"] = kvNull();
  row.now["qty"] = kvNull();
  opts.updateMode = upWhereAll;
  // The note is null as well, but without pfInWhere it is left out altogether instead of being
  // compared with IS NULL.
  const KvGeneratedSql g = KvSqlGenerator(ds, opts).remove(row);
  EXPECT_EQ(g.sql.toStdString(), R"(DELETE FROM "sklep"."towary" WHERE "id" = :OLD_id AND "name" = :OLD_name AND "qty" IS NULL)");
}

TEST_F(KvSqlGeneratorTest, NothingChangedGivesNoStatement) {
  row.now = row.before;
  EXPECT_TRUE(KvSqlGenerator(ds, opts).update(row).isEmpty());
}

TEST_F(KvSqlGeneratorTest, InsertLeavesServerNumberedKeyAndReturnsIt) {
  ds.fieldByName("id")->setAutoGenerateValue(arAutoInc);
  // With no new value for a server-numbered key, the INSERT omits the column and asks for it back.
  // This holds even in the modes that do not reread the row, since otherwise the dataset would
  // never learn its key.
  row.now["id"] = kvNull();
  for (TFDRefreshMode m : {rmManual, rmOnDemand}) {
    opts.refreshMode = m;
    const KvGeneratedSql g = KvSqlGenerator(ds, opts).insert(row);
    EXPECT_EQ(g.sql.toStdString(),
              R"(INSERT INTO "sklep"."towary" ("name", "qty", "note") VALUES (:NEW_name, :NEW_qty, :NEW_note) RETURNING "id")");
  }
  opts.refreshMode = rmAll;
  EXPECT_TRUE(KvSqlGenerator(ds, opts).insert(row).sql.endsWith(R"(RETURNING "id", "name", "qty", "note")"));
}

TEST_F(KvSqlGeneratorTest, QuotingAndNonBaseFields) {
  KvField* odd = ds.fieldByName("qty");
  // Only the last part of the origin names the column. It keeps its case, and the quotes inside it
  // are doubled.
  odd->setOrigin("Sklep.Towary.Ilość \"x\"");
  ds.fieldByName("note")->setOrigin("inna.kolumna");  // another table's column
  opts.updateMode = upWhereKeyOnly;
  row.now["qty"] = 4;
  const KvGeneratedSql g = KvSqlGenerator(ds, opts).update(row);
  EXPECT_EQ(g.sql.toStdString(),
            R"(UPDATE "sklep"."towary" SET "name" = :NEW_name, "Ilość ""x""" = :NEW_qty WHERE "id" = :OLD_id)");
  // The note has now changed, but its origin names another table than the one being updated, so it
  // stays out of SET until updateNonBaseFields is on.
  row.now["note"] = "n";
  EXPECT_FALSE(KvSqlGenerator(ds, opts).update(row).sql.contains("note"));
  opts.updateNonBaseFields = true;
  EXPECT_TRUE(KvSqlGenerator(ds, opts).update(row).sql.contains(R"("kolumna" = :NEW_note)"));
}

TEST_F(KvSqlGeneratorTest, MissingTableOrKey) {
  opts.updateTableName.clear();
  EXPECT_THROW(KvSqlGenerator(ds, opts).insert(row), EKvDatabaseError);
  opts.updateTableName = "t";
  // Without pfInKey on a field there is no key for WHERE, and the generator throws instead of
  // producing an UPDATE that could hit more than one row.
  ds.fieldByName("id")->setProviderFlags(pfInUpdate | pfInWhere);
  EXPECT_THROW(KvSqlGenerator(ds, opts).update(row), EKvDatabaseError);
  // The options' key list stands in for the flags.
  opts.keyFields = "id";
  EXPECT_TRUE(KvSqlGenerator(ds, opts).update(row).sql.endsWith(R"(WHERE "id" = :OLD_id)"));
}

TEST_F(KvSqlGeneratorTest, LockAndFetchRow) {
  const KvSqlGenerator g(ds, opts);
  EXPECT_EQ(g.lock(row, false).sql.toStdString(), R"(SELECT 1 FROM "sklep"."towary" WHERE "id" = :OLD_id FOR UPDATE NOWAIT)");
  // Passing true selects the row by its new key, while the lock uses the old one. The two differ
  // once an edit changes the key, because after the write the row can be found only under the new
  // value.
  EXPECT_EQ(g.fetchRow(row, true).sql.toStdString(),
            R"(SELECT "id", "name", "qty", "note" FROM "sklep"."towary" WHERE "id" = :NEW_id)");
}

}  // namespace
