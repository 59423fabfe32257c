/*
 * Reads the rows of a statement into the dataset's column store, at once or through a server
 * cursor. execute prepares the text, chooses between the two, binds field defs from the first
 * result and hands the rows to load, which appends and fills them; fetchRows later goes on from
 * the cursor until it runs dry or the row cap is met. m_cursorName tells whether a cursor is open
 * and m_cursorEpoch which server session holds it, so both are looked at before a cursor is used
 * or closed. Single rows are read again by wrapping the same prepared statement in a key filter.
 */
#include "platform/db/dataset/KvQueryDataSet.h"

#include "platform/db/conn/KvConnection.h"
#include "platform/db/conn/KvDbError.h"
#include "platform/db/conn/KvResult.h"
#include "platform/base/KvDecimal.h"
#include "platform/db/dataset/KvDataSetError.h"
#include "platform/db/dataset/KvField.h"

#include <libpq-fe.h>

#include <atomic>

namespace {
// Shared by all datasets of the process, so two of them on one connection get different cursor
// names; the first is kv_cur_1.
std::atomic<int> g_cursorSerial{0};

// A copy of the statement's parameters with `extra` values appended under
// their own names.
void copyParams(const KvParams& from, KvParams& to) {
  for (int i = 0; i < from.count(); ++i) {
    KvParam& p = to.add(from[i].name());
    p.setDataType(from[i].dataType());
    p.setSize(from[i].size());
    p.setServerType(from[i].serverType());
    p.setValue(from[i].value());
  }
}
// Whether a statement can be read through a server cursor: a query (SELECT,
// VALUES, TABLE or WITH ahead of them). Others (INSERT ... RETURNING, a call)
// are read at once.
bool cursorable(const QString& sql) {
  int i = 0;
  const int n = static_cast<int>(sql.size());
  for (;;) {
    while (i < n && (sql[i].isSpace() || sql[i] == QLatin1Char('('))) ++i;
    if (i + 1 < n && sql[i] == QLatin1Char('-') && sql[i + 1] == QLatin1Char('-')) {
      while (i < n && sql[i] != QLatin1Char('\n')) ++i;
      continue;
    }
    if (i + 1 < n && sql[i] == QLatin1Char('/') && sql[i + 1] == QLatin1Char('*')) {
      const int end = static_cast<int>(sql.indexOf(QLatin1String("*/"), i + 2));
      // A comment that never ends swallows the rest of the text; the word is then empty and the
      // statement is read at once.
      i = end < 0 ? n : end + 2;
      continue;
    }
    break;
  }
  int j = i;
  while (j < n && sql[j].isLetter()) ++j;
  const QString word = sql.mid(i, j - i).toUpper();
  return word == QLatin1String("SELECT") || word == QLatin1String("VALUES") || word == QLatin1String("TABLE") ||
         word == QLatin1String("WITH");
}

}  // namespace

KvQueryDataSet::KvQueryDataSet(QObject* parent) : KvDataSet(parent) {}

KvQueryDataSet::~KvQueryDataSet() {
  // An exception leaving a destructor would end the program, and closeServerCursor itself catches
  // only KvDbError.
  try {
    closeServerCursor();
  } catch (...) {
  }
}

void KvQueryDataSet::setConnection(KvConnection* c) {
  // Closing comes first because the open cursor belongs to the old connection, which m_command no
  // longer knows after the change.
  if (active()) close();
  m_command.setConnection(c);
}

void KvQueryDataSet::setSQL(const QString& sql) {
  if (active()) close();
  m_command.setSQL(sql);
}

QList<KvFieldDef> KvQueryDataSet::defsOf(const KvResult& r) const {
  QList<KvFieldDef> defs;
  for (int c = 0; c < r.columnCount(); ++c) {
    KvColumnInfo info;
    info.name = r.columnName(c);
    info.typeOid = r.columnType(c);
    info.fieldType = KvPgTypes::fieldTypeOf(info.typeOid);
    KvPgTypes::applyModifier(info, r.columnModifier(c));
    KvFieldDef d;
    d.name = info.name;
    d.dataType = info.fieldType;
    d.serverType = info.typeOid;
    // For an exact decimal the def's size carries the number of decimal places, for the other
    // types the column's size.
    if (d.dataType == ftFMTBcd) {
      d.size = info.scale;
      d.precision = info.precision;
    } else {
      d.size = info.size;
      d.precision = info.precision;
    }
    defs << d;
  }
  return defs;
}

