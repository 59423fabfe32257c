// Load check of saving through data sources: N sessions, each a real login
// in a process of its own (with its own main and data connections), edit,
// lock and apply overlapping rows of one table for a given time, half of
// them with advisory row locks and the version check (pessimistic), half
// checking the row as read only when writing (optimistic); each also adds
// rows of its own. Now and then one session's data connection is killed on
// the server. At the end every row is compared with the log of what each
// session saved.
//
//   kv_load_check [--sessions N] [--seconds S] [--rows R] [--no-kills]
//
// Defaults: 32 sessions, 30 s, 48 rows, a data connection killed every
// 0.7 s (--no-kills: none). Needs the server scripts/test.sh
// starts (KAVRIN_TEST_PGHOST/PGPORT/PGUSER/PGPASSWORD) and a database of the
// kavrin flavour (kavrin_test unless KAVRIN_BENCH_DB names another). Prints
// applies per second, refusals (each must name a live holder), lost updates
// and duplicate inserts (both must be 0); the exit code is 0 only when all
// three hold. A refusal names a live holder when it names another session of
// the check. A failed check prints each row short of its saved updates and
// keeps the sessions' logs (U: row and value saved, K: a lost connection met
// on the way, R: refusal, F: refused at the write, ?: outcome unknown).

#include "bench/support/KvBenchPg.h"
#include "framework/core/KvExceptions.h"
#include "framework/core/model/KvDataSetOptions.h"
#include "framework/core/model/TKvDataSet.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/core/providers/TKvProviderFactory.h"
#include "framework/core/session/TKvConnection.h"
#include "framework/core/session/TKvDaneLogowania.h"
#include "framework/core/session/TUser.h"
#include "platform/base/KvHeadlessUiService.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/db/conn/KvConnectionManager.h"
#include "platform/db/dataset/KvDataSetError.h"
#include "platform/db/dataset/KvField.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextStream>
#include <QtCore/QThread>

#include <cstdio>
#include <memory>

