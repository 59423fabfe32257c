#pragma once
// The provider of every data source of a page: it owns a TKvQuery on the
// named connection of the data source and fills in the operations of the
// base. Masters and details relate through the query's table adapters (and
// share a schema adapter when the definitions ask for one); ApplyUpdates
// writes a master and its details all or nothing.

#include "framework/core/providers/TKvCustomProvider.h"

class TKvQuery;

class TKvADQueryProvider : public TKvCustomProvider {
  Q_OBJECT

 public:
  // The query of the data source on the connection named from
  // connectionName (see KvDataSourceConnectionName), initialized from the
  // definition, opened when active, filtered and sorted. Raises on failure.
  TKvADQueryProvider(const QString& dataSetName, const QString& queryName, const QString& connectionName,
                     const KvPageLinkCommandList* pageLinkCommands, bool active, QObject* parent = nullptr);
  ~TKvADQueryProvider() override;

  TKvQuery* Query() const;

  void DoAddRelation(TKvCustomProvider* masterProvider) override;
  void DoInitialize(const KvPageLinkCommandList* pageLinkCommands, bool active) override;
  void ApplyFilterAndSort() override;
  // The dataset tree (the query, then its details depth first) in browse
  // mode, applied in one transaction on the query's connection, all or
  // nothing. A failure rolls back, keeps every cached change and raises
  // EKvException "Wystąpił błąd. Zmiany nie zostały zapisane do bazy
  // danych" with the rows' errors. Answers 0.
  int ApplyUpdates() override;
  // Details first (an error is shown and the cancel goes on), then the own rows.
  void CancelUpdates() override;
  bool CanInsert() override;
  bool CanUpdate() override;
  bool CanDelete() override;
  bool DetailDatasetsUpdatesPending() override;
  void DisableControls() override;
  void Disconnect() override;
  // A new row with the current row's values, except fields that cannot be
  // modified, auto-increment and server-default fields and memos.
  void DuplicateRow() override;
  void EnableControls() override;
  void FetchAll() override;
  void ForceCancel() override;
  bool IsCloned() override;
  bool IsLinked() override;
  bool LocateEx(const QString& expression, TFDDataSetLocateOptions options, int* recordIndex = nullptr) override;
  bool LocateEx(const QString& keyFields, const QVariant& keyValues, TFDDataSetLocateOptions options,
                int* recordIndex = nullptr) override;
  // Asks the observers to validate their editors (ntValidateEditors).
  void NotifyBeforePost() override;
  void Offline() override;
  void Open() override;
  // The query initialized again from the definition and opened; observers kept.
  void Rebuild() override;
  void Refresh() override;
  bool RefreshRecord() override;
  bool RefreshRecordEx(const QString& dstFields, const QVariantList& srcValues) override;
  void RefreshUnknownRecord(const QVariantList& values, bool reread, bool setPos) override;
  void RevertRecord() override;
  bool UndoLastChange(bool followChange) override;
  bool UpdatesPending() override;
};
