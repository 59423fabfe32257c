#pragma once
// Applies an editor's stored settings (an XML document of the definition
// streamer) to its properties object.

#include <QtCore/QString>
#include <QtCore/QStringList>

class QObject;

// Properties a stored editor document may name but that are never read from
// it (they refer to objects of the running program).
const QStringList& KvEditPropertiesIgnored();

// Inside the object's update bracket (its BeginUpdate/EndUpdate, when it has
// them): reads a non-blank document into the object, then sets its
// "ImmediatePost" property true when it has one. Read errors propagate after
// the bracket is closed.
void LoadEditPropertiesXML(const QString& xml, QObject* properties);
