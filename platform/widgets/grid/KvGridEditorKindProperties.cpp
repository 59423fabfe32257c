/*
 * Adapts the settings object of an editor kind to the interface the grid's columns use. Text,
 * painting and record access are forwarded to the settings, and their change signal is passed on
 * as this object's own. For editing, the settings create a new editor, whose own properties then
 * receive the column's read-only state and event handlers before it is returned.
 */
#include "platform/widgets/grid/KvGridEditorKindProperties.h"

#include "platform/base/meta/KvClassRegistry.h"
#include "platform/widgets/editors/TcxCustomEdit.h"
#include "platform/widgets/editors/TcxCustomEditProperties.h"

#include <QtCore/QPointer>
#include <QtWidgets/QAbstractScrollArea>

KvGridEditorKindProperties::KvGridEditorKindProperties(TcxCustomEditProperties* settings, QObject* parent)
    : KvGridEditProperties(parent), m_settings(settings) {
  // Qt's parent ownership deletes the settings together with this object, so the raw pointer stays
  // valid for its lifetime.
  m_settings->setParent(this);
  // Going through change() lets a beginUpdate bracket on this object also merge changes made
  // directly on the settings.
  connect(m_settings, &TcxCustomEditProperties::PropertiesChanged, this, [this] { change(); });
}

KvGridEditorKindProperties::~KvGridEditorKindProperties() = default;

std::unique_ptr<KvGridEditorKindProperties> KvGridEditorKindProperties::create(const QString& className) {
  const QMetaObject* mo = KvClassRegistry::Find(className);
  // The name must be known, belong to an editor kind and be creatable. Otherwise the null result
  // lets the caller try another source of properties.
  if (!mo || !mo->inherits(&TcxCustomEditProperties::staticMetaObject) || !KvClassRegistry::CanCreate(className))
    return nullptr;
  auto* settings = qobject_cast<TcxCustomEditProperties*>(KvClassRegistry::Create(className));
  if (!settings) return nullptr;
  return std::make_unique<KvGridEditorKindProperties>(settings);
}

QString KvGridEditorKindProperties::className() const { return QString::fromLatin1(m_settings->metaObject()->className()); }

QString KvGridEditorKindProperties::displayText(const QVariant& value) const { return m_settings->GetDisplayText(value); }

bool KvGridEditorKindProperties::ownsDisplayText(const KvField* field) const {
  return !m_settings->ShowsFieldText(field);
}

QVariant KvGridEditorKindProperties::editorValue(const KvField* field, const QVariant& cellValue) const {
  QVariant v;
  // The value read is used only when the kind reports success; without a field, or when it
  // declines, the cell's value stands.
  return field && m_settings->ReadRecordValue(field, v) ? v : cellValue;
}

bool KvGridEditorKindProperties::writeValue(KvField* field, const QVariant& value) const {
  return field && m_settings->WriteRecordValue(field, value);
}

bool KvGridEditorKindProperties::paintsValue() const { return m_settings->PaintsValue(); }

void KvGridEditorKindProperties::paintValue(QPainter& painter, const QRect& rect, const QVariant& value,
                                            const QPalette& palette, bool selected) const {
  try {
    m_settings->PaintValue(&painter, rect, value, palette, selected);
  } catch (const std::exception&) {
    // A value the kind cannot show paints nothing; painting never raises.
  }
}

QWidget* KvGridEditorKindProperties::createInplaceEditor(QWidget* parent, const KvField*) const {
  TcxCustomEdit* edit = m_settings->CreateEditor(parent);
  if (!edit) return nullptr;
  TcxCustomEditProperties* own = edit->Properties();
  // The column's read-only state and events reach the editor's copy.
  own->SetReadOnly(readOnly() || m_settings->ReadOnly());
  // Both handlers are copied first because the assignment below replaces the editor's own. A click
  // then runs the editor's handler, the settings' handler and the column's, in that order.
  const auto kindClick = own->OnButtonClick;
  const auto settingsClick = m_settings->OnButtonClick;
  // The editor does not belong to this object, so a click may come after the column's properties
  // are gone; the guarded pointer then skips the last step.
  const QPointer<const KvGridEditorKindProperties> self(this);
  own->OnButtonClick = [kindClick, settingsClick, self, edit](QObject* sender, int index) {
    if (kindClick) kindClick(sender, index);
    if (settingsClick) settingsClick(sender, index);
    if (self && self->OnButtonClick) self->OnButtonClick(edit, index);
  };
  own->OnValidate = m_settings->OnValidate;
  // The editor's host is the view whose viewport holds it.
  auto* area = qobject_cast<QAbstractScrollArea*>(parent ? parent->parentWidget() : nullptr);
  // When the parent is a scroll area's viewport, the owner is the scroll area itself; any other
  // parent is its own owner.
  edit->SetInplaceOwner(area && area->viewport() == parent ? static_cast<QObject*>(area) : parent);
  return edit;
}
