#pragma once
// A command of a page link and the link's ordered list of them. Changing the
// command type replaces the parameter object by one of the type's class (none
// for plctSleep and plctChoose); stored documents write CommandType before
// Params, so the parameters exist when they are read.

#include "framework/core/model/TKvCollection.h"
#include "framework/core/model/TKvCollectionItem.h"
#include "framework/ui/pagelinks/KvPageLinkTypes.h"
#include "framework/ui/pagelinks/TKvPageLinkCommandParams.h"

class QWidget;
class TKvCustomPageLink;

class TKvPageLinkCommand : public TKvCollectionItem {
  Q_OBJECT
  KV_PROP_D(KvPageLinkTypes::TKvPageLinkCommandType, CommandType, "plctSleep", "", "Rodzaj polecenia")
  KV_PROP_RO(TKvCustomPageLinkCommandParams*, Params, "TKvCustomPageLinkCommandParams", "Parametry polecenia")

 public:
  Q_INVOKABLE TKvPageLinkCommand();
  ~TKvPageLinkCommand() override;

  KvPageLinkTypes::TKvPageLinkCommandType CommandType() const { return commandType_; }
  void SetCommandType(KvPageLinkTypes::TKvPageLinkCommandType value);
  TKvCustomPageLinkCommandParams* Params() const { return params_; }
  // The link whose list holds the command, or nullptr.
  TKvCustomPageLink* PageLink() const;

  virtual void Prepare();
  virtual void Execute(QWidget* form);
  // The type first, then the parameters.
  void Assign(const QObject* source) override;

 private:
  KvPageLinkTypes::TKvPageLinkCommandType commandType_ = KvPageLinkTypes::plctSleep;
  TKvCustomPageLinkCommandParams* params_ = nullptr;  // a child of the command
};

class TKvPageLinkCommandList : public TKvCollection {
  Q_OBJECT
 public:
  explicit TKvPageLinkCommandList(TKvCustomPageLink* link);
  TKvPageLinkCommand* Add();
  TKvPageLinkCommand* Items(int index) const;
  TKvCustomPageLink* PageLink() const;
};

// The parameter class of a command type (nullptr for none).
const QMetaObject* kvPageLinkCommandParamsClass(KvPageLinkTypes::TKvPageLinkCommandType type);
