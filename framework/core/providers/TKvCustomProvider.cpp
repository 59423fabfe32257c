/*
 * Holds what providers have in common: the dataset, its definition, the sort order, the link to a
 * master and the list of observers. Simple operations go straight to the dataset, while those that
 * depend on the kind of provider throw until a derived class overrides them. A derived constructor
 * must store a dataset and run DoInitialize before the rest is usable. Operations on details find
 * them through the provider factory and go down recursively, and events are turned into refreshes
 * that reach the observers by the fan-out calls.
 */
#include "framework/core/providers/TKvCustomProvider.h"

#include "framework/core/IKvScriptingProvider.h"
#include "framework/core/KvExceptions.h"
#include "framework/core/model/TKvDataSet.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/core/providers/TKvDBProviderFilters.h"
#include "framework/core/providers/TKvProviderFactory.h"
#include "framework/core/session/TKvCustomEvent.h"
#include "platform/base/KvVariant.h"
#include "platform/db/dataset/KvDataSource.h"
#include "platform/db/dataset/KvField.h"
#include "platform/db/dataset/KvQueryDataSet.h"

namespace {
// Disables the dataset's controls for a scope.
class ControlsOff {
 public:
  // A null dataset turns the guard into a no-op, so callers can create it before they know whether
  // there is one.
  explicit ControlsOff(KvDataSet* ds) : m_ds(ds) {
    if (m_ds) m_ds->disableControls();
  }
  ~ControlsOff() {
    if (m_ds) m_ds->enableControls();
  }
  ControlsOff(const ControlsOff&) = delete;
  ControlsOff& operator=(const ControlsOff&) = delete;

 private:
  KvDataSet* m_ds;
};

// Splits at semicolons, trims, and drops empty parts: " A; ;B " gives A and B.
QStringList splitNames(const QString& names) {
  QStringList out;
  for (const QString& part : names.split(QLatin1Char(';'))) {
    const QString n = part.trimmed();
    if (!n.isEmpty()) out << n;
  }
  return out;
}
}  // namespace

// Brings a sort list to one form: ascending fields bare, descending ones with ":D". For example
// "Name:d; id:A;NAME;x:y" becomes "Name:D;id;x:y": the second NAME is a duplicate, and ":y" is no
// direction, so it stays part of the name.
QString KvNormalizeSortedFields(const QString& sortedFields) {
  QStringList out, seen;
  for (const QString& item : splitNames(sortedFields)) {
    QString name = item;
    bool descending = false;
    // The last colon is the one that counts, so a name may contain colons itself.
    const int colon = item.lastIndexOf(QLatin1Char(':'));
    if (colon >= 0) {
      const QString dir = item.mid(colon + 1).trimmed().toUpper();
      if (dir == QLatin1String("A") || dir == QLatin1String("D")) {
        name = item.left(colon).trimmed();
        descending = dir == QLatin1String("D");
      }
    }
    // The first mention of a field wins, whatever its case or direction. An item such as ":D" has
    // no name left and is dropped.
    if (name.isEmpty() || seen.contains(name, Qt::CaseInsensitive)) continue;
    seen << name;
    out << (descending ? name + QStringLiteral(":D") : name);
  }
  return out.join(QLatin1Char(';'));
}

TKvCustomProvider::TKvCustomProvider(const QString& dataSetName, const QString& queryName, QObject* parent)
    : QObject(parent), FQueryName(queryName), FDataSetName(dataSetName) {
  // The name is the key for finding the definition in DoInitialize, so a provider without one is
  // refused at once.
  if (dataSetName.isEmpty()) throw EKvException(QStringLiteral("Brak nazwy źródła danych providera"));
  FFilters = new TKvDBProviderFilters(this, this);
}

TKvCustomProvider::~TKvCustomProvider() {
  // Observers are unlinked first, while dataset and filters still exist. The data source is then
  // detached before the dataset it points to is destroyed.
  BeforeDestruction();
  if (FDataSource) {
    FDataSource->setDataSet(nullptr);
    delete FDataSource;
    FDataSource = nullptr;
  }
  FObservers.clear();
  delete FFilters;
  FFilters = nullptr;
  // An exception leaving a destructor would end the program, so errors while closing the dataset
  // are swallowed.
  try {
    FDataSet.reset();
  } catch (...) {
  }
}

