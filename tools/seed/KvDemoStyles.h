#pragma once
// The display styles of the demo application, held by the style manager and
// stored with the whole-schema row: "Wyróżnienie" (navy text) shows the
// contractors' names in their list.

#include <QtCore/QString>

namespace KvDemoStyles {

// The style the contractors' name column shows its cells in.
QString Emphasis();

// Adds the demo's styles the style manager lacks and gives them the seed's
// values; a style already as the seed defines it is left untouched.
void Ensure();

}  // namespace KvDemoStyles
