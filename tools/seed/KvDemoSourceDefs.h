#pragma once
// How the demo seed describes a data source: its statement, update table,
// fields and options; the seed builds the stored definition from it.

#include "framework/core/model/KvDefTypes.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <utility>

namespace KvDemoSeed {

struct FieldSpec {
  QString name;
  KvDef::TFieldType type;
  QString label;
  int size = 0;          // text length, or digits of a number
  int scale = 0;         // decimals of a number
  bool key = false;
  bool required = false;
  QString lookup;        // a lookup field shows the lookup's result
};

struct SourceSpec {
  QString name;
  QString select;
  QString updateTable;
  QList<FieldSpec> fields;
  // Hand-written row statements; empty: generated from the update table and keys.
  QString insertSql, modifySql, deleteSql;
  QString indexFieldNames;
  QString master, masterFields, detailFields;
  bool cachedUpdates = false;
  bool schemaAdapter = false;
  bool cacheable = true;     // one provider shared by the pages that show it
  bool filterMacro = false;  // the statement takes a page's advanced filter
  QString script;
  // Parameters of the statement: name, the variable that feeds it (none: the master row).
  QList<std::pair<QString, QString>> variableParams;
};

}  // namespace KvDemoSeed