void TKvCustomProvider::BeforeDestruction() {
  // Makes the unlink happen once, even when this is called ahead of the destructor. In the
  // destructor itself the derived part is already gone, so observers reach only the base versions
  // of virtual methods.
  if (FDestroying) return;
  FDestroying = true;
  try {
    NotifyObservers(ntUnlink);
  } catch (...) {
  }
}

// ---- properties ---------------------------------------------------------------

KvDataSource* TKvCustomProvider::DataSource() {
  // Created on first use and kept until destruction; SetDataSet repoints it when the dataset
  // changes.
  if (!FDataSource) {
    FDataSource = new KvDataSource(this);
    FDataSource->setDataSet(DataSet());
  }
  return FDataSource;
}

KvConnection* TKvCustomProvider::Connection() const {
  // The result is null both without a dataset and for a dataset that is not a KvQueryDataSet.
  auto* q = qobject_cast<KvQueryDataSet*>(DataSet());
  return q ? q->connection() : nullptr;
}

bool TKvCustomProvider::SourceEOF() const { return DataSet() ? DataSet()->sourceEof() : true; }

void TKvCustomProvider::SetSortedFields(const QString& value) {
  // The raw text is compared, so a different spelling of the same order is applied again.
  // Normalizing happens later, in SortIndexFieldNames.
  if (value == FSortedFields) return;
  FSortedFields = value;
  ApplyFilterAndSort();
}

// Takes ownership of the dataset and destroys the one held before, so pointers obtained earlier
// from DataSet() become invalid.
void TKvCustomProvider::SetDataSet(std::unique_ptr<KvDataSet> dataSet) {
  FDataSet = std::move(dataSet);
  if (FDataSource) FDataSource->setDataSet(FDataSet.get());
}

// Throws in every case, which is why methods that return a value can consist of this call alone.
// The class name is that of the actual object: DeleteEx on a query provider reports
// [TKvADQueryProvider.DeleteEx].
void TKvCustomProvider::Abstract(const char* operation) const {
  throw EKvException(QStringLiteral("Nie zaimplementowana operacja [%1.%2]")
                         .arg(QString::fromLatin1(metaObject()->className()), QString::fromLatin1(operation)));
}

QList<TKvCustomProvider*> TKvCustomProvider::DetailProviders() const {
  QList<TKvCustomProvider*> list;
  ProviderFactory()->GetDetailProviders(this, list);
  return list;
}

// Takes the first order that is not blank: the one set on the provider, then the one in the
// definition, then the key fields. The result is empty when there are no key fields either.
QString TKvCustomProvider::SortIndexFieldNames() {
  if (!FSortedFields.trimmed().isEmpty()) return KvNormalizeSortedFields(FSortedFields);
  if (FSchemaDataSet && !FSchemaDataSet->IndexFieldNames().trimmed().isEmpty())
    return KvNormalizeSortedFields(FSchemaDataSet->IndexFieldNames());
  return GetKeyFieldNames();
}

// ---- virtual operations -------------------------------------------------------------

void TKvCustomProvider::DoAddRelation(TKvCustomProvider* master) {
  TKvDataSet* d = SchemaDataSet();
  TKvDataSet* m = master ? master->SchemaDataSet() : nullptr;
  // Without both definitions there is nothing to compare, and the relation is accepted.
  if (!d || !m) return;
  const QVariantList names{d->Name(), m->Name()};
  // Master and detail must agree on all three flags, since they are cached and applied together;
  // the first difference raises with both names.
  if (d->Cacheable() != m->Cacheable())
    RaiseKvError(QStringLiteral("Nieprawidłowe (różne) ustawnienia Cacheable w relacji M-D [%s-%s]"), names);
  if (d->CachedUpdates() != m->CachedUpdates())
    RaiseKvError(QStringLiteral("Nieprawidłowe (różne) ustawnienia CachedUpdates w relacji M-D [%s-%s]"), names);
  if (d->UseSchemaAdapter() != m->UseSchemaAdapter())
    RaiseKvError(QStringLiteral("Nieprawidłowe (różne) ustawnienia UseSchemaAdapter w relacji M-D [%s-%s]"), names);
}

void TKvCustomProvider::DoInitialize(const KvPageLinkCommandList*, bool) {
  TKvDataSet* def = SchemaInstance()->GetDatasetByName(FDataSetName);
  if (!def) throw EKvException(QStringLiteral("nie znaleziono źródła danych [") + FDataSetName + QLatin1Char(']'));
  FSchemaDataSet = def;
  // Assigned directly and not through SetSortedFields, which would call ApplyFilterAndSort before
  // the derived class has bound its dataset.
  FSortedFields = def->IndexFieldNames();
}

