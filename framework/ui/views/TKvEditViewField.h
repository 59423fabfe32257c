/*
 * Declares the edit view's field and the parts it is built from: layout options with a caption,
 * and a collection of buttons. The field creates both parts and they keep a plain pointer back to
 * it, through which their changes are reported. The field's sizes and image index report as well,
 * while its help settings are only stored. The collection at the end makes fields of this kind and
 * returns them with their own type.
 */
#pragma once
// Fields of the edit view: an editor per field with its caption, size,
// help text and buttons.

#include "framework/ui/views/KvViewTypes.h"
#include "framework/ui/views/TKvCustomViewField.h"

#include "platform/base/meta/TCollection.h"

class TKvEditViewField;

// The caption of an edit-view field's editor.
class TKvEditViewFieldCaptionOptions : public TPersistent {
  Q_OBJECT
  KV_PROP(QString, Text, "", "")
  KV_PROP_D(bool, Visible, "True", "", "")
 public:
  // The two arguments have separate roles: the field receives the change reports, while the parent
  // goes to the base class. The layout options pass their field and themselves.
  explicit TKvEditViewFieldCaptionOptions(TKvCustomViewField* field, QObject* parent);
  QString Text() const { return text_; }
  void SetText(const QString& value);
  bool Visible() const { return visible_; }
  void SetVisible(bool value);
  void Assign(const QObject* source) override;

 private:
  // Not cleared when the field goes away, so the options must not outlive it. The field deletes
  // its layout options in its destructor.
  TKvCustomViewField* field_;
  QString text_;
  bool visible_ = true;
};

// Adds a caption to the common alignment settings. The edit-view field installs this class in its
// constructor in place of the common options.
class TKvEditViewFieldLayoutOptions : public TKvCustomViewFieldLayoutOptions {
  Q_OBJECT
  KV_PROP_RO(TKvEditViewFieldCaptionOptions*, CaptionOptions, "", "")
 public:
  explicit TKvEditViewFieldLayoutOptions(TKvCustomViewField* field);
  TKvEditViewFieldCaptionOptions* CaptionOptions() const { return captionOptions_; }
  void Assign(const QObject* source) override;

 private:
  // Set once in the constructor and never replaced; Assign copies the contents, so a pointer to it
  // stays good as long as these options live.
  TKvEditViewFieldCaptionOptions* captionOptions_;
};

// One button of an edit-view field's editor.
class TKvEditButton : public TCollectionItem {
  Q_OBJECT
  KV_PROP(QString, Caption, "", "")
  KV_PROP_D(bool, DisableWithControl, "False", "", "")
  KV_PROP_D(bool, Enabled, "True", "", "")
  KV_PROP(QString, Hint, "", "")
  KV_PROP_D(int, ImageIndex, "-1", "", "")
  KV_PROP_D(KvView::TcxEditButtonKind, Kind, "bkDown", "", "")
  KV_PROP(QString, PopupMenu, "", "")
  KV_PROP_D(bool, Visible, "True", "", "")
 public:
  Q_INVOKABLE TKvEditButton();

  QString Caption() const { return caption_; }
  void SetCaption(const QString& v) { set(caption_, v); }
  // The button is disabled while its editor is.
  bool DisableWithControl() const { return disableWithControl_; }
  void SetDisableWithControl(bool v) { set(disableWithControl_, v); }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v) { set(enabled_, v); }
  QString Hint() const { return hint_; }
  void SetHint(const QString& v) { set(hint_, v); }
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int v) { set(imageIndex_, v); }
  KvView::TcxEditButtonKind Kind() const { return kind_; }
  void SetKind(KvView::TcxEditButtonKind v) { set(kind_, v); }
  // The name of a popup-menu element of the page the button opens.
  QString PopupMenu() const { return popupMenu_; }
  // Only the name is held here, not the menu element, so setting it does not check that such an
  // element exists.
  void SetPopupMenu(const QString& v) { set(popupMenu_, v); }
  bool Visible() const { return visible_; }
  void SetVisible(bool v) { set(visible_, v); }

  void Assign(const QObject* source) override;

 private:
  // The common path of the button setters: an equal value is dropped, and a new one is stored
  // before it is reported. The report goes to the button collection, whose Update passes it to the
  // field and so on to the view.
  template <class T>
  void set(T& field, const T& value) {
    if (field == value) return;
    field = value;
    Changed(false);
  }
  QString caption_;
  // The start values here match the defaults named in the property list above, so a change to one
  // needs the same change in the other.
  bool disableWithControl_ = false;
  bool enabled_ = true;
  QString hint_;
  int imageIndex_ = -1;
  KvView::TcxEditButtonKind kind_ = KvView::bkDown;
  QString popupMenu_;
  bool visible_ = true;
};

