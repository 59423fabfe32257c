/*
 * Builds and runs one field of an edit view: the editor, its caption, buttons and help text. Setup
 * stores the view and field, builds the editor once through Edit, and calls Refresh, which can be
 * repeated whenever the editing state changes. Whether the field can be edited follows from the
 * item's own flag, the view's rules and the provider's state, and Refresh turns that into focus,
 * colours and button state. Keys, validation and button clicks come back through handlers set in
 * buildEditor and may end in page script routines named by RoutineName. Recently used entries are
 * loaded with the editor and saved on destruction.
 */
#include "framework/ui/views/edit/TKvEditViewItem.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/KvIntf.h"
#include "framework/core/model/TKvField.h"
#include "framework/core/providers/TKvCustomProvider.h"
#include "framework/core/routines/KvUtils.h"
#include "framework/core/xml/KvEditPropertiesXml.h"
#include "framework/ui/editors/KvEditorChooser.h"
#include "framework/ui/elements/KvUiLayoutMap.h"
#include "framework/ui/elements/KvUiScripting.h"
#include "framework/ui/gui/KvEventBoundary.h"
#include "framework/ui/views/edit/TKvUIEditView.h"
#include "framework/ui/views/edit/KvEditViewButtons.h"
#include "framework/ui/views/edit/KvEditViewHelpText.h"
#include "platform/base/KvErrorText.h"
#include "platform/base/KvUiService.h"
#include "platform/base/meta/KvClassRegistry.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/db/dataset/KvDataSetError.h"
#include "platform/widgets/editors/KvEditDataBinding.h"
#include "platform/widgets/editors/KvOtherEdits.h"
#include "platform/widgets/editors/KvSpinDateEdits.h"
#include "platform/widgets/editors/KvTextEdits.h"
#include "platform/widgets/editors/TcxCustomEdit.h"
#include "platform/widgets/editors/TcxCustomEditProperties.h"
#include "platform/widgets/layout/KvLayoutItems.h"
#include "platform/widgets/layout/KvLayoutLook.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>

namespace {

// Setting a search key counts as editing too, so the editors accept input then.
bool isEditingState(TDataSetState s) { return s == dsEdit || s == dsInsert || s == dsSetKey; }

const QColor kEditableColor(255, 239, 210);
// Refresh picks this one for editors whose inner control is a check box.
const QColor kEditableCheckColor(240, 244, 248);

// Colours the editor's inner control: the base colour while enabled; the
// colours while disabled only when given.
void paintEditor(TcxCustomEdit* edit, const QColor& base, const QColor& disabledBase, const QColor& disabledText) {
  // The inner control does the painting where there is one, so the palette has to be set on it.
  QWidget* target = edit->Control() ? edit->Control() : edit;
  QPalette pal = target->palette();
  // Both groups get the colour; otherwise the editor would change colour when its window loses
  // focus.
  pal.setColor(QPalette::Active, QPalette::Base, base);
  pal.setColor(QPalette::Inactive, QPalette::Base, base);
  // A check box shows its background through the Window role, so Base alone would not colour it.
  if (qobject_cast<QCheckBox*>(target)) {
    pal.setColor(QPalette::Active, QPalette::Window, base);
    pal.setColor(QPalette::Inactive, QPalette::Window, base);
  }
  if (disabledBase.isValid()) pal.setColor(QPalette::Disabled, QPalette::Base, disabledBase);
  if (disabledText.isValid()) pal.setColor(QPalette::Disabled, QPalette::Text, disabledText);
  target->setPalette(pal);
}

}  // namespace

TKvEditViewItem::TKvEditViewItem() {
  setCaptionVisible(true);
  setHidden(true);
  // The starting direction; buildEditor changes it to vertical when a help text needs a line
  // below.
  setDirection(KvLayoutDirection::Horizontal);
  setShowBorder(false);
  setCanDragDrop(false);
  setItemVisibility(false);
}