void TKvCustomProvider::ApplyFilterAndSort() { Abstract("ApplyFilterAndSort"); }

void TKvCustomProvider::Append() {
  // Controls stay off over both the opening and the new row, and come back on even if one of them
  // throws.
  ControlsOff off(DataSet());
  DataSet()->open();
  DataSet()->append();
}

int TKvCustomProvider::ApplyUpdates() { Abstract("ApplyUpdates"); }
bool TKvCustomProvider::Bof() { return DataSet() ? DataSet()->bof() : true; }

void TKvCustomProvider::Cancel() {
  if (DataSet()) DataSet()->cancel();
}

void TKvCustomProvider::CancelUpdates() { Abstract("CancelUpdates"); }
bool TKvCustomProvider::CanModify() { return DataSet() && DataSet()->canModify(); }
bool TKvCustomProvider::CanInsert() { return true; }
bool TKvCustomProvider::CanUpdate() { return true; }
bool TKvCustomProvider::CanDelete() { return true; }

void TKvCustomProvider::Delete() {
  // IsEmpty is also true without a dataset, so that case does nothing.
  if (!IsEmpty()) DataSet()->deleteRecord();
}

void TKvCustomProvider::DeleteEx(const QString&, const QVariantList&) { Abstract("DeleteEx"); }

bool TKvCustomProvider::DetailDatasetsInEditModes() {
  for (TKvCustomProvider* d : DetailProviders()) {
    const TDataSetState s = d->State();
    // A detail counts as being edited by its state, by unsaved field changes, or through its own
    // details at any depth.
    if (s == dsEdit || s == dsInsert || s == dsSetKey) return true;
    if (d->DataSet() && d->DataSet()->modified()) return true;
    if (d->DetailDatasetsInEditModes()) return true;
  }
  return false;
}

bool TKvCustomProvider::DetailDatasetsModified() {
  for (TKvCustomProvider* d : DetailProviders())
    if (d->IsModified() || d->DetailDatasetsModified()) return true;
  return false;
}

bool TKvCustomProvider::DetailDatasetsUpdatesPending() { return false; }
void TKvCustomProvider::DisableControls() { Abstract("DisableControls"); }
void TKvCustomProvider::Disconnect() { Abstract("Disconnect"); }
void TKvCustomProvider::DuplicateRow() { Abstract("DuplicateRow"); }

void TKvCustomProvider::Edit() {
  ControlsOff off(DataSet());
  try {
    DataSet()->open();
    DataSet()->edit();
  } catch (...) {
    // A failed edit is cancelled so that the dataset does not stay half in edit mode. An error
    // from that cancel is dropped, and the rethrow passes on the original exception.
    try {
      DataSet()->cancel();
    } catch (...) {
    }
    throw;
  }
}

void TKvCustomProvider::EnableControls() { Abstract("EnableControls"); }
bool TKvCustomProvider::Eof() { return DataSet() ? DataSet()->eof() : true; }
void TKvCustomProvider::FetchAll() { Abstract("FetchAll"); }

void TKvCustomProvider::First() { DataSet()->first(); }
void TKvCustomProvider::ForceCancel() { Cancel(); }

// Builds the key from the fields flagged pfInKey, in dataset order, as in "ID;YEAR". The result is
// empty without a dataset or without such fields.
QString TKvCustomProvider::GetKeyFieldNames() {
  QStringList names;
  if (DataSet())
    for (KvField* f : DataSet()->fields())
      if (f->providerFlags() & pfInKey) names << f->fieldName();
  return names.join(QLatin1Char(';'));
}

// Turns an event into the matching refresh, provided its object name is among the events of the
// definition, compared without regard to case. Errors are swallowed, so a failed refresh does not
// reach the sender.
void TKvCustomProvider::HandleEvent(const TKvCustomEvent& event) {
  try {
    TKvDataSet* def = SchemaDataSet();
    if (!def) return;
    bool ours = false;
    for (int i = 0; i < def->Events()->Count() && !ours; ++i)
      ours = def->Events()->Items(i)->Name().compare(event.ObjectName(), Qt::CaseInsensitive) == 0;
    if (!ours) return;
    switch (event.Kind()) {
      case ekInsert:
        // The keys travel as a one-element list, which the query provider unwraps again, so a
        // composite key arrives there as a single list value.
        RefreshUnknownRecord(QVariantList{event.Keys()}, true, false);
        break;
      case ekUpdate:
      case ekDelete:
        // A deletion takes the same path as an update: the row is looked up by its key and
        // refreshed, or the whole dataset is when it is not found.
        RefreshRecordEx(event.KeyFields(), QVariantList{event.Keys()});
        break;
      case ekRefresh:
        Refresh();
        break;
      default:
        break;
    }
  } catch (...) {
  }
}

