#pragma once
// Shared enumerations, the named string types and the help-text attribute of
// published properties. Enumerations keep the identifiers stored definitions
// and scripts use; sets are Qt flags whose bit is 1 << ordinal of the member.

#include <QtCore/QObject>
#include <QtCore/QString>

namespace KvTypes {
Q_NAMESPACE

enum TKvActionType {
  atInsert, atAppend, atEdit, atDelete, atPost, atApplyUpdates, atCancelUpdates, atFirst, atPrior, atNext, atLast,
  atRefresh, atRefreshRecord, atPostApplyUpdates, atCancel, atIsNotEmpty, atDuplicateRow, atUndo, atFormClose,
  atPostAndFormClose, atRebuild
};
Q_ENUM_NS(TKvActionType)

enum TKvReportExportType { retNone, retPDF, retExcel, retText, retHtml };
Q_ENUM_NS(TKvReportExportType)

enum TKvReportExportOption { reoOpenAfterExport, reoShowProgress, reoSingleSheet };
Q_ENUM_NS(TKvReportExportOption)

enum TKvReportDestination { redPreview, redMail, redExcel };
Q_ENUM_NS(TKvReportDestination)

enum TKvSearchType { stFilter, stLocate };
Q_ENUM_NS(TKvSearchType)

enum TKvModalType { mtCurrentForm, mtMainForm, mtApplication, mtPageType };
Q_ENUM_NS(TKvModalType)

// The kind of change a UI element reports.
enum TKvElementChangeType { ectHard, ectMedium, ectLight, ectComplex };
Q_ENUM_NS(TKvElementChangeType)

}  // namespace KvTypes

// Set types. Their members repeat identifiers of ordinal enumerations above,
// so they live in a scope of their own; each flag is 1 << the member's ordinal.
namespace KvSets {
Q_NAMESPACE

enum TKvReportExportOptionFlag {
  reoOpenAfterExport = 1 << KvTypes::reoOpenAfterExport,
  reoShowProgress = 1 << KvTypes::reoShowProgress,
  reoSingleSheet = 1 << KvTypes::reoSingleSheet
};
Q_DECLARE_FLAGS(TKvReportExportOptions, TKvReportExportOptionFlag)
Q_FLAG_NS(TKvReportExportOptions)

enum TKvSchemaStateFlag { csLoading = 1 << 0, csDestroying = 1 << 1, csDesigning = 1 << 2 };
Q_DECLARE_FLAGS(TKvSchemaState, TKvSchemaStateFlag)
Q_FLAG_NS(TKvSchemaState)

}  // namespace KvSets
Q_DECLARE_OPERATORS_FOR_FLAGS(KvSets::TKvReportExportOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(KvSets::TKvSchemaState)

using TKvActionType = KvTypes::TKvActionType;
using TKvReportExportType = KvTypes::TKvReportExportType;
using TKvReportExportOption = KvTypes::TKvReportExportOption;
using TKvReportDestination = KvTypes::TKvReportDestination;
using TKvSearchType = KvTypes::TKvSearchType;
using TKvModalType = KvTypes::TKvModalType;
using TKvElementChangeType = KvTypes::TKvElementChangeType;
using enum KvTypes::TKvActionType;
using enum KvTypes::TKvReportExportType;
using enum KvTypes::TKvReportDestination;
using enum KvTypes::TKvSearchType;
using enum KvTypes::TKvModalType;
using enum KvTypes::TKvElementChangeType;
using TKvReportExportOptions = KvSets::TKvReportExportOptions;
using TKvSchemaState = KvSets::TKvSchemaState;
using enum KvSets::TKvSchemaStateFlag;

// Named string types: plain strings whose declared type name (the property's
// tag) tells the designer which names to offer.
using TDatasetName = QString;
using TStatementName = QString;
using TFieldName = QString;
using TGeneratorName = QString;
using TVariableName = QString;
using TReportName = QString;
using TStyleName = QString;
using TPageName = QString;
using TConnectionDefName = QString;
using TKvObjectWorkListName = QString;
using TComponentName = QString;

// Help text of a published property as the designer shows it. Declared with
// the property (KV_PROP help argument, KV_PROP_URL); read back with Of().
class TKvPropertyAttribute {
 public:
  TKvPropertyAttribute() = default;
  TKvPropertyAttribute(QString description, QString url)
      : description_(std::move(description)), url_(std::move(url)) {}

  const QString& Description() const { return description_; }
  const QString& URL() const { return url_; }
  bool IsEmpty() const { return description_.isEmpty() && url_.isEmpty(); }

  // The attribute of a published property of a class; empty when none.
  static TKvPropertyAttribute Of(const QMetaObject* mo, QByteArrayView propertyName);

 private:
  QString description_;
  QString url_;
};