int KvQueryDataSet::room(int wanted) const {
  // A negative `wanted` means no limit and is passed through when there is no cap. With recsMax
  // 120 and 100 rows fetched, wanted 50 gives 20, and wanted -1 gives 20 too. fmExactRecsMax is
  // not capped here, since execute has to see surplus rows to refuse them.
  if (m_fetch.recsMax <= 0 || m_fetch.mode == fmExactRecsMax) return wanted;
  const int left = std::max(0, m_fetch.recsMax - m_fetched);
  return wanted < 0 ? left : std::min(wanted, left);
}

int KvQueryDataSet::load(const KvResult& r, int limit) {
  const int n = limit < 0 ? r.rowCount() : std::min(limit, r.rowCount());
  // The rows are made at once and filled column by column from the result.
  const int first = n > 0 ? appendFetchedRows(n) : storeRef().rowCount();
  // Judged anew with each result; fetchFromCursor uses it to pick the format of the next FETCH.
  m_binaryFetch = fillRows(r, first, n);
  m_fetched += n;
  finishFetchedRows(first);
  return n;
}

bool KvQueryDataSet::fillRows(const KvResult& r, int first, int count) {
  const std::vector<int>& cols = defColumns();
  KvRowStore& store = storeRef();
  bool binary = true;
  constexpr int kSample = 256;
  const int nc = static_cast<int>(std::min(cols.size(), static_cast<size_t>(r.columnCount())));
  for (int c = 0; c < nc; ++c) {
    const int col = cols[static_cast<size_t>(c)];
    if (col < 0) continue;
    // The format is chosen for a whole result, so one column that cannot read binary keeps all of
    // them in text.
    binary = binary && KvRowStore::readsBinary(store.kind(col), r.columnType(c));
    if (store.kind(col) != KvStoreKind::String || count <= 0) continue;
    // Room for the column's texts judged from rows spread over the result,
    // with a margin (a UTF-8 byte is at most one UTF-16 unit): reading every
    // length first would walk the whole result once more, at memory speed.
    const int sample = std::min(count, kSample);
    // The sampled rows are spread evenly. With 1024 rows every fourth is measured; if those 256
    // hold 2560 bytes, the estimate is 10240, plus an eighth is 11520, plus one unit per row is
    // 12544. Up to 256 rows are all measured and need no margin.
    qsizetype units = 0;
    for (int i = 0; i < sample; ++i) units += PQgetlength(r.handle(), static_cast<int>(qint64(i) * count / sample), c);
    store.reserveText(col, sample == count ? units : units * count / sample * 9 / 8 + count);
  }
  // Column by column over slices of rows that stay in the cache.
  constexpr int kSlice = 256;
  // The last slice is shorter: 600 rows are filled as 256, 256 and 88.
  for (int start = 0; start < count; start += kSlice)
    for (int c = 0; c < nc; ++c)
      if (cols[static_cast<size_t>(c)] >= 0)
        store.fillColumn(cols[static_cast<size_t>(c)], first + start, r.handle(), c, start, std::min(kSlice, count - start));
  // A whole result filled at once: room the estimate left over is given back.
  if (first == 0 && count > kSample)
    for (int c = 0; c < nc; ++c)
      if (cols[static_cast<size_t>(c)] >= 0) store.fitText(cols[static_cast<size_t>(c)]);
  return binary;
}