TKvEditViewItem::~TKvEditViewItem() {
  // Set first: from here on Edit builds no new editor and the event filter leaves keys alone.
  destroying_ = true;
  // An exception leaving a destructor would end the program, so a failed save is dropped.
  try {
    saveRecent();
  } catch (...) {
  }
}

QString TKvEditViewItem::CaptionText(const QString& viewFieldCaption, const QString& displayLabel) {
  // The view field's caption wins over the field's label: "Name" and "Customer" give "Name:". With
  // both empty the result is empty, without a lone colon.
  if (!viewFieldCaption.isEmpty()) return viewFieldCaption + QLatin1Char(':');
  if (!displayLabel.isEmpty()) return displayLabel + QLatin1Char(':');
  return {};
}

QString TKvEditViewItem::RoutineName(const QString& suffix) const {
  const QString viewName = view_ ? view_->Name() : QString();
  const QString fieldName = viewField_ ? viewField_->FieldName() : QString();
  // View "Edit1", field "NAME" and suffix "OnValidate" give "Edit1_NAME_OnValidate". A missing
  // view or field leaves its part empty but keeps the underscores.
  return QStringLiteral("%1_%2_%3").arg(viewName, fieldName, suffix);
}

TKvUIEditView* TKvEditViewItem::View() const { return view_.data(); }

QObject* TKvEditViewItem::PageForm() const {
  // Without a view the form is searched for from the item itself.
  return view_ ? view_->PageForm() : KvUiScripting::FormOf(const_cast<TKvEditViewItem*>(this));
}

QList<QPushButton*> TKvEditViewItem::PushButtons() const {
  QList<QPushButton*> out;
  // Destroyed buttons are left out, so a position in this list can differ from the button's
  // definition index.
  for (const auto& b : buttons_)
    if (b) out.append(b.data());
  return out;
}

// ---- set-up -----------------------------------------------------------------

void TKvEditViewItem::Setup(TKvUIEditView* view, TKvCustomField* field, TKvEditViewField* viewField) {
  // Checked before any member is set, because the name and the binding both need the view.
  if (!view) throw EKvException(QStringLiteral("Element widoku edycyjnego bez widoku"));
  view_ = view;
  field_ = field;
  viewField_ = viewField;
  // The name comes before the editor, since the names of the row, editor, buttons and help item
  // are built from it.
  setName(QStringLiteral("%1_%2_%3").arg(view->Name(), field ? field->Name() : QString(),
                                          viewField ? viewField->Name() : QString()));
  // Called explicitly because Refresh may return early while the view is locked or the data set's
  // controls are disabled; the editor must exist even then.
  Edit();
  Refresh(nullptr, false);
  setLocked(true);
}

void TKvEditViewItem::Assign(const TKvEditViewItem* source) {
  // Takes over the view and nothing else; field and editor stay as they are.
  if (source) view_ = source->view_;
}

TcxCustomEdit* TKvEditViewItem::Edit() {
  // Built on first use and returned from then on. During destruction this gives what is left,
  // possibly null.
  if (edit_ || destroying_) return edit_.data();
  return buildEditor();
}

