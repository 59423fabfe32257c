#pragma once
// What composing a page needs of the page form it goes onto. The page form
// implements it; tests may give a small host of their own.

#include <QtCore/QObject>
#include <QtCore/QString>

class KvLayoutControl;
class KvLayoutGroup;

class IKvPageFormHost {
 public:
  virtual ~IKvPageFormHost() = default;
  virtual KvLayoutControl* GetPageLayoutControl() = 0;
  virtual KvLayoutGroup* GetPageRootGroup() = 0;
  // The form's provider of the dataset (made on first use, not opened).
  // Raises "Nie znaleziono Providera [%s]" when none can be made.
  virtual QObject* ProviderForDataset(const QString& datasetName) = 0;
  // Links the form's detail providers to their masters.
  virtual void InitializeProviderRelationships() = 0;
  // Gives every provider action of the form's action list its provider,
  // opened when closed.
  virtual void BindProviderActions() = 0;
};
Q_DECLARE_INTERFACE(IKvPageFormHost, "{C3A1E2F4-7B6D-4C1A-9E58-3F2B7D4A6C10}")