void KvQueryDataSet::execute(bool bindDefs) {
  KvConnection* conn = m_command.connection();
  if (!conn) kvDatabaseError(QStringLiteral("Zbiór danych nie ma połączenia"));
  if (!conn->connected()) conn->open();
  // Text and parameter names are kept as they are now, because reopening the cursor, counting and
  // rereading a row must all use the statement the rows came from.
  m_preparedSql = m_command.preparedSQL();
  m_paramNames = m_command.params().names();
  m_fetched = 0;
  m_totalCount = -1;
  m_binaryFetch = false;
  // Exact mode needs the full row count before it can accept the result, and a statement that is
  // no query cannot be declared as a cursor.
  const bool all = m_fetch.mode == fmAll || m_fetch.mode == fmExactRecsMax || !cursorable(m_preparedSql);
  if (all) {
    const KvResult r = conn->run(KvStatement::build(m_preparedSql, m_paramNames, m_command.params()));
    if (bindDefs) bindFieldDefs(defsOf(r));
    // Checked before load, so a result with the wrong number of rows adds none to the store.
    if (m_fetch.mode == fmExactRecsMax && m_fetch.recsMax >= 0 && r.rowCount() != m_fetch.recsMax)
      kvDatabaseError(QStringLiteral("Zapytanie zwróciło %1 rekordów zamiast dokładnie %2").arg(r.rowCount()).arg(m_fetch.recsMax));
    load(r, room(-1));
    setSourceEof(true);
    return;
  }
  // A server cursor read rowset by rowset. WITH HOLD keeps it past the
  // statement's own transaction.
  declareCursor();
  setSourceEof(false);
  // The cap also holds for the first rowset: a rowset of 50 with recsMax 20 asks for 20.
  const int want = room(std::max(1, m_fetch.rowsetSize));
  const KvResult r = conn->run(KvStatement::build(
      QStringLiteral("FETCH FORWARD %1 FROM %2").arg(std::max(want, 0)).arg(m_cursorName), {}, KvParams()));
  if (bindDefs) bindFieldDefs(defsOf(r));
  const int got = load(r, -1);
  // Fewer rows than asked for means the server has no more. A result of exactly `want` rows proves
  // nothing, so the cursor stays open and a later, shorter fetch finds the end, unless the cap is
  // already used up.
  if (got < want || room(1) == 0) {
    closeServerCursor();
    setSourceEof(true);
  }
}

void KvQueryDataSet::declareCursor() {
  KvConnection* conn = m_command.connection();
  m_cursorName = QStringLiteral("kv_cur_%1").arg(++g_cursorSerial);
  conn->run(KvStatement::build(QStringLiteral("DECLARE %1 NO SCROLL CURSOR WITH HOLD FOR %2").arg(m_cursorName, m_preparedSql),
                               m_paramNames, m_command.params()));
  // Noted only after DECLARE has succeeded, so it names the session that really holds the cursor;
  // fetchFromCursor and closeServerCursor compare against it.
  m_cursorEpoch = conn->sessionEpoch();
}

KvResult KvQueryDataSet::fetchFromCursor(int batch) {
  KvConnection* conn = m_command.connection();
  const auto fetch = [&] {
    KvStatement st =
        KvStatement::build(QStringLiteral("FETCH FORWARD %1 FROM %2").arg(batch).arg(m_cursorName), {}, KvParams());
    // After the first rows the column types are known: the binary format where every column reads it.
    st.binaryResult = m_binaryFetch;
    return conn->run(st);
  };
  // With an unchanged epoch the cursor should still be there. If the session is replaced during
  // the fetch itself, the catch below falls through to reopening; an error within the same session
  // goes on to the caller.
  if (conn->sessionEpoch() == m_cursorEpoch) {
    try {
      return fetch();
    } catch (const KvDbError&) {
      // A connection restored meanwhile took the cursor with its session; else a real error.
      if (!conn->connected() || conn->sessionEpoch() == m_cursorEpoch) throw;
    }
  }
  // The cursor was lost with the server session: open it again past the rows
  // already read, so the dataset keeps its rows and its position.
  reopenCursor();
  // This second attempt is not guarded: an error here reaches the caller and no further reopening
  // is tried.
  return fetch();
}

