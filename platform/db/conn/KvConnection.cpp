/*
 * Runs statements on one PostgreSQL session through libpq and keeps that session usable when the
 * server goes away. Public calls take the InUse guard and reach the server through ensureOpen(),
 * which connects on first use. run() sends one statement through runOnce(); after a lost session
 * it calls recover() and decides whether the statement may be sent again. Nested transactions are
 * savepoints counted in m_txDepth, which run() also reads to refuse a retry inside a transaction.
 * Whatever replaces or ends the session must also reset the state tied to it: cancel handle,
 * prepared names, depth and pending end-of-transaction handlers.
 */
#include "platform/db/conn/KvConnection.h"

#include "platform/base/KvUiService.h"
#include "platform/db/conn/KvConnectionManager.h"
#include "platform/db/conn/KvDbError.h"
#include "platform/db/conn/KvDbTrace.h"
#include "platform/base/KvVariant.h"
#include "platform/db/conn/KvParam.h"
#include "platform/db/conn/KvSqlPreprocessor.h"
#include "platform/db/conn/KvSqlQuote.h"

#include <libpq-fe.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QElapsedTimer>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtCore/QThread>

#include <poll.h>

namespace {

// Lets unique_ptr own a PGresult, so results are freed on the many paths here that throw.
struct ResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using ResultPtr = std::unique_ptr<PGresult, ResultDeleter>;

// Without an application object there is no GUI thread, so the answer is false and no wait window
// is shown.
bool onGuiThread() {
  const QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}



// Ends the wait window on every way out.
class WaitWindow {
 public:
  // With show false the token is not used: pump() then reports no abort and the destructor does
  // nothing, so callers need no separate path for worker threads.
  WaitWindow(bool show, bool abortable) : m_show(show) {
    if (m_show) m_token = KvUiService::instance().waitBegin(QStringLiteral("Proszę czekać..."), abortable);
  }
  ~WaitWindow() {
    if (m_show) KvUiService::instance().waitEnd(m_token);
  }
  // True when the user asked to abort.
  bool pump() { return m_show && KvUiService::instance().waitPump(m_token, 0); }

 private:
  bool m_show;
  int m_token = 0;
};

}  // namespace

// ---------------------------------------------------------------------------

KvStatement KvStatement::build(const QString& sql, const QStringList& names, const KvParams& params) {
  // The vectors run in parallel: index i describes $i+1, in the order of names. With names {A, B},
  // values[1] is the encoded value of B and goes out as $2.
  KvStatement st;
  st.sql = sql.toUtf8();
  st.paramNames = names;
  const size_t n = static_cast<size_t>(names.size());
  st.types.reserve(n);
  st.values.reserve(n);
  st.nulls.reserve(n);
  st.formats.reserve(n);
  for (const QString& name : names) {
    const KvParam& p = params.paramByName(name);
    bool null = false;
    st.values.push_back(p.encode(&null));
    st.nulls.push_back(null ? 1 : 0);
    // A null whose parameter has no data type yet takes its type from serverType(); in the other
    // cases oid() supplies it. The type list is also part of the prepared name, so a change here
    // means another statement on the server.
    st.types.push_back(null && p.dataType() == ftUnknown ? p.serverType() : p.oid());
    st.formats.push_back(p.isBinary() ? 1 : 0);
  }
  return st;
}

// The name depends on the text and the parameter types, so equal statements share one server-side
// copy and the same text with other types gets its own. The comma keeps type lists apart: 2 and
// 325 give "2,325,", while 23 and 25 give "23,25,". A name set on the statement beforehand wins.
QByteArray KvStatement::preparedName() const {
  if (!name.isEmpty()) return name;
  QCryptographicHash h(QCryptographicHash::Sha1);
  h.addData(sql);
  for (unsigned t : types) h.addData(QByteArray::number(t) + ',');
  return "kv_" + h.result().toHex().left(24);
}

// ---------------------------------------------------------------------------

KvConnection::InUse::InUse(KvConnection& c) : m_c(c) {
  // The first guard takes the flag and becomes its owner. A second one is let through just when a
  // hook is running and it is on the owner's thread; otherwise it throws instead of waiting,
  // because libpq cannot serve two commands on one connection at once.
  const auto self = std::this_thread::get_id();
  bool expected = false;
  if (m_c.m_busy.compare_exchange_strong(expected, true)) {
    m_owner = true;
    m_c.m_busyThread = self;
  } else if (!(m_c.m_hookDepth.load() > 0 && m_c.m_busyThread.load() == self)) {
    throw KvDbError(KvDbError::Kind::Usage,
                    QStringLiteral("Połączenie [%1] jest zajęte przez inne polecenie").arg(m_c.m_name));
  }
}

KvConnection::InUse::~InUse() {
  // A guard nested in a hook does not own the flag and must leave it set, or other threads could
  // get in while the outer call is still working.
  if (m_owner) m_c.m_busy = false;
}

// Statements run inside a hook may use the connection the hook's caller holds.
class KvConnection::HookScope {
 public:
  // A counter rather than a flag, since hooks can nest: a statement run in one hook may itself
  // lead to another.
  explicit HookScope(KvConnection& c) : m_c(c) { ++m_c.m_hookDepth; }
  ~HookScope() { --m_c.m_hookDepth; }

 private:
  KvConnection& m_c;
};

// ---------------------------------------------------------------------------

KvConnection::KvConnection(QObject* parent) : QObject(parent) {}

// Handlers still waiting for the end of a transaction are called with false here, through
// closeLocked().
KvConnection::~KvConnection() { closeLocked(); }

// The default hooks do nothing. openLocked() calls beforeConnect() with a definition it may still
// edit, then afterPhysicalConnect() and afterConnect() on the live session.
void KvConnection::beforeConnect(KvConnectionDef&) {}
void KvConnection::afterPhysicalConnect() {}
void KvConnection::afterConnect() {}
// Default means a single reconnect attempt in recover(), whose error is passed on as it is.
KvRecoverAction KvConnection::connectionLost(const KvDbError&) { return KvRecoverAction::Default; }
void KvConnection::connectionRestored() {}

// libpq calls this while it parses input, with the connection object as arg. An error message that
// arrives with no statement running also comes this way, which is how runOnce() learns that an
// idle session was ended.
void KvConnection::noticeReceived(void* arg, const pg_result* result) {
  auto* c = static_cast<KvConnection*>(arg);
  const QString message = QString::fromUtf8(PQresultErrorMessage(result)).trimmed();
  // The non-localized severity is compared because the ordinary one is translated to the server's
  // message language.
  const char* severity = PQresultErrorField(result, PG_DIAG_SEVERITY_NONLOCALIZED);
  // The server ends the session (terminated, shutting down): what is sent now is never run.
  if (severity && (qstrcmp(severity, "FATAL") == 0 || qstrcmp(severity, "PANIC") == 0))
    c->m_serverEnded = KvDbError::cleanText(message);
  if (c->tracing()) KvDbTrace::write(c->connectionName(), QStringLiteral("notice: ") + message);
}