TcxCustomEdit* TKvEditViewItem::buildEditor() {
  const QMetaObject* cls = DBEditorClassForField(field_.data());
  // Created by class name through the registry, so the result can be null or something other than
  // an editor; both cases end in the exception below.
  QObject* made = KvClassRegistry::Create(QString::fromLatin1(cls->className()));
  auto* edit = qobject_cast<TcxCustomEdit*>(made);
  if (!edit) {
    delete made;
    throw EKvException(QStringLiteral("Klasa %1 nie jest edytorem").arg(QString::fromLatin1(cls->className())));
  }
  // Stored right away, because Link and loadRecent further down work on the member and return
  // early while it is null.
  edit_ = edit;
  edit->setContentsMargins(0, 0, 0, 0);
  edit->setFocusPolicy(Qt::StrongFocus);
  edit->setProperty("Tag", 2);
  TcxCustomEditProperties* props = edit->Properties();
  // Loaded before the settings and handlers below, so that those are applied on top of what the
  // field has stored.
  if (viewField_ && viewField_->UseEditPropertiesFromField() && field_ && !field_->EditorPropertiesClassName().isEmpty())
    LoadEditPropertiesXML(field_->EditPropertiesXML(), props);
  // Set where the editor keeps Return for itself and its settings declare the property.
  if (edit->WantsReturnKey() && props && props->metaObject()->indexOfProperty("ImmediatePost") >= 0)
    props->setProperty("ImmediatePost", true);
  edit->FitIntoForm();
  edit->SetDisabledBorderless(true);
  edit->SetFocusedHotTrack(true);

  // The editor's layout item: caption at the left, centred vertically; a
  // help text under it puts the editor and its buttons into a row of their own.
  if (KvEditViewHelpText::TakesLine(viewField_.data())) {
    setDirection(KvLayoutDirection::Vertical);
    row_ = addGroup(name() + QStringLiteral("_Row"), KvLayoutDirection::Horizontal);
    row_->setHidden(true);
    row_->setShowBorder(false);
    row_->setCaptionVisible(false);
    row_->setLocked(true);
    row_->setCanDragDrop(false);
  }
  // Comes after the help text branch, which decides whether the editor goes into a row of its own.
  layoutItem_ = Row()->addControl(edit, QString(), name() + QStringLiteral("_Edit"));
  if (viewField_) {
    TKvEditViewFieldLayoutOptions* lo = viewField_->LayoutOptions();
    layoutItem_->setAlignHorz(KvToLayout(lo->AlignHorz()));
    // The vertical alignment applies to the whole item; within its row the editor is centred
    // further down.
    setAlignVert(KvToLayout(lo->AlignVert()));
    layoutItem_->setCaptionVisible(lo->CaptionOptions()->Visible());
    layoutItem_->setCaptionImageIndex(viewField_->ImageIndex());
    // A size of zero or less counts as not set and leaves the layout's own measure.
    if (viewField_->Height() > 0) layoutItem_->setHeight(viewField_->Height());
    if (viewField_->Width() > 0) {
      layoutItem_->setWidth(viewField_->Width());
      setWidth(viewField_->Width());
    }
    if (viewField_->MaxWidth() > 0) setMaxWidth(viewField_->MaxWidth());
  }
  layoutItem_->setAlignVert(KvAlignVert::Center);
  layoutItem_->setCaptionLayout(KvCaptionLayout::Left);
  layoutItem_->setData(QVariant::fromValue<QObject*>(view_.data()));
  applyCaption();

  // Runs once the editor is complete, as the filter is installed on the inner widgets that exist
  // at this moment.
  watchKeys(edit);
  if (props) {
    // The earlier handler is kept and called first by onEditorButtonClick, so built-in button
    // behaviour survives.
    orgOnButtonClick_ = props->OnButtonClick;
    props->OnButtonClick = [this](QObject* sender, int index) { onEditorButtonClick(sender, index); };
  }
  hookScripts(edit);
  if (view_ && view_->CanValidate() && props)
    props->OnValidate = [this](QObject*, QVariant& display, QString& errorText, bool& error) {
      onValidate(display, errorText, error);
    };
  // Buttons go in before the help text, which is then placed relative to the editor in the
  // finished row.
  buildButtons(edit);
  KvEditViewHelpText::Apply(this, Row(), edit, viewField_.data());
  Link();
  loadRecent();
  return edit;
}

void TKvEditViewItem::applyCaption() {
  if (!layoutItem_) return;
  const QString own = viewField_ ? viewField_->LayoutOptions()->CaptionOptions()->Text() : QString();
  layoutItem_->setCaption(CaptionText(own, field_ ? field_->DisplayLabel() : QString()));
}

