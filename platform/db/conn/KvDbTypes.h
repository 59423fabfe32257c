#pragma once
// Enumerations the data-access layer shares with its callers. Their names and
// ordinals are the ones stored definitions and scripts use, so keep the order.

// Field and parameter data types, in declaration order.
enum TFieldType {
  ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD, ftDate,
  ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic, ftFmtMemo, ftParadoxOle,
  ftDBaseOle, ftTypedBinary, ftCursor, ftFixedChar, ftWideString, ftLargeint, ftADT, ftArray, ftReference,
  ftDataSet, ftOraBlob, ftOraClob, ftVariant, ftInterface, ftIDispatch, ftGuid, ftTimeStamp, ftFMTBcd,
  ftFixedWideChar, ftWideMemo, ftOraTimeStamp, ftOraInterval, ftLongWord, ftShortint, ftByte, ftExtended,
  ftConnection, ftParams, ftStream, ftTimeStampOffset, ftObject, ftSingle
};

// Data type of an SQL macro: how its value is written into the statement.
enum TFDMacroDataType {
  mdUnknown, mdString, mdIdentifier, mdInteger, mdBoolean, mdFloat, mdDate, mdTime, mdDateTime, mdRaw
};

// How a command waits for the server. amBlocking waits without touching the user
// interface; amNonBlocking and amAsync wait behind the wait window; amCancelDialog
// does too and lets the user abort (Esc) the running statement.
enum TFDStanAsyncMode { amBlocking, amNonBlocking, amCancelDialog, amAsync };

// What the lost-connection hook asks for.
enum class KvRecoverAction {
  Default,  // try one reconnect; give up with the error when it fails
  Retry,    // reconnect; when that fails ask the hook again
  Abort     // close the connection and raise the error
};
