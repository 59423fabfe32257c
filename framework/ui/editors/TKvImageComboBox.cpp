/*
 * Keeps an image combo box's images in its settings and converts them to and from one text. Both
 * setters end in SetImageList, which stores the list and emits Changed. The filter helper supplies
 * the operators and settings for editing a condition.
 */
#include "framework/ui/editors/TKvImageComboBox.h"

TKvCustomImageComboBoxProperties::TKvCustomImageComboBoxProperties(QObject* owner)
    : TcxImageComboBoxProperties(owner) {}

QString TKvCustomImageComboBoxProperties::ImagesString() const { return KvImageListToText(images_); }

void TKvCustomImageComboBoxProperties::SetImagesString(const QString& text) {
  if (text.isEmpty()) return;
  // Read into a local list, so a text that raises also emits no Changed.
  KvImageListData read;
  KvImageListFromText(text, &read);
  SetImageList(read);
}

void TKvCustomImageComboBoxProperties::SetImageList(const KvImageListData& list) {
  images_ = list;
  emit Changed();
}

TKvImageComboBoxProperties::TKvImageComboBoxProperties(QObject* owner) : TKvCustomImageComboBoxProperties(owner) {}

TKvImageComboBox::TKvImageComboBox(QObject* owner) : TcxCustomImageComboBox(owner) {
  Init(new TKvImageComboBoxProperties);
}

TKvImageComboBoxProperties* TKvImageComboBox::ActiveProperties() const {
  // The cast relies on the constructor having given Init this very class.
  return static_cast<TKvImageComboBoxProperties*>(Properties());
}

TKvDBImageComboBox::TKvDBImageComboBox(QObject* owner) : TKvImageComboBox(owner) { InitDataBinding(); }

QList<TKvFilterImageComboBoxHelper::Operator> TKvFilterImageComboBoxHelper::GetSupportedFilterOperators(
    bool extended) {
  // Four operators normally, six when extended.
  QList<Operator> ops = {fcoEqual, fcoNotEqual, fcoBlanks, fcoNonBlanks};
  if (extended) ops << fcoInList << fcoNotInList;
  return ops;
}

void TKvFilterImageComboBoxHelper::InitializeProperties(TcxImageComboBoxProperties* properties) {
  if (!properties) return;
  properties->BeginUpdate();
  // Set by name: Qt would quietly turn a misspelt name into a new dynamic property.
  properties->setProperty("DropDownListStyle", QVariant::fromValue(KvEd::lsFixedList));
  properties->setProperty("ImmediateDropDown", true);
  properties->setProperty("ShowDescriptions", true);
  properties->EndUpdate();
}
