#pragma once
// The classes scripts declare and reach: the base classes they name (the
// data-access, control, form, stream and report bases), then the system's
// table of classes in registration order with their parents. A name already
// known (to the standard library or an earlier module) keeps its entry and
// parent. Classes whose owners are not built yet are names and parents only,
// so stored scripts that declare them compile; the owning layers add members
// to the entries (KvScriptEngine::findClass / addMethod ...) when they start.
//
// The data-access classes scripts know by their platform names map onto ours:
// KvDataSet is TDataSet, KvField TField, KvQueryDataSet TFDQuery,
// KvConnection TFDCustomConnection, KvSchemaAdapter TFDSchemaAdapter,
// KvDataSource TDataSource.

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>

class KvScriptEngine;

class KvScriptClassTable {
 public:
  using Entry = QPair<QString, QString>;  // class name, parent name

  // Base classes, then the table (with the enumerations that go with it).
  static void install(KvScriptEngine& engine);

  // The table in registration order, with the parent each class is meant to
  // have (for a kept class: the parent of the earlier entry).
  static QList<Entry> table();
  // The base classes registered before the table.
  static QList<Entry> baseClasses();
  // Parent names no module registers: a member search ends at them.
  static QStringList unregisteredParents();
};
