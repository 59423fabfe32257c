/*
 * Adds permissions, confirmations, master-detail rules and server row locks to a query dataset.
 * Events arrive in notifyEvent, which puts the checks, the platform's handling and the script call
 * in a fixed order for each event; a check refuses by showing a message and aborting. Row locks
 * are taken before an edit or delete through lockRowAs, which also holds the rows of the masters
 * above, and are given back through unlockAs or finishDeleteHold. With cached updates a changed
 * row keeps its lock as a Pending hold until the adapter reports that its changes are settled.
 */
#include "framework/core/query/TKvCustomQuery.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/model/TKvDataSet.h"
#include "framework/core/query/KvRowLockRegistry.h"
#include "framework/core/routines/KvUtils.h"
#include "framework/core/session/KvSessionSql.h"
#include "framework/core/session/KvSqlFlavour.h"
#include "framework/core/session/TUser.h"
#include "platform/base/KvUiService.h"
#include "platform/db/conn/KvCommand.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/db/conn/KvDbError.h"
#include "platform/db/conn/KvSqlQuote.h"
#include "platform/db/dataset/KvDataSetError.h"
#include "platform/db/dataset/KvDataSource.h"
#include "platform/db/dataset/KvField.h"
#include "platform/db/update/KvDataSetRowAccess.h"
#include "platform/db/update/KvSqlGenerator.h"
#include "platform/db/update/KvTableAdapter.h"

namespace {
const QString kCrLf = QStringLiteral("\r\n");

// One check shared by all queries; while it is empty, holdsPermission asks the current user
// instead.
TKvCustomQuery::PermissionCheck& permissionCheck() {
  static TKvCustomQuery::PermissionCheck check;
  return check;
}

bool holdsPermission(const QString& name) {
  if (permissionCheck()) return permissionCheck()(name);
  return CurrentUser()->GetPermission(name);
}

// The message of an error caught by a handler (shown outside the catch block).
QString dbMessageOf(const std::exception_ptr& error) {
  try {
    // Rethrowing is the way to get at the exception behind an exception_ptr; one not derived from
    // std::exception yields an empty text.
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return DBErrorMessage(e);
  } catch (...) {
    return {};
  }
}

// Counts key search as editing too, so a detail in that state makes its master's DetailsBusy true.
bool isEditState(TDataSetState s) { return s == dsEdit || s == dsInsert || s == dsSetKey; }
}  // namespace

// The holds of one query; releases them when the query goes.
class KvRowLockHolds {
 public:
  explicit KvRowLockHolds(TKvCustomQuery* q) : m_query(q) {}
  // Looked up through the query's present connection each time, so no registry pointer is kept
  // that a change of connection would leave dangling.
  KvRowLockRegistry* registry() const { return KvRowLockRegistry::of(m_query->connection()); }
  TKvCustomQuery* m_query;
  // Table oids by quoted table name, filled by tableOid() to save a server query for each lock.
  QHash<QString, qint64> m_tableOids;
};

// After the swap the parameter holds the earlier check, so the caller can put it back.
TKvCustomQuery::PermissionCheck TKvCustomQuery::SetPermissionCheck(PermissionCheck check) {
  std::swap(permissionCheck(), check);
  return check;
}

TKvCustomQuery::TKvCustomQuery(QObject* parent) : KvQueryDataSet(parent) {
  m_adapter = new KvTableAdapter(this, nullptr, this);
  m_adapter->setObjectName(QStringLiteral("InternalUpdateSQL"));
  m_holds = std::make_unique<KvRowLockHolds>(this);
  // A row's lock goes only when its change is on the server for good or cancelled.
  connect(m_adapter, &KvTableAdapter::changesSettled, this, [this] {
    try {
      // Passing false frees only rows the change log no longer lists as pending.
      releasePendingHolds(false);
    } catch (...) {
      // The server session ends the lock at worst; the change itself is settled.
    }
  });
}

TKvCustomQuery::~TKvCustomQuery() {
  m_destroying = true;
  try {
    // Errors are swallowed because an exception must not leave a destructor.
    releaseHolds();
  } catch (...) {
    // The server ends the locks with the session anyway.
  }
}

// Holds are released while the old connection is still set, because the registry is reached
// through connection(). An unlock error does not stop the change of connection. The adapter must
// follow to the same connection as the query.
void TKvCustomQuery::setConnection(KvConnection* connection) {
  if (connection != this->connection()) {
    try {
      releaseHolds();
    } catch (...) {
    }
  }
  KvQueryDataSet::setConnection(connection);
  m_adapter->setConnection(connection);
}

bool TKvCustomQuery::cachedUpdates() const { return m_adapter->cachedUpdates(); }

void TKvCustomQuery::setCachedUpdates(bool cached) {
  // Without this early return, setting the same mode again would throw away the statement, since a
  // real change unprepares the command and clears the SQL. The caller has to set the SQL anew
  // afterwards.
  if (cached == m_adapter->cachedUpdates()) return;
  m_adapter->setCachedUpdates(cached);
  command().setPrepared(false);
  setSQL(QString());
}

bool TKvCustomQuery::updatesPending() const { return m_adapter->updatesPending(); }

