/*
 * Sets up the two floorplan kinds and, for the object instance one, keeps a dataset's GUID and
 * name in step. Setting one side looks up the other in the live schema. The getters repeat the
 * lookup on each call, so they follow a dataset renamed later, and the stored name serves only
 * when that lookup gives nothing.
 */
#include "shell/pages/TKvUIPage.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/model/KvDataSetOptions.h"
#include "framework/core/model/TKvDataSet.h"
#include "framework/core/model/TKvSchema.h"
#include "platform/base/KvUiService.h"
#include "shell/pages/KvPageValidators.h"

namespace {

// Gives null without a GUID or a live schema. The lookup itself may throw EKvError, which each
// caller catches.
TKvDataSet* datasetByGuid(const QString& guid) {
  if (guid.isEmpty()) return nullptr;
  TKvSchema* schema = SchemaIfAlive();
  return schema ? schema->Datasets()->GetByGUID(guid) : nullptr;
}

}  // namespace

TKvUIQuickActivityFloorplan::TKvUIQuickActivityFloorplan(QObject* owner) : TKvUICustomPage(owner) {
  // The base constructor's own scope has already ended, so the changes made here need another one
  // to stay unreported.
  KvElementReadScope quiet(this);
  SetDocked(false);
}

TKvUIContainerValidatorClass TKvUIQuickActivityFloorplan::GetValidatorClass() const {
  return KvValidatorClassOf<TKvUIQuickActivityFloorplanValidator>();
}

TKvUIObjectInstanceFloorplan::TKvUIObjectInstanceFloorplan(QObject* owner) : TKvUICustomPage(owner) {
  KvElementReadScope quiet(this);
  SetDocked(false);
  SetAlignVert(KvUi::avClient);
}

TKvUIContainerValidatorClass TKvUIObjectInstanceFloorplan::GetValidatorClass() const {
  return KvValidatorClassOf<TKvUIObjectInstanceFloorplanValidator>();
}

void TKvUIObjectInstanceFloorplan::SetBusinessObjectGUID(const QString& v) {
  if (boGuid_ == v) return;
  // The GUID is kept even if no dataset is found for it; only the name becomes empty then.
  boGuid_ = v;
  TKvDataSet* ds = nullptr;
  try {
    ds = datasetByGuid(v);
  } catch (const EKvError&) {
    ds = nullptr;  // a stored GUID whose dataset cannot be read: no name
  }
  boName_ = ds ? ds->Name() : QString();
  Changed(ectLight);
}

QString TKvUIObjectInstanceFloorplan::BusinessObjectName() const {
  if (boGuid_.isEmpty()) return {};
  try {
    if (TKvDataSet* ds = datasetByGuid(boGuid_)) return ds->Name();
  } catch (const EKvError&) {
  }
  // Reached when the lookup finds nothing or throws: the name remembered at the last set or copy
  // stands in.
  return boName_;
}

void TKvUIObjectInstanceFloorplan::SetBusinessObjectName(const QString& v) {
  // The same name is looked up again while the GUID is empty, which gives it another chance to
  // find its dataset.
  if (v == boName_ && !boGuid_.isEmpty()) return;
  QString guid;
  bool failed = false;
  if (!v.isEmpty()) {
    try {
      TKvSchema* schema = SchemaIfAlive();
      auto* ds = schema ? qobject_cast<TKvDataSet*>(schema->Datasets()->FindByName(v)) : nullptr;
      // A missing schema and an unknown name join a failing lookup in the handler below, so all
      // three end in one message.
      if (!ds) throw EKvError(v);
      guid = ds->BusinessObjectOptions()->GUID();
    } catch (const EKvError&) {
      failed = true;
    }
  }
  if (failed) {
    // Shown outside the handler (showing may wait).
    KvUiService::instance().messageDialog(
        QStringLiteral("Nieprawidłowa nazwa obiektu biznesowego (źródła danych) [") + v + QStringLiteral("]"),
        mtError, kvButtons({mbOK}), mbOK, QStringLiteral("Kavrin"));
    return;
  }
  boGuid_ = guid;
  boName_ = v;
  Changed(ectLight);
}

QString TKvUIObjectInstanceFloorplan::GetCaption() const {
  if (boGuid_.isEmpty()) return {};
  try {
    if (TKvDataSet* ds = datasetByGuid(boGuid_)) return ds->BusinessObjectOptions()->BusinessObjectName();
  } catch (const EKvError&) {
  }
  // boName_ is no fallback here, since it holds the dataset's name and not its business-object
  // name.
  return {};
}

void TKvUIObjectInstanceFloorplan::Assign(const QObject* source) {
  if (auto* s = qobject_cast<const TKvUIObjectInstanceFloorplan*>(source)) {
    // The fields are copied directly; the setters would search the schema, and a failed search
    // could lose the name or show a message.
    boGuid_ = s->boGuid_;
    boName_ = s->boName_;
  }
  TKvUICustomPage::Assign(source);
}