namespace {

const QString kRows = QStringLiteral("kv_load_rows");
const QString kAdded = QStringLiteral("kv_load_added");
const QString kDef = QStringLiteral("BAZA_LOAD");

struct Options {
  int sessions = 32;
  int seconds = 30;
  int rows = 48;
  bool kills = true;
};

int intArg(const QStringList& args, const QString& name, int fallback) {
  const int i = args.indexOf(name);
  return i >= 0 && i + 1 < args.size() ? args.at(i + 1).toInt() : fallback;
}

QString textArg(const QStringList& args, const QString& name) {
  const int i = args.indexOf(name);
  return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : QString();
}

// ---- a session (one process) ------------------------------------------------------

// Answers as a careful user would: no refresh asked for (the session reads the
// row again itself), "Ponów" after a lost connection, the default elsewhere;
// keeps what it was shown.
class SessionUi : public KvHeadlessUiService {
 public:
  QStringList shown;
  TModalResult messageDialog(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, TMsgDlgBtn def,
                             const QString& caption) override {
    shown << text;
    if (text.startsWith(QStringLiteral("Odświeżyć dane?"))) return mrNo;
    if (text.startsWith(QStringLiteral("Brak połączenia z bazą danych"))) return mrRetry;
    return KvHeadlessUiService::messageDialog(text, type, buttons, def, caption);
  }
};

TKvDataSet* define(const QString& name, const QString& select, const QString& table) {
  TKvDataSet* def = SchemaInstance()->Datasets()->Add();
  def->SetName(name);
  TKvStatement* s = def->Statements()->Add(select, false);
  s->SetCommandType(arSelect);
  s->SetDefault(true);
  def->SetUpdateTableName(table);
  def->SetConnectionDefName(kDef);
  def->SetUseStandardPermissions(false);
  def->SetCacheable(false);
  def->SetCachedUpdates(true);
  return def;
}

void keyed(TKvCustomProvider* p, bool serverNumbers) {
  KvField* id = p->DataSet()->fieldByName(QStringLiteral("id"));
  id->setProviderFlags(pfInKey | pfInWhere | pfInUpdate);
  if (serverNumbers) id->setAutoGenerateValue(arAutoInc);
}

int runSession(const QStringList& args) {
  const int index = intArg(args, QStringLiteral("--session"), 0);
  const int rows = intArg(args, QStringLiteral("--rows"), 48);
  const bool pessimistic = index % 2 == 0;
  QFile log(textArg(args, QStringLiteral("--log")));
  if (!log.open(QIODevice::WriteOnly | QIODevice::Text)) return 2;
  QTextStream out(&log);
  auto* ui = new SessionUi;
  KvUiService::install(std::unique_ptr<KvUiService>(ui));

  KvConnectionDef def = kvBenchConnectionDef();
  def.setName(kDef);
  KvConnectionManager::instance().definitions().add(def);
  TKvConnection::installAsConnectionClass();
  TKvDaneLogowania login;
  login.NazwaUzytkownika = textArg(args, QStringLiteral("--login"));
  login.Haslo = QStringLiteral("obciazenie");
  login.ConnectionDefName = kDef;
  login.Klient = intArg(args, QStringLiteral("--client"), 0);
  if (!CurrentUser()->Zaloguj(login)) {
    out << "E login " << ui->shown.join(QLatin1Char('|')).replace(QLatin1Char('\n'), QLatin1Char(' ')) << '\n';
    return 2;
  }

  TKvDataSet* rowsDef = define(QStringLiteral("LoadRows"), QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(kRows), kRows);
  // Every session checks at the write that the row is as it read it; the
  // pessimistic ones also lock it while it is edited.
  rowsDef->UpdateOptions()->SetLockMode(KvUpd::lmOptimistic);
  if (pessimistic) {
    rowsDef->AdvisoryLockOptions()->SetActive(true);
    rowsDef->AdvisoryLockOptions()->SetCheckLock(true);
    rowsDef->AdvisoryLockOptions()->SetCheckVersion(true);
    TKvField* dtak = rowsDef->Fields()->Add();
    dtak->SetName(QStringLiteral("dtak"));
    dtak->SetInFieldDefs(false);
  }
  define(QStringLiteral("LoadAdded"), QStringLiteral("SELECT * FROM %1 WHERE false").arg(kAdded), kAdded);
  // Opening may meet a killed connection too: the user opens the page again.
  TKvCustomProvider *p = nullptr, *added = nullptr;
  for (int attempt = 0; attempt < 5 && (!p || !added); ++attempt) {
    if (!p) p = ProviderFactory()->CreateProvider(QStringLiteral("LoadRows"));
    if (!added) added = ProviderFactory()->CreateProvider(QStringLiteral("LoadAdded"));
  }
  if (!p || !added) {
    out << "E provider " << ui->shown.join(QLatin1Char('|')) << '\n';
    return 2;
  }
  keyed(p, false);
  keyed(added, true);

  const QDeadlineTimer deadline(intArg(args, QStringLiteral("--ms"), 5000));
  QRandomGenerator rng(static_cast<quint32>(index * 7919 + 17));
  int number = 0;
  auto note = [&](const char* kind, const QString& what) {
    out << kind << ' ' << QString(what).replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '))
        << '\n';
    out.flush();
  };
  auto settle = [&](TKvCustomProvider* provider) {
    try {
      provider->Cancel();
      if (provider->UpdatesPending()) provider->CancelUpdates();
    } catch (const std::exception&) {
    }
  };
  while (!deadline.hasExpired()) {
    // An edit of one of the shared rows.
    const int id = 1 + static_cast<int>(rng.bounded(rows));
    ui->shown.clear();
    try {
      p->Refresh();
      if (!p->Locate(QStringLiteral("id"), id)) continue;
      p->Edit();
      KvField* val = p->DataSet()->fieldByName(QStringLiteral("val"));
      const int written = val->asInteger() + 1;
      val->setAsInteger(written);
      p->Post();
      p->ApplyUpdates();
      note("U", QStringLiteral("%1 %2").arg(id).arg(written));
    } catch (const EKvAbort&) {
      // Refused before editing: the question says who holds the row.
      note("R", ui->shown.join(QLatin1Char('|')));
      settle(p);
    } catch (const std::exception& e) {
      const QString text = kvErrorMessage(std::current_exception());
      // A write whose outcome is unknown may have been saved.
      const bool unknown = text.contains(QStringLiteral("Nie wiadomo")) || text.contains(QStringLiteral("połącz"));
      note(unknown ? "?" : "F", QString::number(id) + QLatin1Char(' ') + text);
      settle(p);
      (void)e;
    }
    // A lost connection met on the way (the session answered "Ponów").
    if (ui->shown.filter(QStringLiteral("Brak połączenia z bazą danych")).size() > 0)
      note("K", QString::number(id) + QLatin1Char(' ') + ui->shown.join(QLatin1Char('|')));
    if (rng.bounded(4) != 0) continue;
    // A row of its own, saved until it is saved.
    ++number;
    try {
      added->Append();
      added->DataSet()->fieldByName(QStringLiteral("sesja"))->setAsInteger(index);
      added->DataSet()->fieldByName(QStringLiteral("nr"))->setAsInteger(number);
      added->Post();
      for (int attempt = 0;; ++attempt) {
        try {
          added->ApplyUpdates();
          note("I", QString::number(number));
          break;
        } catch (const std::exception&) {
          if (attempt >= 3) throw;
        }
      }
    } catch (const std::exception&) {
      note("J", QString::number(number) + QLatin1Char(' ') + kvErrorMessage(std::current_exception()));
      settle(added);
    }
  }
  ProviderFactory()->Clear();
  return 0;
}

// ---- the check (the parent process) ---------------------------------------------------

struct Totals {
  int applies = 0, refusals = 0, refusalsWithoutHolder = 0, unknown = 0, failed = 0, inserted = 0;
  QHash<int, int> savedPerRow, unknownPerRow;
};

// Whether a lock refusal names a live holder: another session of the check
// (a session refused by its own lock, or by nobody, is a fault).
bool namesLiveHolder(const QString& refusal, int session, int sessions) {
  static const QRegularExpression holder(QStringLiteral("zablokowany przez innego użytkownika \\[ (.*?) \\]"));
  static const QRegularExpression sessionName(QStringLiteral("^Sesja (\\d+)$"));
  for (auto it = holder.globalMatch(refusal); it.hasNext();) {
    const QRegularExpressionMatch named = sessionName.match(it.next().captured(1));
    if (!named.hasMatch()) return false;
    const int other = named.captured(1).toInt();
    if (other == session || other < 0 || other >= sessions) return false;
  }
  return true;
}

void readLog(const QString& path, int session, int sessions, Totals& t, QStringList& problems) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return;
  QTextStream in(&f);
  while (!in.atEnd()) {
    const QString line = in.readLine();
    const QString kind = line.section(QLatin1Char(' '), 0, 0), rest = line.section(QLatin1Char(' '), 1);
    if (kind == QLatin1String("U")) {
      ++t.applies;
      ++t.savedPerRow[rest.section(QLatin1Char(' '), 0, 0).toInt()];
    } else if (kind == QLatin1String("?")) {
      ++t.unknown;
      ++t.unknownPerRow[rest.section(QLatin1Char(' '), 0, 0).toInt()];
    } else if (kind == QLatin1String("R")) {
      ++t.refusals;
      // A lock refusal names its holder; a version refusal has none to name.
      // (The holder's address may be unknown when its connection has just
      // ended: only the name counts.)
      if (!namesLiveHolder(rest, session, sessions)) {
        ++t.refusalsWithoutHolder;
        problems << QStringLiteral("session %1: refusal without a live holder: %2").arg(session).arg(rest);
      }
    } else if (kind == QLatin1String("F")) {
      ++t.failed;  // refused at the write (the row changed), or another error
    } else if (kind == QLatin1String("I")) {
      ++t.inserted;
    } else if (kind == QLatin1String("E")) {
      problems << QStringLiteral("session: ") + rest;
    }
  }
}

