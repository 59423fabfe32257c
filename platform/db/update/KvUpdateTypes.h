#pragma once
// Enumerations of the write half with the identifiers and ordinals stored
// definitions and scripts use. TFDUpdateRequest shares the name arNone with
// TAutoRefreshFlag, so its values are brought to the global scope one by one
// (arNone stays KvUpd::arNone).

#include <QtCore/QObject>

namespace KvUpd {
Q_NAMESPACE

enum TUpdateMode { upWhereAll, upWhereChanged, upWhereKeyOnly };
Q_ENUM_NS(TUpdateMode)

enum TFDRefreshMode { rmManual, rmOnDemand, rmAll };
Q_ENUM_NS(TFDRefreshMode)

enum TFDLockMode { lmNone, lmPessimistic, lmOptimistic };
Q_ENUM_NS(TFDLockMode)

enum TFDFetchGeneratorsPoint { gpNone, gpImmediate, gpDeferred };
Q_ENUM_NS(TFDFetchGeneratorsPoint)

enum TFDUpdateRequest {
  arNone, arFromRow, arSelect, arInsert, arUpdate, arDelete, arLock, arUnlock, arFetchRow, arUpdateHBlobs,
  arDeleteAll, arFetchGenerators
};
Q_ENUM_NS(TFDUpdateRequest)

// What OnUpdateRecord and OnUpdateError answer.
enum TFDErrorAction { eaFail, eaSkip, eaRetry, eaApplied, eaDefault, eaExitSuccess, eaExitFailure };
Q_ENUM_NS(TFDErrorAction)

// What a reconcile handler decides for a row that failed to apply.
enum TFDDAptReconcileAction { raSkip, raAbort, raMerge, raCorrect, raCancel, raRefresh };
Q_ENUM_NS(TFDDAptReconcileAction)

// Options handed to OnUpdateRecord, as a set.
enum TFDUpdateRowOption {
  uoCancelUnlock = 1, uoImmediateUpd = 2, uoDeferredLock = 4, uoOneMomLock = 8, uoNoSrvRecord = 16,
  uoDeferredGenGet = 32
};
Q_ENUM_NS(TFDUpdateRowOption)

}  // namespace KvUpd

using KvUpd::TUpdateMode;
using KvUpd::TFDRefreshMode;
using KvUpd::TFDLockMode;
using KvUpd::TFDFetchGeneratorsPoint;
using KvUpd::TFDUpdateRequest;
using KvUpd::TFDErrorAction;
using KvUpd::TFDDAptReconcileAction;
using enum KvUpd::TUpdateMode;
using enum KvUpd::TFDRefreshMode;
using enum KvUpd::TFDLockMode;
using enum KvUpd::TFDFetchGeneratorsPoint;
using enum KvUpd::TFDErrorAction;
using enum KvUpd::TFDDAptReconcileAction;
using enum KvUpd::TFDUpdateRowOption;
using KvUpd::arFromRow;
using KvUpd::arSelect;
using KvUpd::arInsert;
using KvUpd::arUpdate;
using KvUpd::arDelete;
using KvUpd::arLock;
using KvUpd::arUnlock;
using KvUpd::arFetchRow;
using KvUpd::arUpdateHBlobs;
using KvUpd::arDeleteAll;
using KvUpd::arFetchGenerators;

using TFDUpdateRowOptions = int;

// What the write half is set up with (a dataset definition's update options
// and flags land here).
struct KvUpdateOptions {
  bool readOnly = false;
  bool enableInsert = true;
  bool enableUpdate = true;
  bool enableDelete = true;
  QString updateTableName;  // "schema.table" or "table"
  // Key fields as "a;b" when the fields' pfInKey flags are not to be used.
  QString keyFields;
  QString generatorName;  // a sequence for the auto-increment key
  TFDFetchGeneratorsPoint fetchGeneratorsPoint = gpDeferred;
  TUpdateMode updateMode = upWhereKeyOnly;
  TFDLockMode lockMode = lmNone;
  TFDRefreshMode refreshMode = rmOnDemand;
  bool countUpdatedRecords = true;
  bool updateNonBaseFields = false;
  // A row the server no longer has when it is read again is dropped.
  bool refreshDelete = true;
  // Switching on sets lockMode lmNone, refreshMode rmManual, updateMode upWhereKeyOnly.
  void setFastUpdates(bool on) {
    if (!on) return;
    lockMode = lmNone;
    refreshMode = rmManual;
    updateMode = upWhereKeyOnly;
  }
};
