/*
 * Supplies the shared behaviour of cell editor settings and the fallbacks for a kind that
 * overrides nothing: a value is shown as plain text and its editor is chosen by the field's type.
 * Setters go through change(), which emits changed() at once or, inside a beginUpdate/endUpdate
 * bracket, leaves that to the closing endUpdate. The text kind starts from the same default editor
 * and lays its own limits over it.
 */
#include "platform/widgets/grid/KvGridEditProperties.h"

#include "platform/base/KvVariant.h"
#include "platform/db/dataset/KvField.h"
#include "platform/widgets/grid/KvGridEditors.h"

#include <QtGui/QPainter>
#include <QtGui/QPalette>
#include <QtWidgets/QLineEdit>

KvGridEditProperties::KvGridEditProperties(QObject* parent) : QObject(parent) {}
KvGridEditProperties::~KvGridEditProperties() = default;

void KvGridEditProperties::endUpdate() {
  // Brackets nest: after two beginUpdate calls and a change, the first endUpdate leaves m_update
  // at 1 and the second emits. A surplus call is ignored, so the counter never goes negative.
  if (m_update > 0 && --m_update == 0 && m_pending) {
    // Cleared before the signal, so a slot that opens its own bracket does not inherit this
    // change.
    m_pending = false;
    emit changed();
  }
}

void KvGridEditProperties::change() {
  if (m_update > 0) {
    m_pending = true;
    return;
  }
  emit changed();
}

void KvGridEditProperties::setReadOnly(bool b) {
  if (b == m_readOnly) return;
  m_readOnly = b;
  change();
}

void KvGridEditProperties::setImmediatePost(bool b) {
  if (b == m_immediatePost) return;
  m_immediatePost = b;
  change();
}

QString KvGridEditProperties::displayText(const QVariant& value) const {
  return kvIsNull(value) || !value.isValid() ? QString() : kvVarToStr(value);
}

bool KvGridEditProperties::ownsDisplayText(const KvField*) const { return false; }
QVariant KvGridEditProperties::editorValue(const KvField*, const QVariant& cellValue) const { return cellValue; }
bool KvGridEditProperties::writeValue(KvField*, const QVariant&) const { return false; }

void KvGridEditProperties::paintValue(QPainter& painter, const QRect& rect, const QVariant& value,
                                      const QPalette& palette, bool) const {
  painter.save();
  painter.setPen(palette.color(QPalette::Text));
  painter.drawText(rect, Qt::AlignVCenter | Qt::AlignLeft,
                   painter.fontMetrics().elidedText(displayText(value), Qt::ElideRight, rect.width()));
  painter.restore();
}

QPalette KvGridEditProperties::cellPalette(const QPalette& base, const QColor& text, const QColor& background) {
  QPalette p = base;
  for (auto role : {QPalette::Text, QPalette::WindowText, QPalette::HighlightedText}) p.setColor(role, text);
  p.setColor(QPalette::Window, background);
  return p;
}

QWidget* KvGridEditProperties::createInplaceEditor(QWidget* parent, const KvField* field) const {
  return kvCreateDefaultEditor(parent, field);
}

QWidget* KvGridTextEditProperties::createInplaceEditor(QWidget* parent, const KvField* field) const {
  QWidget* w = kvCreateDefaultEditor(parent, field);
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    // Zero and an empty mask keep what the default editor took from the field; a positive length
    // replaces the field's size.
    if (m_maxLength > 0) e->setMaxLength(m_maxLength);
    if (!m_editMask.isEmpty()) e->setInputMask(m_editMask);
    e->setReadOnly(readOnly());
  }
  return w;
}