// Key names in field order joined with semicolons, such as "id;pozycja", or an empty string
// without a key. singleKeyField tells a compound key by the semicolon.
QString TKvCustomQuery::GetKeyFields() const {
  QStringList names;
  for (KvField* f : fields())
    if (f->isKey()) names << f->fieldName();
  return names.join(QLatin1Char(';'));
}

// Posts without the warning that errorEvent would show. The exception still reaches the caller,
// and the flag is reset on both ways out so that later posts warn again.
void TKvCustomQuery::SilentPost() {
  m_silentPost = true;
  try {
    post();
  } catch (...) {
    m_silentPost = false;
    throw;
  }
  m_silentPost = false;
}

KvDataSet* TKvCustomQuery::masterDataSet() const {
  KvDataSource* src = m_adapter->masterSource();
  return src ? src->dataSet() : nullptr;
}

QList<KvDataSet*> TKvCustomQuery::detailDataSets() const {
  QList<KvDataSet*> out;
  for (KvTableAdapter* a : m_adapter->details())
    if (a && a->dataSet()) out << a->dataSet();
  return out;
}

// A detail is busy when it is being edited, has changes waiting in its adapter, or has a busy
// detail of its own, so the search goes down the whole tree.
bool TKvCustomQuery::DetailsBusy() {
  for (KvDataSet* d : detailDataSets()) {
    if (d->modified() || isEditState(d->state())) return true;
    if (auto* h = dynamic_cast<KvTableAdapter*>(d->updateHandler()); h && h->cachedUpdates() && h->updatesPending())
      return true;
    if (auto* q = qobject_cast<TKvCustomQuery*>(d); q && q->DetailsBusy()) return true;
  }
  return false;
}

// Climbs the chain of masters. Each must have a row, be free of edits and unsaved changes, and
// have values in the fields that link it to its detail, since a detail row cannot refer to a
// master without a key.
bool TKvCustomQuery::mastersAllowModify() const {
  const TKvCustomQuery* q = this;
  while (q) {
    KvDataSet* m = q->masterDataSet();
    if (!m) break;
    if (m->isEmpty() || m->state() == dsEdit || m->state() == dsInsert || m->modified()) return false;
    const QString masterFields = q->m_adapter->masterLink().masterFields;
    // A link may name several fields, as in "id;rok", and one null among them is enough to refuse.
    // Names the master does not have are passed over.
    for (const QString& name : masterFields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      KvField* f = m->findField(name.trimmed());
      if (f && f->isNull()) return false;
    }
    // The cast gives null for a master of another class, so the climb ends once that master itself
    // has been checked.
    q = qobject_cast<const TKvCustomQuery*>(m);
  }
  return true;
}

bool TKvCustomQuery::canModify() const {
  if (!KvQueryDataSet::canModify()) return false;
  if (!mastersAllowModify()) return false;
  // In one client cache the details' work is kept with the master and saved
  // with it in one transaction (a moving master posts a pending detail row
  // first); otherwise it must be saved or cancelled before the master changes.
  if (clientCacheKeepsDetails()) return true;
  // DetailsBusy is not a const method, hence the cast; it only reads state.
  return !const_cast<TKvCustomQuery*>(this)->DetailsBusy();
}

bool TKvCustomQuery::canRefresh() const {
  // Unlike canModify, this makes no exception for a shared client cache: busy details block a
  // refresh in either mode.
  return KvQueryDataSet::canRefresh() && !const_cast<TKvCustomQuery*>(this)->DetailsBusy();
}

// ---- dataset events ---------------------------------------------------------------

QString TKvCustomQuery::businessObjectName() const {
  return m_schemaDataSet ? m_schemaDataSet->BusinessObjectOptions()->BusinessObjectName() : QString();
}

QString TKvCustomQuery::businessObjectIdentifier() const {
  if (!m_schemaDataSet || isEmpty()) return {};
  // The whole current record is passed as text, so the options can build the identifier from
  // whichever fields they need.
  QList<KvRecordField> record;
  for (KvField* f : fields()) record.append(KvRecordField{f->fieldName(), f->asString()});
  return m_schemaDataSet->BusinessObjectOptions()->GetBusinessObjectIdentifierString(&record);
}

// Passes when the user holds either the permission for this action or the one for all actions: for
// a dataset Faktury and the suffix ".edit" that is "Faktury.edit" or "Faktury.all". Datasets
// without standard permissions are not checked.
void TKvCustomQuery::checkPermission(const QString& suffix, const QString& firstText) {
  if (!m_schemaDataSet || !m_schemaDataSet->UseStandardPermissions()) return;
  const QString name = datasetNameForChecks();
  if (holdsPermission(name + suffix) || holdsPermission(name + QStringLiteral(".all"))) return;
  KvUiService::instance().showWarning(firstText + businessObjectName() + QStringLiteral("].") + kCrLf +
                                      QStringLiteral("Użytkownik nie ma przypisanego uprawnienia [") + name +
                                      suffix + QStringLiteral("]."));
  kvAbort();
}

bool TKvCustomQuery::changesPending() const { return modified() || m_adapter->updatesPending(); }

bool TKvCustomQuery::clientCacheKeepsDetails() const {
  return m_schemaDataSet && m_schemaDataSet->CachedUpdates() && m_schemaDataSet->UseSchemaAdapter();
}

