#pragma once
// The statements that write one row, as a data source's definition gives
// them: insert, modify, delete, fetch-row, lock and unlock. A statement may
// use ":NEW_x" (the value as changed), ":OLD_x" (the value as read) and ":x"
// (the value as changed, or a parameter x of the dataset's statement) for a
// field x. Rows a statement returns (RETURNING, or a SELECT) are copied into
// the fields of the same names. An empty statement is generated from the
// update options (KvSqlGenerator).

#include "platform/db/update/KvUpdateTypes.h"

#include <QtCore/QString>

class KvUpdateSQL {
 public:
  QString insertSQL, modifySQL, deleteSQL, fetchRowSQL, lockSQL, unlockSQL;

  // The statement for a request (insert, update, delete, fetch-row, lock, unlock).
  const QString& sql(TFDUpdateRequest request) const;
  void setSQL(TFDUpdateRequest request, const QString& text);
  void clear() { *this = KvUpdateSQL(); }
};
