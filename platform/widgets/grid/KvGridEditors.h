#pragma once
// The default in-place editors by field type: text (with the field's edit
// mask), exact decimals (typed as text, never through a double), date,
// time, check box and memo; and how a value goes in and out of them.

#include <QtCore/QVariant>

class QWidget;
class KvField;
class KvGridColumn;
class KvGridEditProperties;

QWidget* kvCreateDefaultEditor(QWidget* parent, const KvField* field);
// Puts the field's value (edit text for text editors) into the editor.
void kvSetEditorValue(QWidget* editor, const QVariant& value, const QString& editText);
// What the editor holds: a QString means "set as text", anything else is a
// value. An editor kind first takes the input still pending in it.
QVariant kvEditorValue(QWidget* editor);
// What paints the column's cells other than as text: its editor kind when
// that paints values, a check box for a Boolean field without a kind;
// nullptr: the grid writes the cell's text.
const KvGridEditProperties* kvCellPainter(const KvGridColumn* column);
