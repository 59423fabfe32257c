/*
 * Holds the settings of an editor kind and gathers their change signals into notifications for the
 * editors. Each Changed goes to noteChange, which emits PropertiesChanged at once or, inside a
 * BeginUpdate/EndUpdate bracket, leaves it pending for the closing EndUpdate. Assign walks the
 * published properties inside such a bracket, and CreateEditor uses it to fill a new editor. The
 * remaining methods give a grid the text and plain painting of a value.
 */
#include "platform/widgets/editors/TcxCustomEditProperties.h"

#include "platform/base/KvError.h"

#include "platform/base/KvVariant.h"
#include "platform/base/meta/KvClassRegistry.h"
#include "platform/base/meta/TCollection.h"
#include "platform/widgets/editors/TcxCustomEdit.h"

#include <QtCore/QMetaProperty>
#include <QtGui/QPainter>
#include <QtGui/QPalette>

TcxCustomEditProperties::TcxCustomEditProperties(QObject* owner) : TPersistent(owner) {
  connect(this, &TcxCustomEditProperties::Changed, this, &TcxCustomEditProperties::noteChange);
}

TcxCustomEditProperties::~TcxCustomEditProperties() = default;

void TcxCustomEditProperties::BeginUpdate() { ++updateCount_; }

void TcxCustomEditProperties::EndUpdate() {
  if (updateCount_ == 0) return;
  // Brackets nest: after two BeginUpdate calls the first EndUpdate leaves the count at 1 and stays
  // silent, the second emits if a change was noted.
  if (--updateCount_ == 0 && pending_) {
    pending_ = false;
    emit PropertiesChanged();
  }
}

void TcxCustomEditProperties::noteChange() {
  if (updateCount_ > 0) {
    pending_ = true;
    return;
  }
  emit PropertiesChanged();
}

bool TcxCustomEditProperties::ImmediatePost() const {
  const QVariant v = property("ImmediatePost");
  return v.isValid() && v.toBool();
}

void TcxCustomEditProperties::Assign(const QObject* source) {
  if (!source || !(source->metaObject()->inherits(metaObject()) || metaObject()->inherits(source->metaObject())))
    RaiseAssignError(source, this);
  BeginUpdate();
  try {
    const QMetaObject* mo = metaObject();
    for (int i = 0; i < mo->propertyCount(); ++i) {
      const QMetaProperty p = mo->property(i);
      if (qstrcmp(p.name(), "objectName") == 0 || !AssignsProperty(p.name())) continue;
      // Looked up by name because an ancestor as source lacks some of these settings; those keep
      // their present values.
      const int si = source->metaObject()->indexOfProperty(p.name());
      if (si < 0) continue;
      const QVariant v = source->metaObject()->property(si).read(source);
      // A nested settings object is copied by content into the one held here, as writing the
      // pointer would make both owners share it.
      if (v.metaType().flags() & QMetaType::PointerToQObject) {
        auto* mine = qobject_cast<TPersistent*>(p.read(this).value<QObject*>());
        QObject* theirs = v.value<QObject*>();
        if (mine && theirs) mine->Assign(theirs);
        continue;
      }
      if (p.isWritable()) p.write(this, v);
    }
  } catch (...) {
    // Without this the count would stay above 0 after a failure and PropertiesChanged would stay
    // held back.
    EndUpdate();
    throw;
  }
  EndUpdate();
}

bool TcxCustomEditProperties::AssignsProperty(const char*) const { return true; }

QString TcxCustomEditProperties::EditorClassName() const {
  QString name = QString::fromLatin1(metaObject()->className());
  if (name.endsWith(QLatin1String("Properties"))) name.chop(10);
  return name;
}

TcxCustomEdit* TcxCustomEditProperties::CreateEditor(QWidget* parent) const {
  QObject* made = KvClassRegistry::Create(EditorClassName(), parent);
  auto* edit = qobject_cast<TcxCustomEdit*>(made);
  if (!edit) {
    // An object of another class is of no use to the caller, who gets only null, so it is freed
    // here.
    delete made;
    return nullptr;
  }
  edit->Properties()->Assign(this);
  return edit;
}

QString TcxCustomEditProperties::GetDisplayText(const QVariant& value) const {
  if (!value.isValid() || kvIsNull(value)) return QString();
  return kvVarToStr(value);
}

bool TcxCustomEditProperties::ReadRecordValue(const KvField*, QVariant&) const { return false; }
bool TcxCustomEditProperties::WriteRecordValue(KvField*, const QVariant&) const { return false; }
bool TcxCustomEditProperties::ShowsFieldText(const KvField* field) const {
  QVariant unused;
  // Only the answer matters here; the value read is dropped.
  return field && ReadRecordValue(field, unused);
}

void TcxCustomEditProperties::PaintValue(QPainter* painter, const QRect& rect, const QVariant& value,
                                         const QPalette& palette, bool selected) const {
  QString text;
  try {
    text = GetDisplayText(value);
  } catch (const EKvError&) {
    // A value the settings cannot show (a key of the wrong shape) paints empty.
  }
  painter->save();
  painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
  painter->drawText(rect.adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
  painter->restore();
}
