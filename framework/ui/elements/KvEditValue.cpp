/*
 * Reads, writes and watches the value of an edit control without knowing its class, and creates
 * such controls by class name. A property named EditValue is preferred; otherwise the property Qt
 * marks as the user property stands in. Controls with neither read as an invalid variant and
 * ignore writes.
 */
#include "framework/ui/elements/KvEditValue.h"

#include "framework/core/KvExceptions.h"
#include "framework/ui/editors/KvEditorChooser.h"
#include "platform/base/meta/KvClassRegistry.h"

#include <QtCore/QMetaMethod>
#include <QtCore/QMetaProperty>
#include <QtWidgets/QWidget>

#include <memory>

namespace {

// Connecting by QMetaMethod needs a real slot at the receiving end, so this object carries the
// handler and calls it from fire().
class Relay : public QObject {
  Q_OBJECT
 public:
  Relay(QObject* parent, std::function<void()> f) : QObject(parent), f_(std::move(f)) {}
 public slots:
  void fire() {
    if (f_) f_();
  }

 private:
  std::function<void()> f_;
};

}  // namespace

namespace KvEditValue {

QVariant Get(const QObject* control) {
  if (!control) return {};
  const QMetaObject* mo = control->metaObject();
  if (mo->indexOfProperty("EditValue") >= 0) return control->property("EditValue");
  const QMetaProperty user = mo->userProperty();
  return user.isValid() ? user.read(control) : QVariant();
}

void Set(QObject* control, const QVariant& value) {
  if (!control) return;
  const QMetaObject* mo = control->metaObject();
  if (mo->indexOfProperty("EditValue") >= 0) {
    control->setProperty("EditValue", value);
    return;
  }
  const QMetaProperty user = mo->userProperty();
  // A null value is written as a default value of the property's own type, for instance an empty
  // string for a QString property.
  if (user.isValid()) user.write(control, value.isNull() ? QVariant(user.metaType()) : value);
}

void OnChanged(QObject* control, QObject* context, std::function<void()> handler) {
  if (!control) return;
  const QMetaObject* mo = control->metaObject();
  int index = mo->indexOfSignal("EditValueChanged()");
  if (index < 0) {
    const QMetaProperty user = mo->userProperty();
    if (user.isValid() && user.hasNotifySignal()) index = user.notifySignalIndex();
  }
  // A control with no usable signal is left unconnected, and its handler is never called.
  if (index < 0) return;
  // The relay is a child of context, so the connection ends when context is destroyed.
  auto* relay = new Relay(context, std::move(handler));
  QObject::connect(control, mo->method(index), relay,
                   relay->metaObject()->method(relay->metaObject()->indexOfSlot("fire()")));
}

QWidget* Create(const QString& className, QWidget* parent) {
  // The pointer owns the new object until it proves to be a widget, so an object of the wrong
  // class is deleted when the exception leaves.
  std::unique_ptr<QObject> made(KvClassRegistry::Create(className, parent));
  auto* widget = qobject_cast<QWidget*>(made.get());
  if (!widget) throw EKvException(QStringLiteral("Klasa %1 nie jest kontrolką edycyjną").arg(className));
  made.release();
  widget->setParent(parent);
  return widget;
}

QWidget* CreateForProperties(const QString& propertiesClassName, QWidget* parent) {
  // The name may already be that of a widget class; it is then created directly, without asking
  // for the editor that belongs to a settings class.
  if (KvClassRegistry::InheritsFrom(propertiesClassName, QStringLiteral("QWidget")))
    return Create(propertiesClassName, parent);
  if (!propertiesClassName.isEmpty()) KvClassRegistry::Get(propertiesClassName);
  return Create(EditorClassNameForProperties(propertiesClassName), parent);
}

}  // namespace KvEditValue

#include "KvEditValue.moc"