int runCheck(const Options& o) {
  KvConnection admin;
  admin.params() = kvBenchConnectionDef();
  admin.open();
  admin.execSQL(QStringLiteral("DROP TABLE IF EXISTS %1; DROP TABLE IF EXISTS %2").arg(kRows, kAdded));
  admin.execSQL(QStringLiteral("CREATE TABLE %1 (id int PRIMARY KEY, val int NOT NULL, dtak timestamp(3) NOT NULL "
                               "DEFAULT clock_timestamp())").arg(kRows));
  admin.execSQL(QStringLiteral("CREATE OR REPLACE FUNCTION kv_load_dtak() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                               "NEW.dtak := clock_timestamp(); RETURN NEW; END $$"));
  admin.execSQL(QStringLiteral("CREATE TRIGGER kv_load_dtak BEFORE UPDATE ON %1 FOR EACH ROW EXECUTE FUNCTION "
                               "kv_load_dtak()").arg(kRows));
  admin.execSQL(QStringLiteral("INSERT INTO %1 (id, val) SELECT g, 0 FROM generate_series(1, %2) g").arg(kRows).arg(o.rows));
  admin.execSQL(QStringLiteral("CREATE TABLE %1 (id int GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, sesja int NOT "
                               "NULL, nr int NOT NULL)").arg(kAdded));
  const int client =
      admin.execSQLScalar(QStringLiteral("INSERT INTO _kavrin.kavrin_klienci(kavrin_klient_id, nazwa, aktywny, "
                                         "dozwolone_logowanie_interaktywne) SELECT COALESCE(MAX(kavrin_klient_id), 1000) "
                                         "+ 1, 'Obciazenie', true, true FROM _kavrin.kavrin_klienci WHERE "
                                         "kavrin_klient_id > 1000 RETURNING kavrin_klient_id"))
          .toInt();
  const QString stamp = QString::number(QDateTime::currentMSecsSinceEpoch() % 100000000);
  QTemporaryDir dir;
  std::vector<std::unique_ptr<QProcess>> sessions;
  QList<int> users;
  for (int i = 0; i < o.sessions; ++i) {
    const QString login = QStringLiteral("OBC%1_%2").arg(stamp).arg(i);
    users << admin
                 .execSQLScalar(QStringLiteral("INSERT INTO _kavrin.kavrin_uzytkownicy(login, haslo, imie, nazwisko, "
                                               "inic, aktywny, dozwolone_logowanie_interaktywne) VALUES (:L, "
                                               "md5('obciazenie'), 'Sesja', :N, 'S', true, true) RETURNING uzytkownik_id"),
                                {login, QString::number(i)})
                 .toInt();
    auto proc = std::make_unique<QProcess>();
    proc->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    proc->start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--session"), QString::number(i), QStringLiteral("--login"), login,
                 QStringLiteral("--client"), QString::number(client), QStringLiteral("--rows"), QString::number(o.rows),
                 QStringLiteral("--ms"), QString::number(o.seconds * 1000), QStringLiteral("--log"),
                 dir.filePath(QStringLiteral("session%1.log").arg(i))});
    sessions.push_back(std::move(proc));
  }
  // Now and then one session's data connection dies on the server.
  QElapsedTimer clock;
  clock.start();
  int killed = 0;
  QRandomGenerator rng(4242);
  while (clock.elapsed() < o.seconds * 1000LL + 500) {
    QThread::msleep(700);
    const int user = users.at(static_cast<int>(rng.bounded(users.size())));
    const QVariant pid = admin.execSQLScalar(
        QStringLiteral("SELECT P.pid FROM _kavrin.kavrin_sesje_polaczenia P JOIN _kavrin.kavrin_sesje S ON S.sesja_id = "
                       "P.sesja_id WHERE S.uzytkownik_id = :U AND P.pid <> S.pid AND P.pid IN (SELECT pid FROM "
                       "pg_stat_activity) ORDER BY P.data_polaczenia DESC LIMIT 1"),
        {user});
    if (o.kills && pid.isValid() && !pid.isNull() &&
        admin.execSQLScalar(QStringLiteral("SELECT pg_terminate_backend(:P)"), {pid.toInt()}).toBool())
      ++killed;
  }
  QStringList problems;
  for (auto& proc : sessions)
    if (!proc->waitForFinished(120000) || proc->exitCode() != 0) problems << QStringLiteral("a session did not end well");
  const double seconds = clock.elapsed() / 1000.0;

  Totals t;
  for (int i = 0; i < o.sessions; ++i)
    readLog(dir.filePath(QStringLiteral("session%1.log").arg(i)), i, o.sessions, t, problems);
  // Every row holds as many increments as the sessions saved (a write whose
  // outcome was unknown may or may not be among them).
  int lost = 0, extra = 0;
  const KvResult final = [&] {
    KvCommand cmd(&admin, QStringLiteral("SELECT id, val FROM %1 ORDER BY id").arg(kRows));
    return cmd.open();
  }();
  for (int r = 0; r < final.rowCount(); ++r) {
    const int id = final.value(r, 0).toInt(), val = final.value(r, 1).toInt();
    const int saved = t.savedPerRow.value(id), unsure = t.unknownPerRow.value(id);
    if (val < saved) {
      lost += saved - val;
      problems << QStringLiteral("row %1: %2 on the server, %3 saved").arg(id).arg(val).arg(saved);
    }
    if (val > saved + unsure) extra += val - saved - unsure;
  }
  const int duplicates =
      admin.execSQLScalar(QStringLiteral("SELECT count(*) FROM (SELECT sesja, nr FROM %1 GROUP BY sesja, nr HAVING "
                                         "count(*) > 1) d").arg(kAdded))
          .toInt();
  std::printf("sessions %d, %.1f s, rows %d, connections killed %d\n", o.sessions, seconds, o.rows, killed);
  std::printf("applies %d (%.1f per second), rows added %d\n", t.applies, t.applies / seconds, t.inserted);
  std::printf("refusals %d (without a live holder: %d), refused at the write %d, outcome unknown %d\n", t.refusals,
              t.refusalsWithoutHolder, t.failed, t.unknown);
  std::printf("lost updates %d, updates saved but not logged %d, duplicate inserts %d\n", lost, extra, duplicates);
  for (const QString& p : std::as_const(problems)) std::printf("problem: %s\n", qPrintable(p));
  admin.execSQL(QStringLiteral("DROP TABLE IF EXISTS %1; DROP TABLE IF EXISTS %2").arg(kRows, kAdded));
  const bool ok = lost == 0 && extra == 0 && duplicates == 0 && t.refusalsWithoutHolder == 0 && t.applies > 0 &&
                  problems.isEmpty();
  // A failed check keeps the sessions' logs for the reader.
  if (!ok) {
    dir.setAutoRemove(false);
    std::printf("session logs: %s\n", qPrintable(dir.path()));
  }
  std::printf("%s\n", ok ? "OK" : "FAILED");
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  try {
    if (args.contains(QStringLiteral("--session"))) return runSession(args);
    Options o;
    o.sessions = intArg(args, QStringLiteral("--sessions"), o.sessions);
    o.seconds = intArg(args, QStringLiteral("--seconds"), o.seconds);
    o.rows = intArg(args, QStringLiteral("--rows"), o.rows);
    o.kills = !args.contains(QStringLiteral("--no-kills"));
    return runCheck(o);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "kv_load_check: %s\n", e.what());
    return 2;
  }
}