void KvQueryDataSet::reopenCursor() {
  KvConnection* conn = m_command.connection();
  // The new cursor starts before the first row, so it is moved by the rows already read: after 150
  // rows, MOVE FORWARD 150 makes the next FETCH begin at row 151.
  try {
    declareCursor();
    if (m_fetched > 0)
      conn->run(KvStatement::build(QStringLiteral("MOVE FORWARD %1 IN %2").arg(m_fetched).arg(m_cursorName), {},
                                   KvParams()));
  } catch (const KvDbError& e) {
    // Without a name and with the source marked as ended, later fetches return 0 rows instead of
    // running into the same failure again.
    m_cursorName.clear();
    setSourceEof(true);
    kvDatabaseError(QStringLiteral("Po odnowieniu połączenia z bazą danych nie można doczytać dalszych rekordów "
                                   "zbioru danych; odśwież dane. (%1)")
                        .arg(e.text()));
  }
}

void KvQueryDataSet::openCursor() {
  // A newly opened statement may have another primary key, so keyFields may ask the server once
  // more.
  m_keysDescribed = false;
  execute(true);
}

int KvQueryDataSet::fetchRows(int count) {
  // No cursor means everything was read at open or the cursor has been closed since.
  if (m_cursorName.isEmpty()) {
    setSourceEof(true);
    return 0;
  }
  int total = 0;
  for (;;) {
    // A negative count reads to the end in batches of at least 1000. With recsMax 2500 and 50 rows
    // read at open, the batches are 1000, 1000 and 450; the next room is 0 and the cursor is
    // closed.
    const int batch = room(count < 0 ? std::max(1000, m_fetch.rowsetSize) : count);
    if (batch == 0) {
      closeServerCursor();
      setSourceEof(true);
      break;
    }
    const KvResult r = fetchFromCursor(batch);
    const int got = load(r, -1);
    total += got;
    if (got < batch) {
      closeServerCursor();
      setSourceEof(true);
      break;
    }
    // A caller that named a count gets one batch, even if more rows wait on the server.
    if (count >= 0) break;
  }
  return total;
}

int KvQueryDataSet::fetchNext() {
  checkBrowseMode();
  const int n = fetchRows(std::max(1, m_fetch.rowsetSize));
  // The current position and the visible rows are brought in line with the rows just added to the
  // store.
  resync();
  return n;
}

void KvQueryDataSet::closeServerCursor() {
  if (m_cursorName.isEmpty()) return;
  const QString name = m_cursorName;
  // Cleared before CLOSE is sent, so that whatever happens there a second call finds nothing to
  // do.
  m_cursorName.clear();
  KvConnection* conn = m_command.connection();
  // A cursor ends with its session; sending CLOSE to a later session would name a cursor that does
  // not exist there.
  if (conn && conn->connected() && conn->sessionEpoch() == m_cursorEpoch) {
    try {
      conn->run(KvStatement::build(QStringLiteral("CLOSE %1").arg(name), {}, KvParams()));
    } catch (const KvDbError&) {
      // the cursor went with the session; nothing to close
    }
  }
}

void KvQueryDataSet::offline() {
  closeServerCursor();
  setSourceEof(true);
}

void KvQueryDataSet::closeCursor() {
  closeServerCursor();
  m_fetched = 0;
  m_totalCount = -1;
}

void KvQueryDataSet::refreshRows() {
  closeServerCursor();
  clearRows();
  // The fields stay bound as they are; only the rows are replaced. execute prepares the statement
  // anew, so changed parameter and macro values take effect, and it resets the counters.
  execute(false);
}

qint64 KvQueryDataSet::serverRecordCount() {
  KvConnection* conn = m_command.connection();
  if (!conn) kvDatabaseError(QStringLiteral("Zbiór danych nie ma połączenia"));
  if (!conn->connected()) conn->open();
  // An open dataset counts the statement it was opened with; a closed one prepares the current
  // text. In both cases the parameter values are the current ones.
  const QString sql = active() && !m_preparedSql.isEmpty() ? m_preparedSql : m_command.preparedSQL();
  const QStringList names = active() && !m_preparedSql.isEmpty() ? m_paramNames : m_command.params().names();
  const KvResult r = conn->run(
      KvStatement::build(QStringLiteral("SELECT count(*) FROM (%1) AS kv_count").arg(sql), names, m_command.params()));
  return r.rowCount() > 0 ? r.value(0, 0).toLongLong() : 0;
}

