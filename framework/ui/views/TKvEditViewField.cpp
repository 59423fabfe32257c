/*
 * Implements the edit view's field together with its caption options and buttons. Neither part
 * talks to the view: a changed caption or button reports to the field, which passes the change on
 * through its own collection. The field's constructor makes the buttons and swaps the common
 * layout options for ones with a caption. Assigning copies values into these existing parts, so
 * two fields never share them.
 */
#include "framework/ui/views/TKvEditViewField.h"

// ---- caption and layout options ----------------------------------------------

TKvEditViewFieldCaptionOptions::TKvEditViewFieldCaptionOptions(TKvCustomViewField* field, QObject* parent)
    : TPersistent(parent), field_(field) {}

void TKvEditViewFieldCaptionOptions::SetText(const QString& value) {
  // An equal value ends here, so assigning an identical caption causes no report.
  if (value == text_) return;
  text_ = value;
  if (field_) field_->ReportChange();
}

void TKvEditViewFieldCaptionOptions::SetVisible(bool value) {
  if (value == visible_) return;
  visible_ = value;
  if (field_) field_->ReportChange();
}

void TKvEditViewFieldCaptionOptions::Assign(const QObject* source) {
  if (auto* src = qobject_cast<const TKvEditViewFieldCaptionOptions*>(source)) {
    SetText(src->Text());
    SetVisible(src->Visible());
    return;
  }
  TPersistent::Assign(source);
}

TKvEditViewFieldLayoutOptions::TKvEditViewFieldLayoutOptions(TKvCustomViewField* field)
    : TKvCustomViewFieldLayoutOptions(field), captionOptions_(new TKvEditViewFieldCaptionOptions(field, this)) {}

void TKvEditViewFieldLayoutOptions::Assign(const QObject* source) {
  // The base copies the alignments and also accepts plain layout options; in that case the caption
  // here stays as it was.
  TKvCustomViewFieldLayoutOptions::Assign(source);
  if (auto* src = qobject_cast<const TKvEditViewFieldLayoutOptions*>(source))
    captionOptions_->Assign(src->CaptionOptions());
}

// ---- buttons ----------------------------------------------------------------

TKvEditButton::TKvEditButton() = default;

void TKvEditButton::Assign(const QObject* source) {
  auto* src = qobject_cast<const TKvEditButton*>(source);
  if (!src) {
    TCollectionItem::Assign(source);
    return;
  }
  TCollection* c = Collection();
  if (c) c->BeginUpdate();
  SetDisableWithControl(src->DisableWithControl());
  SetPopupMenu(src->PopupMenu());
  if (c) c->EndUpdate();
  SetCaption(src->Caption());
  SetEnabled(src->Enabled());
  SetHint(src->Hint());
  SetImageIndex(src->ImageIndex());
  SetKind(src->Kind());
  SetVisible(src->Visible());
}

TKvEditButtons::TKvEditButtons(TKvCustomViewField* field)
    : TCollection(field, &TKvEditButton::staticMetaObject, FactoryOf<TKvEditButton>()), field_(field) {}

void TKvEditButtons::Update(TCollectionItem* item) {
  TCollection::Update(item);
  if (field_) field_->ReportChange();
}

// ---- the field --------------------------------------------------------------

TKvEditViewField::TKvEditViewField() : buttons_(new TKvEditButtons(this)) {
  // LayoutOptions() of this class casts without a check, so the replacement must happen here,
  // before anyone asks for the options.
  SetLayoutOptionsObject(new TKvEditViewFieldLayoutOptions(this));
}

// The buttons hold a plain pointer to the field, so they are deleted while its base part still
// exists.
TKvEditViewField::~TKvEditViewField() { delete buttons_; }

void TKvEditViewField::Assign(const QObject* source) {
  if (auto* src = qobject_cast<const TKvEditViewField*>(source)) {
    TCollection* c = Collection();
    if (c) c->BeginUpdate();
    try {
      buttons_->Assign(src->Buttons());
      SetImageIndex(src->ImageIndex());
      SetHelpText(src->HelpText());
      SetHelpTextSubject(src->HelpTextSubject());
      SetHelpTextType(src->HelpTextType());
      SetHeight(src->Height());
      SetMaxWidth(src->MaxWidth());
      SetWidth(src->Width());
    } catch (...) {
      // Ends the update before rethrowing, so that a failed copy does not leave the collection in
      // an open update.
      if (c) c->EndUpdate();
      throw;
    }
    if (c) c->EndUpdate();
  }
  // Runs for any source, so a field of another view kind still hands over its common settings. The
  // base opens an update of its own, after the one above has been closed.
  TKvCustomViewField::Assign(source);
}
