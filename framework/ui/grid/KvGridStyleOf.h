#pragma once
// The looks a grid paints with, from the styles of the definition (the style
// manager's named styles) and the shared named styles of every window.

#include "platform/widgets/grid/KvGridStyles.h"

class QObject;
class QString;
class TKvStyle;
struct KvGuiStyle;

// The values the style assigns (colour, text colour, font).
KvGridStyle kvGridStyleOf(const TKvStyle* style);
KvGridStyle kvGridStyleOf(const KvGuiStyle* style);
// A shared style by name ("cxsHeader"); empty for an unknown name.
KvGridStyle kvGridStyleNamed(const QString& name);
// A style object handed to a view: a definition style, its script-side
// display style, or an object named after a shared style.
KvGridStyle kvGridStyleOfObject(const QObject* style);