void KvConnection::trace(const QString& text) const {
  if (m_tracing) KvDbTrace::write(m_name, text);
}

// This reads libpq's local state without asking the server, so a session that died while idle
// still counts as connected until something is read from or sent on the socket.
bool KvConnection::connected() const { return m_conn && PQstatus(m_conn) == CONNECTION_OK; }

QString KvConnection::database() const {
  // A live session answers for itself. Without one, the connection's own Database parameter goes
  // before the named definition, the same precedence openLocked() uses.
  if (m_conn) return QString::fromUtf8(PQdb(m_conn));
  if (!m_defName.isEmpty())
    if (const KvConnectionDef* d = KvConnectionManager::instance().definitions().find(m_defName))
      return m_params.hasParam(QStringLiteral("Database")) ? m_params.database() : d->database();
  return m_params.database();
}

QString KvConnection::connectionString() const {
  QStringList parts;
  if (!m_defName.isEmpty()) parts << QStringLiteral("ConnectionDef=") + m_defName;
  for (const auto& p : m_params.params()) {
    // Secret keys are left out, so feeding this text back to setConnectionString() gives a
    // connection without its password.
    if (KvConnectionDef::isSecretKey(p.first)) continue;
    QString value = p.second;
    if (p.first.compare(QLatin1String("PGAdvanced"), Qt::CaseInsensitive) == 0) {
      // libpq keywords inside: a password there is a secret too.
      value = KvConnectionDef::safeAdvanced(value, true);
      if (value.isEmpty()) continue;
    }
    parts << p.first + QLatin1Char('=') + value;
  }
  return parts.join(QLatin1Char(';'));
}

// Replaces the definition name and all parameters, but does not touch an open session; the new
// settings count from the next connect.
void KvConnection::setConnectionString(const QString& text) {
  KvConnectionDef def;
  QString defName;
  for (const QString& item : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    // The split is at the first "=", so "PGAdvanced=a=b" gives the value "a=b". Items without "="
    // or with nothing before it are skipped, and a value cannot contain ";" because the text was
    // split there first.
    const int eq = item.indexOf(QLatin1Char('='));
    if (eq <= 0) continue;
    const QString key = item.left(eq).trimmed(), value = item.mid(eq + 1).trimmed();
    if (key.compare(QLatin1String("ConnectionDef"), Qt::CaseInsensitive) == 0)
      defName = value;
    else
      def.setValue(key, value);
  }
  m_defName = defName;
  m_params = def;
}

void KvConnection::open() {
  InUse guard(*this);
  ensureOpen();
}

// The caller must hold the InUse guard. m_lost is read before opening, because a session that
// replaces a lost one also needs connectionRestored() after the ordinary connect hooks.
void KvConnection::ensureOpen() {
  if (connected()) return;
  const bool reconnect = m_lost;
  openLocked();
  if (reconnect) {
    trace(QStringLiteral("connection restored"));
    runRestoredHook();
  }
}

void KvConnection::runRestoredHook() {
  // Cleared before the hook and set again if it throws, so the next ensureOpen() treats its new
  // session as a reconnect and runs the hook once more.
  m_lost = false;
  try {
    HookScope hook(*this);
    connectionRestored();
  } catch (...) {
    // A reconnect whose session is not set up again (no session row, ...) is not used.
    closeLocked();
    m_lost = true;
    throw;
  }
  emit restored();
}

void KvConnection::openLocked() {
  if (connected()) return;
  // connected() is also false for a broken connection whose handle still exists; that handle and
  // its cancel object are freed before m_conn is overwritten.
  closeLocked();
  KvConnectionDef def;
  if (!m_defName.isEmpty()) def = KvConnectionManager::instance().definitions().get(m_defName);
  // The connection's own parameters are laid over the named definition, so they win where both set
  // the same key.
  for (const auto& p : m_params.params()) def.setValue(p.first, p.second);
  if (def.name().isEmpty()) def.setName(m_defName);
  const QString driver = def.driverId();
  if (!driver.isEmpty() && driver.compare(QLatin1String("PG"), Qt::CaseInsensitive) != 0)
    throw KvDbError(KvDbError::Kind::Usage,
                    QStringLiteral("Nieobsługiwany sterownik [%1] w definicji połączenia [%2]").arg(driver, def.name()));
  {
    // The hook gets the merged definition, so its changes reach libpq and are kept in m_active.
    // The driver was checked before this and is not checked again.
    HookScope hook(*this);
    beforeConnect(def);
  }
  const KvLibpqParams kv = def.toLibpq();
  // The arrays borrow pointers from kv, which has to stay alive and unchanged until the connect
  // call returns. libpq expects both arrays, with a null key marking the end.
  std::vector<const char*> keys, values;
  for (const auto& p : kv) {
    keys.push_back(p.first.constData());
    values.push_back(p.second.constData());
  }
  keys.push_back(nullptr);
  values.push_back(nullptr);
  trace(QStringLiteral("connect [%1] %2").arg(def.name(), def.toSafeText().replace(QLatin1Char('\n'), QLatin1Char(' '))));
  m_conn = PQconnectdbParams(keys.data(), values.data(), 0);
  if (PQstatus(m_conn) != CONNECTION_OK) {
    // The error text belongs to the connection, so it is copied out before PQfinish(). The
    // password is removed before the text is traced or thrown.
    KvDbError e = KvDbError::fromConnection(m_conn);
    e.redact(def.password());
    PQfinish(m_conn);
    m_conn = nullptr;
    trace(QStringLiteral("connect failed: ") + e.text());
    throw e;
  }
  m_active = def;
  m_txDepth = 0;
  // The epoch grows with each new server session, here and in recover(), so a remembered value
  // tells whether session-bound state is still current.
  ++m_epoch;
  m_serverEnded.clear();
  // Prepared statements live in the server session. Names left from the previous one would make
  // runOnce() skip the prepare step and execute something the server does not know.
  m_prepared.clear();
  PQsetNoticeReceiver(m_conn, &KvConnection::noticeReceived, this);
  resetCancel();
  // If afterPhysicalConnect() throws, the session is closed so that a half set up one is not taken
  // for connected by the next call.
  try {
    HookScope hook(*this);
    afterPhysicalConnect();
  } catch (...) {
    closeLocked();
    throw;
  }
  HookScope hook(*this);
  afterConnect();
}

