#pragma once
// Builds the statements that write one row when the definition gives none:
// from the update table, the fields' provider flags (pfInUpdate: written,
// pfInWhere: compared in WHERE, pfInKey: the key), the update mode and the
// refresh mode. Identifiers are quoted (a plain name is folded to lower case
// first, as the server would fold it unquoted); every value is a parameter.
//
//   INSERT INTO t (c, ...) VALUES (:NEW_c, ...) [RETURNING r, ...]
//   UPDATE t SET c = :NEW_c, ... WHERE k = :OLD_k [AND ...] [RETURNING ...]
//   DELETE FROM t WHERE k = :OLD_k [AND ...]
//   SELECT c, ... FROM t WHERE k = :OLD_k               (fetch-row)
//   SELECT 1 FROM t WHERE ... FOR UPDATE NOWAIT          (lock)
//
// A null value compared in WHERE is written "c IS NULL" (so the text depends
// on the row). An UPDATE sets only the fields whose value changed; with no
// change there is nothing to run (empty text). A changed field of the table
// that is not read-only but lacks pfInUpdate makes the write fail: its value
// would otherwise be dropped while the post reports success.

#include "platform/db/update/KvUpdateTypes.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <vector>

class KvDataSet;
class KvField;
struct pg_conn;

// The values of the row being written.
class KvUpdateRow {
 public:
  virtual ~KvUpdateRow() = default;
  virtual QVariant newValue(const KvField* field) const = 0;
  virtual QVariant oldValue(const KvField* field) const = 0;
  // Stores a value the server returned (RETURNING, fetch-row, generator).
  virtual void setValue(const KvField* field, const QVariant& value) = 0;
};

struct KvSqlBinding {
  QString param;
  const KvField* field = nullptr;
  bool old = false;  // OLD_ value (else NEW_)
};

struct KvGeneratedSql {
  QString sql;
  std::vector<KvSqlBinding> bindings;
  QList<KvField*> returning;  // fields filled from the returned row, in column order
  bool isEmpty() const { return sql.isEmpty(); }
};

// Whether two field values are the same (Null equals Null only).
bool kvSameValue(const QVariant& a, const QVariant& b);

class KvSqlGenerator {
 public:
  KvSqlGenerator(const KvDataSet& dataSet, const KvUpdateOptions& options, pg_conn* conn = nullptr);

  // The quoted update table (EKvDatabaseError "Uzupełnij UpdateTableName" when empty).
  QString tableName() const;
  // The table column a field writes to (its origin's column, else its name).
  QString columnName(const KvField* field) const;
  // A data field of the update table (other tables' fields only with
  // UpdateNonBaseFields; a field without origin among fields with one is computed).
  bool isBaseField(const KvField* field) const;
  // The key fields: the options' KeyFields, else the fields flagged pfInKey.
  QList<KvField*> keyFields() const;
  // The field that a generator or the server numbers (auto-increment), or nullptr.
  KvField* autoIncField() const { return m_autoInc; }

  KvGeneratedSql insert(const KvUpdateRow& row) const;
  KvGeneratedSql update(const KvUpdateRow& row) const;
  KvGeneratedSql remove(const KvUpdateRow& row) const;
  // `byNew`: the key's new values (the row after it was written), else as read.
  KvGeneratedSql fetchRow(const KvUpdateRow& row, bool byNew) const;
  // `wholeRow`: every compared field (optimistic check), else the WHERE of the mode.
  KvGeneratedSql lock(const KvUpdateRow& row, bool wholeRow) const;
  // "SELECT nextval($1::regclass)" with the generator's name as the value.
  static QString nextValueSQL() { return QStringLiteral("SELECT nextval(CAST(:GEN AS regclass))"); }

 private:
  QString quoteColumn(const QString& name) const;
  QString paramName(const KvField* field, bool old) const;
  void addWhere(KvGeneratedSql& g, const KvUpdateRow& row, TUpdateMode mode) const;
  void addReturning(KvGeneratedSql& g, bool insert) const;
  QList<KvField*> writableFields() const;
  bool comparable(const KvField* field) const;
  // EKvDatabaseError when the row changes a writable-looking field of the
  // table that lacks pfInUpdate (its value would silently not be saved).
  void refuseUnwrittenChanges(const KvUpdateRow& row, bool insert) const;

  const KvDataSet& m_ds;
  const KvUpdateOptions& m_options;
  pg_conn* m_conn;
  bool m_described = false;  // some field has its origin
  KvField* m_autoInc = nullptr;
  KvField* findAutoIncField() const;
};
