#pragma once
// The schema states that decide what view definitions do on a change.

class TKvUIElement;

namespace KvViewDesign {
// The schema is being designed (loading or not).
bool Designing();
// Designing, not loading, not being released, and the element (when given)
// is not being read from a stored page.
bool DesigningNotLoading(const TKvUIElement* element = nullptr);
// The schema is being released.
bool SchemaDestroying();
}  // namespace KvViewDesign
