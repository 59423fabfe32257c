/*
 * Decides by property name and the owner's class, base classes included, whether a property is
 * shown.
 */
#include "designer/KvDesignerFilter.h"

#include "platform/base/meta/KvMetaInfo.h"

#include <QtCore/QObject>

bool KvDesignerPropertyFilter(const QObject* owner, const KvPropInfo& info) {
  // Without an owner there is no class to test, so the property is shown.
  if (!owner) return true;
  const QByteArray& name = info.name;
  if (name == "Elements" && owner->inherits("TKvUIElement")) return false;
  if ((name == "ImagesString" || name == "LargeImagesString" || name == "Script") && owner->inherits("TKvUICustomPage"))
    return false;
  if (name == "ImagesString" && owner->inherits("TKvCustomImageComboBoxProperties")) return false;
  if ((name == "SQL" || name == "SQLText") && owner->inherits("TKvStatement")) return false;
  return true;
}