void KvConnection::close() {
  InUse guard(*this);
  closeLocked();
  // A deliberate close is not a loss: the next open then runs without connectionRestored() and
  // without the restored() signal.
  m_lost = false;
}

// Works in any state, including with no connection, and can be called repeatedly. The caller holds
// the InUse guard, except in the destructor.
void KvConnection::closeLocked() {
  {
    // cancel() may be running on another thread, so the handle is freed and cleared under the same
    // mutex.
    std::lock_guard<std::mutex> lock(m_cancelMutex);
    if (m_cancel) PQfreeCancel(m_cancel);
    m_cancel = nullptr;
  }
  if (m_conn) {
    trace(QStringLiteral("disconnect"));
    PQfinish(m_conn);
    m_conn = nullptr;
  }
  m_pid = 0;
  m_txDepth = 0;
  m_prepared.clear();
  // Comes last, so the handlers find the connection already closed and the depth at 0. A
  // server-side transaction that was open ends with the session, hence false.
  endTransaction(false);
}

// The handle carries the process id and key of one server session, so it has to be made anew after
// every connect or reset; an old one would not reach the new session.
void KvConnection::resetCancel() {
  std::lock_guard<std::mutex> lock(m_cancelMutex);
  if (m_cancel) PQfreeCancel(m_cancel);
  m_cancel = m_conn ? PQgetCancel(m_conn) : nullptr;
  m_pid = m_conn ? PQbackendPID(m_conn) : 0;
}

// Takes the mutex but not the InUse guard, because the statement to be cancelled is holding that
// guard. The request travels over its own connection and only asks: the running statement ends
// later with an error, or normally if it was already done. Holding the mutex during the call keeps
// closeLocked() from freeing the handle meanwhile.
void KvConnection::cancel() {
  std::lock_guard<std::mutex> lock(m_cancelMutex);
  if (!m_cancel) return;
  char err[256];
  PQcancel(m_cancel, err, sizeof err);
}

// ---------------------------------------------------------------------------

KvResult KvConnection::run(const KvStatement& st, int mode) {
  InUse guard(*this);
  ensureOpen();
  // A negative mode means the connection's own setting, as in KvCommand, where -1 stands for not
  // set.
  const TFDStanAsyncMode m = mode < 0 ? m_execMode : static_cast<TFDStanAsyncMode>(mode);
  // At most two rounds: a statement is sent again once, after a successful recover(), and a second
  // loss goes to the caller.
  for (int attempt = 0;; ++attempt) {
    // Read before sending, because libpq reports the transaction state as unknown once the
    // connection is broken.
    const PGTransactionStatusType txBefore = PQtransactionStatus(m_conn);
    try {
      return runOnce(st, m);
    } catch (const KvDbError& e) {
      // Recovery needs a connection error together with a dead socket or a statement that was not
      // sent. Other errors, such as a constraint violation, leave here unchanged.
      if (!e.isConnectionLost() || !m_conn || (PQstatus(m_conn) != CONNECTION_BAD && !m_notSent) || attempt > 0)
        throw;
      // Worked out before recover(), which sets m_txDepth to 0. The libpq state also covers a
      // transaction begun by plain SQL text, which m_txDepth does not count.
      const bool inTransaction = txBefore == PQTRANS_INTRANS || txBefore == PQTRANS_INERROR || m_txDepth > 0;
      recover(e);
      // The earlier statements of the transaction are gone, so running this one alone in the new
      // session would apply just part of the work. The caller gets an error although the
      // connection works again.
      if (inTransaction) {
        KvDbError lost(KvDbError::Kind::Connection,
                       QStringLiteral("Połączenie z bazą danych zostało odnowione, transakcja została wycofana: ") +
                           e.text());
        throw lost;
      }
      if (!m_notSent && !isReadOnlyStatement(st.sql)) {
        // It may have reached the server before the connection broke: sending it
        // again could apply it twice.
        trace(QStringLiteral("statement not retried after reconnect: it may have changed data"));
        throw KvDbError(KvDbError::Kind::Connection,
                        QStringLiteral("Połączenie z bazą danych zostało przerwane w trakcie zapisu i odnowione. "
                                       "Nie wiadomo, czy zmiana została zapisana: sprawdź dane przed ponowieniem. (") +
                            e.text() + QLatin1Char(')'));
      }
      trace(QStringLiteral("statement retried after reconnect"));
    }
  }
}