// Permission first, then the master's state, then a Master hold on the master's row, so a refused
// insert takes no lock. The hold names this query as its owner, which is how unlockAs finds it
// later.
void TKvCustomQuery::beforeInsert() {
  checkPermission(QStringLiteral(".insert"), QStringLiteral("System nie może dodać obiektu ["));
  if (KvDataSet* m = masterDataSet()) {
    if (m->state() != dsBrowse && m->modified()) {
      KvUiService::instance().showWarning(QStringLiteral("System nie może dodać obiektu [") + businessObjectName() +
                                          QStringLiteral("].") + kCrLf +
                                          QStringLiteral("Błędny status obiektu nadrzędnego - zapisz dane."));
      kvAbort();
    }
    if (auto* mq = qobject_cast<TKvCustomQuery*>(m)) mq->lockRowAs(KvLockHolder{this, KvLockHoldKind::Master});
  }
}

void TKvCustomQuery::beforeEdit() {
  checkPermission(QStringLiteral(".edit"), QStringLiteral("System nie może edytować obiektu ["));
  if (!canModify()) {
    KvUiService::instance().showWarning(QStringLiteral("System nie może edytować obiektu [") + businessObjectName() +
                                        QStringLiteral("].") + kCrLf +
                                        QStringLiteral("Błędny status obiektu nadrzędnego - zapisz dane."));
    kvAbort();
  }
  // Locked last, after both checks, so that a refused edit leaves no hold behind.
  LockRow();
}

void TKvCustomQuery::beforeCancel() {
  // The question is left out when the cancel is forced, when nothing has changed, or when the
  // details share the client cache. Answering no aborts before the lock is released, so the edit
  // goes on with its lock.
  if (!clientCacheKeepsDetails() && !m_forceCancel && changesPending()) {
    if (KvUiService::instance().messageDialog(QStringLiteral("Czy na pewno anulować zmiany?"), mtConfirmation,
                                              kvButtons({mbYes, mbNo}), mbYes) != mrYes)
      kvAbort();
  }
  UnlockRow();
}

void TKvCustomQuery::cancelDetails() {
  // Cancelling a detail can lead back here, and the flag stops the second round. It is cleared on
  // an error as well, or later cancels would skip the details.
  if (m_cancellingDetails) return;
  m_cancellingDetails = true;
  try {
    for (KvDataSet* d : detailDataSets())
      if (d->active()) d->cancel();
  } catch (...) {
    m_cancellingDetails = false;
    throw;
  }
  m_cancellingDetails = false;
}

void TKvCustomQuery::beforeDelete() {
  checkPermission(QStringLiteral(".delete"), QStringLiteral("System nie może usunąć obiektu ["));
  // Remembered now because the active row is a different one once the delete is done;
  // finishDeleteHold needs it for the Pending hold.
  m_deleteRow = activeRow();
  // The lock comes before the script and the question, so no other session that uses these locks
  // can take the row while the user decides. Each way out without a delete must therefore release
  // it.
  lockRowAs(KvLockHolder{this, KvLockHoldKind::Delete});
  try {
    callScript(QStringLiteral("BeforeDelete"), true);
  } catch (...) {
    releaseHold(KvLockHoldKind::Delete);
    throw;
  }
  const QString name = businessObjectName();
  const QString text = name.isEmpty() ? QStringLiteral("Czy nieodwracalnie usunąć obiekt ?")
                                      : QStringLiteral("Czy nieodwracalnie usunąć obiekt [") + name +
                                            QStringLiteral(" : ") + businessObjectIdentifier() +
                                            QStringLiteral("] ?");
  // The default button is no, so a hasty Enter does not delete.
  if (KvUiService::instance().messageDialog(text, mtConfirmation, kvButtons({mbYes, mbNo}), mbNo) != mrYes) {
    releaseHold(KvLockHoldKind::Delete);
    kvAbort();
  }
}

void TKvCustomQuery::beforeRefresh() {
  if (changesPending()) {
    KvUiService::instance().showWarning(
        QStringLiteral("System nie może odświeżyć danych. Zapisz lub anuluj wprowadzone zmiany."));
    kvAbort();
  }
}

void TKvCustomQuery::beforeScroll() {
  // With a shared client cache the details' changes stay with their master row, so moving away
  // loses nothing.
  if (clientCacheKeepsDetails()) return;
  if (DetailsBusy()) {
    KvUiService::instance().showWarning(QStringLiteral(
        "Przejście do innego rekordu spowoduje utracenie wprowadzonych danych. Zapisz lub anuluj zmiany"));
    kvAbort();
  }
}

