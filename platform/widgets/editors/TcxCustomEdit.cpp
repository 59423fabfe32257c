/*
 * Keeps one value in step with a Qt control and, for data-aware editors, with a dataset field. A
 * program's change enters through SetEditValue and is shown in the control; a user's change enters
 * through ControlEdited, is read with ControlValue and marks the editor modified. Both end in
 * setValue, which notifies only about real changes. Modified data is posted by PostEditValue, on
 * focus loss or at once with ImmediatePost. The showing_ flag separates the two directions: while
 * it is set, signals from the control are not taken for user input. Init must run before
 * InitDataBinding.
 */
#include "platform/widgets/editors/TcxCustomEdit.h"

#include "platform/base/KvError.h"
#include "platform/base/KvUiService.h"
#include "platform/db/dataset/KvDataSetError.h"
#include "platform/base/KvVariant.h"
#include "platform/widgets/editors/KvEditDataBinding.h"
#include "platform/widgets/editors/TcxCustomEditProperties.h"

#include <QtCore/QEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyle>

namespace {

bool sameValue(const QVariant& a, const QVariant& b) {
  const bool an = !a.isValid() || kvIsNull(a), bn = !b.isValid() || kvIsNull(b);
  if (an || bn) return an == bn;
  return a == b && a.metaType() == b.metaType();
}

}  // namespace

// An owner that is not a widget gives no parent, so it does not delete the editor.
TcxCustomEdit::TcxCustomEdit(QObject* owner) : QWidget(qobject_cast<QWidget*>(owner)), value_(kvNull()) {}

TcxCustomEdit::~TcxCustomEdit() {
  // The binding goes while the editor's members and control still exist; the child widgets are
  // deleted later, by ~QWidget.
  delete binding_;
  binding_ = nullptr;
}

// Must be called from the concrete constructor, since it calls the virtual methods. The settings
// are stored before CreateControl so that it can read them, and the control before
// ApplyProperties, which does nothing without one.
void TcxCustomEdit::Init(TcxCustomEditProperties* properties) {
  properties_ = properties;
  properties_->setParent(this);
  control_ = CreateControl();
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(control_);
  setFocusProxy(control_);
  control_->installEventFilter(this);
  connect(properties_, &TcxCustomEditProperties::PropertiesChanged, this, &TcxCustomEdit::ApplyProperties);
  ApplyProperties();
  showValueSafely(value_);
}

// When the value cannot be shown only the display becomes empty; value_ keeps the original.
void TcxCustomEdit::showValueSafely(const QVariant& value) {
  showing_ = true;
  try {
    ShowValue(value);
  } catch (const EKvError&) {
    // A value the control cannot show (text in a date edit) shows as empty.
    ShowValue(kvNull());
  }
  showing_ = false;
}

void TcxCustomEdit::InitDataBinding() {
  binding_ = new KvEditDataBinding(this);
  // The control was set up as a stand-alone one; with a binding, CanModify now has a say.
  UpdateReadOnly();
}

// Runs on every PropertiesChanged. The value is shown again afterwards because the settings can
// change how it is formatted.
void TcxCustomEdit::ApplyProperties() {
  if (!control_) return;
  showing_ = true;
  ApplyControlProperties();
  showing_ = false;
  showValueSafely(value_);
  UpdateReadOnly();
}

bool TcxCustomEdit::IsEditable() const {
  if (properties_ && properties_->ReadOnly()) return false;
  return !binding_ || binding_->CanModify();
}

void TcxCustomEdit::UpdateReadOnly() {
  if (control_) SetControlReadOnly(!IsEditable());
}

void TcxCustomEdit::SetControlReadOnly(bool readOnly) {
  // A control with a readOnly property stays enabled, so its text can still be selected and
  // copied; others can only be disabled.
  if (control_->metaObject()->indexOfProperty("readOnly") >= 0) control_->setProperty("readOnly", readOnly);
  else control_->setEnabled(!readOnly);
}

void TcxCustomEdit::SetEditValue(const QVariant& value) {
  // Cleared before setValue so that change handlers already see an unmodified editor.
  // PostEditValue therefore does not write a value set by the program.
  modified_ = false;
  setValue(value, false);
}

void TcxCustomEdit::setValue(const QVariant& value, bool fromControl) {
  const QVariant v = value.isValid() ? value : kvNull();
  const bool changed = !sameValue(v, value_);
  value_ = v;
  // The control is refreshed even when the value is unchanged, which discards text that differs
  // from it. A value coming from the control is not shown again, as that would reformat the line
  // under the user's cursor.
  if (!fromControl && control_) {
    showValueSafely(value_);
  }
  if (changed) {
    emit EditValueChanged();
    if (OnEditValueChanged) OnEditValueChanged(this);
    if (properties_ && properties_->OnEditValueChanged) properties_->OnEditValueChanged(this);
  }
}

QString TcxCustomEdit::Text() const { return properties_ ? properties_->GetDisplayText(value_) : QString(); }

void TcxCustomEdit::StoreControlValue(const QVariant& value) { setValue(value, true); }