KvResult KvConnection::runOnce(const KvStatement& st, TFDStanAsyncMode mode) {
  QElapsedTimer timer;
  if (m_tracing) {
    timer.start();
    QStringList types;
    for (size_t i = 0; i < st.types.size(); ++i)
      types << QStringLiteral("%1:%2").arg(st.paramNames.value(static_cast<int>(i))).arg(st.types[i]);
    trace(QStringLiteral("SQL: %1%2").arg(QString::fromUtf8(st.sql),
                                          types.isEmpty() ? QString() : QStringLiteral(" params: ") + types.join(QLatin1String(", "))));
  }
  std::vector<const char*> values(st.values.size());
  std::vector<int> lengths(st.values.size());
  for (size_t i = 0; i < st.values.size(); ++i) {
    // A null pointer is what libpq sends as NULL. An empty value keeps a valid pointer with length
    // 0 and arrives as an empty value. The pointers refer to st, which must outlive the call.
    values[i] = st.nulls[i] ? nullptr : st.values[i].constData();
    lengths[i] = static_cast<int>(st.values[i].size());
  }
  const int n = static_cast<int>(st.types.size());
  // Blocking mode shows no wait window, even on the GUI thread.
  const bool waiting = mode != amBlocking && onGuiThread();
  // A server that ended the session has said so on the socket already: then
  // the statement is never sent (and may safely be sent again after a reconnect).
  m_notSent = false;
  {
    // (What came while idle is parsed: the server's goodbye is a FATAL message.)
    for (int i = 0; i < 4 && PQstatus(m_conn) == CONNECTION_OK && m_serverEnded.isEmpty(); ++i) {
      pollfd p{PQsocket(m_conn), POLLIN, 0};
      if (p.fd < 0 || ::poll(&p, 1, 0) <= 0) break;
      PQconsumeInput(m_conn);
      // Called for its side effect: it parses what was just read, and that is what invokes
      // noticeReceived().
      PQisBusy(m_conn);
    }
    if (PQstatus(m_conn) == CONNECTION_BAD || !m_serverEnded.isEmpty()) {
      m_notSent = true;
      KvDbError e = PQstatus(m_conn) == CONNECTION_BAD ? KvDbError::fromConnection(m_conn)
                                                       : KvDbError(KvDbError::Kind::Connection, m_serverEnded);
      // run() goes into recovery just for connection errors, so the kind is set whatever the error
      // was built from.
      e.setKind(KvDbError::Kind::Connection);
      throw e;
    }
  }
  QByteArray name;
  if (st.prepared) {
    name = st.preparedName();
    if (!m_prepared.contains(name)) {
      if (m_prepared.size() >= 256) {  // a session keeps a bounded set
        // The server's set and m_prepared are emptied together. The statement at hand is then
        // prepared as new, and the others when they are next used.
        ResultPtr(PQexec(m_conn, "DEALLOCATE ALL"));
        m_prepared.clear();
      }
      ResultPtr prep(PQprepare(m_conn, name.constData(), st.sql.constData(), n, st.types.data()));
      if (PQresultStatus(prep.get()) != PGRES_COMMAND_OK) throw KvDbError::fromResult(prep.get(), m_conn);
      m_prepared.insert(name);
    }
  }
  ResultPtr result;
  if (mode == amBlocking) {
    // Parameters and result format go with the call, while the types were fixed when the statement
    // was prepared.
    if (st.prepared)
      result.reset(PQexecPrepared(m_conn, name.constData(), n, values.data(), lengths.data(), st.formats.data(),
                                  st.binaryResult ? 1 : 0));
    else
      result.reset(st.simple() ? PQexec(m_conn, st.sql.constData())
                               : PQexecParams(m_conn, st.sql.constData(), n, st.types.data(), values.data(),
                                              lengths.data(), st.formats.data(), st.binaryResult ? 1 : 0));
  } else {
    const int sent =
        st.prepared ? PQsendQueryPrepared(m_conn, name.constData(), n, values.data(), lengths.data(),
                                          st.formats.data(), st.binaryResult ? 1 : 0)
        : st.simple() ? PQsendQuery(m_conn, st.sql.constData())
                      : PQsendQueryParams(m_conn, st.sql.constData(), n, st.types.data(), values.data(),
                                          lengths.data(), st.formats.data(), st.binaryResult ? 1 : 0);
    if (!sent) throw KvDbError::fromConnection(m_conn);
    result.reset(waitForResult(waiting && mode == amCancelDialog));
  }
  // No result at all counts as a fatal error. An empty query is accepted below, so a blank text or
  // one with nothing but a comment does not throw.
  const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && status != PGRES_EMPTY_QUERY) {
    KvDbError e = KvDbError::fromResult(result.get(), m_conn);
    // Removing the name is what makes the second call prepare again. The statement did not run,
    // since the server did not know it, so repeating it cannot apply it twice.
    if (st.prepared && e.sqlState() == QLatin1String("26000") && m_prepared.remove(name)) {
      // Someone dropped the prepared statements of the session (DISCARD ALL): prepare again.
      trace(QStringLiteral("prepared statement gone, preparing again"));
      return runOnce(st, mode);
    }
    trace(QStringLiteral("error %1: %2").arg(e.sqlState(), e.text()));
    throw e;
  }
  if (m_tracing) trace(QStringLiteral("done in %1 ms, %2 rows").arg(timer.elapsed()).arg(PQntuples(result.get())));
  return KvResult(result.release());
}

// Sends many statements without waiting for each answer. The results come back in input order; on
// an error the call throws, and failedAt gets the index in sts of the statement to blame, or stays
// -1 when sending itself failed. A lost connection is reported, not recovered and retried as in
// run().
std::vector<KvResult> KvConnection::runPipeline(const std::vector<KvStatement>& sts, int* failedAt) {
  InUse guard(*this);
  ensureOpen();
  if (failedAt) *failedAt = -1;
  std::vector<KvResult> out;
  out.reserve(sts.size());
  // Batches keep both sides' socket buffers from filling while nobody reads.
  constexpr size_t kBatch = 256;
  // 600 statements go as 0-255, 256-511 and 512-599. Each batch ends with its own sync, and
  // outside an explicit transaction the server commits at each sync. If statement 300 fails there,
  // the first 256 stay applied, so a caller who needs all or nothing must start a transaction
  // first.
  for (size_t start = 0; start < sts.size(); start += kBatch) {
    const size_t end = std::min(sts.size(), start + kBatch);
    if (!PQenterPipelineMode(m_conn)) throw KvDbError::fromConnection(m_conn);
    // Per statement: was a PREPARE sent ahead of it (its result comes first)?
    std::vector<char> prepared;
    prepared.reserve(end - start);
    bool sendFailed = false;
    for (size_t i = start; i < end && !sendFailed; ++i) {
      const KvStatement& st = sts[i];
      if (m_tracing) trace(QStringLiteral("SQL (pipeline): %1").arg(QString::fromUtf8(st.sql)));
      std::vector<const char*> values(st.values.size());
      std::vector<int> lengths(st.values.size());
      for (size_t v = 0; v < st.values.size(); ++v) {
        values[v] = st.nulls[v] ? nullptr : st.values[v].constData();
        lengths[v] = static_cast<int>(st.values[v].size());
      }
      const int n = static_cast<int>(st.types.size());
      bool prep = false;
      int ok = 0;
      if (st.prepared) {
        const QByteArray name = st.preparedName();
        if (!m_prepared.contains(name)) {
          if (!PQsendPrepare(m_conn, name.constData(), st.sql.constData(), n, st.types.data())) {
            sendFailed = true;
            break;
          }
          // Entered as soon as it is sent, so a later statement of the same batch with the same
          // name does not prepare it again. If the prepare turns out to have failed, the name is
          // taken out while reading the answers.
          m_prepared.insert(name);
          prep = true;
        }
        ok = PQsendQueryPrepared(m_conn, name.constData(), n, values.data(), lengths.data(), st.formats.data(),
                                 st.binaryResult ? 1 : 0);
      } else {
        // In pipeline mode libpq takes just the extended protocol, even for statements without
        // parameters, so one entry holds one SQL command.
        ok = PQsendQueryParams(m_conn, st.sql.constData(), n, st.types.data(), values.data(), lengths.data(),
                               st.formats.data(), st.binaryResult ? 1 : 0);
      }
      if (!ok) sendFailed = true;
      prepared.push_back(prep ? 1 : 0);
    }
    if (sendFailed || !PQpipelineSync(m_conn)) {
      KvDbError e = KvDbError::fromConnection(m_conn);
      PQexitPipelineMode(m_conn);
      throw e;
    }
    // The answers in order: each statement's result and a null after it; then the sync.
    std::unique_ptr<KvDbError> error;
    int errorAt = -1;
    // The reading order has to mirror the sending order exactly; one next() too many or too few
    // would assign the following results to the wrong statements.
    auto next = [this]() { return ResultPtr(PQgetResult(m_conn)); };
    for (size_t k = 0; k < prepared.size(); ++k) {
      const size_t i = start + k;
      if (prepared[k]) {
        ResultPtr p = next();
        const ExecStatusType ps = p ? PQresultStatus(p.get()) : PGRES_FATAL_ERROR;
        if (ps != PGRES_COMMAND_OK) m_prepared.remove(sts[i].preparedName());
        if (ps != PGRES_COMMAND_OK && !error) {
          // After a failure the server skips the rest up to the sync and answers "aborted" for it.
          // Those answers are consequences, so the first real error and its index are kept.
          if (ps != PGRES_PIPELINE_ABORTED) {
            error = std::make_unique<KvDbError>(KvDbError::fromResult(p.get(), m_conn));
            errorAt = static_cast<int>(i);
          }
        }
        if (p) next();  // the null closing it
      }
      ResultPtr r = next();
      // A null where a result is due means the stream no longer matches what was sent, as after a
      // broken connection, so reading by statement stops here.
      if (!r) {
        if (!error) {
          error = std::make_unique<KvDbError>(KvDbError::fromConnection(m_conn));
          errorAt = static_cast<int>(i);
        }
        break;
      }
      const ExecStatusType rs = PQresultStatus(r.get());
      if (rs == PGRES_COMMAND_OK || rs == PGRES_TUPLES_OK) {
        if (!error) out.emplace_back(r.release());
      } else if (rs != PGRES_PIPELINE_ABORTED && !error) {
        error = std::make_unique<KvDbError>(KvDbError::fromResult(r.get(), m_conn));
        errorAt = static_cast<int>(i);
      }
      next();  // the null closing this statement
    }
    // Up to the sync.
    while (PQstatus(m_conn) == CONNECTION_OK) {
      ResultPtr r = next();
      if (r && PQresultStatus(r.get()) == PGRES_PIPELINE_SYNC) break;
    }
    PQexitPipelineMode(m_conn);
    if (error) {
      if (failedAt) *failedAt = errorAt;
      trace(QStringLiteral("error %1: %2").arg(error->sqlState(), error->text()));
      if (PQstatus(m_conn) == CONNECTION_BAD) error->setKind(KvDbError::Kind::Connection);
      throw *error;
    }
  }
  return out;
}