// Central order of work for each event. Checks that can refuse mostly run before the platform's
// handling, and the script comes after it; an exception from any step stops the ones that follow.
void TKvCustomQuery::notifyEvent(KvDataSetEvent event, const TDataSetNotifyEvent& handler) {
  using E = KvDataSetEvent;
  auto platform = [&] { KvQueryDataSet::notifyEvent(event, handler); };
  switch (event) {
    case E::BeforeOpen:
      // The flag makes sure controls are disabled once per open, to match the single
      // enableControls in restoreOpenControls.
      if (!m_openDisabled) {
        disableControls();
        m_openDisabled = true;
      }
      platform();
      callScript(QStringLiteral("BeforeOpen"));
      break;
    case E::AfterOpen:
      // Controls must come back on when binding or the script fails too, or the bound controls
      // would stay frozen.
      try {
        platform();
        afterOpenBind();
        callScript(QStringLiteral("AfterOpen"));
      } catch (...) {
        restoreOpenControls();
        throw;
      }
      restoreOpenControls();
      break;
    case E::BeforeClose:
      platform();
      break;
    case E::AfterClose:
      platform();
      // Released after closing, when no row is left that the locks could guard.
      releaseHolds();
      callScript(QStringLiteral("AfterClose"));
      break;
    case E::BeforeInsert:
      beforeInsert();
      platform();
      callScript(QStringLiteral("BeforeInsert"), true);
      break;
    case E::AfterInsert:
      platform();
      callScript(QStringLiteral("AfterInsert"));
      break;
    case E::BeforeEdit:
      beforeEdit();
      platform();
      // beforeEdit has already taken the row's lock, and no edit begins when the script refuses,
      // so the Edit hold is given back here.
      try {
        callScript(QStringLiteral("BeforeEdit"), true);
      } catch (...) {
        releaseHold(KvLockHoldKind::Edit);
        throw;
      }
      break;
    case E::AfterEdit:
      platform();
      callScript(QStringLiteral("AfterEdit"));
      break;
    case E::BeforePost:
      platform();
      // Only an edited row can have an Edit hold; a new row is not on the server and was never
      // locked. This runs ahead of the other checks so that a row lost to another user stops the
      // post early.
      if (state() == dsEdit) checkLostLocks(KvLockHoldKind::Edit);
      beforePostChecks();
      callScript(QStringLiteral("BeforePost"), true);
      break;
    case E::AfterPost:
      platform();
      // Runs after the platform's handling, and decides between freeing the row and keeping it as
      // Pending.
      UnlockRowAfterPost();
      callScript(QStringLiteral("AfterPost"));
      break;
    case E::BeforeCancel:
      platform();
      beforeCancel();
      callScript(QStringLiteral("BeforeCancel"));
      // Details are cancelled last, so an answer of no or an error in the script leaves their
      // changes alone.
      cancelDetails();
      break;
    case E::AfterCancel:
      platform();
      UnlockRow();
      callScript(QStringLiteral("AfterCancel"));
      break;
    case E::BeforeDelete:
      // Permission, lock, script and question all happen before the platform's handlers, which
      // therefore see only a confirmed delete.
      beforeDelete();
      platform();
      break;
    case E::AfterDelete:
      platform();
      finishDeleteHold();
      callScript(QStringLiteral("AfterDelete"));
      break;
    case E::BeforeRefresh:
      platform();
      beforeRefresh();
      callScript(QStringLiteral("BeforeRefresh"));
      break;
    case E::AfterRefresh:
      platform();
      callScript(QStringLiteral("AfterRefresh"));
      break;
    case E::BeforeScroll:
      beforeScroll();
      platform();
      break;
    case E::OnNewRecord:
      platform();
      callScript(QStringLiteral("OnNewRecord"));
      break;
    default:
      platform();
      break;
  }
}

void TKvCustomQuery::errorEvent(KvDataSetEvent event, const std::exception_ptr& error, TDataAction& action,
                                const TDataSetErrorEvent& handler) {
  KvQueryDataSet::errorEvent(event, error, action, handler);
  if (event == KvDataSetEvent::OnPostError) {
    if (!m_silentPost) KvUiService::instance().showWarning(dbMessageOf(error));
    // Set after the base call, so it overrides whatever action a handler chose: a failed post is
    // not retried.
    action = daAbort;
  } else if (event == KvDataSetEvent::OnDeleteError) {
    const QString name = businessObjectName();
    const QString head = name.isEmpty() ? QStringLiteral("Podczas usuwania obiektu wystąpił błąd.\r\n")
                                        : QStringLiteral("Podczas usuwania obiektu [") + name + QStringLiteral(" : ") +
                                              businessObjectIdentifier() + QStringLiteral("] wystąpił błąd.") + kCrLf;
    KvUiService::instance().showWarning(head + dbMessageOf(error));
    action = daAbort;
    // An unlock error is dropped here so that it does not take the place of the delete error being
    // reported.
    try {
      releaseHold(KvLockHoldKind::Delete);
    } catch (...) {
    }
  }
}

void TKvCustomQuery::dataEvent(TDataEvent event, const QVariant& info) {
  // Layout changes stop here and do not reach the platform's handling.
  if (event == deLayoutChange) return;
  KvQueryDataSet::dataEvent(event, info);
}

// With this empty body the script calls in notifyEvent and beforeDelete have no effect.
void TKvCustomQuery::callScript(const QString&, bool) {}

void TKvCustomQuery::restoreOpenControls() {
  if (!m_openDisabled) return;
  // Cleared before enabling, so that a nested call during enableControls does not enable a second
  // time.
  m_openDisabled = false;
  enableControls();
}

// ---- row locks ---------------------------------------------------------------------

bool TKvCustomQuery::lockOptionsActive() const {
  return m_schemaDataSet && m_schemaDataSet->AdvisoryLockOptions()->Active();
}

