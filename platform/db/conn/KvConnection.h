#pragma once
// One database connection over libpq. Its definition comes from the connection
// manager's definitions by name (setConnectionDefName) with explicit parameters
// on top (params). Derived classes plug into the hooks:
//   beforeConnect        may change the parameters (a deciphered password, ...);
//   afterPhysicalConnect may raise: the connection then fails and closes;
//   afterConnect         after every successful connect;
//   connectionLost       a statement found the connection gone: retry, abort or
//                        default (one reconnect); at most maxReconnectAttempts
//                        reconnects are tried for one loss. After PQreset
//                        connectionRestored runs and the failed statement is run
//                        once more when that is safe: it is read-only (SELECT,
//                        SHOW, VALUES, ...) or was never sent (the server had
//                        ended the session before), and did not run inside a transaction
//                        (that is gone with the server session). A statement that
//                        may have changed data is not sent again: its outcome is
//                        unknown, and the error says so.
//   connectionRestored   after every reconnect that follows a lost connection:
//                        after PQreset, and when a statement reopens a connection
//                        closed by an aborted recovery. If it raises, the
//                        connection is closed again.
// Every connect and reconnect starts a new server session (sessionEpoch counts
// them): what lived in the old one (server cursors, row locks, prepared
// statements, the transaction) is gone, and holders compare the epoch they saw.
// Work that must wait for the outermost transaction's end (rows that count as
// written only once it commits) registers with whenTransactionEnds.
// Statements go through the extended protocol, one statement each; only
// execSQL(text) (a script) runs several statements in one text.
// A connection runs one statement at a time: while one waits (the wait window
// pumps events), another statement on it, from a timer or another thread,
// raises a KvDbError (Usage) instead of breaking the protocol. Statements run by
// the hooks themselves are allowed.

#include "platform/db/conn/KvColumnInfo.h"
#include "platform/db/conn/KvConnectionDef.h"
#include "platform/db/conn/KvDbTypes.h"
#include "platform/db/conn/KvResult.h"

#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QVariant>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

struct pg_conn;
struct pg_cancel;
class KvDbError;
class KvParams;

// A statement ready for the server: text with $n and encoded values.
struct KvStatement {
  QByteArray sql;
  std::vector<unsigned> types;
  std::vector<QByteArray> values;
  std::vector<char> nulls;
  std::vector<int> formats;
  QStringList paramNames;  // for the trace (never the values)
  // Run as a statement prepared on the server (kept per connection, by text and types).
  bool prepared = false;
  // A script of several statements (the simple protocol; never with parameters).
  bool script = false;
  // Rows in libpq's binary format (never for a script).
  bool binaryResult = false;
  bool simple() const { return script && types.empty() && !prepared; }
  // The server-side name of a prepared statement: derived from text and types
  // (`name` when the builder already knows it).
  QByteArray preparedName() const;
  QByteArray name;
  // Encodes the parameters named `names` (in $n order) from `params`.
  static KvStatement build(const QString& sql, const QStringList& names, const KvParams& params);
};

class KvConnection : public QObject {
  Q_OBJECT

 public:
  explicit KvConnection(QObject* parent = nullptr);
  ~KvConnection() override;

  const QString& connectionName() const { return m_name; }
  void setConnectionName(const QString& name) { m_name = name; }
  const QString& connectionDefName() const { return m_defName; }
  void setConnectionDefName(const QString& name) { m_defName = name; }
  // Parameters that override (or, without a definition name, make up) the definition.
  KvConnectionDef& params() { return m_params; }
  // The definition of the open connection (after beforeConnect), password included.
  const KvConnectionDef& activeDefinition() const { return m_active; }
  // The parameters as "Key=Value;..." (definition name first as
  // "ConnectionDef=..."); passwords are never part of the text read.
  QString connectionString() const;
  // Replaces the explicit parameters with those of a "Key=Value;..." text.
  void setConnectionString(const QString& text);

  bool silent() const { return m_silent; }
  void setSilent(bool s) { m_silent = s; }
  bool tracing() const { return m_tracing; }
  void setTracing(bool t) { m_tracing = t; }
  TFDStanAsyncMode execMode() const { return m_execMode; }
  void setExecMode(TFDStanAsyncMode m) { m_execMode = m; }

  void open();
  void close();
  bool connected() const;
  pg_conn* handle() const { return m_conn; }
  int pid() const { return m_pid; }
  // The database name of the open connection (else of the definition).
  QString database() const;
  bool busy() const { return m_busy.load(); }
  // Statements prepared on the server in this session.
  int preparedCount() const { return static_cast<int>(m_prepared.size()); }