// Waits for the statement sent last, pumping the wait window on the GUI thread.
// Returns the last result (the first error wins).
pg_result* KvConnection::waitForResult(bool abortable) {
  const bool gui = onGuiThread();
  WaitWindow wait(gui, abortable);
  const int sock = PQsocket(m_conn);
  bool cancelled = false;
  while (true) {
    // Reading must come before PQisBusy(), which looks just at data already received.
    if (!PQconsumeInput(m_conn)) break;  // the error comes with PQgetResult
    if (!PQisBusy(m_conn)) break;
    // Short waits of 15 ms on the GUI thread keep the window responsive; elsewhere 200 ms is
    // enough, as poll returns at once when data arrives.
    pollfd p{sock, POLLIN, 0};
    ::poll(&p, 1, gui ? 15 : 200);
    // The request is sent once. The loop goes on afterwards, since the server still has to answer
    // the cancelled statement before the connection can take another.
    if (wait.pump() && abortable && !cancelled) {
      cancelled = true;
      trace(QStringLiteral("cancel requested"));
      cancel();
    }
  }
  ResultPtr keep;
  // libpq requires reading until null before the next command, and a text with several commands
  // gives several results. For results OK, error the error is returned; for OK, OK the second one
  // is.
  while (PGresult* r = PQgetResult(m_conn)) {
    ResultPtr next(r);
    if (!keep || PQresultStatus(keep.get()) != PGRES_FATAL_ERROR) keep = std::move(next);
    if (PQstatus(m_conn) == CONNECTION_BAD) break;
  }
  return keep.release();
}

// Brings the session back or throws; on a normal return the connection is usable again. The caller
// holds the InUse guard and decides what becomes of the interrupted statement.
void KvConnection::recover(const KvDbError& error) {
  KvDbError current = error;
  trace(QStringLiteral("connection lost: ") + error.text());
  // The transaction died with the server session.
  m_txDepth = 0;
  endTransaction(false);
  for (int attempt = 1;; ++attempt) {
    // Asked before each attempt with the latest error, so an override can inform the user, wait,
    // or give up with Abort.
    const KvRecoverAction action = connectionLost(current);
    if (action == KvRecoverAction::Abort) {
      closeLocked();
      m_lost = true;
      throw current;
    }
    // Reconnects with the parameters of the first connect and keeps the same handle. The connect
    // hooks do not run on this path, so connectionRestored() has to bring back the session state
    // they had set up.
    PQreset(m_conn);
    if (PQstatus(m_conn) == CONNECTION_OK) {
      m_txDepth = 0;
      ++m_epoch;
      m_serverEnded.clear();
      m_prepared.clear();
      resetCancel();
      trace(QStringLiteral("connection restored"));
      runRestoredHook();
      return;
    }
    current = KvDbError::fromConnection(m_conn);
    // Removed again because each failed attempt produces a new libpq message.
    current.redact(m_active.password());
    // Default stops after the first failure; other actions repeat until maxReconnectAttempts. The
    // closed connection with m_lost set lets a later call try again through ensureOpen().
    if (action == KvRecoverAction::Default || attempt >= maxReconnectAttempts) {
      closeLocked();
      m_lost = true;
      if (attempt >= maxReconnectAttempts && action != KvRecoverAction::Default)
        current = KvDbError(KvDbError::Kind::Connection,
                            QStringLiteral("Nie udało się odnowić połączenia z bazą danych (prób: %1): %2")
                                .arg(attempt)
                                .arg(current.text()));
      throw current;
    }
  }
}

