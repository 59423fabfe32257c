/*
 * Edits the XML of an item's editor settings through a real editor control. The constructor
 * creates the control, streams the XML into its settings object and points the inspector at that
 * same object, so grid edits land directly in what Accept later streams out. The stored text
 * changes only in Accept, which is why cancelling gives back the original.
 */
#include "designer/TKvSchemaEditorPropertiesEditorForm.h"

#include "designer/KvDesignerFilter.h"
#include "framework/core/xml/TKvXMLStreamer.h"
#include "framework/ui/elements/KvEditValue.h"
#include "platform/widgets/propertygrid/KvPropertyGrid.h"

#include <QtCore/QMetaObject>
#include <QtWidgets/QPushButton>

#include <exception>

namespace {

// Looks the method up by its full signature, so "BeginUpdate" is searched as "BeginUpdate()". An
// object without it is left alone instead of drawing a warning from Qt.
void invokeIfPresent(QObject* o, const char* method) {
  if (o->metaObject()->indexOfMethod(QByteArray(method) + "()") >= 0) QMetaObject::invokeMethod(o, method);
}

}  // namespace

// Only passwordchar stands in both lists: images and largeimages are skipped on reading alone,
// listsource and the rest of the other list on writing alone.
const QStringList& TKvSchemaEditorPropertiesEditorForm::ReadIgnored() {
  static const QStringList names = {QStringLiteral("passwordchar"), QStringLiteral("images"),
                                    QStringLiteral("largeimages")};
  return names;
}

const QStringList& TKvSchemaEditorPropertiesEditorForm::WriteIgnored() {
  static const QStringList names = {QStringLiteral("passwordchar"),   QStringLiteral("listsource"),
                                    QStringLiteral("listfielditem"),  QStringLiteral("view"),
                                    QStringLiteral("listfieldnames"), QStringLiteral("RepositoryItem")};
  return names;
}

TKvSchemaEditorPropertiesEditorForm::TKvSchemaEditorPropertiesEditorForm(QWidget* owner, const QString& propertiesClass,
                                                                         const QString& editProperties)
    : TKvBaseForm(QStringLiteral("KvSchemaEditorPropertiesEditorForm"), owner), propertiesClass_(propertiesClass),
      editProperties_(editProperties) {
  setWindowTitle(QStringLiteral("Properties Editor"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
  resize(462, 419);

  // A bar item already names a settings class; a button-row item names its
  // control class, whose settings class carries the suffix.
  const QString settingsClass = propertiesClass.endsWith(QLatin1String("Properties"))
                                    ? propertiesClass
                                    : propertiesClass + QStringLiteral("Properties");
  // "TcxCheckBox" asks for "TcxCheckBoxProperties" here; a name that already ends in the suffix is
  // passed unchanged.
  try {
    editItem_ = KvEditValue::CreateForProperties(settingsClass, this);
  } catch (const std::exception&) {
    // A name the mapping does not know gives a plain text editor.
    editItem_ = KvEditValue::CreateForProperties(QString(), this);
  }
  editItem_->setObjectName(QStringLiteral("FEditItem"));
  editItem_->setGeometry(8, 30, 100, editItem_->sizeHint().height());

  // Blank XML leaves the new control with its default settings.
  if (!editProperties.trimmed().isEmpty())
    if (QObject* properties = ActiveProperties()) {
      invokeIfPresent(properties, "BeginUpdate");
      try {
        TKvXMLStreamer streamer(nullptr, ReadIgnored());
        streamer.FromXml(properties, editProperties.toUtf8());
      } catch (...) {
        // The update is closed on the failing path as well, so the settings object does not stay
        // locked in it.
        invokeIfPresent(properties, "EndUpdate");
        throw;
      }
      invokeIfPresent(properties, "EndUpdate");
    }

  inspector_ = new KvPropertyGrid(this);
  inspector_->setObjectName(QStringLiteral("cxrtti1"));
  inspector_->SetPropertyFilter(&KvDesignerPropertyFilter);
  inspector_->SetShownObject(ActiveProperties());
  // The grid writes to the settings object, so the control is told to repaint. As the connection's
  // context it also ends the connection when destroyed.
  connect(inspector_, &KvPropertyGrid::PropertyChanged, editItem_, [this] { editItem_->update(); });

  ok_ = new QPushButton(QStringLiteral("OK"), this);
  ok_->setObjectName(QStringLiteral("cxbtn1"));
  cancel_ = new QPushButton(QStringLiteral("Anuluj"), this);
  cancel_->setObjectName(QStringLiteral("cxbtn2"));
  connect(ok_, &QPushButton::clicked, this, [this] { Accept(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
}

// Gives the object held in the control's "Properties" property, or the control itself when there
// is none. Reading, inspecting and writing all come through here, so they work on the same object.
QObject* TKvSchemaEditorPropertiesEditorForm::ActiveProperties() const {
  if (!editItem_) return nullptr;
  if (editItem_->metaObject()->indexOfProperty("Properties") >= 0)
    if (auto* p = editItem_->property("Properties").value<QObject*>()) return p;
  return editItem_;
}

void TKvSchemaEditorPropertiesEditorForm::resizeEvent(QResizeEvent* event) {
  TKvBaseForm::resizeEvent(event);
  if (!inspector_ || !ok_ || !cancel_) return;
  // At the initial width of 462 the inspector starts at 186, clear of the editor (8 to 108) and of
  // the buttons (8 to 83 and 91 to 166).
  inspector_->setGeometry(width() - 276, 0, 276, height());
  const int buttonHeight = ok_->sizeHint().height();
  ok_->setGeometry(8, height() - buttonHeight - 8, 75, buttonHeight);
  cancel_->setGeometry(8 + 75 + 8, height() - buttonHeight - 8, 75, buttonHeight);
}

void TKvSchemaEditorPropertiesEditorForm::Accept() {
  TKvXMLStreamer streamer(nullptr, WriteIgnored());
  // If streaming throws, the old text is kept and the window stays open.
  editProperties_ = QString::fromUtf8(streamer.ToXml(ActiveProperties()));
  setModalResult(mrOk);
}
