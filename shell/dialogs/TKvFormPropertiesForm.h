#pragma once
// "Wygląd aplikacji / Właściwości strony": the font of one page (stored under
// Forms\<page>\Properties\) and the application's skin (Options\). Changes
// apply at once; "Zapisz" stores them, "Ustawienia domyślne" goes back to
// Tahoma 8 and the default skin and keeps the dialog open.

#include "shell/forms/TKvBaseForm.h"

#include <QtCore/QPointer>

class QCheckBox;
class QComboBox;
class QFontComboBox;

class TKvFormPropertiesForm : public TKvBaseForm {
  Q_OBJECT
 public:
  // `form` is the page form whose font is styled, `pageName` its page.
  TKvFormPropertiesForm(QWidget* form, const QString& pageName, QWidget* parent = nullptr);

  bool NativeStyle() const { return nativeStyle_; }
  void SetNativeStyle(bool value);
  QString SkinName() const { return skinName_; }
  void SetSkinName(const QString& value);

  QFontComboBox* FontNameBox() const { return fontName_; }
  QComboBox* FontSizeBox() const { return fontSize_; }
  QCheckBox* NativeStyleBox() const { return nativeBox_; }
  QComboBox* SkinNameBox() const { return skinBox_; }

  void Save();
  void Reset();

  // Opens the dialog modally for a page form (the page form's "Właściwości strony...").
  static void Show(QWidget* form, const QString& pageName);

 private:
  QString PropertiesKey() const;
  void FillSizes(const QString& family);
  void ApplyLook();

  QPointer<QWidget> form_;
  QString pageName_;
  QFontComboBox* fontName_;
  QComboBox* fontSize_;
  QCheckBox* nativeBox_;
  QComboBox* skinBox_;
  bool nativeStyle_ = false;
  QString skinName_;
  bool fontSizeSet_ = false;
  bool fontNameSet_ = false;
  bool filling_ = false;
};