namespace {
// Words that take a bracket in a reading statement without calling anything:
// key words, type names with a length or precision, and forms of the syntax.
const QSet<QByteArray>& bracketWords() {
  // Upper case, because the scanner upper-cases words before the lookup. Without "IN" here, "WHERE
  // id IN (1, 2)" would pass for a call of an unknown function.
  static const QSet<QByteArray> words = {
      "SELECT", "FROM", "JOIN", "ON", "WHERE", "AND", "OR", "NOT", "IN", "EXISTS", "ANY", "ALL", "SOME", "AS",
      "BY", "HAVING", "WHEN", "THEN", "ELSE", "CASE", "IS", "USING", "LATERAL", "OVER", "FILTER", "WITHIN",
      "GROUP", "ROW", "ARRAY", "VALUES", "UNION", "EXCEPT", "INTERSECT", "DISTINCT", "LIKE", "ILIKE", "SIMILAR",
      "BETWEEN", "LIMIT", "OFFSET", "RETURN", "CAST", "COALESCE", "NULLIF", "GREATEST", "LEAST", "EXTRACT",
      "POSITION", "SUBSTRING", "TRIM", "OVERLAY", "NUMERIC", "DECIMAL", "VARCHAR", "CHAR", "CHARACTER", "VARYING",
      "TIMESTAMP", "TIME", "INTERVAL", "BIT", "FLOAT", "PARTITION", "ORDER", "ROWS", "RANGE", "WITH"};
  return words;
}

// Functions of the server that only read and change nothing (in pg_catalog).
const QSet<QByteArray>& readingFunctions() {
  // A function missing here costs just an error instead of a retry after a lost connection. A
  // function with side effects listed here could run twice, so additions need care.
  static const QSet<QByteArray> names = {
      "COUNT", "SUM", "AVG", "MIN", "MAX", "BOOL_AND", "BOOL_OR", "EVERY", "STRING_AGG", "ARRAY_AGG", "JSON_AGG",
      "JSONB_AGG", "ROW_NUMBER", "RANK", "DENSE_RANK", "LAG", "LEAD", "FIRST_VALUE", "LAST_VALUE", "NTILE",
      "LOWER", "UPPER", "LENGTH", "CHAR_LENGTH", "OCTET_LENGTH", "SUBSTR", "BTRIM", "LTRIM", "RTRIM", "REPLACE",
      "CONCAT", "CONCAT_WS", "LEFT", "RIGHT", "LPAD", "RPAD", "SPLIT_PART", "STRPOS", "REVERSE", "INITCAP",
      "FORMAT", "QUOTE_IDENT", "QUOTE_LITERAL", "QUOTE_NULLABLE", "MD5", "ENCODE", "DECODE", "TRANSLATE",
      "REGEXP_REPLACE", "REGEXP_MATCH", "REGEXP_MATCHES", "REGEXP_SPLIT_TO_ARRAY", "TO_CHAR", "TO_DATE",
      "TO_TIMESTAMP", "TO_NUMBER", "DATE_TRUNC", "DATE_PART", "AGE", "MAKE_DATE", "MAKE_TIME", "MAKE_TIMESTAMP",
      "MAKE_INTERVAL", "NOW", "STATEMENT_TIMESTAMP", "CLOCK_TIMESTAMP", "TIMEOFDAY", "ROUND", "TRUNC", "ABS",
      "CEIL", "CEILING", "FLOOR", "MOD", "POWER", "SQRT", "SIGN", "DIV", "GENERATE_SERIES", "UNNEST",
      "ARRAY_LENGTH", "ARRAY_TO_STRING", "STRING_TO_ARRAY", "CARDINALITY", "JSON_BUILD_OBJECT",
      "JSONB_BUILD_OBJECT", "TO_JSON", "TO_JSONB", "ROW_TO_JSON", "PG_BACKEND_PID", "CURRENT_DATABASE",
      "CURRENT_SCHEMA", "CURRENT_SETTING", "VERSION", "HOST", "INET_CLIENT_ADDR", "INET_SERVER_ADDR",
      "PG_SLEEP", "HAS_TABLE_PRIVILEGE", "PG_GET_SERIAL_SEQUENCE", "OBJ_DESCRIPTION", "COL_DESCRIPTION",
      "FORMAT_TYPE", "PG_TYPEOF"};
  return names;
}
}  // namespace

// Decides whether run() may send a statement a second time, so in doubt the answer is false.
// "SELECT count(*) FROM t" gives true; "SELECT my_func(1)" gives false, because an unknown
// function may write.
bool KvConnection::isReadOnlyStatement(const QByteArray& sql) {
  // The words of the text outside comments and quotes, upper-cased; a word
  // (or a quoted name) followed by a bracket is a call unless the syntax
  // takes a bracket there.
  QList<QByteArray> words;
  QByteArray word;
  bool callsOther = false;   // a function that is not one of the server's reading ones
  int lastWord = -1;         // the word just before, nothing but blanks between
  bool quotedName = false;   // a "quoted" name just before
  bool qualified = false;    // the word after a "."
  QList<bool> afterDot;
  const int n = static_cast<int>(sql.size());
  auto flush = [&] {
    if (!word.isEmpty()) {
      words << word.toUpper();
      afterDot << qualified;
      lastWord = static_cast<int>(words.size()) - 1;
      qualified = false;
    }
    word.clear();
  };
  for (int i = 0; i < n; ++i) {
    const char c = sql[i];
    if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      flush();
      lastWord = -1;
      while (i < n && sql[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      flush();
      lastWord = -1;
      i += 2;
      while (i + 1 < n && !(sql[i] == '*' && sql[i + 1] == '/')) ++i;
      ++i;
    } else if (c == '\'' || c == '"') {
      flush();
      lastWord = -1;
      // Quoted text yields no words, so a literal 'delete' or a column "update" does not count as
      // writing. A doubled quote ends one quoted piece and at once starts the next, which gives
      // the same result.
      ++i;
      while (i < n && sql[i] != c) ++i;
      quotedName = c == '"';
      // Skips the reset at the end of the loop, so the flag is still set when the next character
      // is a bracket, as in "f"(1).
      continue;
    } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= '0' && c <= '9')) {
      word += c;
    } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      flush();
    } else {
      flush();
      if (c == '(') {
        if (quotedName) {
          callsOther = true;  // a function by a quoted name: one of ours
        } else if (lastWord >= 0) {
          const QByteArray& w = words[lastWord];
          // After a dot a word is a name, not syntax: "app.lower(x)" counts as another function
          // although LOWER is in the list, since the schema may hold its own version.
          const bool syntax = !afterDot[lastWord] && bracketWords().contains(w);
          if (!syntax && (afterDot[lastWord] || !readingFunctions().contains(w))) callsOther = true;
        }
      }
      if (c == '.') qualified = true;
      if (c == ';') {
        // Kept as a word because it is in the writing list below: a second statement could hide
        // behind it. "SELECT 1;" is therefore not retried either.
        words << QByteArray(";");
        afterDot << false;
      }
      lastWord = -1;
    }
    quotedName = false;
  }
  flush();
  if (words.isEmpty() || callsOther) return false;
  // The first word has to be one of these, so EXPLAIN, SET or DO are not resent.
  static const QList<QByteArray> reading = {"SELECT", "WITH", "SHOW", "VALUES", "TABLE"};
  if (!reading.contains(words.first())) return false;
  // Anything that writes, locks or makes objects anywhere in the text.
  static const QList<QByteArray> writing = {"INSERT", "UPDATE", "DELETE", "MERGE", "INTO", "FOR",
                                            "NEXTVAL", "SETVAL", "CALL", ";"};
  for (const QByteArray& w : std::as_const(words))
    if (writing.contains(w)) return false;
  return true;
}