// ---- binding ----------------------------------------------------------------

void TKvEditViewItem::Link() {
  if (!edit_ || !edit_->DataBinding() || !view_) return;
  TKvCustomProvider* p = view_->CurrentProvider();
  // Without a provider the source is cleared, so the editor does not stay bound to an old one.
  edit_->DataBinding()->SetDataSource(p ? p->DataSource() : nullptr);
  edit_->DataBinding()->SetDataField(field_ ? field_->Name() : QString());
}

void TKvEditViewItem::Unlink() {
  if (edit_ && edit_->DataBinding()) edit_->DataBinding()->SetDataSource(nullptr);
}

// ---- state ------------------------------------------------------------------

void TKvEditViewItem::SetReadOnly(bool value) {
  if (value == readOnly_) return;
  // Stored before the refresh, which reads it through IsReadOnly. If the refresh throws, the new
  // value still stands.
  readOnly_ = value;
  try {
    Refresh(nullptr, false);
  } catch (const std::exception&) {
  }
}

bool TKvEditViewItem::providerEditing() const {
  TKvCustomProvider* p = view_ ? view_->CurrentProvider() : nullptr;
  // The data set is tested before the state is asked for, so a provider without one counts as not
  // editing.
  return p && p->DataSet() && isEditingState(p->State());
}

bool TKvEditViewItem::IsReadOnly() const {
  // The item's own flag wins without asking the view.
  if (readOnly_) return true;
  // A field the provider's data set lacks cannot be edited.
  try {
    return view_ && field_ && view_->IsReadOnlyField(field_->Name());
  } catch (const std::exception&) {
    return true;
  }
}

bool TKvEditViewItem::IsEditable() const {
  if (!view_) return false;
  // With AutoEdit the field also counts as editable while the data set is only being browsed.
  return !IsReadOnly() && (providerEditing() || view_->AutoEdit());
}

void TKvEditViewItem::Refresh(TKvUICustomView* view, bool forceRefresh) {
  // Another edit view is adopted as the item's own; null or a view of another kind keeps the
  // current one.
  if (view && view != view_.data()) {
    if (auto* ev = qobject_cast<TKvUIEditView*>(view)) view_ = ev;
  }
  if (!view_) {
    KvUiService::instance().messageDialog(
        QStringLiteral("Aby zapewnić poprawne działanie strony zrestartuj stronę do ustawień domyślnych [Ctrl+F6]"),
        mtWarning, kvButtons({mbOK}), mbOK);
    return;
  }
  TKvCustomProvider* p = view_->CurrentProvider();
  const bool controlsDisabled = p && p->DataSet() && p->DataSet()->controlsDisabled();
  // Locked views and disabled controls are skipped to avoid work during bulk changes;
  // `forceRefresh` overrides both.
  if (!forceRefresh && (view_->IsUpdateLocked() || controlsDisabled)) return;
  if (!field_) return;
  TcxCustomEdit* edit = Edit();
  if (!edit) return;
  const bool editable = IsEditable();
  const bool enabled = viewField_ ? viewField_->Enabled() : true;
  edit->setEnabled(enabled);
  // An enabled but not editable editor becomes read-only. A disabled one does not, since being
  // disabled already blocks input.
  if (TcxCustomEditProperties* props = edit->Properties()) props->SetReadOnly(!editable && enabled);
  // ClickFocus takes the editor out of the Tab order, yet a click still reaches it, for instance
  // to select text.
  const Qt::FocusPolicy policy = editable && enabled ? Qt::StrongFocus : Qt::ClickFocus;
  edit->setFocusPolicy(policy);
  if (edit->Control()) edit->Control()->setFocusPolicy(policy);
  applyCaption();
  // Null for editors without a spin box, which then skip the arrow handling below.
  auto* spin = qobject_cast<QAbstractSpinBox*>(edit->Control());
  if (editable) {
    if (spin) spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    edit->SetButtonsVisible(true);
    const bool check = qobject_cast<QCheckBox*>(edit->Control()) != nullptr;
    paintEditor(edit, check ? kEditableCheckColor : kEditableColor, QColor(), QColor());
    if (TcxCustomEditProperties* props = edit->Properties()) {
      props->SetUseLeftAlignmentOnEditing(true);
      if (view_->CanValidate())
        props->SetValidationOptions(KvEditValidation::ShowErrorIcon | KvEditValidation::AllowLoseFocus);
    }
  } else {
    // White and black are given for the disabled state as well, so the value stays readable
    // instead of greyed.
    paintEditor(edit, Qt::white, Qt::white, Qt::black);
    if (spin) spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    edit->SetButtonsVisible(false);
    // A list still open from editing would let the user pick a value in a field that is now
    // read-only.
    if (edit->DroppedDown()) edit->CloseDropDown();
    if (TcxCustomEditProperties* props = edit->Properties()) props->SetUseLeftAlignmentOnEditing(false);
    // Hooked once, the first time an image is shown as not editable; later refreshes keep the
    // handler.
    if (!dblClickHooked_ && edit->inherits("TcxImage")) {
      dblClickHooked_ = true;
      edit->OnDblClick = [this](QObject* sender) {
        if (IKvScriptingProvider* sp = KvUiScripting::ProviderOf(PageForm()))
          sp->CallFunction(RoutineName(QStringLiteral("OnDblClick")), QVariantList{QVariant::fromValue(sender)});
      };
    }
  }
  // Bounded by both lists, as the definitions may have changed in number since the buttons were
  // made.
  if (viewField_)
    for (int i = 0; i < buttons_.size() && i < viewField_->Buttons()->Count(); ++i)
      KvEditViewButtons::FollowEditor(buttons_[i].data(), viewField_->Buttons()->Items(i), editable && enabled);
  applyCaptionLook(providerEditing());
}

