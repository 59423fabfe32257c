/*
 * Builds and runs the SQL that tests, adds and removes a user's mark on a record. The three
 * statements take the same parameters in the same order (oid, user id, business object GUID), so
 * Toggle can pass one list to whichever it needs.
 */
#include "framework/ui/views/region/KvRecordMarks.h"

#include "platform/base/KvVariant.h"
#include "platform/db/conn/KvConnection.h"

namespace KvRecordMarks {

QString Table(Kind kind) {
  return kind == Kind::Favorite ? QStringLiteral("kavrin.ulubione") : QStringLiteral("kavrin.flagi");
}

QString ExistsSql(Kind kind) {
  return QStringLiteral("SELECT EXISTS(SELECT * FROM %1 WHERE recoid = :P1::oid AND pracownik_id = :P2 AND bo = :P3::uuid)")
      .arg(Table(kind));
}

QString DeleteSql(Kind kind) {
  return QStringLiteral("DELETE FROM %1 WHERE recoid = :P1::oid AND pracownik_id = :P2 AND bo = :P3::uuid").arg(Table(kind));
}

QString InsertSql(Kind kind) {
  return QStringLiteral("INSERT INTO %1(recoid, pracownik_id, bo) VALUES(:P1::oid, :P2, :P3::uuid) ON CONFLICT DO NOTHING")
      .arg(Table(kind));
}

QVariant OidValue(const QVariant& value) {
  // A NULL oid equals nothing in SQL, so the existence test is false for it.
  if (kvIsEmptyOrNull(value)) return kvNull();
  qint64 v = kvVarToInt64(value);
  // Only negatives in the signed 32-bit range are shifted: -1 becomes 4294967295 and -2147483648
  // becomes 2147483648.
  if (v < 0 && v >= -(qint64(1) << 31)) v += qint64(1) << 32;
  return QVariant(qlonglong(v));
}

bool IsMarked(KvConnection& connection, Kind kind, const QVariant& oid, int userId, const QString& businessObject) {
  return kvVarToBool(connection.execSQLScalar(ExistsSql(kind), {OidValue(oid), userId, businessObject}));
}

bool Toggle(KvConnection& connection, Kind kind, const QVariant& oid, int userId, const QString& businessObject) {
  const QVariantList params{OidValue(oid), userId, businessObject};
  if (kvVarToBool(connection.execSQLScalar(ExistsSql(kind), params))) {
    connection.execSQL(DeleteSql(kind), params);
    return false;
  }
  connection.execSQL(InsertSql(kind), params);
  return true;
}

}  // namespace KvRecordMarks
