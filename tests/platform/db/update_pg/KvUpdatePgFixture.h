/*
 * Gives each test an open connection and an empty schema, and helpers that run SQL with that
 * schema's name filled in. The datasets from query() use the shared conn, so they must be gone
 * before the fixture is.
 */
#pragma once
// A connection to kavrin_test and a schema of the test's own, dropped after it.

#include "support/KvTestConnectionDef.h"
#include "platform/base/KvVariant.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/db/conn/KvConnectionDef.h"
#include "platform/db/dataset/KvField.h"
#include "platform/db/dataset/KvQueryDataSet.h"
#include "platform/db/update/KvTableAdapter.h"
#include "support/KvTestPg.h"

#include <gtest/gtest.h>

#include <memory>

inline KvConnectionDef kvUpdateTestDef() {
  KvConnectionDef d = kvTestConnectionDef(QStringLiteral("KVUPDTEST"), QStringLiteral("kavrin_test"));
  return d;
}

class KvUpdatePgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KV_REQUIRE_PG();
    conn.params() = kvUpdateTestDef();
    conn.open();
    // Lower case matters: PostgreSQL folds unquoted names to lower case, while the generated
    // statements quote the schema. CountCheckOnDelete gives upd_countcheckondelete.
    schema = QStringLiteral("upd_") + QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()).toLower();
    // Dropping first clears what a run that never reached TearDown() left behind.
    conn.execSQL(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE; CREATE SCHEMA %1").arg(schema));
  }
  void TearDown() override {
    if (conn.connected()) conn.execSQL(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
  }
  // "$s" in the text stands for the test's schema.
  QString sql(const char* text) const { return QString::fromUtf8(text).replace(QStringLiteral("$s"), schema); }
  void exec(const char* text) { conn.execSQL(sql(text)); }
  QVariant scalar(const char* text) { return conn.execSQLScalar(sql(text)); }
  std::unique_ptr<KvQueryDataSet> query(const char* text, bool open = true) {
    auto q = std::make_unique<KvQueryDataSet>();
    q->setConnection(&conn);
    q->setSQL(sql(text));
    q->fetchOptions().mode = fmAll;
    if (open) q->open();
    return q;
  }
  static void key(KvDataSet& ds, const char* name) {
    // Adds the key mark to the flags the field already has; assigning pfInKey alone would take it
    // out of the updates.
    KvField* f = ds.fieldByName(QString::fromLatin1(name));
    f->setProviderFlags(f->providerFlags() | pfInKey);
  }

  KvConnection conn;
  QString schema;
};