// The advisory lock has two integers, the table and one key, so exactly one key column is
// required. A key such as "id;pozycja" and a missing key both raise an error.
QString TKvCustomQuery::singleKeyField(bool afterPost) const {
  const QString keys = GetKeyFields();
  if (keys.contains(QLatin1Char(';'))) {
    if (afterPost)
      RaiseKvErrorPlain(QStringLiteral("Klucz główny nie może być złożony z kilku kolumn [%1]").arg(keys));
    RaiseKvErrorPlain(QStringLiteral("Klucz główny nie może być złożony z kilku kolumn"));
  }
  if (keys.isEmpty()) RaiseKvErrorPlain(QStringLiteral("Brak klucza głównego źródła danych [%1]").arg(datasetNameForChecks()));
  return keys;
}

void TKvCustomQuery::RaiseKvErrorPlain(const QString& message) { throw EKvError(message); }

QString TKvCustomQuery::quotedTable() const {
  // Works on a copy of the adapter's options, so the schema's table name serves this call without
  // changing how the adapter saves. m_schemaDataSet must be set.
  KvUpdateOptions options = m_adapter->options();
  options.updateTableName = m_schemaDataSet->UpdateTableName();
  KvConnection* c = connection();
  return KvSqlGenerator(*this, options, c ? c->handle() : nullptr).tableName();
}

