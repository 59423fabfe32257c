#pragma once
// The edit value of the edit controls the editors layer makes: the property
// "EditValue" and the signal "EditValueChanged()". Controls without them are
// read and written through their user property (a plain Qt editor).

#include <QtCore/QObject>
#include <QtCore/QVariant>

#include <functional>

class QWidget;

namespace KvEditValue {
QVariant Get(const QObject* control);
void Set(QObject* control, const QVariant& value);
// Calls handler after each change of the value by the user; the connection
// lives as long as control and context do.
void OnChanged(QObject* control, QObject* context, std::function<void()> handler);
// A new edit control of the registered class; the platform's class-not-found
// error for a name that is not registered, and an error for a class that is
// not a control.
QWidget* Create(const QString& className, QWidget* parent);
// The edit control for a settings class ("TcxSpinEditProperties" gives a spin
// editor, whose settings are of that class). A registered control class is
// taken as it is; no name gives a text editor; a name that is not registered
// raises class-not-found.
QWidget* CreateForProperties(const QString& propertiesClassName, QWidget* parent);
}  // namespace KvEditValue
