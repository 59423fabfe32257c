#pragma once
// The data providers of one page form, kept by dataset name. The providers
// themselves belong to the provider factory; the form reaches each through
// a small adapter (IKvFormProvider), so that its rules (refresh on F5,
// cancel on Esc, the unsaved-changes question, locate) do not depend on the
// provider classes. The provider layer installs the factory of adapters;
// tests install fakes.

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <functional>
#include <memory>
#include <vector>

class TKvCustomForm;
class TKvCustomPageLink;
class TKvUICustomPage;

class IKvFormProvider {
 public:
  virtual ~IKvFormProvider() = default;
  // The provider object views and scripts see.
  virtual QObject* Object() = 0;
  virtual QString DatasetName() const = 0;
  virtual bool IsActive() const = 0;
  virtual void Open() = 0;
  virtual void Refresh() = 0;
  virtual bool HasMaster() const = 0;
  // Unsaved changes of the current record or of cached updates.
  virtual bool IsModified() const = 0;
  // Cancels the edit of the current record.
  virtual void Cancel() = 0;
  // The data set is in edit, insert or set-key state.
  virtual bool IsEditing() const = 0;
  // Writes the edit controls' values into a record being edited.
  virtual void PostEditors() = 0;
  virtual bool UsesCachedUpdates() const = 0;
  virtual bool UpdatesPending() const = 0;
  virtual void CancelUpdates() = 0;
  // Whether the data holds a record with these key values.
  virtual bool HoldsRecord(const QString& keyFields, const QVariant& values) = 0;
  // In browse mode, inside the provider's locate bracket, moves to the record.
  virtual bool Locate(const QString& keyFields, const QVariant& values) = 0;
  virtual void BeginUpdate() = 0;
  virtual void EndUpdate() = 0;
  virtual void Disconnect() = 0;
  // Builds the query again from the dataset definition (query name, macros).
  virtual void Rebuild() = 0;
};

// What the form asks the factory for.
struct KvFormProviderRequest {
  QString datasetName;
  QString queryName;
  // "<form>": the connection is named "<form>_<connection definition>".
  QString formName;
  // The link that opened the form: its commands go to every provider made.
  TKvCustomPageLink* sourceLink = nullptr;
  // A provider for this form alone, even of a data source whose provider is
  // otherwise shared (the form's filter view filters it).
  bool pageOwned = false;
};

class KvFormProviders {
 public:
  using Factory = std::function<std::unique_ptr<IKvFormProvider>(const KvFormProviderRequest&)>;
  // Installs the factory of adapters; returns the previous one.
  static Factory SetFactory(Factory factory);
  // Binds the provider actions of a form (installed by the actions layer).
  using ActionBinder = std::function<void(TKvCustomForm* form)>;
  static ActionBinder SetActionBinder(ActionBinder binder);

  explicit KvFormProviders(TKvCustomForm* form);
  ~KvFormProviders();

  // The provider of the dataset (any case), made on first use; opened when
  // `active`. "Nie znaleziono Providera [%s]" (with the cause after it) when
  // none can be made.
  QObject* Get(const QString& datasetName, const QString& queryName, bool active);
  IKvFormProvider* FindAdapter(const QString& datasetName) const;
  QObject* Find(const QString& datasetName) const;
  QList<QObject*> List() const;
  const std::vector<std::unique_ptr<IKvFormProvider>>& Adapters() const { return providers_; }
  // Adds an adapter made elsewhere (tests).
  void Add(std::unique_ptr<IKvFormProvider> provider);

  void InitializeRelationships();
  void BindActions();
  // BeginUpdate and Disconnect for all, then Rebuild and EndUpdate for each.
  void Rebuild();
  void RefreshAll();
  // F5: every active provider without a master.
  void RefreshMasters();
  // Esc: the first provider with changes and no master is cancelled.
  bool CancelFirstModifiedMaster();
  // Opens every provider that is not active (the form is shown).
  void OpenInactive();
  // The unsaved-changes question; true when the form may close.
  bool AskDiscardChanges(TKvUICustomPage* page, bool discard);
  // After the user agreed to lose them: edits and cached updates of every
  // provider are given up.
  void DiscardAll();
  // The locate request of a page link.
  bool Locate(const QString& datasetName, const QString& keyFields, const QVariant& values);

  static bool IsEditing(QObject* provider);
  // The factory over the program's provider factory (TKvProviderFactory).
  static void InstallProviderFactory();

 private:
  TKvCustomForm* form_;
  std::vector<std::unique_ptr<IKvFormProvider>> providers_;
};
