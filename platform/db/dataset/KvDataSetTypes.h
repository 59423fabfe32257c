#pragma once
// Enumerations of datasets, fields and data links with the identifiers and
// ordinals scripts and stored definitions use. They live in the meta-object
// namespace KvDb (so their names can be looked up) and are brought to the
// global scope, so code writes dsBrowse, fkData, daAbort as scripts do.

#include <QtCore/QObject>

namespace KvDb {
Q_NAMESPACE

enum TDataSetState {
  dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter, dsNewValue, dsOldValue,
  dsCurValue, dsBlockRead, dsInternalCalc, dsOpening
};
Q_ENUM_NS(TDataSetState)

enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };
Q_ENUM_NS(TFieldKind)

// What an error handler of Post, Delete or Edit asks for.
enum TDataAction { daFail, daAbort, daRetry };
Q_ENUM_NS(TDataAction)

enum TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };
Q_ENUM_NS(TUpdateStatus)

// Which rows a dataset shows by their update status (FilterChanges), as a set.
enum TFDUpdateRecordType { rtModified = 1, rtInserted = 2, rtDeleted = 4, rtUnmodified = 8, rtHasErrors = 16 };
Q_ENUM_NS(TFDUpdateRecordType)

enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
Q_ENUM_NS(TLocateOption)

// Options of LocateEx, as a set.
enum TFDDataSetLocateOption {
  lxoCaseInsensitive = 1, lxoPartialKey = 2, lxoFromCurrent = 4, lxoBackward = 8, lxoCheckOnly = 16,
  lxoNoFetchAll = 32
};
Q_ENUM_NS(TFDDataSetLocateOption)

enum TFilterOption { foCaseInsensitive = 1, foNoPartialCompare = 2 };
Q_ENUM_NS(TFilterOption)

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
Q_ENUM_NS(TAlignment)

enum TProviderFlag { pfInUpdate = 1, pfInWhere = 2, pfInKey = 4, pfHidden = 8 };
Q_ENUM_NS(TProviderFlag)

enum TAutoRefreshFlag { arNone, arAutoInc, arDefault };
Q_ENUM_NS(TAutoRefreshFlag)

enum TFDFetchMode { fmManual, fmOnDemand, fmAll, fmExactRecsMax };
Q_ENUM_NS(TFDFetchMode)

enum TFDRecordCountMode { cmVisible, cmFetched, cmTotal };
Q_ENUM_NS(TFDRecordCountMode)

enum TFDDatSCheckTime { ctAtEditEnd, ctAtColumnChange };
Q_ENUM_NS(TFDDatSCheckTime)

// What a dataset tells its data sources.
enum TDataEvent {
  deFieldChange, deRecordChange, deDataSetChange, deDataSetScroll, deLayoutChange, deUpdateRecord,
  deUpdateState, deCheckBrowseMode, dePropertyChange, deFieldListChange, deFocusControl, deParentScroll,
  deConnectChange, deReconcileError, deDisabledStateChange
};
Q_ENUM_NS(TDataEvent)

// Resync flags.
enum TResyncMode { rmExact = 1, rmCenter = 2 };
Q_ENUM_NS(TResyncMode)

}  // namespace KvDb

using KvDb::TDataSetState;
using KvDb::TFieldKind;
using KvDb::TDataAction;
using KvDb::TUpdateStatus;
using KvDb::TAlignment;
using KvDb::TAutoRefreshFlag;
using KvDb::TFDFetchMode;
using KvDb::TFDRecordCountMode;
using KvDb::TFDDatSCheckTime;
using KvDb::TDataEvent;
using enum KvDb::TDataSetState;
using enum KvDb::TFieldKind;
using enum KvDb::TDataAction;
using enum KvDb::TUpdateStatus;
using enum KvDb::TFDUpdateRecordType;
using enum KvDb::TLocateOption;
using enum KvDb::TFDDataSetLocateOption;
using enum KvDb::TFilterOption;
using enum KvDb::TAlignment;
using enum KvDb::TProviderFlag;
using enum KvDb::TAutoRefreshFlag;
using enum KvDb::TFDFetchMode;
using enum KvDb::TFDRecordCountMode;
using enum KvDb::TFDDatSCheckTime;
using enum KvDb::TDataEvent;
using enum KvDb::TResyncMode;

// Sets as bit masks of the values above.
using TLocateOptions = int;
using TFDDataSetLocateOptions = int;
using TFilterOptions = int;
using TProviderFlags = int;
using TFDUpdateRecordTypes = int;
using TResyncModes = int;