  // Statements. The one-argument form runs the text as it is (several
  // statements allowed; only the "{s X}" escapes are expanded). The forms with values fill parameters by position (missing
  // values stay Null) and take types where given (0 = from the value); they run
  // blocking, whatever the connection's mode.
  qint64 execSQL(const QString& sql);
  qint64 execSQL(const QString& sql, const QVariantList& values, const QList<int>& types = {});
  // First column of the first row; Unassigned when there is no row or column.
  QVariant execSQLScalar(const QString& sql, const QVariantList& values = {}, const QList<int>& types = {});

  // Transactions; a nested start uses a savepoint.
  void startTransaction();
  void commit();
  void rollback();
  bool inTransaction() const;
  int transactionDepth() const { return m_txDepth; }
  // Calls `done` once, when the outermost transaction ends: true when it
  // committed; false when it was rolled back, its COMMIT failed or the
  // connection was lost (or closed) inside it. Outside a transaction it is
  // called at once with true.
  void whenTransactionEnds(std::function<void(bool committed)> done);

  // Counts the server sessions this connection has had (each connect and
  // reconnect starts one); 0 before the first.
  quint64 sessionEpoch() const { return m_epoch; }
  // Reconnects tried for one lost connection before giving up.
  static constexpr int maxReconnectAttempts = 3;
  // Whether a statement text only reads (retrying it after a reconnect is safe).
  static bool isReadOnlyStatement(const QByteArray& sql);

  // Asks the server to cancel the running statement; any thread may call it.
  void cancel();

  // Runs a prepared statement in the given mode (the connection's when -1).
  KvResult run(const KvStatement& statement, int mode = -1);
  // Runs statements one after another in libpq's pipeline mode (sent in
  // batches without waiting for each answer; blocking, no wait window) and
  // returns their results in order. At the first statement the server refuses
  // the rest are not run: the error is raised and `failedAt` (when given)
  // gets its index. Meant for writes inside a transaction (nothing is retried
  // after a lost connection).
  std::vector<KvResult> runPipeline(const std::vector<KvStatement>& statements, int* failedAt = nullptr);
  // Parameter types and result columns of a statement ($n form) without running it.
  KvStatementInfo describe(const QString& sql);

  // Quoting for SQL built by the layer (see KvSqlQuote).
  QString quoteLiteral(const QString& text) const;
  QString quoteIdentifier(const QString& qualifiedName) const;

  // Holds the connection for work done on handle() directly (a layer with its own
  // protocol needs, e.g. streaming rows): the same guard as a statement's, so
  // statements of others are refused meanwhile. Raises KvDbError when busy.
  class InUse {
   public:
    explicit InUse(KvConnection& connection);
    ~InUse();
    InUse(const InUse&) = delete;
    InUse& operator=(const InUse&) = delete;

   private:
    KvConnection& m_c;
    bool m_owner = false;
  };

 signals:
  // The server session was replaced by a new one after a lost connection:
  // what the old session held (locks, prepared statements) is gone.
  void restored();

 protected:
  virtual void beforeConnect(KvConnectionDef& definition);
  virtual void afterPhysicalConnect();
  virtual void afterConnect();
  virtual KvRecoverAction connectionLost(const KvDbError& error);
  virtual void connectionRestored();

 private:
  class HookScope;
  void openLocked();
  void closeLocked();
  KvResult runOnce(const KvStatement& st, TFDStanAsyncMode mode);
  pg_result* waitForResult(bool abortable);
  void recover(const KvDbError& error);
  void resetCancel();
  void trace(const QString& text) const;
  void ensureOpen();
  void endTransaction(bool committed);
  void runRestoredHook();

  QString m_name, m_defName;
  KvConnectionDef m_params, m_active;
  pg_conn* m_conn = nullptr;
  std::mutex m_cancelMutex;
  pg_cancel* m_cancel = nullptr;
  int m_pid = 0;
  int m_txDepth = 0;
  bool m_silent = false, m_tracing = false;
  TFDStanAsyncMode m_execMode = amBlocking;
  std::atomic<bool> m_busy{false};
  std::atomic<std::thread::id> m_busyThread{};
  std::atomic<int> m_hookDepth{0};
  QSet<QByteArray> m_prepared;
  quint64 m_epoch = 0;
  bool m_lost = false;
  bool m_notSent = false;
  QString m_serverEnded;  // the server's FATAL message that came while idle
  static void noticeReceived(void* arg, const pg_result* result);  // the last statement failed before it was sent (the session had ended)  // closed by a recovery that gave up: the next connect counts as a reconnect
  std::vector<std::function<void(bool)>> m_txEnd;
};
