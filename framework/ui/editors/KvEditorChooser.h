#pragma once
// Choosing the editor class for a field or for an editor-settings class, and
// the designer's list entry for a definition item.

#include <QtCore/QString>

class QListWidget;
class QListWidgetItem;
class QMetaObject;
class QObject;
class TKvCustomField;

// The stand-alone editor class of a settings class (exact name; any other
// name, the empty one included, gives the text edit). A chosen class that
// is not registered raises the registry's class-not-found error.
QString EditorClassNameForProperties(const QString& propertiesClassName);
const QMetaObject* EditorClassForProperties(const QString& propertiesClassName);

// The data-aware editor class of a field: by its settings class when it names
// one, else by its data type. Both are read through the field, so a field
// tied to a dictionary entry answers with the entry's values.
QString DBEditorClassNameForField(const TKvCustomField* field);
const QMetaObject* DBEditorClassForField(const TKvCustomField* field);

// The item data role that marks the list entry shown as the drop target.
inline constexpr int kvDropTargetRole = 0x0100 + 77;

// Adds an entry with the caption, the definition item as its data and the
// image index (Qt::UserRole + 1), and makes it the drop target and the
// current entry.
QListWidgetItem* AddListItem(QListWidget* list, QObject* item, const QString& caption, int imageIndex);
