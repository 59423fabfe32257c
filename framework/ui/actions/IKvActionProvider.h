#pragma once
// What the data actions read and do on the provider of their data source. A
// provider object either implements it or is wrapped by the adapter that
// KvActionProviderFor finds for it.

#include <QtCore/QString>

#include <memory>

class QObject;

class IKvActionProvider {
 public:
  enum class State { Inactive, Browse, Edit, Insert, SetKey, Other };

  virtual ~IKvActionProvider() = default;
  virtual bool IsActive() = 0;
  virtual bool IsEmpty() = 0;
  virtual State GetState() = 0;
  virtual bool Bof() = 0;
  virtual bool Eof() = 0;
  virtual bool CanModify() = 0;
  virtual bool CanInsert() = 0;
  virtual bool CanUpdate() = 0;
  virtual bool CanDelete() = 0;
  // The data set's own modified flag and whether it can refresh.
  virtual bool DataSetModified() = 0;
  virtual bool DataSetCanRefresh() = 0;
  virtual bool IsModified() = 0;
  virtual bool UpdatesPending() = 0;
  virtual bool DetailDatasetsInEditModes() = 0;
  virtual bool DetailDatasetsModified() = 0;
  virtual bool DetailDatasetsUpdatesPending() = 0;
  // Whether the dataset definition keeps cached updates, and its name.
  virtual bool CachedUpdates() = 0;
  virtual QString DefinitionName() = 0;
  // The master's provider, when the provider is a detail; nullptr otherwise.
  virtual IKvActionProvider* Master() = 0;

  virtual void Insert() = 0;
  virtual void Append() = 0;
  virtual void Edit() = 0;
  virtual void Delete() = 0;
  virtual void Post() = 0;
  virtual void Cancel() = 0;
  virtual void ApplyUpdates() = 0;
  virtual void CancelUpdates() = 0;
  virtual void First() = 0;
  virtual void Prior() = 0;
  virtual void Next() = 0;
  virtual void Last() = 0;
  virtual void Refresh() = 0;
  virtual void RefreshRecord() = 0;
  virtual void DuplicateRow() = 0;
  virtual bool UndoLastChange(bool followChange) = 0;
  virtual void Rebuild() = 0;

  bool InEditStates() {
    const State s = GetState();
    return s == State::Edit || s == State::Insert || s == State::SetKey;
  }
};

// Makes the adapter of a provider object (nullptr when it is not one).
using KvActionProviderAdapterFactory = std::unique_ptr<IKvActionProvider> (*)(QObject* provider);
// The data layer registers the adapter of its providers; returns the former one.
KvActionProviderAdapterFactory KvSetActionProviderAdapter(KvActionProviderAdapterFactory factory);
// The object's own interface, else an adapter made for it (owned by the caller
// through `holder`); nullptr when neither.
IKvActionProvider* KvActionProviderFor(QObject* provider, std::unique_ptr<IKvActionProvider>& holder);
