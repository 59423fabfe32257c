/*
 * Takes icons from the GUI data module, or from a static list without one.
 */
#include "designer/KvDesignerIcons.h"

#include "framework/ui/gui/TkvGUIDataModule.h"

QIcon KvDesignerIcon(int index) {
  if (index < 0) return {};
  if (TkvGUIDataModule* dm = kvGUIDataModule()) return dm->Images().Icon(index);
  static KvGuiImageList images;
  return images.Icon(index);
}
