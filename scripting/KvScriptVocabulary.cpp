/*
 * Holds the script vocabulary as constant tables and copies them into an engine through small
 * helpers. install registers the general part in a fixed order, while the other entry points add
 * enumerations that belong beside particular classes. No state is kept between calls, so each
 * engine is filled from the same tables. Only installDataAccessTypes asks the engine whether a
 * name is known before it adds it.
 */
#include "scripting/KvScriptVocabulary.h"

#include "platform/db/conn/KvDbTypes.h"
#include "platform/script/KvScriptEngine.h"

#include <QtCore/QMetaEnum>
#include <QtCore/QStringList>

namespace {

using Base = KvScriptEngine::BaseKind;

// A script type name that is just another name for one of the engine's base kinds. The text is
// read as Latin-1 on registration, so names in these tables stay plain ASCII.
struct TypeDef {
  const char* name;
  Base kind;
};
// These give scripts the declared names without any behaviour of their own: a TCaption is
// registered as a string, a TcxEditValue as a variant and a TVariantArray as an array.
const TypeDef kTypes[] = {
    {"TCaption", Base::String},     {"TcxEditValue", Base::Variant}, {"TPageName", Base::String},
    {"TValueRelationship", Base::Integer}, {"TVariantArray", Base::Array}, {"TVarType", Base::Integer},
    {"TdxNativeInt", Base::Integer}, {"SHORT", Base::Integer},
};

// The value is an int, so a constant of another kind can't go into these tables and needs its own
// addConst call. The type is given by its script name, not by a base kind.
struct ConstDef {
  const char* name;
  const char* type;
  int value;
};
// SYSNAME is the one string constant; it is registered apart.
const ConstDef kFirstConsts[] = {
    {"DMPAPER_A3", "SHORT", 8}, {"DMPAPER_A4", "SHORT", 9},   {"LessThanValue", "SHORT", -1},
    {"EqualsValue", "SHORT", 0}, {"GreaterThanValue", "SHORT", 1},
};
// Several names share a value on purpose, such as MB_ICONHAND, MB_ICONERROR and MB_ICONSTOP with
// 16. The MB_ values are made to be combined: MB_YESNO + MB_ICONQUESTION + MB_DEFBUTTON2 is 4 + 32
// + 256 = 292, and masking 292 with MB_ICONMASK (240) gives back 32, the question icon.
const ConstDef kWindowConsts[] = {
    {"SW_HIDE", "Longint", 0},
    {"SW_SHOWNORMAL", "Longint", 1},
    {"SW_NORMAL", "Longint", 1},
    {"SW_SHOWMINIMIZED", "Longint", 2},
    {"SW_SHOWMAXIMIZED", "Longint", 3},
    {"SW_MAXIMIZE", "Longint", 3},
    {"SW_SHOWNOACTIVATE", "Longint", 4},
    {"SW_SHOW", "Longint", 5},
    {"SW_MINIMIZE", "Longint", 6},
    {"SW_SHOWMINNOACTIVE", "Longint", 7},
    {"SW_SHOWNA", "Longint", 8},
    {"SW_RESTORE", "Longint", 9},
    {"SW_SHOWDEFAULT", "Longint", 10},
    {"SW_MAX", "Longint", 11},
    {"MB_ABORTRETRYIGNORE", "Longint", 2},
    {"MB_OK", "Longint", 0},
    {"MB_OKCANCEL", "Longint", 1},
    {"MB_RETRYCANCEL", "Longint", 5},
    {"MB_YESNO", "Longint", 4},
    {"MB_YESNOCANCEL", "Longint", 3},
    {"MB_HELP", "Longint", 0x4000},
    {"MB_DEFBUTTON1", "Longint", 0},
    {"MB_DEFBUTTON2", "Longint", 0x100},
    {"MB_DEFBUTTON3", "Longint", 0x200},
    {"MB_DEFBUTTON4", "Longint", 0x300},
    {"MB_APPLMODAL", "Longint", 0},
    {"MB_SYSTEMMODAL", "Longint", 0x1000},
    {"MB_TASKMODAL", "Longint", 0x2000},
    {"MB_TOPMOST", "Longint", 0x40000},
    {"MB_ICONHAND", "Longint", 16},
    {"MB_ICONQUESTION", "Longint", 32},
    {"MB_ICONEXCLAMATION", "Longint", 48},
    {"MB_ICONASTERISK", "Longint", 64},
    {"MB_ICONWARNING", "Longint", 48},
    {"MB_ICONERROR", "Longint", 16},
    {"MB_ICONINFORMATION", "Longint", 64},
    {"MB_ICONSTOP", "Longint", 16},
    {"MB_ICONMASK", "Longint", 0xF0},
    {"IDOK", "Longint", 1},
    {"IDCANCEL", "Longint", 2},
    {"IDABORT", "Longint", 3},
    {"IDRETRY", "Longint", 4},
    {"IDIGNORE", "Longint", 5},
    {"IDYES", "Longint", 6},
    {"IDNO", "Longint", 7},
    // Kept as the system has always had it (the Windows header value 11),
    // though it comes after IDNO.
    {"IDCONTINUE", "Longint", 11},
};
// The last two entries take the header's constants instead of repeating the numbers, so a script's
// CF_PICTURE is the same 49153 (0xC001) that C++ code gets from kvClipboardFormatPicture.
const ConstDef kClipboardConsts[] = {
    {"CF_TEXT", "Integer", 1},
    {"CF_BITMAP", "Integer", 2},
    {"CF_METAFILEPICT", "Integer", 3},
    {"CF_PICTURE", "Integer", kvClipboardFormatPicture},
    {"CF_COMPONENT", "Integer", kvClipboardFormatComponent},
};

// One comma-separated text of names, in order. The entry doesn't say whether it is an enumeration
// or a set; that is decided by the helper it is passed to, addEnum or addSet.
struct ListDef {
  const char* name;
  const char* names;
};
// Registered before the global functions that follow it.
const ListDef kAsyncMode = {"TFDStanAsyncMode", "amBlocking, amNonBlocking, amCancelDialog, amAsync"};
// "rfIgnoreCasef" is the name scripts have always had for the second flag.
const ListDef kReplaceFlags = {"TReplaceFlags", "rfReplaceAll, rfIgnoreCasef"};
// 19 names: the script list has never had atFormClose and atPostAndFormClose.
const ListDef kActionType = {"TKvActionType",
                             "atInsert, atAppend, atEdit, atDelete, atPost,atApplyUpdates, atCancelUpdates, atFirst, "
                             "atPrior, atNext, atLast, atRefresh, atRefreshRecord, atPostApplyUpdates, atCancel, "
                             "atIsNotEmpty, atDuplicateRow, atUndo, atRebuild"};
const ListDef kReportExportType = {"TKvReportExportType", "retNone, retPDF, retExcel, retText, retHtml"};
// The order differs from kUpdateStatus: rtUnmodified is last here, while usUnmodified is first
// there. A position in one list therefore can't be used in the other.
const ListDef kUpdateRecordTypes = {"TUpdateRecordTypes", "rtModified, rtInserted, rtDeleted, rtUnmodified"};
const ListDef kSelectDirOpt = {"TSelectDirOpt", "sdAllowCreate, sdPerformCreate, sdPrompt"};
const ListDef kSelectDirExtOpt = {"TSelectDirExtOpt",
                                  "sdNewFolder, sdShowEdit, sdShowShares, sdNewUI, sdShowFiles, sdValidateDir"};
// The compiler joins the adjacent literals, so each broken line must keep its trailing comma.
// Without it arUnlock and arFetchRow would merge into the single name arUnlockarFetchRow.
const ListDef kUpdateRequest = {"TFDUpdateRequest",
                                "arNone, arFromRow, arSelect, arInsert, arUpdate, arDelete, arLock, arUnlock, "
                                "arFetchRow, arUpdateHBlobs, arDeleteAll, arFetchGenerators"};
const ListDef kErrorAction = {"TFDErrorAction",
                              "eaFail, eaSkip, eaRetry, eaApplied, eaDefault, eaExitSuccess, eaExitFailure"};
const ListDef kUpdateRowOptions = {"TFDUpdateRowOptions",
                                   "uoCancelUnlock, uoImmediateUpd, uoDeferredLock, uoOneMomLock, uoNoSrvRecord, "
                                   "uoDeferredGenGet"};
const ListDef kDataSetState = {"TDataSetState",
                               "dsInactive, dsBrowse, dsEdit, dsInsert,dsSetKey, dsCalcFields, dsFilter, dsNewValue, "
                               "dsOldValue, dsCurValue, dsBlockRead, dsInternalCalc, dsOpening"};
const ListDef kUpdateStatus = {"TUpdateStatus", "usUnmodified, usModified, usInserted, usDeleted"};
const ListDef kPivotSummary = {"TcxPivotGridSummaryType",
                               "stCount, stSum, stMin, stMax, stAverage, stStdDev, stStdDevP, stVariance, "
                               "stVarianceP, stCustom"};
const ListDef kWizardButton = {"TdxWizardControlButtonKind", "wcbkBack, wcbkNext, wcbkCancel, wcbkHelp, wcbkFinish"};
const ListDef kAcquireApi = {"TIEAcquireApi", "ieaTWain, ieaWIA"};
const ListDef kImageFormat = {"TDataFieldImageFormat",
                              "ifBitmap, ifJpeg, ifGIF, ifPCX, ifTIFF, ifPNG, ifTGA, ifPXM, ifICO, ifJP2, ifJ2K, "
                              "ifWBMP, ifUnknown"};

// Takes a half-open range, with end one past the last entry; equal pointers add nothing. Entries
// are added in table order.
void addConsts(KvScriptEngine& e, const ConstDef* begin, const ConstDef* end) {
  for (const ConstDef* c = begin; c != end; ++c)
    e.addConst(QLatin1String(c->name), QLatin1String(c->type), c->value);
}
void addEnum(KvScriptEngine& e, const ListDef& l) { e.addEnum(QLatin1String(l.name), QLatin1String(l.names)); }
void addSet(KvScriptEngine& e, const ListDef& l) { e.addSet(QLatin1String(l.name), QLatin1String(l.names)); }

}  // namespace

