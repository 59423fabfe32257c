#pragma once
// An action bound to the provider of one data source of its page form. The
// page form gives it its provider after composing (IKvProviderAction);
// each action type has its default caption, hint and shortcut, its work and
// its enabled rule.

#include "framework/ui/actions/IKvActionProvider.h"
#include "framework/ui/actions/TKvAction.h"
#include "framework/ui/actions/IKvProviderAction.h"

#include <QtCore/QPointer>

#include <memory>

class KvFunctionDataLink;

class TKvProviderAction : public TKvAction, public IKvProviderAction {
  Q_OBJECT
  Q_INTERFACES(IKvProviderAction)
  Q_PROPERTY(QString Dataset READ Dataset WRITE SetDataset)
 public:
  Q_INVOKABLE explicit TKvProviderAction(QObject* owner = nullptr, TKvCustomPageLink* pageLink = nullptr);
  ~TKvProviderAction() override;

  QString Dataset() const { return dataset_; }
  void SetDataset(const QString& value) { dataset_ = value; }
  QObject* Provider() const { return provider_.data(); }
  void SetProvider(QObject* provider);
  QObject* GetLinkSourceProvider() const override { return Provider(); }

  // What the page form calls once it has composed.
  QString ProviderDatasetName() const override { return Dataset(); }
  void SetActionProvider(QObject* provider) override { SetProvider(provider); }

  // Caption, hint and shortcut of the type (called by the constructor of each type).
  virtual void InitDefaults() {}

 protected:
  // The provider's operations; nullptr without a provider.
  IKvActionProvider* Ops();
  // The form of the action list, when it is a form (it can be closed).
  void CloseListForm();

 private:
  QString dataset_;
  QPointer<QObject> provider_;
  std::unique_ptr<IKvActionProvider> adapter_;
  // Data events of the provider (state, scroll, change, post, cancel) ask
  // for an update of the actions, as input does.
  std::unique_ptr<KvFunctionDataLink> dataLink_;
};