void TcxCustomEdit::ControlEdited() {
  if (showing_) return;
  // The control changed although editing is not allowed, so the stored value is put back.
  if (!IsEditable()) {
    showValueSafely(value_);
    return;
  }
  // Read before edit() is called, since a redraw could replace the control's content. If the edit
  // is refused, the old value is shown and modified_ stays as it was.
  const QVariant v = ControlValue();
  if (binding_ && !binding_->editing()) {
    // Starting the edit may redraw the record: keep what the user typed.
    showing_ = true;
    const bool ok = binding_->edit();
    showing_ = false;
    if (!ok) {
      showValueSafely(value_);
      return;
    }
  }
  modified_ = true;
  setValue(v, true);
  if (OnChange) OnChange(this);
  if (properties_ && properties_->OnChange) properties_->OnChange(this);
  if (binding_ && properties_ && properties_->ImmediatePost()) postReportingErrors();
}

// For calls from event handlers, which an exception must not leave. After a failure modified_ is
// still set, so the next focus loss tries again.
void TcxCustomEdit::postReportingErrors() {
  try {
    PostEditValue();
  } catch (const EKvError& e) {
    KvUiService::instance().showError(e.message());
  } catch (const EKvAbort&) {
    // refused on purpose: the editor keeps the value
  }
}

// The value takes the same way as typing, so what is stored is what the control gives back: a text
// edit handed the number 5 stores the string "5". True means the value was offered, not that the
// binding agreed to start an edit.
bool TcxCustomEdit::EditByUser(const QVariant& value) {
  if (!IsEditable()) return false;
  showValueSafely(value.isValid() ? value : kvNull());
  ControlEdited();
  return true;
}

void TcxCustomEdit::PostEditValue() {
  // Comes before the test, because committing pending text may be what sets modified_.
  CommitPendingInput();
  if (!binding_ || !modified_) return;
  if (binding_->StoreValue()) modified_ = false;
}

bool TcxCustomEdit::DroppedDown() const {
  // A popup counts as the editor's own when the editor is among its parents; one opened by another
  // widget is ignored.
  for (QWidget* w = QApplication::activePopupWidget(); w; w = w->parentWidget())
    if (w == this) return true;
  return false;
}

void TcxCustomEdit::CloseDropDown() {
  if (DroppedDown()) QApplication::activePopupWidget()->close();
}

bool TcxCustomEdit::ValidateEdit(bool raiseException) {
  QVariant display = value_;
  QString errorText;
  bool error = false;
  if (properties_ && properties_->OnValidate) properties_->OnValidate(this, display, errorText, error);
  // The handler receives a copy of the value and may change it. The replacement is entered even
  // when the handler also reports an error.
  if (!sameValue(display, value_) && IsEditable()) EditByUser(display);
  validationError_ = error ? (errorText.isEmpty() ? QStringLiteral("Nieprawidłowa wartość") : errorText) : QString();
  if (control_) control_->setToolTip(validationError_);
  const bool showMark =
      error && properties_ && (properties_->ValidationOptions() & KvEditValidation::ShowErrorIcon);
  // The mark is created at the first error that needs it and then only shown or hidden.
  if (showMark && !errorMark_) {
    errorMark_ = new QLabel(this);
    errorMark_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(16, 16));
    layout()->addWidget(errorMark_);
  }
  if (errorMark_) {
    errorMark_->setToolTip(validationError_);
    errorMark_->setVisible(showMark);
  }
  // Thrown last, so the tool tip and mark are already up to date when the caller catches it.
  if (error && raiseException) throw EKvError(validationError_);
  return !error;
}

void TcxCustomEdit::SetDisabledBorderless(bool value) {
  disabledBorderless_ = value;
  applyFrame();
}

void TcxCustomEdit::SetFocusedHotTrack(bool value) {
  focusedHotTrack_ = value;
  applyHotTrack();
}

void TcxCustomEdit::applyFrame() {
  if (!control_) return;
  // A line, spin or combo control has a frame switch; a text area is a QFrame.
  const bool hasSwitch = control_->metaObject()->indexOfProperty("frame") >= 0;
  auto* frame = qobject_cast<QFrame*>(control_);
  if (!hasSwitch && !frame) return;
  // The original frame is saved only once. Reading it again while the frame is hidden would save
  // the hidden state, and enabling the editor could not bring the frame back.
  if (!controlFrame_.isValid())
    controlFrame_ = hasSwitch ? control_->property("frame") : QVariant(int(frame->frameShape()));
  const bool hide = disabledBorderless_ && !isEnabled();
  if (hasSwitch) control_->setProperty("frame", hide ? false : controlFrame_.toBool());
  else frame->setFrameShape(hide ? QFrame::NoFrame : QFrame::Shape(controlFrame_.toInt()));
}

void TcxCustomEdit::applyHotTrack() {
  if (!control_) return;
  const bool on = focusedHotTrack_ && control_->hasFocus();
  if (control_->testAttribute(Qt::WA_Hover) == on) return;
  control_->setAttribute(Qt::WA_Hover, on);
  control_->update();
}

void TcxCustomEdit::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Without the option the frame never depends on the enabled state, so there is nothing to
  // update.
  if (event->type() == QEvent::EnabledChange && disabledBorderless_) applyFrame();
}

bool TcxCustomEdit::eventFilter(QObject* watched, QEvent* event) {
  if (watched == control_ && event->type() == QEvent::MouseButtonDblClick && OnDblClick) OnDblClick(this);
  if (watched == control_ && focusedHotTrack_ &&
      (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
    applyHotTrack();
  if (watched == control_ && event->type() == QEvent::FocusOut) {
    // Leaving the control ends the typing, so pending text is committed first and then posted if
    // modified. The event itself is not consumed.
    CommitPendingInput();
    if (modified_) postReportingErrors();
  }
  return QWidget::eventFilter(watched, event);
}
