/*
 * Implements what each kind of command does around the opening of a page. In Prepare, Locate and
 * Param read the source row and keep its values. In Execute, Locate posts a request to the opened
 * form, while the refresh commands call back to the source provider. Where overrides neither step:
 * its settings, like the value Param has read, are collected by kvQueryPageLinkCommands. Changed
 * settings are reported to the owning link through LinkChanged.
 */
#include "framework/ui/pagelinks/TKvPageLinkCommandParams.h"

#include "framework/core/KvIntf.h"
#include "framework/ui/pagelinks/KvPageLinkInformation.h"
#include "framework/ui/pagelinks/TKvCustomPageLink.h"
#include "framework/ui/pagelinks/TKvPageLinkCommand.h"
#include "platform/base/KvVariant.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvField.h"
#include "platform/os/KvPostedEvent.h"
#include "platform/os/KvWindowMessages.h"

#include <QtWidgets/QWidget>

namespace {

// Null without a link, after the provider was destroyed, or when the source lacks the interface;
// the refresh commands then do nothing.
IKvLinkSourceProvider* providerOf(const TKvCustomPageLink* link) {
  return link ? qobject_cast<IKvLinkSourceProvider*>(link->SourceProvider()) : nullptr;
}

}  // namespace

// ---- base ------------------------------------------------------------------

TKvCustomPageLinkCommandParams::TKvCustomPageLinkCommandParams(QObject* parent) : TPersistent(parent) {}
TKvCustomPageLinkCommandParams::~TKvCustomPageLinkCommandParams() = default;

TKvCustomPageLink* TKvCustomPageLinkCommandParams::PageLink() const {
  // The pointer is a QPointer, so once the link set here is destroyed the lookup falls through to
  // the parent command.
  if (pageLink_) return pageLink_;
  auto* command = qobject_cast<TKvPageLinkCommand*>(parent());
  return command ? command->PageLink() : nullptr;
}

void TKvCustomPageLinkCommandParams::SetPageLink(TKvCustomPageLink* link) { pageLink_ = link; }

// Empty defaults, so a parameter class overrides just the step it needs.
void TKvCustomPageLinkCommandParams::Execute(QWidget*) {}
void TKvCustomPageLinkCommandParams::Prepare() {}

void TKvCustomPageLinkCommandParams::LinkChanged() {
  if (TKvCustomPageLink* link = PageLink()) link->LinkChanged();
}

// Defines a setter that stores the value and notifies the link, even if the value is unchanged. It
// takes a const reference, so the bool setters are written out by hand.
#define KV_PARAM_SETTER(Class, Name, Type, field) \
  void Class::Set##Name(const Type& value) {      \
    field = value;                                \
    LinkChanged();                                \
  }

// ---- locate ----------------------------------------------------------------

TKvLocatePageLinkCommandParam::TKvLocatePageLinkCommandParam(QObject* parent) : TKvCustomPageLinkCommandParams(parent) {}

KV_PARAM_SETTER(TKvLocatePageLinkCommandParam, DataSet, QString, dataSet_)
KV_PARAM_SETTER(TKvLocatePageLinkCommandParam, KeyFields, QString, keyFields_)
KV_PARAM_SETTER(TKvLocatePageLinkCommandParam, DestinationKeyFields, QString, destinationKeyFields_)

void TKvLocatePageLinkCommandParam::SetErrorIfNotFound(bool value) {
  errorIfNotFound_ = value;
  LinkChanged();
}

void TKvLocatePageLinkCommandParam::SetFeedback(bool value) {
  feedback_ = value;
  LinkChanged();
}

QString TKvLocatePageLinkCommandParam::SourceKeyFields() const {
  const TKvCustomPageLink* link = PageLink();
  const QString fromLink = link ? link->GetSourceKeyFieldNames() : QString();
  return fromLink.isEmpty() ? keyFields_ : fromLink;
}

QString TKvLocatePageLinkCommandParam::DestinationKeyFields() const {
  const TKvCustomPageLink* link = PageLink();
  // TKvDynamicPageLink works these names out from the current source row, so the result can differ
  // from row to row.
  const QString fromLink = link ? link->GetKeyFieldNames() : QString();
  return fromLink.isEmpty() ? destinationKeyFields_ : fromLink;
}

void TKvLocatePageLinkCommandParam::Prepare() {
  const TKvCustomPageLink* link = PageLink();
  KvDataSet* source = link ? link->SourceDataSet() : nullptr;
  // Without a source data set values_ keeps what it held before.
  if (!source) return;
  const QString names = SourceKeyFields();
  // Blank names skip the lookup and give an empty list, which becomes Null below.
  const QList<KvField*> fields = names.trimmed().isEmpty() ? QList<KvField*>() : source->fieldsByNames(names);
  if (fields.isEmpty()) {
    values_ = kvNull();
  } else if (fields.size() == 1) {
    // A single key is stored as the bare value, not as a list of one. With KeyFields "Id" and a
    // row holding 7, values_ is 7; with "Id;Year" and 7 and 2020 it is a list of both.
    values_ = fields.first()->value();
  } else {
    QVariantList values;
    for (KvField* f : fields) values << f->value();
    values_ = values;
  }
}

