/*
 * Maps a request kind to the member holding its statement, through one switch shared by reading
 * and writing; a kind without a member reads as empty text but raises an error when set.
 */
#include "platform/db/update/KvUpdateSQL.h"

#include "platform/db/dataset/KvDataSetError.h"

namespace {
QString* slot(KvUpdateSQL& s, TFDUpdateRequest r) {
  switch (r) {
    case arInsert: return &s.insertSQL;
    case arUpdate: return &s.modifySQL;
    case arDelete: return &s.deleteSQL;
    case arFetchRow: return &s.fetchRowSQL;
    case arLock: return &s.lockSQL;
    case arUnlock: return &s.unlockSQL;
    default: return nullptr;
  }
}
}  // namespace

const QString& KvUpdateSQL::sql(TFDUpdateRequest request) const {
  static const QString none;
  // The cast only lets both callers share slot(); nothing is changed through it.
  const QString* s = slot(const_cast<KvUpdateSQL&>(*this), request);
  return s ? *s : none;
}

void KvUpdateSQL::setSQL(TFDUpdateRequest request, const QString& text) {
  QString* s = slot(*this, request);
  if (!s) kvDatabaseError(QStringLiteral("Nieobsługiwany rodzaj polecenia zapisu [%1]").arg(int(request)));
  *s = text;
}