void TKvEditViewItem::applyCaptionLook(bool editing) {
  if (!layoutItem_ || !view_ || !field_) return;
  auto* page = dynamic_cast<IKvPage*>(PageForm());
  // The caption looks come from the page, so on any other form the caption keeps its look.
  if (!page) return;
  QObject* look = nullptr;
  // These defaults hold when a lookup throws: the field then counts as read-only and does not get
  // the red caption.
  bool required = false, readOnly = true;
  try {
    required = view_->IsRequiredField(field_->Name());
    readOnly = view_->IsReadOnlyField(field_->Name());
  } catch (...) {
  }
  // Red comes before bold: a required field with a bold caption turns red while editing and goes
  // back to bold afterwards.
  if (editing && required && !readOnly) look = page->GetRedCaptionLookAndFeel();
  else if (viewField_ && viewField_->BoldCaption()) look = page->GetBoldCaptionLookAndFeel();
  else look = page->GetCaptionLookAndFeel();
  layoutItem_->setLook(qobject_cast<KvLayoutLook*>(look));
}

// ---- keys -------------------------------------------------------------------

void TKvEditViewItem::watchKeys(QWidget* widget) {
  if (!widget) return;
  widget->installEventFilter(this);
  // The focus usually sits on an inner widget, which receives the key presses, so filtering the
  // outer editor alone would miss them.
  for (QWidget* inner : widget->findChildren<QWidget*>()) inner->installEventFilter(this);
}

bool TKvEditViewItem::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && edit_ && !destroying_) {
    auto* ke = static_cast<QKeyEvent*>(event);
    // The keypad flag is masked out so that Enter on the keypad works like Return; with Shift,
    // Ctrl or Alt the key goes on to the editor.
    if ((ke->modifiers() & ~(Qt::KeypadModifier)) == Qt::NoModifier && handleKey(ke->key())) {
      ke->accept();
      return true;
    }
  }
  return KvLayoutGroup::eventFilter(watched, event);
}

