#pragma once
// Base of every editor control: a frame around one Qt control, its settings
// object (Properties), its value (EditValue) and, for the data-aware kinds,
// the binding to a dataset field. A concrete editor creates its settings and
// control in its constructor (Init) and says how a value is shown in the
// control and read back from it.

#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

#include <functional>

class KvEditDataBinding;
class QLabel;
class TcxCustomEditProperties;

class TcxCustomEdit : public QWidget {
  Q_OBJECT
  Q_PROPERTY(TcxCustomEditProperties* Properties READ Properties)
  Q_PROPERTY(QVariant EditValue READ EditValue WRITE SetEditValue NOTIFY EditValueChanged)
  Q_PROPERTY(QString Text READ Text)

 public:
  explicit TcxCustomEdit(QObject* owner = nullptr);
  ~TcxCustomEdit() override;

  TcxCustomEditProperties* Properties() const { return properties_; }
  TcxCustomEditProperties* ActiveProperties() const { return properties_; }
  // The Qt control inside the frame.
  QWidget* Control() const { return control_; }
  // The binding of a data-aware editor; nullptr for the stand-alone kinds.
  KvEditDataBinding* DataBinding() const { return binding_; }

  // The value edited; Null when empty.
  QVariant EditValue() const { return value_; }
  void SetEditValue(const QVariant& value);
  // The value as its settings show it.
  QString Text() const;
  // Whether the user can change the value now (settings and binding).
  bool IsEditable() const;
  // Whether the value was changed by the user since it was shown.
  bool EditModified() const { return modified_; }
  // Writes a changed value into the bound field (data-aware kinds); raises
  // the field's error.
  void PostEditValue();
  // Makes what the user typed and has not yet committed the value (an
  // editor that takes typed text only when the typing ends); a host calls it
  // before it reads EditValue.
  virtual void CommitPendingInput() {}
  // Puts a value into the control as if the user had entered it (a grid's
  // in-place editor receiving a pasted or chosen value); false when the
  // editor is read-only.
  bool EditByUser(const QVariant& value);

  // Called after the value changed, by the user or by the program.
  std::function<void(QObject* sender)> OnEditValueChanged;
  // Called when the user changes the value.
  std::function<void(QObject* sender)> OnChange;

  // The view, grid or filter condition an in-place editor works in (set by
  // the host that created it); nullptr for a stand-alone editor.
  QObject* InplaceOwner() const { return inplaceOwner_; }
  void SetInplaceOwner(QObject* owner) { inplaceOwner_ = owner; }

  // --- what a form that hosts the editor asks of it
  // Enter belongs to the editor (a new line in a memo) instead of moving on.
  virtual bool WantsReturnKey() const { return false; }
  // A drop-down window of the editor (list, calendar) is open; closes it.
  virtual bool DroppedDown() const;
  virtual void CloseDropDown();
  // Shows or hides the buttons of the editor's settings (kinds with buttons
  // apply it).
  virtual void SetButtonsVisible(bool visible) { buttonsVisible_ = visible; }
  bool ButtonsVisible() const { return buttonsVisible_; }
  // Runs the settings' OnValidate on the current value: a value it hands
  // back is put into the editor as the user's, an error is shown (tool tip,
  // and the error mark with the show-error-icon option) until the next
  // successful validation. True when valid; with raiseException an error
  // raises EKvError with its text instead.
  bool ValidateEdit(bool raiseException);
  // The error of the last validation, empty when valid.
  QString ValidationError() const { return validationError_; }
  // The error mark shown beside the control (nullptr until the first error).
  QLabel* ErrorMark() const { return errorMark_; }
  // A double click on the control.
  std::function<void(QObject* sender)> OnDblClick;
  // Draws the control without its frame while the editor is disabled.
  void SetDisabledBorderless(bool value);
  bool DisabledBorderless() const { return disabledBorderless_; }
  // Lets the control show the mouse-over state while it has the focus.
  void SetFocusedHotTrack(bool value);
  bool FocusedHotTrack() const { return focusedHotTrack_; }
  // Settles the editor among the labelled editors of a form: a label or a
  // check box shows the form's background, a label keeps the width the form
  // gives it. Nothing for the other kinds.
  virtual void FitIntoForm() {}

  // Re-reads the settings into the control.
  void ApplyProperties();
  // Re-reads the read-only state.
  void UpdateReadOnly();

 signals:
  void EditValueChanged();

 protected:
  // Takes the settings object (owned) and builds the control.
  void Init(TcxCustomEditProperties* properties);
  void InitDataBinding();

  virtual QWidget* CreateControl() = 0;
  virtual void ShowValue(const QVariant& value) = 0;
  virtual QVariant ControlValue() const = 0;
  virtual void ApplyControlProperties() {}
  // Default: the control's readOnly property when it has one, else disabled.
  virtual void SetControlReadOnly(bool readOnly);
  // Called by the concrete editors when the user changed the control.
  void ControlEdited();
  // Sets the value without touching the control (it already shows it).
  void StoreControlValue(const QVariant& value);
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void applyFrame();
  void applyHotTrack();

  friend class KvEditDataBinding;
  void setValue(const QVariant& value, bool fromControl);
  // PostEditValue for the user's own actions: an error is shown to the user
  // (the editor keeps the value) instead of leaving the event handler.
  void postReportingErrors();
  void showValueSafely(const QVariant& value);

  TcxCustomEditProperties* properties_ = nullptr;
  QWidget* control_ = nullptr;
  KvEditDataBinding* binding_ = nullptr;
  QVariant value_;
  QObject* inplaceOwner_ = nullptr;
  bool modified_ = false;
  bool showing_ = false;
  bool buttonsVisible_ = true;
  QString validationError_;
  QLabel* errorMark_ = nullptr;
  QVariant controlFrame_;  // the control's own frame, kept while it is hidden
  bool disabledBorderless_ = false;
  bool focusedHotTrack_ = false;
};
