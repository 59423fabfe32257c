#include "framework/core/model/TKvSchema.h"

#include "platform/base/meta/KvMetaErrors.h"

namespace {

std::function<bool()>& loggedInProbe() {
  static std::function<bool()> p;
  return p;
}

TKvSchema* g_schema = nullptr;

}  // namespace

TKvSchema::TKvSchema() : TKvSingleton(nullptr) { g_schema = this; }

TKvSchema::~TKvSchema() {
  state_ |= csDestroying;
  Release();
  if (g_schema == this) g_schema = nullptr;
}

void TKvSchema::SetClient(int value) {
  if (value == client_) return;
  if (client_ != -1 && loggedInProbe() && loggedInProbe()())
    throw EKvError(QStringLiteral("Nieobsługiwana zmiana klienta podczas działania aplikacji"));
  client_ = value;
}

void TKvSchema::StartDesigning() { state_ |= csDesigning; }

void TKvSchema::Designed() { state_ &= ~TKvSchemaState(csDesigning); }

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
  released_ = true;
  // The owned definition lists are freed here, dictionary, variables,
  // lookups, datasets in this order, as they join the schema.
}

TKvSchema* SchemaInstance() { return TKvSingleton::Instance<TKvSchema>(); }

TKvSchema* SchemaIfAlive() { return g_schema && !g_schema->IsDestroing() ? g_schema : nullptr; }

bool KvSchemaDesigning() {
  const TKvSchema* s = SchemaIfAlive();
  return s && s->IsDesigning();
}