bool TKvEditViewItem::handleKey(int key) {
  TcxCustomEdit* edit = edit_.data();
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      // An editor that needs Return, or one with an open list, keeps the key.
      if (edit->WantsReturnKey() || edit->DroppedDown()) return false;
      if (QWidget* next = view_ ? view_->NextEditableEditor(this) : nullptr) {
        next->setFocus(Qt::TabFocusReason);
        return true;
      }
      // No editable editor after this one: the form's own Tab order.
      if (QWidget* w = QApplication::focusWidget()) {
        // The Tab press is sent to the widget with the focus, which moves on as if the user had
        // pressed it.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &tab);
      }
      return true;
    }
    case Qt::Key_Escape: {
      // The first Escape closes an open list, and a second one cancels the edit.
      if (edit->DroppedDown()) {
        edit->CloseDropDown();
        return true;
      }
      // Not handled when nothing is being edited, so Escape can go on to the form.
      if (!providerEditing()) return false;
      // Exceptions must not pass through Qt's event handling. An abort ends quietly, other errors
      // are shown, and the key counts as handled either way.
      try {
        view_->CurrentProvider()->Cancel();
      } catch (const EKvAbort&) {
      } catch (const std::exception& e) {
        KvUiService::instance().showError(kvErrorText(e));
      }
      return true;
    }
    case Qt::Key_F2: {
      // F2 posts the record and is passed on when there is nothing to post.
      if (!providerEditing()) return false;
      try {
        view_->CurrentProvider()->Post();
      } catch (const EKvAbort&) {
      } catch (const std::exception& e) {
        KvUiService::instance().showError(kvErrorText(e));
      }
      return true;
    }
    default: return false;
  }
}

// ---- validation -------------------------------------------------------------

bool TKvEditViewItem::ValidateEdit() {
  // Without an editor there is nothing to refuse, so the value counts as valid.
  if (!edit_) return true;
  return edit_->ValidateEdit(false);
}

void TKvEditViewItem::onValidate(QVariant& displayValue, QString& errorText, bool& error) {
  error = false;
  // A value the user cannot change is accepted without asking the script.
  if (IsReadOnly()) return;
  // Covers an unset value, a null and an empty string; a string of blanks is not empty.
  const bool empty = !displayValue.isValid() || displayValue.isNull() || displayValue.toString().isEmpty();
  // Decided before the script runs, so OnValidate is not called for a missing required value.
  if (field_ && field_->Required() && empty) {
    errorText = QStringLiteral("Wpisz wymaganą wartość do pola %1").arg(field_->DisplayLabel());
    error = true;
    return;
  }
  IKvScriptingProvider* sp = KvUiScripting::ProviderOf(PageForm());
  if (!sp) return;
  // The routine gets editor, value, error text and error flag in one list and answers by changing
  // that list.
  QVariant params = QVariantList{QVariant::fromValue<QObject*>(edit_.data()), displayValue, errorText, error};
  // A routine that fails (its error already shown) or aborts refuses the value.
  if (!KvEventBoundary::Run([&] { sp->CallFunction1(RoutineName(QStringLiteral("OnValidate")), params); })) {
    error = true;
    return;
  }
  const QVariantList back = params.toList();
  // A shorter list leaves the value as it was and the error flag false. The editor in entry 0 is
  // not read back.
  if (back.size() > 3) {
    displayValue = back[1];
    errorText = back[2].toString();
    error = back[3].toBool();
  }
}

// ---- buttons and scripts ----------------------------------------------------

void TKvEditViewItem::onEditorButtonClick(QObject* sender, int index) {
  // The editor's earlier handler runs first, so the script sees its effect.
  if (orgOnButtonClick_) orgOnButtonClick_(sender, index);
  if (IKvScriptingProvider* sp = KvUiScripting::ProviderOf(PageForm()))
    sp->CallFunction(RoutineName(QStringLiteral("OnButtonClick")),
                     QVariantList{QVariant::fromValue<QObject*>(edit_.data()), qint32(index)});
}

