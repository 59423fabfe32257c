#pragma once
// A provider over a clone of another provider's dataset: the rows of the
// source with its own filter, sort order and position (lookup editors use
// it, through TKvProviderFactory::Copy). Changes go through the source; the
// source must outlive its clones.

#include "framework/core/providers/TKvCustomProvider.h"

class KvCloneDataSet;

class TKvClonedProvider : public TKvCustomProvider {
  Q_OBJECT

 public:
  // The definition of the source's data source bound to a new clone dataset
  // (fields recreated), the source opened when closed, the clone opened on
  // its rows with its own filter and sort. The command parameters are not used.
  TKvClonedProvider(const KvPageLinkCommandList* pageLinkCommands, TKvCustomProvider* provider,
                    QObject* parent = nullptr);
  ~TKvClonedProvider() override;

  KvCloneDataSet* CloneDataSet() const;
  TKvCustomProvider* CloneSource() const { return FCloneSource; }

  void DoInitialize(const KvPageLinkCommandList* pageLinkCommands, bool active) override;
  void ApplyFilterAndSort() override;
  void FetchAll() override;
  bool IsCloned() override { return true; }
  bool IsLinked() override;
  // Refreshes the source's dataset; the clone follows; UpdateItems(false).
  void Refresh() override;
  bool RefreshRecord() override;
  bool RefreshRecordEx(const QString& dstFields, const QVariantList& srcValues) override;
  void RefreshUnknownRecord(const QVariantList& values, bool reread, bool setPos) override;

 private:
  QPointer<TKvCustomProvider> FCloneSource;
};