// Ties the buttons to their field. It is a plain TCollection and has no view of its own, so it
// reaches the view only through the field.
class TKvEditButtons : public TCollection {
  Q_OBJECT
 public:
  explicit TKvEditButtons(TKvCustomViewField* field);
  TKvCustomViewField* Field() const { return field_; }
  // The unchecked cast holds because the constructor names TKvEditButton as the item class and
  // gives a factory for it.
  TKvEditButton* Items(int index) const { return static_cast<TKvEditButton*>(TCollection::Items(index)); }
  TKvEditButton* Add() { return static_cast<TKvEditButton*>(TCollection::Add()); }

 protected:
  // Any change of a button is a change of the field.
  void Update(TCollectionItem* item) override;

 private:
  // A plain pointer to the field that creates this collection and deletes it in its destructor.
  TKvCustomViewField* field_;
};

// Besides its own settings, this class publishes inherited ones such as FieldName, ReadOnly,
// Visible and the page link, which the base holds but leaves each view kind to publish.
class TKvEditViewField : public TKvCustomViewField {
  Q_OBJECT
  KV_PROP_RO(TKvEditButtons*, Buttons, "", "")
  KV_PROP(QString, FieldName, "TFieldName", "")
  KV_PROP_D(int, Height, "0", "", "")
  KV_PROP(QString, HelpText, "", "")
  KV_PROP(QString, HelpTextSubject, "", "")
  KV_PROP_D(KvView::TKvHelpTextType, HelpTextType, "httUnderEdit", "", "")
  KV_PROP_D(int, ImageIndex, "-1", "", "")
  KV_PROP_RO(TKvEditViewFieldLayoutOptions*, LayoutOptions, "", "")
  KV_PROP(QString, LinkClassName, "", "")
  KV_PROP_D(int, MaxWidth, "0", "", "")
  KV_PROP_RO(TKvCustomPageLink*, PageLink, "TKvCustomPageLink", "")
  KV_PROP_D(bool, ReadOnly, "True", "", "")
  KV_PROP_D(bool, Visible, "True", "", "")
  KV_PROP_D(int, Width, "0", "", "")

 public:
  Q_INVOKABLE TKvEditViewField();
  ~TKvEditViewField() override;

  // The collection stays the same for the life of the field; its contents are changed through it,
  // as the property is read-only.
  TKvEditButtons* Buttons() const { return buttons_; }
  int Height() const { return height_; }
  void SetHeight(int v) { setReporting(height_, v); }
  QString HelpText() const { return helpText_; }
  // This setter and the two for the help subject and type store without a report, unlike the
  // sizes. A caller that changes only these and wants the view to know must call ReportChange
  // itself.
  void SetHelpText(const QString& v) { helpText_ = v; }
  QString HelpTextSubject() const { return helpTextSubject_; }
  void SetHelpTextSubject(const QString& v) { helpTextSubject_ = v; }
  KvView::TKvHelpTextType HelpTextType() const { return helpTextType_; }
  void SetHelpTextType(KvView::TKvHelpTextType v) { helpTextType_ = v; }
  int ImageIndex() const { return imageIndex_; }
  void SetImageIndex(int v) { setReporting(imageIndex_, v); }
  // Hides the base method to give the exact type. The cast is valid only once the constructor body
  // has installed the edit-view options, and would break if another class of options were put in
  // their place.
  TKvEditViewFieldLayoutOptions* LayoutOptions() const {
    return static_cast<TKvEditViewFieldLayoutOptions*>(TKvCustomViewField::LayoutOptions());
  }
  int MaxWidth() const { return maxWidth_; }
  void SetMaxWidth(int v) { setReporting(maxWidth_, v); }
  // The setter below adjusts the value before comparing it: with -1 stored, a new width of -5 also
  // becomes -1 and nothing is reported.
  int Width() const { return width_; }
  // A negative width is stored as -1.
  void SetWidth(int v) { setReporting(width_, v < 0 ? -1 : v); }

  void Assign(const QObject* source) override;

 private:
  // Has no start value because the constructor always creates the collection; the destructor
  // deletes it.
  TKvEditButtons* buttons_;
  int height_ = 0;
  QString helpText_, helpTextSubject_;
  KvView::TKvHelpTextType helpTextType_ = KvView::httUnderEdit;
  int imageIndex_ = -1;
  int maxWidth_ = 0;
  int width_ = 0;
};

// Gives the base the class and the factory of its items, so that those made by Add are edit-view
// fields.
class TKvEditViewFields : public TKvCustomViewFields {
  Q_OBJECT
 public:
  explicit TKvEditViewFields(TKvUIElement* view)
      : TKvCustomViewFields(view, &TKvEditViewField::staticMetaObject, FieldFactory<TKvEditViewField>()) {}
  // Hides the base accessor of the same name; through a pointer to the base collection the same
  // object comes back as the common field type.
  TKvEditViewField* Items(int index) const { return static_cast<TKvEditViewField*>(TCollection::Items(index)); }
  TKvEditViewField* Add() { return static_cast<TKvEditViewField*>(TCollection::Add()); }
};