void TKvEditViewItem::hookScripts(TcxCustomEdit* edit) {
  // Runs once while the editor is built; a form without a script provider gets no hooks.
  IKvScriptingProvider* sp = KvUiScripting::ProviderOf(PageForm());
  if (!sp) return;
  // Each hook only when the page script has the routine: otherwise the
  // editor keeps its own behaviour.
  auto call = [this](const QString& suffix, QVariantList args) {
    // The provider is fetched again for each call rather than captured, so the handler does not
    // hold on to an old one.
    if (IKvScriptingProvider* p = KvUiScripting::ProviderOf(PageForm())) p->CallFunction(RoutineName(suffix), args);
  };
  if (auto* link = qobject_cast<TcxHyperLinkEdit*>(edit); link && sp->FindLocal(RoutineName(QStringLiteral("OnStartClick"))))
    link->OnStartClick = [call](QObject* sender) {
      call(QStringLiteral("OnStartClick"), {QVariant::fromValue(sender)});
    };
  if (auto* label = qobject_cast<TdxFormattedLabel*>(edit);
      label && sp->FindLocal(RoutineName(QStringLiteral("OnHyperlinkClick"))))
    label->OnHyperlinkClick = [call](QObject* sender, const QString&) {
      call(QStringLiteral("OnHyperlinkClick"), {QVariant::fromValue(sender)});
    };
  if (auto* date = qobject_cast<TcxDateEdit*>(edit); date && sp->FindLocal(RoutineName(QStringLiteral("OnGetDayState"))))
    date->OnGetDayState = [this](QObject* sender, const QDate& day, QFont& font, QColor& background) {
      IKvScriptingProvider* p = KvUiScripting::ProviderOf(PageForm());
      if (!p) return;
      // Colours travel as TColor integers ($00BBGGRR).
      const qint64 color = background.red() | (background.green() << 8) | (background.blue() << 16);
      QVariant params = QVariantList{QVariant::fromValue(sender), day, QVariant::fromValue(font), color};
      p->CallFunction1(RoutineName(QStringLiteral("OnGetDayState")), params);
      const QVariantList back = params.toList();
      // With fewer than four entries the day keeps its background.
      if (back.size() > 3) {
        const qint64 c = back[3].toLongLong();
        background = QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
      }
    };
}

void TKvEditViewItem::buildButtons(TcxCustomEdit*) {
  if (!viewField_) return;
  TKvEditButtons* defs = viewField_->Buttons();
  for (int i = 0; i < defs->Count(); ++i) {
    QPushButton* button = KvEditViewButtons::Make(this, defs->Items(i), i);
    // One button is appended per definition, so positions in both lists match; Refresh pairs them
    // by index.
    buttons_.append(button);
  }
}

// ---- recently used entries --------------------------------------------------

void TKvEditViewItem::loadRecent() {
  // For editors other than the recently-used kind the key stays empty, which later makes
  // saveRecent do nothing.
  if (!edit_ || !view_ || !field_ || !edit_->inherits("TcxMRUEdit") || !edit_->Properties()) return;
  // The view's GUID forms the key and the field name the entry, so each field of a view has its
  // own list. Both are kept in members, because the view may be gone when the list is saved.
  recentKey_ = QStringLiteral("EditViews\\") + view_->GetGUID();
  recentName_ = field_->Name();
  QStringList list;
  LoadStringsFromRegistry(recentKey_, recentName_, list);
  edit_->Properties()->setProperty("LookupItems", list);
}

void TKvEditViewItem::saveRecent() {
  // The editor can be destroyed before the item; its entries can then no longer be read and the
  // stored list stays unchanged.
  if (recentKey_.isEmpty() || !edit_ || !edit_->Properties()) return;
  SaveStringsToRegistry(recentKey_, recentName_, edit_->Properties()->property("LookupItems").toStringList());
}
