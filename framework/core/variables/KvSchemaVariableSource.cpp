/*
 * Adapts schema variable lookup to the value source interface through one shared stateless object:
 * an unknown name gives nullopt, while errors from reading a found variable pass through.
 */
#include "framework/core/variables/KvSchemaVariableSource.h"

#include "framework/core/model/IKvBindTargets.h"
#include "framework/core/variables/TKvVariable.h"

namespace {

class SchemaVariableSource : public IKvVariableSource {
 public:
  std::optional<QVariant> VariableValue(const QString& name) override {
    TKvVariable* v = KvSchemaVariables()->FindVariable(name);
    if (!v) return std::nullopt;
    return v->Value();
  }
};

}  // namespace

IKvVariableSource* KvSchemaVariableSource() {
  static SchemaVariableSource source;
  return &source;
}