void TKvCustomProvider::Insert() {
  ControlsOff off(DataSet());
  DataSet()->open();
  DataSet()->insert();
}

bool TKvCustomProvider::IsActive() { return DataSet() && DataSet()->active(); }
bool TKvCustomProvider::IsCloned() { Abstract("IsCloned"); }
bool TKvCustomProvider::IsEmpty() { return !DataSet() || DataSet()->isEmpty(); }
bool TKvCustomProvider::IsLinked() { Abstract("IsLinked"); }
bool TKvCustomProvider::IsModified() { return DataSet() && DataSet()->modified(); }
void TKvCustomProvider::Last() { DataSet()->last(); }

bool TKvCustomProvider::Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options) {
  // Observers are told before and after the search. EndLocate is sent on an exception as well, so
  // that the calls stay paired.
  BeginLocate();
  bool found = false;
  try {
    found = DataSet()->locate(keyFields, keyValues, options);
  } catch (...) {
    EndLocate();
    throw;
  }
  EndLocate();
  return found;
}

bool TKvCustomProvider::LocateEx(const QString&, TFDDataSetLocateOptions, int*) { Abstract("LocateEx"); }
bool TKvCustomProvider::LocateEx(const QString&, const QVariant&, TFDDataSetLocateOptions, int*) {
  Abstract("LocateEx");
}

void TKvCustomProvider::Next() { DataSet()->next(); }
void TKvCustomProvider::NotifyBeforePost() {}
void TKvCustomProvider::Offline() {}

void TKvCustomProvider::Open() { DataSet()->open(); }

void TKvCustomProvider::Post() {
  // A closed provider ends the descent, so its details are not posted either.
  if (!IsActive()) return;
  CheckBrowseMode();
  // The own row is posted before those of the details, which may refer to it; each detail then
  // does the same for its own.
  for (TKvCustomProvider* d : DetailProviders()) d->Post();
}

void TKvCustomProvider::Prior() {
  if (DataSet()) DataSet()->prior();
}

void TKvCustomProvider::Rebuild() { Abstract("Rebuild"); }

void TKvCustomProvider::Refresh() {
  if (DataSet() && DataSet()->active()) DataSet()->refresh();
}

void TKvCustomProvider::RefreshExternalData() {
  // Walks a copy, because an observer may remove itself or another one during the call. The
  // contains test then skips those that have left.
  const QList<IKvObserver*> list = FObservers;
  for (IKvObserver* o : list)
    if (FObservers.contains(o)) o->RefreshExternalData();
}

void TKvCustomProvider::RefreshFilter() { ApplyFilterAndSort(); }
bool TKvCustomProvider::RefreshRecord() { Abstract("RefreshRecord"); }
bool TKvCustomProvider::RefreshRecordEx(const QString&, const QVariantList&) { Abstract("RefreshRecordEx"); }
void TKvCustomProvider::RefreshUnknownRecord(const QVariantList&, bool, bool) { Abstract("RefreshUnknownRecord"); }
void TKvCustomProvider::RevertRecord() {}
TDataSetState TKvCustomProvider::State() { return DataSet() ? DataSet()->state() : dsInactive; }
bool TKvCustomProvider::UndoLastChange(bool) { return false; }
bool TKvCustomProvider::UpdatesPending() { Abstract("UpdatesPending"); }

// ---- other operations --------------------------------------------------------------

void TKvCustomProvider::AddRelation(TKvCustomProvider* master) {
  if (!master) throw EKvException(QStringLiteral("Nie znaleziono nadrzędnego providera"));
  // A guarded pointer, so a former master destroyed in the meantime is restored as null and not as
  // a dangling address.
  QPointer<TKvCustomProvider> previous = FMasterProvider;
  // Set before DoAddRelation, so overrides already see the new master while they link.
  FMasterProvider = master;
  try {
    DoAddRelation(master);
  } catch (...) {
    // A relation refused leaves the provider as it was (not a detail of it).
    FMasterProvider = previous;
    throw;
  }
}