// The types go in first because kFirstConsts names SHORT as its type, and SHORT comes from kTypes.
// A new constant with a type of its own needs that type registered before it in the same way.
void KvScriptVocabulary::install(KvScriptEngine& e) {
  for (const TypeDef& t : kTypes) e.addType(QLatin1String(t.name), t.kind);
  e.addConst(QStringLiteral("SYSNAME"), QStringLiteral("string"), QStringLiteral("Kavrin"));
  addConsts(e, std::begin(kFirstConsts), std::end(kFirstConsts));
  addEnum(e, kAsyncMode);
  addSet(e, kReplaceFlags);
  addConsts(e, std::begin(kWindowConsts), std::end(kWindowConsts));
  addEnum(e, kActionType);
  addEnum(e, kReportExportType);
  addSet(e, kUpdateRecordTypes);
  addSet(e, kSelectDirOpt);
  addSet(e, kSelectDirExtOpt);
  addEnum(e, kUpdateRequest);
  addEnum(e, kErrorAction);
  addSet(e, kUpdateRowOptions);
  addConsts(e, std::begin(kClipboardConsts), std::end(kClipboardConsts));
}

// install doesn't call this function or the three below it, so an engine given only install lacks
// the six enumerations they add. They have no guard against a second call on the same engine.
void KvScriptVocabulary::installDataSetEnums(KvScriptEngine& e) {
  addEnum(e, kDataSetState);
  addEnum(e, kUpdateStatus);
}
void KvScriptVocabulary::installPivotEnums(KvScriptEngine& e) { addEnum(e, kPivotSummary); }
void KvScriptVocabulary::installWizardEnums(KvScriptEngine& e) { addEnum(e, kWizardButton); }
void KvScriptVocabulary::installWizardPageEnums(KvScriptEngine& e) {
  addEnum(e, kAcquireApi);
  addEnum(e, kImageFormat);
}

