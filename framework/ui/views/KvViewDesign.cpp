/*
 * Answers from the live schema whether view definitions may react to a change.
 */
#include "framework/ui/views/KvViewDesign.h"

#include "framework/core/model/TKvSchema.h"
#include "framework/ui/elements/TKvUIElement.h"

namespace KvViewDesign {

bool Designing() { return KvSchemaDesigning(); }

bool DesigningNotLoading(const TKvUIElement* element) {
  TKvSchema* schema = SchemaIfAlive();
  if (!schema || !schema->CanMarkModified()) return false;
  return !(element && element->IsReading());
}

// A schema that is already gone counts as being released, so callers skip their work.
bool SchemaDestroying() {
  TKvSchema* schema = SchemaIfAlive();
  return !schema || schema->IsDestroing();
}

}  // namespace KvViewDesign