void TKvCustomProvider::CheckActive() {
  if (!IsActive()) throw EKvException(QStringLiteral("Operacja niedozwolona na zamkniętym zbiorze danych"));
}

void TKvCustomProvider::CheckBrowseMode() {
  if (DataSet()) DataSet()->checkBrowseMode();
}

void TKvCustomProvider::GetKeyFields(QList<KvField*>& list) {
  // Fields are appended; whatever the caller's list already holds stays in it.
  if (!DataSet()) return;
  for (KvField* f : DataSet()->fields())
    if (f->providerFlags() & pfInKey) list << f;
}

QVariant TKvCustomProvider::GetKeyFieldsValues() { return GetFieldsValues(GetKeyFieldNames()); }

// The shape follows the number of names: "ID" gives the bare value, "ID;YEAR" a list of two in
// that order, and an empty list of names gives null. LocateEx takes key values in the same form.
QVariant TKvCustomProvider::GetFieldsValues(const QString& fields) {
  const QStringList names = splitNames(fields);
  if (names.isEmpty() || !DataSet()) return kvNull();
  if (names.size() == 1) return DataSet()->fieldByName(names.first())->value();
  QVariantList values;
  for (const QString& n : names) values << DataSet()->fieldByName(n)->value();
  return values;
}

// Answers an unassigned value, and not an error, when the dataset is not scripted or has no
// scripting provider.
QVariant TKvCustomProvider::CallFunction(const QString& name, const QVariant& params) {
  auto* scripted = qobject_cast<IKvScriptedObject*>(DataSet());
  if (!scripted) return kvUnassigned();
  IKvScriptingProvider* p = scripted->GetScriptingProvider();
  if (!p) return kvUnassigned();
  return p->CallFunction(name, params);
}

// ---- fan-out ----------------------------------------------------------------------------
// Each walks a copy of the list and skips observers that left meanwhile.

#define KV_FAN_OUT(call)                          \
  do {                                            \
    const QList<IKvObserver*> list = FObservers;  \
    for (IKvObserver* o : list)                   \
      if (FObservers.contains(o)) o->call;        \
  } while (false)

void TKvCustomProvider::BeginLocate() { KV_FAN_OUT(BeginLocate()); }
void TKvCustomProvider::EndLocate() { KV_FAN_OUT(EndLocate()); }
void TKvCustomProvider::BeginUpdate() { KV_FAN_OUT(BeginUpdate()); }
void TKvCustomProvider::EndUpdate() { KV_FAN_OUT(EndUpdate()); }
void TKvCustomProvider::UpdateItems(bool updateFields) { KV_FAN_OUT(UpdateItems(updateFields)); }

// An exception from an observer is swallowed, but it ends the walk, so observers further down the
// list are not called.
void TKvCustomProvider::Lock() {
  try {
    KV_FAN_OUT(Lock());
  } catch (...) {
  }
}

void TKvCustomProvider::Unlock() {
  try {
    KV_FAN_OUT(Unlock());
  } catch (...) {
  }
}

// Null and duplicates are ignored, so an observer gets each notification once however often it was
// added. The list does not own its entries; an observer must be removed before it is destroyed.
int TKvCustomProvider::AddObserver(IKvObserver* observer) {
  if (observer && !FObservers.contains(observer)) FObservers.append(observer);
  return 0;
}

int TKvCustomProvider::RemoveObserver(IKvObserver* observer) {
  if (!FObservers.isEmpty()) FObservers.removeAll(observer);
  return 0;
}

// Link and unlink go to the observers in the order they were added. The result is 1 for every
// type, so a failed validation shows only as an exception.
int TKvCustomProvider::NotifyObservers(TKvNotifyType notifyType) {
  switch (notifyType) {
    case ntLink:
      KV_FAN_OUT(Link());
      break;
    case ntUnlink:
      KV_FAN_OUT(Unlink());
      break;
    case ntValidateEditors: {
      const QList<IKvObserver*> list = FObservers;
      for (IKvObserver* o : list) {
        if (!FObservers.contains(o)) continue;
        // The first observer with invalid editors stops the walk by throwing, which is how a post
        // is prevented. With the flag off, all are still asked but their answers have no effect.
        if (!o->ValidateEditors(false) && FRaiseExceptionOnValidationErrors)
          throw EKvValidationException(QStringLiteral("Błąd walidacji"));
      }
      break;
    }
  }
  return 1;
}