// Each name has its own check, so an engine that already knows TLocateOptions but not TFieldType
// still receives the second one, and an earlier registration is left untouched.
void KvScriptVocabulary::installDataAccessTypes(KvScriptEngine& e) {
  if (!e.find(QStringLiteral("TLocateOptions")))
    e.addSet(QStringLiteral("TLocateOptions"), QStringLiteral("loCaseInsensitive, loPartialKey"));
  if (!e.find(QStringLiteral("TFieldType"))) {
    // The names in the order of the data-access layer's enumeration.
    static const char* const kFieldTypes[] = {
        "ftUnknown", "ftString", "ftSmallint", "ftInteger", "ftWord", "ftBoolean", "ftFloat", "ftCurrency",
        "ftBCD", "ftDate", "ftTime", "ftDateTime", "ftBytes", "ftVarBytes", "ftAutoInc", "ftBlob", "ftMemo",
        "ftGraphic", "ftFmtMemo", "ftParadoxOle", "ftDBaseOle", "ftTypedBinary", "ftCursor", "ftFixedChar",
        "ftWideString", "ftLargeint", "ftADT", "ftArray", "ftReference", "ftDataSet", "ftOraBlob", "ftOraClob",
        "ftVariant", "ftInterface", "ftIDispatch", "ftGuid", "ftTimeStamp", "ftFMTBcd", "ftFixedWideChar",
        "ftWideMemo", "ftOraTimeStamp", "ftOraInterval", "ftLongWord", "ftShortint", "ftByte", "ftExtended",
        "ftConnection", "ftParams", "ftStream", "ftTimeStampOffset", "ftObject", "ftSingle"};
    // Compares the count only: the 52 names run from ftUnknown at 0 to ftSingle at 51. Two swapped
    // names would still compile, so their order has to be kept in step with KvDbTypes.h by hand.
    static_assert(std::size(kFieldTypes) == ftSingle + 1, "TFieldType names follow KvDbTypes.h");
    // Joined into the comma-separated form that the other lists already have, because addEnum
    // takes all names as one text.
    QStringList names;
    for (const char* n : kFieldTypes) names << QLatin1String(n);
    e.addEnum(QStringLiteral("TFieldType"), names.join(QStringLiteral(", ")));
  }
}