// ---------------------------------------------------------------------------

qint64 KvConnection::execSQL(const QString& sql) {
  KvStatement st;
  // Macros are expanded with an empty list and the text is not passed through bindParams(), so a
  // ":NAME" in it is not turned into a parameter here.
  st.sql = KvSqlPreprocessor::expandMacros(sql, {}, m_conn).sql.toUtf8();
  st.script = true;
  return run(st).rowsAffected();
}

namespace {
KvStatement positional(const QString& sql, const QVariantList& values, const QList<int>& types) {
  // Macros go first, since their text may bring in parameters. Types and values are then assigned
  // by position in the parameter list, not by name.
  const auto bound = KvSqlPreprocessor::bindParams(KvSqlPreprocessor::expandMacros(sql, {}).sql);
  KvParams params;
  params.rebuild(bound.params);
  params.assignTypes(types);
  params.assignValues(values, false);
  return KvStatement::build(bound.sql, bound.params, params);
}
}  // namespace

qint64 KvConnection::execSQL(const QString& sql, const QVariantList& values, const QList<int>& types) {
  return run(positional(sql, values, types), amBlocking).rowsAffected();
}

QVariant KvConnection::execSQLScalar(const QString& sql, const QVariantList& values, const QList<int>& types) {
  const KvResult r = run(positional(sql, values, types), amBlocking);
  // No row gives an invalid QVariant, and so does a statement that returns no columns.
  if (r.rowCount() == 0 || r.columnCount() == 0) return {};
  return r.value(0, 0);
}

// ---------------------------------------------------------------------------

void KvConnection::startTransaction() {
  KvStatement st;
  // From depth 0 this sends BEGIN, from 1 "SAVEPOINT kv_sp_1", from 2 "SAVEPOINT kv_sp_2". The
  // depth grows after success, so a failed start leaves no level to close.
  st.sql = m_txDepth == 0 ? QByteArrayLiteral("BEGIN") : "SAVEPOINT kv_sp_" + QByteArray::number(m_txDepth);
  run(st, amBlocking);
  ++m_txDepth;
}

void KvConnection::commit() {
  if (m_txDepth == 0)
    throw KvDbError(KvDbError::Kind::Usage, QStringLiteral("Brak aktywnej transakcji [%1]").arg(m_name));
  KvStatement st;
  // The innermost savepoint carries the depth before it was made: at depth 3 that is kv_sp_2.
  // Releasing it keeps its changes in the surrounding transaction, which still decides their fate.
  st.sql = m_txDepth == 1 ? QByteArrayLiteral("COMMIT") : "RELEASE SAVEPOINT kv_sp_" + QByteArray::number(m_txDepth - 1);
  const int depth = m_txDepth;
  // The outermost transaction's id: when the connection is lost while COMMIT
  // runs, the new session asks the server whether it committed.
  qint64 xid = 0;
  if (depth == 1) {
    try {
      KvStatement q;
      q.sql = QByteArrayLiteral("SELECT txid_current()");
      const KvResult r = run(q, amBlocking);
      if (r.rowCount() > 0) xid = r.value(0, 0).toLongLong();
    } catch (const KvDbError& e) {
      // The transaction went with a lost session: a COMMIT in the new one
      // would end nothing and pass for a success.
      if (e.isConnectionLost() || m_txDepth != depth) throw;
      // A transaction in error: its COMMIT rolls back anyway.
    }
  }
  try {
    run(st, amBlocking);
  } catch (const KvDbError& e) {
    // A failed savepoint release leaves the outer transaction open, so it is not treated as the
    // end of it.
    if (depth != 1) throw;
    m_txDepth = 0;  // a failed COMMIT ends the transaction
    // Without a connection loss the server itself refused the COMMIT, and without an id there is
    // nothing to ask about.
    if (!e.isConnectionLost() || xid <= 0) {
      endTransaction(false);
      throw;
    }
    // This runs in the session run() has just restored. If the query fails, status stays empty and
    // is handled like "in progress": the outcome is reported as unknown.
    QString status;
    try {
      status = execSQLScalar(QStringLiteral("SELECT txid_status(CAST(:X AS bigint))"), {xid}).toString();
    } catch (const std::exception&) {
    }
    if (status == QLatin1String("committed")) {
      trace(QStringLiteral("the connection was lost during COMMIT; the transaction committed"));
      endTransaction(true);
      return;
    }
    endTransaction(false);
    if (status == QLatin1String("aborted")) throw;
    throw KvDbError(KvDbError::Kind::Connection,
                    QStringLiteral("Połączenie z bazą danych zostało przerwane w trakcie zatwierdzania transakcji. "
                                   "Nie wiadomo, czy zmiany zostały zapisane: sprawdź dane przed ponowieniem. (") +
                        e.text() + QLatin1Char(')'));
  } catch (...) {
    if (depth == 1) {
      m_txDepth = 0;
      endTransaction(false);
    }
    throw;
  }
  m_txDepth = depth - 1;
  if (depth == 1) endTransaction(true);
}

void KvConnection::rollback() {
  if (m_txDepth == 0)
    throw KvDbError(KvDbError::Kind::Usage, QStringLiteral("Brak aktywnej transakcji [%1]").arg(m_name));
  KvStatement st;
  const QByteArray sp = "kv_sp_" + QByteArray::number(m_txDepth - 1);
  // Rolling back to a savepoint undoes the changes but keeps the savepoint, so it is released as
  // well. At depth 3 the text is "ROLLBACK TO SAVEPOINT kv_sp_2; RELEASE SAVEPOINT kv_sp_2": two
  // commands, which a parameterized call does not accept, hence the script flag.
  st.sql = m_txDepth == 1 ? QByteArrayLiteral("ROLLBACK") : "ROLLBACK TO SAVEPOINT " + sp + "; RELEASE SAVEPOINT " + sp;
  st.script = m_txDepth > 1;
  const int depth = m_txDepth;
  // Lowered before the server is asked, so the level counts as ended even if the command fails.
  m_txDepth = depth - 1;
  try {
    run(st, amBlocking);
  } catch (...) {
    if (depth == 1) {
      m_txDepth = 0;
      endTransaction(false);
    }
    throw;
  }
  if (depth == 1) endTransaction(false);
}

