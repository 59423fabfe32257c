#pragma once
// "Opcje": the application's look (native style, skin, kind, button icons),
// the tables' scroll bars and find-panel behaviour. Changes apply at once;
// Ok stores them under Options\, Anuluj stores nothing (what was applied stays
// for the session).

#include "shell/forms/TKvBaseForm.h"

class QCheckBox;
class QComboBox;

class TKvAppCustomizationForm : public TKvBaseForm {
  Q_OBJECT
 public:
  explicit TKvAppCustomizationForm(QWidget* parent = nullptr);

  QCheckBox* NativeStyleBox() const { return nativeStyle_; }
  QComboBox* SkinNameBox() const { return skinName_; }
  QComboBox* KindBox() const { return kind_; }
  QCheckBox* NoButtonIconsBox() const { return noButtonIcons_; }
  QComboBox* ScrollbarModeBox() const { return scrollbarMode_; }
  QComboBox* FilterBehaviorBox() const { return filterBehavior_; }

  // Ok: writes the values in their order, then closes with OK.
  void Ok();

 private:
  void ReadOptions();
  void UpdateKindEnabled();

  QCheckBox* nativeStyle_;
  QComboBox* skinName_;
  QComboBox* kind_;
  QCheckBox* noButtonIcons_;
  QComboBox* scrollbarMode_;
  QComboBox* filterBehavior_;
  QCheckBox* modalReports_;
  bool reading_ = false;
};
