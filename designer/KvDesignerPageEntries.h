#pragma once
// The add entries of the pages tab: one row per entry of the sub-menus
// "Nowa strona", "Nowy obiekt" and "Nowy widok" (menu path, entry caption,
// element class, caption of the new element, node image) and the step that
// follows the add: an editor class for an item, a scale type for a gauge
// scale, or a second element inside the first.

#include <QtCore/QString>

#include <vector>

struct KvPageAddEntry {
  enum class Step { None, EditPropertiesClass, ScaleType, Second };
  const char* action;   // action object name
  const char* menu;     // sub-menu path, '/' between levels
  const char* entry;    // entry caption
  const char* cls;      // element class
  const char* caption;  // caption of the new element
  int image = -1;
  Step step = Step::None;
  const char* value = nullptr;          // editor class, scale type, or second class
  const char* secondCaption = nullptr;  // Step::Second
};

const std::vector<KvPageAddEntry>& KvPageAddEntries();