void KvConnection::whenTransactionEnds(std::function<void(bool)> done) {
  if (!done) return;
  // With no transaction counted there is nothing to wait for, so the handler runs at once, inside
  // this call, and is told true.
  if (m_txDepth == 0) {
    done(true);
    return;
  }
  m_txEnd.push_back(std::move(done));
}

void KvConnection::endTransaction(bool committed) {
  std::vector<std::function<void(bool)>> pending;
  // Swapped out first, so a handler that registers another one does not change the list being
  // walked, and a second call does not run the same handlers again.
  pending.swap(m_txEnd);
  for (auto& f : pending) {
    try {
      // An exception is traced and swallowed: the remaining handlers still run, and closeLocked()
      // can be used in the destructor.
      f(committed);
    } catch (...) {
      trace(QStringLiteral("an end-of-transaction handler failed"));
    }
  }
}

// Asks libpq rather than m_txDepth, so a transaction begun by plain SQL counts too, as does one in
// error that waits for its rollback. A command still in progress also gives true.
bool KvConnection::inTransaction() const {
  if (!m_conn) return false;
  const auto s = PQtransactionStatus(m_conn);
  return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
}

// ---------------------------------------------------------------------------

QString KvConnection::quoteLiteral(const QString& text) const { return KvSqlQuote::literal(text, m_conn); }
QString KvConnection::quoteIdentifier(const QString& name) const { return KvSqlQuote::qualifiedName(name, m_conn); }

KvStatementInfo KvConnection::describe(const QString& sql) {
  InUse guard(*this);
  ensureOpen();
  const QByteArray text = sql.toUtf8();
  // Preparing checks the text and infers the parameter types without executing it. The unnamed
  // statement is replaced by the next one, so it needs no entry in m_prepared and no cleanup.
  ResultPtr prep(PQprepare(m_conn, "", text.constData(), 0, nullptr));
  if (PQresultStatus(prep.get()) != PGRES_COMMAND_OK) throw KvDbError::fromResult(prep.get(), m_conn);
  ResultPtr desc(PQdescribePrepared(m_conn, ""));
  if (PQresultStatus(desc.get()) != PGRES_COMMAND_OK) throw KvDbError::fromResult(desc.get(), m_conn);
  KvStatementInfo info;
  for (int i = 0; i < PQnparams(desc.get()); ++i) {
    info.paramTypes << PQparamtype(desc.get(), i);
    info.paramFieldTypes << KvPgTypes::fieldTypeOf(PQparamtype(desc.get(), i));
  }
  const int nf = PQnfields(desc.get());
  // Statements without a result set end here; their parameter types are already filled in.
  if (nf == 0) return info;
  QStringList typ, mod, rel, num;
  for (int i = 0; i < nf; ++i) {
    KvColumnInfo c;
    c.name = QString::fromUtf8(PQfname(desc.get(), i));
    c.typeOid = PQftype(desc.get(), i);
    c.fieldType = KvPgTypes::fieldTypeOf(c.typeOid);
    KvPgTypes::applyModifier(c, PQfmod(desc.get(), i));
    info.columns << c;
    // The four lists go to the server as array literals with one element per result column. For an
    // int4 and a varchar(20) column typ becomes "{23,1043}" and mod "{-1,24}", where -1 means no
    // modifier.
    typ << QString::number(c.typeOid);
    mod << QString::number(PQfmod(desc.get(), i));
    rel << QString::number(PQftable(desc.get(), i));
    num << QString::number(PQftablecol(desc.get(), i));
  }
  // Origin, nullability, key and default of the columns that come from tables.
  static const char* const catalog =
      "SELECT k.ord, format_type(k.typ, NULLIF(k.mod, -1)), n.nspname, c.relname, a.attname, a.attnotnull, "
      "pg_get_expr(d.adbin, d.adrelid), "
      "EXISTS (SELECT 1 FROM pg_index i WHERE i.indrelid = a.attrelid AND i.indisprimary AND a.attnum = ANY (i.indkey)), "
      "a.attidentity <> '' OR COALESCE(pg_get_expr(d.adbin, d.adrelid), '') LIKE 'nextval(%' "
      "FROM unnest($1::oid[], $2::int4[], $3::oid[], $4::int2[]) WITH ORDINALITY AS k(typ, mod, rel, num, ord) "
      "LEFT JOIN pg_class c ON c.oid = k.rel "
      "LEFT JOIN pg_namespace n ON n.oid = c.relnamespace "
      "LEFT JOIN pg_attribute a ON a.attrelid = k.rel AND a.attnum = k.num AND k.num > 0 "
      "LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
      "ORDER BY k.ord";
  const QByteArray arrays[4] = {("{" + typ.join(',') + "}").toUtf8(), ("{" + mod.join(',') + "}").toUtf8(),
                                ("{" + rel.join(',') + "}").toUtf8(), ("{" + num.join(',') + "}").toUtf8()};
  const char* values[4] = {arrays[0].constData(), arrays[1].constData(), arrays[2].constData(), arrays[3].constData()};
  // One query describes all columns at once. WITH ORDINALITY and the final ORDER BY keep the
  // result columns' order, so row r belongs to info.columns[r].
  ResultPtr meta(PQexecParams(m_conn, catalog, 4, nullptr, values, nullptr, nullptr, 0));
  if (PQresultStatus(meta.get()) != PGRES_TUPLES_OK) throw KvDbError::fromResult(meta.get(), m_conn);
  for (int r = 0; r < PQntuples(meta.get()) && r < info.columns.size(); ++r) {
    KvColumnInfo& c = info.columns[r];
    auto text = [&](int col) { return QString::fromUtf8(PQgetvalue(meta.get(), r, col)); };
    c.typeName = text(1);
    // An expression such as count(*) has no source column, so the joins find nothing and just the
    // type name is filled in.
    if (PQgetisnull(meta.get(), r, 4)) continue;
    c.originSchema = text(2);
    c.originTable = text(3);
    c.originColumn = text(4);
    // This speaks of the table column itself: a NOT NULL column can still come back as null from
    // the outer side of a join.
    c.nullable = text(5) != QLatin1String("t");
    c.defaultExpression = text(6);
    c.inPrimaryKey = text(7) == QLatin1String("t");
    c.autoIncrement = text(8) == QLatin1String("t");
  }
  return info;
}