// A written "Data" in quotes loses the quotes and keeps its case, a plain Kwota becomes kwota as
// PostgreSQL folds it, and a name with other characters is kept as typed. The result is quoted in
// each case.
QString TKvCustomQuery::quotedColumn(const QString& name) const {
  // The column the statement returned under that name; else a name written
  // in quotes as it is, and a plain one as the server folds it.
  QString n = name.trimmed();
  for (const KvFieldDef& d : fieldDefs())
    if (d.name.compare(n, Qt::CaseInsensitive) == 0) {
      KvConnection* c = connection();
      return KvSqlQuote::identifier(d.name, c ? c->handle() : nullptr);
    }
  if (n.size() >= 2 && n.startsWith(QLatin1Char('"')) && n.endsWith(QLatin1Char('"')))
    n = n.mid(1, n.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
  else if (!n.isEmpty() && (n.at(0).isLetter() || n.at(0) == QLatin1Char('_')) &&
           std::all_of(n.begin(), n.end(), [](QChar ch) { return ch.isLetterOrNumber() || ch == QLatin1Char('_'); }))
    n = n.toLower();
  KvConnection* c = connection();
  return KvSqlQuote::identifier(n, c ? c->handle() : nullptr);
}

// The server resolves the name to the table's oid, following its search path. The cast to integer
// fits the lock functions and wraps large oids: 3000000000 becomes -1294967296, which
// otherLocksWhere turns back by casting to oid.
qint64 TKvCustomQuery::tableOid() {
  const QString table = quotedTable();
  auto it = m_holds->m_tableOids.find(table);
  if (it != m_holds->m_tableOids.end()) return *it;
  KvCommand cmd(connection(), QStringLiteral("SELECT CAST(CAST(:P1 AS regclass) AS integer)"));
  cmd.paramByName(QStringLiteral("P1")).setValue(table);
  const qint64 oid = cmd.executeScalar().toLongLong();
  m_holds->m_tableOids.insert(table, oid);
  return oid;
}

void TKvCustomQuery::LockRow() { lockRowAs(KvLockHolder{this, KvLockHoldKind::Edit}); }

// Locks the masters from the top down, all in the name of the same owner, and then this query's
// row. A normal return means that the row is held or needs no lock; otherwise the call aborts or
// throws.
void TKvCustomQuery::lockRowAs(const KvLockHolder& holder) {
  // Runs before the test of this query's own options, because a master may use locks when its
  // detail does not.
  if (auto* m = qobject_cast<TKvCustomQuery*>(masterDataSet()))
    m->lockRowAs(KvLockHolder{holder.owner, KvLockHoldKind::Master});
  if (!lockOptionsActive()) return;
  const QString key = singleKeyField(false);
  // A row not yet on the server cannot be locked by anyone else.
  if (state() == dsInsert || updateStatus() == usInserted) return;
  // Looks for a foreign lock or a newer version first, and does not come back when it finds one.
  CheckRowLock();
  bool refused = false;
  QString error;
  try {
    const KvRowLockRegistry::RowId id{tableOid(), fieldByName(key)->value().toLongLong()};
    refused = !m_holds->registry()->acquire(id, holder);
  } catch (const KvDbError& e) {
    // Only the text is kept here, so that the dialog opens and the abort is thrown outside the
    // catch block.
    error = e.message();
  }
  if (!error.isEmpty()) {
    KvUiService::instance().showError(error);
    kvAbort();
  }
  if (!refused) return;
  // The holder may let the row go (and another take it) between the try and
  // the look-up: try again a few times, until the lock or a holder is found.
  int pid = 0;
  for (int attempt = 0; attempt < 5 && pid == 0; ++attempt) {
    try {
      // Throws when no holder is found, which is the sign that the row may be free and worth
      // another try in the handler.
      pid = lockHolderPid();
    } catch (const std::exception&) {
      try {
        const KvRowLockRegistry::RowId id{tableOid(), fieldByName(key)->value().toLongLong()};
        if (m_holds->registry()->acquire(id, holder)) return;
      } catch (const std::exception&) {
        break;
      }
    }
  }
  // If five tries find neither a lock nor a holder, pid is still 0 and the message names the
  // holder as BRAK.
  askRefresh(lockedMessage(pid));
}

void TKvCustomQuery::releaseHold(KvLockHoldKind kind) {
  if (!connection()) return;
  if (KvRowLockRegistry* r = m_holds->registry()) r->release(this, kind);
}

// Mirror of lockRowAs: the owner's Master holds go first, up the whole chain, then its hold on
// this row. The same owner must be passed as when locking, since the registry matches by it.
void TKvCustomQuery::unlockAs(const void* owner, KvLockHoldKind kind, bool afterPost) {
  if (auto* m = qobject_cast<TKvCustomQuery*>(masterDataSet())) m->unlockAs(owner, KvLockHoldKind::Master, afterPost);
  if (!lockOptionsActive() || !connection()) return;
  singleKeyField(afterPost);
  QString error;
  try {
    KvRowLockRegistry* r = m_holds->registry();
    const int row = activeRow();
    // A changed row waiting in the change cache stays locked until applied or cancelled.
    if (kind == KvLockHoldKind::Edit && cachedUpdates() && afterPost && row >= 0 && updateStatus() != usUnmodified)
      r->transfer(owner, kind, row);
    else
      r->release(owner, kind);
  } catch (const KvDbError& e) {
    error = e.message();
  }
  if (!error.isEmpty()) {
    KvUiService::instance().showError(error);
    kvAbort();
  }
}

void TKvCustomQuery::UnlockRow() { unlockAs(this, KvLockHoldKind::Edit, false); }

void TKvCustomQuery::UnlockRowAfterPost() { unlockAs(this, KvLockHoldKind::Edit, true); }

void TKvCustomQuery::finishDeleteHold() {
  // Runs when the delete has succeeded. It uses the row noted in beforeDelete, because the active
  // row is another one by now.
  if (!lockOptionsActive() || !connection()) return;
  KvRowLockRegistry* r = m_holds->registry();
  // A deleted row in the change cache stays locked until applied or cancelled.
  if (cachedUpdates() && m_deleteRow >= 0)
    r->transfer(this, KvLockHoldKind::Delete, m_deleteRow);
  else
    r->release(this, KvLockHoldKind::Delete);
}

// With all set, each Pending hold goes whatever the change log says. pendingRows returns its own
// list, so releasing inside the loop does not disturb it.
void TKvCustomQuery::releasePendingHolds(bool all) {
  if (!connection()) return;
  KvRowLockRegistry* r = m_holds->registry();
  if (!r) return;
  // The change log says what is still pending: a row rolled back with the
  // rest of an all-or-nothing apply, or applied inside a transaction that
  // has not committed yet, keeps its lock.
  for (int row : r->pendingRows(this))
    if (all || !m_adapter->isPending(row)) r->release(this, KvLockHoldKind::Pending, row);
}

// Covers holds of every kind and also those this query has on its masters, as far as they are in
// the registry of the same connection.
void TKvCustomQuery::releaseHolds() {
  if (!connection()) return;
  if (KvRowLockRegistry* r = m_holds->registry()) r->releaseAll(this);
}

QString TKvCustomQuery::versionColumn() const {
  // Fixed order: dtak, then data_aktualizacji, then the column named in the lock options. The
  // options count only when neither standard column is defined, and having none of the three is an
  // error.
  if (m_schemaDataSet->Fields()->FindByName(QStringLiteral("dtak"))) return QStringLiteral("dtak");
  if (m_schemaDataSet->Fields()->FindByName(QStringLiteral("data_aktualizacji")))
    return QStringLiteral("data_aktualizacji");
  const QString v = m_schemaDataSet->AdvisoryLockOptions()->VersionField();
  if (v.isEmpty())
    throw EKvError(QStringLiteral("Brak kolumny z datą aktualizacji rekordu dla źródła [ %1 ]")
                       .arg(m_schemaDataSet->Name()));
  return v;
}

namespace {
// Advisory locks of the two-integer form in this database, held by other sessions.
QString otherLocksWhere(const QString& keyParam) {
  // objsubid 2 marks locks taken with two integers; classid is the first of them, the table, and
  // objid the second, the key. The casts to oid undo the sign that a large value gets as an
  // integer, and the database test is needed because pg_locks lists the whole server.
  return QStringLiteral(
             "locktype = 'advisory' AND objsubid = 2 AND database = (SELECT oid FROM pg_database WHERE datname = "
             "current_database()) AND classid = CAST(CAST(CAST(:P1 AS regclass) AS integer) AS oid) AND objid = "
             "CAST(CAST(:%1 AS integer) AS oid) AND pid <> pg_backend_pid()")
      .arg(keyParam);
}

// A parameter name for a column (statement parameters are plain identifiers).
QString oldParam(const QString& column) {
  // Characters other than ASCII letters, digits and underscores become underscores: "data zmiany"
  // gives OLD_data_zmiany. Statement and binding both use this function, so the names agree.
  QString name = QStringLiteral("OLD_");
  for (QChar c : column) name += (c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('_') ? c : QLatin1Char('_');
  return name;
}

void setTyped(KvCommand& cmd, const QString& name, KvField* f) {
  // The statement may have been built without this parameter, in which case there is nothing to
  // bind. The type is set along with the value so that a null is sent with its type too.
  if (!cmd.params().findParam(name)) return;
  KvParam& p = cmd.paramByName(name);
  p.setDataType(f->dataType());
  p.setValue(f->value());
}
}  // namespace

// Asks in one statement whether another session locks the row and whether its version differs from
// the one read, depending on which checks are on. Finding either leads to askRefresh, which
// aborts.
void TKvCustomQuery::CheckRowLock() {
  if (!lockOptionsActive()) return;
  auto* o = m_schemaDataSet->AdvisoryLockOptions();
  const bool checkLock = o->CheckLock(), checkVersion = o->CheckVersion();
  if (!checkLock && !checkVersion) return;
  const QString key = singleKeyField(false);
  const QString keyParam = oldParam(key);
  QString versionSql, version;
  if (checkVersion) {
    version = versionColumn();
    KvField* vf = fieldByName(version);
    const QString type = versionType(version);
    (void)vf;
    // Both sides are cut to milliseconds, since the server stores microseconds that the client's
    // value may lack: 10:00:00.123456 and 10:00:00.123 count as the same version.
    versionSql = QStringLiteral("EXISTS(SELECT * FROM ") + quotedTable() + QStringLiteral(" WHERE ") +
                 quotedColumn(key) + QStringLiteral(" = :") + keyParam + QStringLiteral(" AND date_trunc('milliseconds', ") +
                 quotedColumn(version) + QStringLiteral(") <> date_trunc('milliseconds', CAST(:") + oldParam(version) +
                 QStringLiteral(" AS ") + type + QStringLiteral("))) AS version");
  }
  QString sql = QStringLiteral("SELECT ");
  // The holder is read in the same statement: named by its process, it stays
  // named even when it lets the row go a moment later.
  if (checkLock)
    sql += QStringLiteral("(SELECT pid FROM pg_locks WHERE ") + otherLocksWhere(keyParam) +
           QStringLiteral(" ORDER BY pid LIMIT 1) AS lock");
  if (checkLock && checkVersion) sql += QStringLiteral(", ");
  if (checkVersion) sql += versionSql;

  QString locked, dbError;
  try {
    KvCommand cmd(connection(), sql);
    // P1, the table name, occurs only in the lock part, so it is absent when just the version is
    // checked.
    if (cmd.params().findParam(QStringLiteral("P1"))) cmd.paramByName(QStringLiteral("P1")).setValue(quotedTable());
    setTyped(cmd, keyParam, fieldByName(key));
    if (checkVersion) setTyped(cmd, oldParam(version), fieldByName(version));
    KvResult r = cmd.open();
    if (r.rowCount() > 0) {
      const QVariant holder = checkLock ? r.value(0, QStringLiteral("lock")) : QVariant();
      // A foreign lock takes precedence over a changed version, because its message can name the
      // holder.
      if (holder.isValid() && !holder.isNull())
        locked = lockedMessage(holder.toInt());
      else if (checkVersion && r.value(0, QStringLiteral("version")).toBool())
        locked = QStringLiteral("Rekord zmieniony przez innego użytkownika");
    }
  } catch (const KvDbError& e) {
    dbError = e.message();
  }
  if (!dbError.isEmpty()) {
    KvUiService::instance().showError(dbError);
    kvAbort();
  }
  // Kept outside the try block, as it opens a dialog, may refresh the record and ends in an abort.
  if (!locked.isEmpty()) askRefresh(locked);
}

// The parameter is cast to the column's own kind of timestamp. Comparing one with a time zone to
// one without would bring the session's zone into the result.
QString TKvCustomQuery::versionType(const QString& version) const {
  for (const KvFieldDef& d : fieldDefs())
    if (d.name.compare(version, Qt::CaseInsensitive) == 0 && d.serverType == 1184) return QStringLiteral("timestamptz");
  return QStringLiteral("timestamp");
}

// Run before a post that depends on a lock. If the session was replaced since, it takes the lost
// locks again and makes sure the rows still are as they were read; otherwise it throws, and the
// post does not happen.
void TKvCustomQuery::checkLostLocks(KvLockHoldKind kind) {
  if (!lockOptionsActive() || !connection()) return;
  KvRowLockRegistry* r = m_holds->registry();
  // Without holds there is nothing to lose, and the extra statement to the server is saved.
  if (!r || !r->hasHolds(this)) return;
  // A statement finds a lost connection and restores it (the holds become lost).
  KvCommand(connection(), QStringLiteral("SELECT 1")).executeScalar();
  const auto lost = r->lostRows(this, kind);
  if (lost.isEmpty()) return;
  const QString key = singleKeyField(false);
  QString version;
  try {
    version = versionColumn();
  } catch (const EKvError&) {
    // Without a version column nothing shows the row is as read.
  }
  KvField* vf = version.isEmpty() ? nullptr : findField(version);
  bool refused = false, changed = false;
  // lostRows returned a copy, so retake may erase entries from the registry while this loop runs.
  // All rows are tried, so the message covers both kinds of failure.
  for (const auto& [id, row] : lost) {
    if (!r->retake(id)) {
      refused = true;
      continue;
    }
    // The lock is back, but without a version field nobody can tell whether the row changed in
    // between, so it is treated as refused.
    if (!vf) {
      refused = true;
      continue;
    }
    // A hold with a store row is compared with that row's old value; with -1 the hold belongs to
    // the active row, whose field is read directly.
    const QVariant asRead = row >= 0 ? KvDataSetRowAccess(*this).oldValue(row, vf) : vf->oldValue();
    // True when no row has both this key and this version, which covers a changed row and a
    // deleted one alike. IS NOT DISTINCT FROM lets two nulls match, where a plain equals would
    // report a change.
    KvCommand cmd(connection(),
                  QStringLiteral("SELECT NOT EXISTS(SELECT * FROM ") + quotedTable() + QStringLiteral(" WHERE ") +
                      quotedColumn(key) + QStringLiteral(" = CAST(:K AS bigint) AND date_trunc('milliseconds', ") +
                      quotedColumn(version) + QStringLiteral(") IS NOT DISTINCT FROM date_trunc('milliseconds', CAST(:V AS ") +
                      versionType(version) + QStringLiteral(")))"));
    cmd.paramByName(QStringLiteral("K")).setValue(id.second);
    KvParam& v = cmd.paramByName(QStringLiteral("V"));
    v.setDataType(vf->dataType());
    v.setValue(asRead);
    if (cmd.executeScalar().toBool()) changed = true;
  }
  if (!refused && !changed) return;
  QString message = KvTableAdapter::lockLostMessage();
  if (changed) message += QStringLiteral("\r\nRekord zmieniony przez innego użytkownika");
  throw EKvException(message);
}

QString TKvCustomQuery::lockedMessage(int pid) {
  return QStringLiteral(
             "System nie może edytować wybranego rekordu.\r\nRekord zablokowany przez innego użytkownika [ %1 ] z "
             "komputera o adresie IP [ %2 ].")
      .arg(holderName(pid), holderAddress(pid));
}

// Does not return normally whichever button is pressed: after a refresh the user has to start the
// edit again on the new data.
void TKvCustomQuery::askRefresh(const QString& reason) {
  if (KvUiService::instance().messageDialog(QStringLiteral("Odświeżyć dane?\r\n") + reason, mtConfirmation,
                                            kvButtons({mbYes, mbNo}), mbYes) == mrYes)
    refreshRecord();
  kvAbort();
}

int TKvCustomQuery::lockHolderPid() {
  const QString key = singleKeyField(false);
  const QString keyParam = oldParam(key);
  KvCommand cmd(connection(), QStringLiteral("SELECT pid FROM pg_locks WHERE ") + otherLocksWhere(keyParam) +
                                  QStringLiteral(" ORDER BY pid LIMIT 1"));
  cmd.paramByName(QStringLiteral("P1")).setValue(quotedTable());
  setTyped(cmd, keyParam, fieldByName(key));
  const QVariant pid = cmd.executeScalar();
  // Callers rely on this exception: lockRowAs takes it as a cue to try the lock again, and the two
  // public getters turn it into the text BRAK.
  if (!pid.isValid() || pid.isNull()) throw EKvError(QStringLiteral("BRAK"));
  return pid.toInt();
}

// Meant for display, so any failure on the way, including a row that nobody locks, gives BRAK
// instead of an exception.
QString TKvCustomQuery::GetRowLockHolderName() {
  try {
    return holderName(lockHolderPid());
  } catch (const std::exception&) {
    return QStringLiteral("BRAK");
  }
}

QString TKvCustomQuery::GetRowLockHolderAddress() {
  try {
    return holderAddress(lockHolderPid());
  } catch (const std::exception&) {
    return QStringLiteral("BRAK");
  }
}

QString TKvCustomQuery::holderName(int pid) {
  try {
    // The statement depends on the kind of database the connection uses; an empty one means the
    // name cannot be asked for there.
    const QString sql = KvSessionSql::lockHolderName(kvSqlFlavourOf(connection()->database()));
    if (pid <= 0 || sql.isEmpty()) return QStringLiteral("BRAK");
    KvCommand cmd(connection(), sql);
    cmd.paramByName(QStringLiteral("P1")).setValue(pid);
    const QVariant v = cmd.executeScalar();
    if (!v.isValid() || v.isNull()) return QStringLiteral("BRAK");
    return v.toString();
  } catch (const std::exception&) {
    return QStringLiteral("BRAK");
  }
}

QString TKvCustomQuery::holderAddress(int pid) {
  try {
    // 0 comes from lockRowAs when no holder was found, and needs no trip to the server.
    if (pid <= 0) return QStringLiteral("BRAK");
    KvCommand cmd(connection(),
                  QStringLiteral("SELECT host(client_addr) FROM pg_stat_activity P WHERE P.pid = CAST(:P1 AS integer)"));
    cmd.paramByName(QStringLiteral("P1")).setValue(pid);
    const QVariant v = cmd.executeScalar();
    // client_addr is null for a session connected through a local socket, and there is no row at
    // all once the session has ended; both give BRAK.
    if (!v.isValid() || v.isNull()) return QStringLiteral("BRAK");
    return v.toString();
  } catch (const std::exception&) {
    return QStringLiteral("BRAK");
  }
}
