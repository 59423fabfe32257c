/*
 * Picks where macro binding looks up variables: a source installed through KvSetVariableSource, or
 * else one over the schema's variables.
 */
#include "framework/core/model/IKvBindTargets.h"

#include "framework/core/variables/TKvVariable.h"

namespace {

// The schema's variables, loaded on a miss.
class SchemaVariableSource final : public IKvVariableSource {
 public:
  std::optional<QVariant> VariableValue(const QString& name) override {
    TKvVariables* global = KvSchemaVariables();
    if (TKvVariable* v = global ? global->FindVariable(name) : nullptr) return v->Value();
    return std::nullopt;
  }
};

IKvVariableSource* g_source = nullptr;

}  // namespace

// Stores a borrowed pointer, so the source must outlive its installation; null brings the schema
// source back.
void KvSetVariableSource(IKvVariableSource* source) { g_source = source; }

IKvVariableSource* KvVariableSource() {
  static SchemaVariableSource schemaSource;
  return g_source ? g_source : &schemaSource;
}
