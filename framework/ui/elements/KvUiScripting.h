#pragma once
// How elements reach the script of the page form that shows them: the form
// that contains an object is the nearest ancestor that is a page or a
// scripted object (docked page forms are not windows), and its scripting
// provider answers the elements' calls.

#include "framework/core/IKvScriptingProvider.h"

#include <QtCore/QObject>

namespace KvUiScripting {
// The nearest object from `object` upwards (itself included) that implements
// IKvPage or IKvScriptedObject; nullptr when none.
QObject* FormOf(const QObject* object);
// The scripting provider of the form, when it is a scripted object that has one.
IKvScriptingProvider* ProviderOf(QObject* form);
}  // namespace KvUiScripting
