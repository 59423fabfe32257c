#pragma once
// Images of the shared GUI image list by index, for the designer's windows
// (an empty icon for a negative index).

#include <QtGui/QIcon>

QIcon KvDesignerIcon(int index);
