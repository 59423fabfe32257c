/*
 * Declares the adapter that lets action code work on a TKvCustomProvider through
 * IKvActionProvider, with the provider type only forward declared here. The adapter may outlive
 * its provider, and it owns the adapter it hands out for the master.
 */
#pragma once
// The data actions' view of a provider of the data layer.

#include "framework/ui/actions/IKvActionProvider.h"

#include <QtCore/QPointer>

#include <memory>

class TKvCustomProvider;

class KvProviderActionAdapter : public IKvActionProvider {
 public:
  explicit KvProviderActionAdapter(TKvCustomProvider* provider);
  ~KvProviderActionAdapter() override;

  bool IsActive() override;
  bool IsEmpty() override;
  State GetState() override;
  bool Bof() override;
  bool Eof() override;
  bool CanModify() override;
  bool CanInsert() override;
  bool CanUpdate() override;
  bool CanDelete() override;
  bool DataSetModified() override;
  bool DataSetCanRefresh() override;
  bool IsModified() override;
  bool UpdatesPending() override;
  bool DetailDatasetsInEditModes() override;
  bool DetailDatasetsModified() override;
  bool DetailDatasetsUpdatesPending() override;
  bool CachedUpdates() override;
  QString DefinitionName() override;
  IKvActionProvider* Master() override;

  void Insert() override;
  void Append() override;
  void Edit() override;
  void Delete() override;
  void Post() override;
  void Cancel() override;
  void ApplyUpdates() override;
  void CancelUpdates() override;
  void First() override;
  void Prior() override;
  void Next() override;
  void Last() override;
  void Refresh() override;
  void RefreshRecord() override;
  void DuplicateRow() override;
  bool UndoLastChange(bool followChange) override;
  void Rebuild() override;

 private:
  // Returns a non-null provider or throws EKvException, so callers use the result without a check.
  TKvCustomProvider* p() const;
  // Not owned; becomes null by itself when the provider is destroyed.
  QPointer<TKvCustomProvider> provider_;
  // Created on the first Master() call that finds a master provider, and freed with this adapter.
  std::unique_ptr<KvProviderActionAdapter> master_;
};
