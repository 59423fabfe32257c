/*
 * Passes an option's change on to its element; the QPointer turns null once the element is
 * destroyed, so a late report is dropped.
 */
#include "framework/ui/elements/TKvUICustomOptions.h"

#include "framework/ui/elements/TKvUIElement.h"

TKvUICustomOptions::TKvUICustomOptions(TKvUIElement* element) : TPersistent(element), element_(element) {}

void TKvUICustomOptions::Changed(TKvElementChangeType type) {
  if (element_) element_->Changed(type);
}

void TKvUICustomOptions::Assign(const QObject*) {}
