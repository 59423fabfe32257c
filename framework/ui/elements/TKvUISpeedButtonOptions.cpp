/*
 * Each setter stores a differing value and then notifies the attached button through changed(),
 * and Assign copies by way of those setters.
 */
#include "framework/ui/elements/TKvUISpeedButtonOptions.h"

#include "framework/ui/elements/TKvUICustomButton.h"

TKvUISpeedButtonOptions::TKvUISpeedButtonOptions(QObject* parent) : TPersistent(parent) {}

void TKvUISpeedButtonOptions::changed() {
  // Without a button, as before SetButton, an option is stored and nothing is notified.
  if (button_) button_->Changed(ectLight);
}

#define KV_OPT_SETTER(Name, field, Type) \
  void TKvUISpeedButtonOptions::Set##Name(Type v) { \
    if (field == v) return;                          \
    field = v;                                       \
    changed();                                       \
  }
KV_OPT_SETTER(AllowAllUp, allowAllUp_, bool)
KV_OPT_SETTER(AutoCheck, autoCheck_, bool)
KV_OPT_SETTER(CanBeFocused, canBeFocused_, bool)
KV_OPT_SETTER(Down, down_, bool)
KV_OPT_SETTER(Flat, flat_, bool)
KV_OPT_SETTER(GroupIndex, groupIndex_, int)
KV_OPT_SETTER(Transparent, transparent_, bool)
#undef KV_OPT_SETTER

void TKvUISpeedButtonOptions::Assign(const QObject* source) {
  auto* s = qobject_cast<const TKvUISpeedButtonOptions*>(source);
  if (!s) return TPersistent::Assign(source);
  // Each differing option notifies separately: a source that differs in Down and GroupIndex gives
  // two Changed calls. button_ is not copied.
  SetAllowAllUp(s->AllowAllUp());
  SetAutoCheck(s->AutoCheck());
  SetCanBeFocused(s->CanBeFocused());
  SetDown(s->Down());
  SetFlat(s->Flat());
  SetGroupIndex(s->GroupIndex());
  SetTransparent(s->Transparent());
}
