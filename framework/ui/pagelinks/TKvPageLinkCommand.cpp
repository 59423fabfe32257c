/*
 * Keeps a command's parameter object in step with its type and passes Prepare and Execute on to
 * it. A command finds its link by way of the collection that holds it and that collection's owner,
 * so outside a list it has none. Commands without parameters do nothing when prepared or executed.
 */
#include "framework/ui/pagelinks/TKvPageLinkCommand.h"

#include "framework/ui/pagelinks/TKvCustomPageLink.h"
#include "framework/ui/pagelinks/TKvPageLinkCommandParams.h"

using namespace KvPageLinkTypes;

// Has to name the same class for each type as createParams below; a new command type with
// parameters needs a case in both switches.
const QMetaObject* kvPageLinkCommandParamsClass(TKvPageLinkCommandType type) {
  switch (type) {
    case plctLocate: return &TKvLocatePageLinkCommandParam::staticMetaObject;
    case plctRefreshRecordAfterClose: return &TKvRefreshRecordPageLinkCommandParam::staticMetaObject;
    case plctRefreshAllAfterClose: return &TKvRefreshAllPageLinkCommandParam::staticMetaObject;
    case plctWhere: return &TKvWherePageLinkCommandParam::staticMetaObject;
    case plctParam: return &TKvParamPageLinkCommandParam::staticMetaObject;
    case plctSleep:
    case plctChoose: break;
  }
  return nullptr;
}

namespace {

TKvCustomPageLinkCommandParams* createParams(TKvPageLinkCommandType type, QObject* parent) {
  switch (type) {
    case plctLocate: return new TKvLocatePageLinkCommandParam(parent);
    case plctRefreshRecordAfterClose: return new TKvRefreshRecordPageLinkCommandParam(parent);
    case plctRefreshAllAfterClose: return new TKvRefreshAllPageLinkCommandParam(parent);
    case plctWhere: return new TKvWherePageLinkCommandParam(parent);
    case plctParam: return new TKvParamPageLinkCommandParam(parent);
    case plctSleep:
    case plctChoose: break;
  }
  return nullptr;
}

}  // namespace

TKvPageLinkCommand::TKvPageLinkCommand() = default;

TKvPageLinkCommand::~TKvPageLinkCommand() {
  // Deleting the child here also detaches it from this object, so the QObject destructor does not
  // delete it a second time.
  delete params_;
  params_ = nullptr;
}

TKvCustomPageLink* TKvPageLinkCommand::PageLink() const {
  auto* list = qobject_cast<TKvPageLinkCommandList*>(Collection());
  return list ? list->PageLink() : nullptr;
}

void TKvPageLinkCommand::SetCommandType(TKvPageLinkCommandType value) {
  // Setting the same type again keeps the parameter object and its settings; a real change below
  // discards them.
  if (value == commandType_) return;
  commandType_ = value;
  if (TKvCustomPageLink* link = PageLink()) link->LinkChanged();
  delete params_;
  params_ = createParams(value, this);
  // Outside a list this sets null, and the parameters then look for the link through their parent
  // command at each call.
  if (params_) params_->SetPageLink(PageLink());
}

void TKvPageLinkCommand::Prepare() {
  if (params_) params_->Prepare();
}

void TKvPageLinkCommand::Execute(QWidget* form) {
  if (params_) params_->Execute(form);
}

void TKvPageLinkCommand::Assign(const QObject* source) {
  auto* src = qobject_cast<const TKvPageLinkCommand*>(source);
  if (!src) return TKvCollectionItem::Assign(source);
  // Gives this command a parameter object of the source's class, so the Assign below meets a
  // matching target.
  SetCommandType(src->commandType_);
  if (params_ && src->params_) params_->Assign(src->params_);
}

TKvPageLinkCommandList::TKvPageLinkCommandList(TKvCustomPageLink* link)
    : TKvCollection(link, &TKvPageLinkCommand::staticMetaObject, FactoryOf<TKvPageLinkCommand>()) {}

TKvPageLinkCommand* TKvPageLinkCommandList::Add() { return static_cast<TKvPageLinkCommand*>(TCollection::Add()); }

TKvPageLinkCommand* TKvPageLinkCommandList::Items(int index) const {
  // The cast relies on the constructor, which sets the collection up with TKvPageLinkCommand as
  // its item class and factory.
  return static_cast<TKvPageLinkCommand*>(TCollection::Items(index));
}

TKvCustomPageLink* TKvPageLinkCommandList::PageLink() const { return qobject_cast<TKvCustomPageLink*>(Owner()); }
