#pragma once
// An action of a page form that works on a data provider (the provider
// actions of the page elements). Composing a page gives each such action of
// the form's action list the form's provider of its dataset, opened.

#include <QtCore/QObject>
#include <QtCore/QString>

class IKvProviderAction {
 public:
  virtual ~IKvProviderAction() = default;
  // The dataset whose provider the action needs.
  virtual QString ProviderDatasetName() const = 0;
  virtual void SetActionProvider(QObject* provider) = 0;
};
Q_DECLARE_INTERFACE(IKvProviderAction, "{9D4C2B71-3E8A-4F06-B5D2-7A1C6E9F0B38}")