int KvQueryDataSet::sourceRecordCount() const {
  switch (m_fetch.recordCountMode) {
    case cmFetched: return m_fetched;
    case cmTotal:
      // Once every row has been read, no server count is needed and -1 is returned.
      if (sourceEof()) return -1;
      // Asked once and remembered until execute or closeCursor resets it, because the count is a
      // query of its own and this method may be called often.
      if (m_totalCount < 0) m_totalCount = const_cast<KvQueryDataSet*>(this)->serverRecordCount();
      // With 1000 rows on the server and recsMax 200 the answer is 200, the most this dataset will
      // ever read.
      return static_cast<int>(m_fetch.recsMax > 0 ? std::min<qint64>(m_totalCount, m_fetch.recsMax) : m_totalCount);
    default: return -1;
  }
}

QList<KvField*> KvQueryDataSet::keyFields() {
  QList<KvField*> keys;
  for (KvField* f : fields())
    if (f->isKey() && f->fieldKind() == fkData) keys << f;
  if (keys.isEmpty() && !m_keysDescribed) {
    // Ask the server which result columns belong to the primary key.
    m_keysDescribed = true;
    const KvStatementInfo info = m_command.connection()->describe(m_preparedSql);
    for (const KvColumnInfo& c : info.columns)
      if (c.inPrimaryKey)
        if (KvField* f = findField(c.name)) {
          f->setProviderFlags(f->providerFlags() | pfInKey);
          keys << f;
        }
  }
  if (keys.isEmpty()) kvDatabaseError(QStringLiteral("Nie można odświeżyć rekordu: zbiór danych nie ma pól klucza"));
  return keys;
}

bool KvQueryDataSet::refreshRow(int row) {
  const QList<KvField*> keys = keyFields();
  QVariantList values;
  // The values as read are used, because the server still knows the row by its old key when the
  // key itself has been edited.
  for (KvField* k : keys) values << fieldOldValue(k);
  return readRow(row, keys, values);
}

bool KvQueryDataSet::refreshUnknownRecord(const QVariant& keyValues, bool setPos) {
  checkBrowseMode();
  const QList<KvField*> keys = keyFields();
  // A single key takes the value as it is; several keys expect a list in the order of keyFields.
  QVariantList values = keys.size() == 1 ? QVariantList{keyValues} : keyValues.toList();
  // readRow fills a row that already exists in the store, so one is added first and discarded
  // again if the server has no match.
  const int row = appendFetchedRow();
  if (!readRow(row, keys, values)) {
    discardRow(row);
    return false;
  }
  placeReadRow(row, setPos);
  return true;
}

bool KvQueryDataSet::readRow(int row, const QList<KvField*>& keys, const QVariantList& keyValues) {
  KvParams params;
  copyParams(m_command.params(), params);
  QStringList names = m_paramNames;
  QString where;
  // Key parameters follow the statement's own, and the number after $ is the name's position in
  // `names`. With two statement parameters and two keys the filter compares them with $3 and $4.
  for (int k = 0; k < keys.size(); ++k) {
    const QString name = QStringLiteral("KV_KEY_%1").arg(k);
    KvParam& p = params.add(name);
    // A decimal key travels as text, which keeps all its digits.
    p.setDataType(keys[k]->dataType() == ftFMTBcd ? ftString : keys[k]->dataType());
    const QVariant v = keyValues.value(k);
    p.setValue(v.metaType() == QMetaType::fromType<KvDecimal>() ? QVariant(v.value<KvDecimal>().toString()) : v);
    names << name;
    if (!where.isEmpty()) where += QStringLiteral(" AND ");
    where += QStringLiteral("kv_r.%1 = $%2").arg(m_command.connection()->quoteIdentifier(keys[k]->fieldName())).arg(names.size());
  }
  const KvResult r = m_command.connection()->run(KvStatement::build(
      QStringLiteral("SELECT * FROM (%1) AS kv_r WHERE %2").arg(m_preparedSql, where), names, params));
  if (r.rowCount() == 0) return false;
  // Only the first row of the result is taken, whatever the number of matches.
  fillRows(r, row, 1);
  return true;
}
