#pragma once
// The runtime owner of one data source's dataset. Views, lookup editors,
// actions and scripts never touch the dataset directly but go through its
// provider: it holds the data-source name, the definition, the dataset and a
// data source on it, named filters and the sort order, the master provider
// and the observers it tells about links, updates, locates and validation.
//
// This is the base: the query provider (TKvADQueryProvider) and the cloned
// provider (TKvClonedProvider) fill in the operations the base has no body
// for; calling one a descendant left out raises EKvException naming it. The
// provider factory (TKvProviderFactory) creates, shares and frees providers.

#include "framework/core/KvIntf.h"
#include "framework/core/providers/IKvObserver.h"
#include "framework/core/query/KvPageLinkCommand.h"
#include "framework/core/query/TKvQuery.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvDataSetTypes.h"
#include "platform/db/dataset/KvDataSource.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QVariant>

#include <memory>

class KvConnection;
class KvField;
class TKvCustomEvent;
class TKvDBProviderFilters;
class TKvDataSet;

class TKvCustomProvider : public QObject,
                          public IKvObservable,
                          public IKvQueryOwner,
                          public IKvLinkSourceProvider {
  Q_OBJECT
  Q_INTERFACES(IKvObservable IKvQueryOwner IKvLinkSourceProvider)
  Q_PROPERTY(KvDataSet* DataSet READ DataSet)
  Q_PROPERTY(KvDataSource* DataSource READ DataSource)
  Q_PROPERTY(bool RaiseExceptionOnValidationErrors READ RaiseExceptionOnValidationErrors WRITE
                 SetRaiseExceptionOnValidationErrors)

 public:
  // The data-source name must not be empty. The dataset and the definition
  // are set by the descendant.
  TKvCustomProvider(const QString& dataSetName, const QString& queryName, QObject* parent = nullptr);
  // Runs BeforeDestruction when nobody did, then frees the data source, the
  // observer list, the filters and the dataset (an error freeing it is swallowed).
  ~TKvCustomProvider() override;
  // The first step of destruction while the object is whole: IsDestroying
  // becomes true and every observer is told ntUnlink (errors swallowed).
  // The factory calls it before it frees a provider; later calls do nothing.
  void BeforeDestruction();

  // --- properties
  KvDataSet* DataSet() const { return FDataSet.get(); }
  // Created on first read and bound to DataSet.
  KvDataSource* DataSource();
  bool RaiseExceptionOnValidationErrors() const { return FRaiseExceptionOnValidationErrors; }
  void SetRaiseExceptionOnValidationErrors(bool value) { FRaiseExceptionOnValidationErrors = value; }
  // The dataset's connection when it is a query, else nullptr.
  KvConnection* Connection() const;
  KvConnection* GetConnection() const { return Connection(); }
  bool IsDestroying() const { return FDestroying; }
  bool IsRebuilding() const { return FIsRebuilding; }
  const QString& DataSetName() const { return FDataSetName; }
  TKvDBProviderFilters* Filters() const { return FFilters; }
  TKvCustomProvider* MasterProvider() const { return FMasterProvider; }
  int ObserversCount() const { return static_cast<int>(FObservers.size()); }
  IKvObserver* Observer(int index) const { return FObservers.at(index); }
  // All rows fetched.
  bool SourceEOF() const;
  const QString& QueryName() const { return FQueryName; }
  void SetQueryName(const QString& value) { FQueryName = value; }
  TKvDataSet* SchemaDataSet() const { return FSchemaDataSet; }
  // ";"-separated field names, each optionally with ":A" or ":D" (as the grid
  // writes them). A different text is stored and filter and sort apply again.
  const QString& SortedFields() const { return FSortedFields; }
  void SetSortedFields(const QString& value);

  // --- virtual operations (the base answers as documented; "abstract" ones
  // raise EKvException naming the operation unless a descendant overrides)
  // Checks that master and detail definitions agree on Cacheable, then
  // CachedUpdates, then UseSchemaAdapter.
  virtual void DoAddRelation(TKvCustomProvider* masterProvider);
  // The definition (loaded on a miss; EKvException without one) and the sort
  // order from its IndexFieldNames.
  virtual void DoInitialize(const KvPageLinkCommandList* pageLinkCommands, bool active);
  virtual void ApplyFilterAndSort();  // abstract
  virtual void Append();
  virtual int ApplyUpdates();  // abstract
  virtual bool Bof();
  virtual void Cancel();
  virtual void CancelUpdates();  // abstract
  virtual bool CanModify();
  virtual bool CanInsert();
  virtual bool CanUpdate();
  virtual bool CanDelete();
  virtual void Delete();
  virtual void DeleteEx(const QString& dstFields, const QVariantList& srcValues);  // abstract
  virtual bool DetailDatasetsInEditModes();
  virtual bool DetailDatasetsModified();
  virtual bool DetailDatasetsUpdatesPending();
  virtual void DisableControls();  // abstract
  virtual void Disconnect();       // abstract
  virtual void DuplicateRow();     // abstract
  // Opens the dataset and edits (controls disabled meanwhile); an error
  // cancels the edit and propagates.
  virtual void Edit();
  virtual void EnableControls();  // abstract
  virtual bool Eof();
  virtual void FetchAll();  // abstract
  virtual void First();
  virtual void ForceCancel();
  // The key fields' names (provider flag in-key) joined by ";", in field order.
  virtual QString GetKeyFieldNames();
  // A database alert for one of the definition's events refreshes what it
  // names; errors are swallowed.
  virtual void HandleEvent(const TKvCustomEvent& event);
  virtual void Insert();
  virtual bool IsActive();
  virtual bool IsCloned();  // abstract
  virtual bool IsEmpty();
  virtual bool IsLinked();  // abstract
  virtual bool IsModified();
  virtual void Last();
  // BeginLocate on every observer, the dataset's locate, EndLocate on every
  // observer (also when the locate raises, which then propagates).
  virtual bool Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options = 0);
  virtual bool LocateEx(const QString& expression, TFDDataSetLocateOptions options,
                        int* recordIndex = nullptr);  // abstract
  virtual bool LocateEx(const QString& keyFields, const QVariant& keyValues, TFDDataSetLocateOptions options,
                        int* recordIndex = nullptr);  // abstract
  virtual void Next();
  // Called by the query before a post (IKvQueryOwner); raising refuses it.
  void NotifyBeforePost() override;
  // The page's filter of this provider: a generated SQL condition the query
  // puts into "BO_FILTER_MACRO" when it is built (kept across Rebuild).
  QString FilterMacroText() const override { return FFilterMacroText; }
  void SetFilterMacroText(const QString& value) { FFilterMacroText = value; }
  virtual void Offline();
  virtual void Open();
  // The own dataset's browse check, then Post of every detail provider.
  virtual void Post();
  virtual void Prior();
  virtual void Rebuild();  // abstract
  virtual void Refresh();
  virtual void RefreshExternalData();
  virtual void RefreshFilter();
  virtual bool RefreshRecord();                                                      // abstract
  virtual bool RefreshRecordEx(const QString& dstFields, const QVariantList& srcValues);  // abstract
  virtual void RefreshUnknownRecord(const QVariantList& values, bool reread, bool setPos);  // abstract
  virtual void RevertRecord();
  virtual TDataSetState State();
  virtual bool UndoLastChange(bool followChange);
  virtual bool UpdatesPending();  // abstract

  // --- other operations
  // MasterProvider := master (EKvException "Nie znaleziono nadrzędnego
  // providera" for nullptr), then DoAddRelation.
  void AddRelation(TKvCustomProvider* masterProvider);
  void CheckActive();
  // Posts a pending edit.
  void CheckBrowseMode();
  void GetKeyFields(QList<KvField*>& list);
  QVariant GetKeyFieldsValues();
  // Null for no name, the bare value for one, a list of values for several.
  QVariant GetFieldsValues(const QString& fields);
  // The function of the dataset's script; unassigned when the dataset has no script.
  QVariant CallFunction(const QString& name, const QVariant& params);
  bool HasObservers() const { return !FObservers.isEmpty(); }

  // --- fan-out to the observers, in list order
  void BeginLocate();
  void EndLocate();
  void BeginUpdate();
  void EndUpdate();
  void UpdateItems(bool updateFields);
  // An observer's error is swallowed and ends the fan-out.
  void Lock();
  void Unlock();

  // IKvObservable
  // Appends unless nullptr or already listed; 0.
  int AddObserver(IKvObserver* observer) override;
  // 0.
  int RemoveObserver(IKvObserver* observer) override;
  // ntLink/ntUnlink: Link/Unlink on every observer; ntValidateEditors:
  // ValidateEditors(false) on each, the first false raising
  // EKvValidationException "Błąd walidacji" unless
  // RaiseExceptionOnValidationErrors is off. Answers 1.
  int NotifyObservers(TKvNotifyType notifyType) override;

  // IKvLinkSourceProvider
  KvDataSet* LinkDataSet() override { return DataSet(); }
  void LinkRefreshRecord() override { RefreshRecord(); }
  void LinkRefresh() override { Refresh(); }

 protected:
  // Raises EKvException naming the operation ("<class>.<operation>").
  [[noreturn]] void Abstract(const char* operation) const;
  // The providers whose master is this one (the factory's list).
  QList<TKvCustomProvider*> DetailProviders() const;
  void SetDataSet(std::unique_ptr<KvDataSet> dataSet);
  // The sort field names for the index: SortedFields, else the definition's
  // IndexFieldNames, else the key fields; each name once (the first
  // direction kept), joined by ";".
  QString SortIndexFieldNames();

  std::unique_ptr<KvDataSet> FDataSet;
  QString FQueryName;
  QString FSortedFields;
  QPointer<TKvDataSet> FSchemaDataSet;
  bool FIsRebuilding = false;

 private:
  QString FDataSetName;
  QString FFilterMacroText;
  KvDataSource* FDataSource = nullptr;
  TKvDBProviderFilters* FFilters = nullptr;
  QPointer<TKvCustomProvider> FMasterProvider;
  QList<IKvObserver*> FObservers;
  bool FRaiseExceptionOnValidationErrors = true;
  bool FDestroying = false;
};

// The sort text normalised: names of "F1:A; F2:D" (blanks trimmed, case
// kept) each once in their order, the first direction kept, joined by ";"
// with ":D" for descending ones; empty for an empty text.
QString KvNormalizeSortedFields(const QString& sortedFields);