void TKvLocatePageLinkCommandParam::Execute(QWidget* form) {
  const TKvCustomPageLink* link = PageLink();
  // The data set is checked again because without one Prepare has read no values for this opening.
  if (!form || !link || !link->SourceDataSet()) return;
  auto info = std::make_unique<KV_PAGE_LINK_INFORMATION>();
  info->Dataset = dataSet_;
  info->ErrorIfNotFound = errorIfNotFound_;
  const QString destination = DestinationKeyFields();
  // Without destination names the source names serve for both sides. Source "Id" with no
  // destination searches "Id"; with destination "OrderId" it searches "OrderId" for the value read
  // from "Id".
  info->KeyFields = destination.isEmpty() ? SourceKeyFields() : destination;
  info->Values = values_;
  auto event = std::make_unique<KvPostedEvent>(WM_KV_LOCATE_RECORD);
  // Ownership of info passes to the event, and that of the event to kvPostMessage, so neither may
  // be used here after its move.
  event->setPayload(std::move(info));
  kvPostMessage(form, std::move(event));
}

void TKvLocatePageLinkCommandParam::Assign(const QObject* source) {
  auto* src = qobject_cast<const TKvLocatePageLinkCommandParam*>(source);
  if (!src) return TKvCustomPageLinkCommandParams::Assign(source);
  dataSet_ = src->dataSet_;
  errorIfNotFound_ = src->errorIfNotFound_;
  // Copies the names in effect, not the stored field: if the source's link supplies them, the copy
  // still has them under a link that names none. The same goes for the destination names below.
  // values_ is left out, as Prepare fills it for each opening.
  keyFields_ = src->SourceKeyFields();
  feedback_ = src->feedback_;
  destinationKeyFields_ = src->DestinationKeyFields();
  LinkChanged();
}

// ---- refresh ---------------------------------------------------------------

TKvRefreshRecordPageLinkCommandParam::TKvRefreshRecordPageLinkCommandParam(QObject* parent)
    : TKvCustomPageLinkCommandParams(parent) {}
KV_PARAM_SETTER(TKvRefreshRecordPageLinkCommandParam, DataSet, QString, dataSet_)

void TKvRefreshRecordPageLinkCommandParam::Execute(QWidget*) {
  // Refreshes the source side, not the opened page, so the form is ignored. It runs as soon as the
  // opener has returned.
  if (IKvLinkSourceProvider* provider = providerOf(PageLink())) provider->LinkRefreshRecord();
}

void TKvRefreshRecordPageLinkCommandParam::Assign(const QObject* source) {
  auto* src = qobject_cast<const TKvRefreshRecordPageLinkCommandParam*>(source);
  if (!src) return TKvCustomPageLinkCommandParams::Assign(source);
  // The setter notifies the link, so no separate LinkChanged call is needed.
  SetDataSet(src->dataSet_);
}

TKvRefreshAllPageLinkCommandParam::TKvRefreshAllPageLinkCommandParam(QObject* parent)
    : TKvCustomPageLinkCommandParams(parent) {}
KV_PARAM_SETTER(TKvRefreshAllPageLinkCommandParam, DataSet, QString, dataSet_)

void TKvRefreshAllPageLinkCommandParam::Execute(QWidget*) {
  // Same path as the record refresh, but asks the provider for all its rows.
  if (IKvLinkSourceProvider* provider = providerOf(PageLink())) provider->LinkRefresh();
}

void TKvRefreshAllPageLinkCommandParam::Assign(const QObject* source) {
  auto* src = qobject_cast<const TKvRefreshAllPageLinkCommandParam*>(source);
  if (!src) return TKvCustomPageLinkCommandParams::Assign(source);
  SetDataSet(src->dataSet_);
}

// ---- where -----------------------------------------------------------------

TKvWherePageLinkCommandParam::TKvWherePageLinkCommandParam(QObject* parent) : TKvCustomPageLinkCommandParams(parent) {}
KV_PARAM_SETTER(TKvWherePageLinkCommandParam, Connection, QString, connection_)
KV_PARAM_SETTER(TKvWherePageLinkCommandParam, DataSet, QString, dataSet_)
KV_PARAM_SETTER(TKvWherePageLinkCommandParam, Statement, QString, statement_)
KV_PARAM_SETTER(TKvWherePageLinkCommandParam, CustomWhere, QString, customWhere_)

void TKvWherePageLinkCommandParam::Assign(const QObject* source) {
  auto* src = qobject_cast<const TKvWherePageLinkCommandParam*>(source);
  if (!src) return TKvCustomPageLinkCommandParams::Assign(source);
  // The fields are written directly instead of through the setters, so the link is notified once
  // and not four times.
  connection_ = src->connection_;
  dataSet_ = src->dataSet_;
  statement_ = src->statement_;
  customWhere_ = src->customWhere_;
  LinkChanged();
}

// ---- param -----------------------------------------------------------------

TKvParamPageLinkCommandParam::TKvParamPageLinkCommandParam(QObject* parent) : TKvCustomPageLinkCommandParams(parent) {}
KV_PARAM_SETTER(TKvParamPageLinkCommandParam, DataSet, QString, dataSet_)
KV_PARAM_SETTER(TKvParamPageLinkCommandParam, FieldName, QString, fieldName_)
KV_PARAM_SETTER(TKvParamPageLinkCommandParam, ParamName, QString, paramName_)

void TKvParamPageLinkCommandParam::Prepare() {
  const TKvCustomPageLink* link = PageLink();
  KvDataSet* source = link ? link->SourceDataSet() : nullptr;
  if (!source) return;
  // A missing field raises here, and since Prepare runs before the page is created, the opening
  // ends without a page.
  value_ = source->fieldByName(fieldName_)->value();
}

void TKvParamPageLinkCommandParam::Assign(const QObject* source) {
  auto* src = qobject_cast<const TKvParamPageLinkCommandParam*>(source);
  if (!src) return TKvCustomPageLinkCommandParams::Assign(source);
  // value_ is not copied, because it belongs to a source row and not to the settings; the copy
  // reads its own in Prepare.
  dataSet_ = src->dataSet_;
  fieldName_ = src->fieldName_;
  paramName_ = src->paramName_;
  LinkChanged();
}
