/*
 * Finds the named style or adds it, then sets navy text only where the colour differs, so a
 * repeated run leaves it untouched.
 */
#include "tools/seed/KvDemoStyles.h"

#include "framework/core/model/TKvStyle.h"
#include "platform/base/KvColor.h"

QString KvDemoStyles::Emphasis() { return QStringLiteral("Wyróżnienie"); }

void KvDemoStyles::Ensure() {
  TKvStyles* styles = StyleManager()->Styles();
  auto* style = qobject_cast<TKvStyle*>(styles->FindByName(Emphasis()));
  if (!style) {
    style = styles->Add();
    style->SetName(Emphasis());
  }
  if (style->TextColor() != clNavy) style->SetTextColor(clNavy);
}
