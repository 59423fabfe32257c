/*
 * Holds the application definition as owned lists and keeps the flags that decide whether an edit
 * counts as a modification. Callers reach it through SchemaInstance, which goes to the singleton
 * registry and may create it, or through SchemaIfAlive, which only looks at g_schema and creates
 * nothing. Teardown starts in FinalizeInstance or in the destructor; both set csDestroying before
 * calling Release, whose body runs once.
 */
#include "framework/core/model/TKvSchema.h"

#include "framework/core/model/TKvDataSet.h"
#include "framework/core/model/TKvField.h"
#include "framework/core/model/TKvLookup.h"
#include "platform/base/KvError.h"

#include <QtCore/QMetaProperty>

namespace {

std::function<bool()>& loggedInProbe() {
  static std::function<bool()> p;
  return p;
}

TKvSchema* g_schema = nullptr;

}  // namespace

TKvSchema::TKvSchema()
    : TKvSingleton(nullptr),
      dataDictionary_(new TKvDataDictionary(this)),
      datasets_(new TKvDatasets(this)),
      lookups_(new TKvLookups(this)),
      variables_(new TKvVariables(this)) {
  g_schema = this;
}

void TKvSchema::SetDatasets(TKvDatasets* value) { datasets_->Assign(value); }

void TKvSchema::SetLookups(TKvLookups* value) { lookups_->Assign(value); }

// After Release variables_ is null, and an assignment made then is dropped.
void TKvSchema::SetVariables(TKvVariables* value) {
  if (variables_) variables_->Assign(value);
}

TKvDataSet* TKvSchema::GetDatasetByName(const QString& name) {
  return qobject_cast<TKvDataSet*>(datasets_->FindByName(name));
}

TKvDataSet* TKvSchema::GetDatasetByGUID(const QString& guid) { return datasets_->GetByGUID(guid); }

TKvDataSet* TKvSchema::GetDatasetByID(int id) { return datasets_->GetByID(id); }

bool TKvSchema::IsStored(const QMetaProperty& property) const {
  const QByteArray n(property.name());
  if (n == "Datasets") return datasets_ && datasets_->Count() > 0;
  if (n == "Lookups") return lookups_ && lookups_->Count() > 0;
  if (n == "Variables") return Variables() && Variables()->Count() > 0;
  return true;
}

TKvSchema::~TKvSchema() {
  // Set before any list is deleted, so that SchemaIfAlive already answers nullptr and
  // CanMarkModified false to items being destroyed.
  state_ |= csDestroying;
  Release();
  if (g_schema == this) g_schema = nullptr;
}

void TKvSchema::SetClient(int value) {
  if (value == client_) return;
  // The first assignment, from -1, passes even when a user is logged in. With client_ 3 and a user
  // logged in, SetClient(3) has already returned above while SetClient(5) throws; with no probe
  // installed the change goes through.
  if (client_ != -1 && loggedInProbe() && loggedInProbe()())
    throw EKvError(QStringLiteral("Nieobsługiwana zmiana klienta podczas działania aplikacji"));
  client_ = value;
}

void TKvSchema::StartDesigning() { state_ |= csDesigning; }

void TKvSchema::Designed() { state_ &= ~TKvSchemaState(csDesigning); }

// A counter, not a flag, so brackets nest: after two StartLoading calls and one EndLoading,
// loading_ is 1 and IsLoading still holds.
void TKvSchema::StartLoading() { ++loading_; }

void TKvSchema::EndLoading() {
  // An unmatched EndLoading must not make a later bracket look closed.
  if (loading_ > 0) --loading_;
}

void TKvSchema::ForceModified() {
  throw EKvError(QStringLiteral("ForceModified tylko w debug mode, usunąć z aplikacji produkcyjnej"));
}

void TKvSchema::SetLoggedInProbe(std::function<bool()> probe) { loggedInProbe() = std::move(probe); }

void TKvSchema::FinalizeInstance() {
  state_ |= csDestroying;
  Release();
}

void TKvSchema::Release() {
  if (released_) return;
  // Raised before the deletes, so the destructor's call after FinalizeInstance, or one made during
  // the deletes, returns at once.
  released_ = true;
  // Nothing is marked or looked up from here on (csDestroying is set).
  delete dataDictionary_.data();
  delete variables_;
  variables_ = nullptr;
  delete lookups_;
  lookups_ = nullptr;
  delete datasets_;
  datasets_ = nullptr;
}

TKvSchema* SchemaInstance() { return TKvSingleton::Instance<TKvSchema>(); }

TKvVariables* KvSchemaVariables() {
  TKvSchema* schema = SchemaInstance();
  return schema ? schema->Variables() : nullptr;
}

TKvSchema* SchemaIfAlive() { return g_schema && !g_schema->IsDestroing() ? g_schema : nullptr; }

bool KvSchemaDesigning() {
  const TKvSchema* s = SchemaIfAlive();
  return s && s->IsDesigning();
}

KvSchemaLoading::KvSchemaLoading() : schema_(SchemaInstance()) { schema_->StartLoading(); }

// schema_ is a QPointer: if the schema was freed within the scope it reads as null and no counter
// is touched.
KvSchemaLoading::~KvSchemaLoading() {
  if (schema_) schema_->EndLoading();
}
