/*
 * Implements the option setters that check or couple values, and the copying between option
 * objects. The checking setters return on an unchanged value and throw before storing, so a
 * refused value leaves the object as it was and the dataset unmarked. Assign comes in two styles:
 * some classes copy the fields directly, which skips checks and marking, while the business-object
 * and master-detail ones go through their setters. A source of another class is passed to
 * TPersistent::Assign.
 */
#include "framework/core/model/KvDataSetOptions.h"

#include "framework/core/model/TKvDataSet.h"
#include "framework/core/model/TKvField.h"
#include "framework/core/model/KvGuid.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/model/TKvStatement.h"
#include "platform/base/KvError.h"

#include <QtCore/QMetaProperty>

TKvDataSetOptions::TKvDataSetOptions(TKvDataSet* dataSet) : TPersistent(dataSet), dataSet_(dataSet) {}

void TKvDataSetOptions::markModified() {
  if (dataSet_) dataSet_->MarkModified();
}

// ---- advisory locks ----------------------------------------------------------

void TKvAdvisoryLockOptions::SetActive(bool value) {
  if (value == active_) return;
  const TKvSchema* schema = SchemaIfAlive();
  // A missing schema counts as not loading, so the table-name check below still runs.
  const bool schemaLoading = schema && schema->IsLoading();
  // Loading and assigning set values one after another, so UpdateTableName may still be empty when
  // Active arrives; the check is left to ordinary changes.
  if (value && !schemaLoading && DataSet() && !DataSet()->IsAssigning() && DataSet()->UpdateTableName().isEmpty())
    throw EKvError(QStringLiteral("Dla włączonych FDvisoryLocks musi być zdefiniowane UpdateTableName"));
  active_ = value;
  markModified();
}

void TKvAdvisoryLockOptions::SetCheckVersion(bool value) {
  if (value == checkVersion_) return;
  const TKvSchema* schema = SchemaIfAlive();
  // Unlike SetActive, this checks only while the schema is being designed; without a schema, or
  // during loading, the value is taken as it is.
  if (value && schema && schema->IsDesigning() && !schema->IsLoading() && DataSet()) {
    TKvDataSet* ds = DataSet();
    // One of these two field names is enough; otherwise VersionField must be filled before
    // CheckVersion is switched on.
    const bool hasVersionColumn = ds->Fields()->FindByName(QStringLiteral("data_aktualizacji")) ||
                                  ds->Fields()->FindByName(QStringLiteral("dtak"));
    if (!hasVersionColumn && versionField_.isEmpty())
      throw EKvError(QStringLiteral(
          "Dla włączonej opcji CheckVersion musi być zdefiniowana kolumna data_aktualizacji, dtak lub pole VersionField"));
    // Both parts must hold: rmAll without a default arFetchRow statement still throws.
    if (ds->RefreshMode() != KvUpd::rmAll || !ds->Statements()->FindDefault(KvUpd::arFetchRow))
      throw EKvError(QStringLiteral("Dla włączonej opcji CheckVersion RefreshMode musi się równać rmAll oraz DataSet "
                                    "musi posiadać zdefiniowany statement typu arFetchRow"));
  }
  checkVersion_ = value;
  markModified();
}

void TKvAdvisoryLockOptions::Assign(const QObject* source) {
  auto* s = qobject_cast<const TKvAdvisoryLockOptions*>(source);
  if (!s) return TPersistent::Assign(source);
  active_ = s->active_;
  checkVersion_ = s->checkVersion_;
  checkLock_ = s->checkLock_;
  versionField_ = s->versionField_;
}

// ---- update options ------------------------------------------------------------

void TKvUpdateOptions::SetFastUpdates(bool value) {
  if (value == fastUpdates_) return;
  fastUpdates_ = value;
  if (value) {
    // These setters compare and mark for themselves. Switching fast updates off skips this block
    // and leaves the modes at their current values, not at those from before.
    SetLockMode(KvUpd::lmNone);
    SetRefreshMode(KvUpd::rmManual);
    SetUpdateMode(KvUpd::upWhereKeyOnly);
  }
  markModified();
}

void TKvUpdateOptions::Assign(const QObject* source) {
  auto* s = qobject_cast<const TKvUpdateOptions*>(source);
  if (!s) return TPersistent::Assign(source);
  // SetFastUpdates would overwrite the modes; copying the fields preserves a source whose modes
  // were changed after fast updates went on.
  fastUpdates_ = s->fastUpdates_;
  refreshMode_ = s->refreshMode_;
  updateMode_ = s->updateMode_;
  lockMode_ = s->lockMode_;
}

// ---- business object -------------------------------------------------------------

TKvBusinessObjectOptions::TKvBusinessObjectOptions(TKvDataSet* dataSet)
    : TKvDataSetOptions(dataSet), guid_(QUuid::createUuid()) {}

QString TKvBusinessObjectOptions::GUID() const { return KvGUIDToString(guid_); }

void TKvBusinessObjectOptions::SetGUID(const QString& value) { guid_ = KvStringToGUID(value); }

void TKvBusinessObjectOptions::Assign(const QObject* source) {
  auto* s = qobject_cast<const TKvBusinessObjectOptions*>(source);
  if (!s) return TPersistent::Assign(source);
  SetBusinessObjectIdentifier(s->identifier_);
  SetBusinessObjectName(s->name_);
  SetBusinessObjectPage(s->page_);
  // Replaces the GUID made in the constructor, so the copy and its source share one identity.
  SetGUID(s->GUID());
}

bool TKvBusinessObjectOptions::IsStored(const QMetaProperty&) const { return true; }

QString TKvBusinessObjectOptions::GetBusinessObjectIdentifierString(const QList<KvRecordField>* record) const {
  if (!record) return {};
  // With the identifier "<numr>/<rok>" and the fields numr = 12 and rok = 2024, the text becomes
  // "12/<rok>" and then "12/2024". A placeholder without a matching field stays in the text.
  QString text = identifier_;
  for (const KvRecordField& f : *record)
    if (text.contains(f.name)) text.replace(QLatin1Char('<') + f.name + QLatin1Char('>'), f.value);
  return text;
}

// ---- listen / notify ---------------------------------------------------------------

void TKvListenNotifyOptions::Assign(const QObject* source) {
  auto* s = qobject_cast<const TKvListenNotifyOptions*>(source);
  if (!s) return TPersistent::Assign(source);
  active_ = s->active_;
}

// ---- master / details -------------------------------------------------------------

void TKvMasterDetailsOptions::Assign(const QObject* source) {
  auto* s = qobject_cast<const TKvMasterDetailsOptions*>(source);
  if (!s) return TPersistent::Assign(source);
  // Each setter marks the dataset only if its value differs, so copying equal settings leaves it
  // unmarked.
  SetDetailDelay(s->detailDelay_);
  SetDetailFields(s->detailFields_);
  SetDetailOptimize(s->detailOptimize_);
  SetMasterFields(s->masterFields_);
  SetMasterDataSet(s->masterDataSet_);
  SetDetailServerCascade(s->detailServerCascade_);
}
