#pragma once
// A table of the test server with data-source definitions over it, for the
// tests of views on page forms. `start` sends every connection the
// application names to the test database, makes "public.<prefix>_<n>" and
// fills it, and lets every permission pass; `define` adds a definition whose
// statement reads the table and whose updates go to it; `finish` frees the
// providers and the definitions, drops the table and closes the
// connections. Settings go to a private file while a KvScopedUserSettings
// lives.

#include "framework/core/model/KvDefTypes.h"
#include "framework/core/query/TKvCustomQuery.h"
#include "platform/base/KvScriptedUiService.h"
#include "support/KvTestPg.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <memory>

#include <gtest/gtest.h>

class KvConnection;
class KvSettings;
class TKvDataSet;

class KvPgTableFixture {
 public:
  struct Column {
    const char* name;
    KvDef::TFieldType type;
    const char* label = "";
    bool required = false;
    const char* editProperties = "";  // settings class of the field's editor
    int providerFlags = 0;            // KvDef::TProviderFlag bits
  };

  // `columns` is the column list of CREATE TABLE; each of `fill` runs after
  // it with %1 standing for the table ("public." included).
  void start(const QString& adminName, const QString& prefix, const QString& columns, const QStringList& fill);
  // A definition named `name` whose statement is `select` (%1 standing for
  // the table) with the given fields: texts of 100 characters, decimals of
  // 12 digits with 2 after the point.
  TKvDataSet* define(const QString& name, const QString& select, const QList<Column>& fields);
  void finish();
  // A single value of the table's server row (SQL as in `fill`).
  QVariant scalar(const QString& sql) const;

  KvConnection* admin = nullptr;
  QString table;  // without the schema

 private:
  TKvCustomQuery::PermissionCheck m_previousCheck;
  bool m_started = false;
};

class KvScopedUserSettings {
 public:
  KvScopedUserSettings();
  ~KvScopedUserSettings();
  QString fileName() const;

 private:
  QTemporaryDir m_dir;
  std::unique_ptr<KvSettings> m_previous;
};

// What a test of views on the test server starts from: private settings,
// scripted dialogs, the table and a definition over it.
class KvPgViewTest : public ::testing::Test {
 protected:
  KvScopedUserSettings settings;
  KvScopedUiService ui;
  KvPgTableFixture pg;
  KvConnection*& admin = pg.admin;
  QString& table = pg.table;
  TKvDataSet* def = nullptr;
};
