#pragma once
// How elements reach the script of the page form that shows them: the form
// that contains an object is the nearest ancestor that is a page or a
// scripted object (docked page forms are not windows; a layout item counts
// from the layout control that holds it), and its scripting provider answers
// the elements' calls. The one way to find the form of a composed object.

#include "framework/core/IKvScriptingProvider.h"

#include <QtCore/QObject>

namespace KvUiScripting {
// The nearest object from `object` upwards (itself included) that implements
// IKvPage or IKvScriptedObject, going from a layout item to its layout
// control; nullptr when none.
QObject* FormOf(const QObject* object);
// The scripting provider of the form, when it is a scripted object that has one.
IKvScriptingProvider* ProviderOf(QObject* form);
}  // namespace KvUiScripting
