/*
 * Lets the user set one page's font and the application's skin, starting from the stored values.
 * Skin edits go through SetNativeStyle and SetSkinName, which take effect immediately, while font
 * edits only raise fontNameSet_ and fontSizeSet_ and reach the form in Save. Controls are also
 * changed from code, so filling_ is raised around such changes to keep the signal handlers from
 * taking them for the user's edits. The constructor connects those handlers only after the stored
 * values are in place.
 */
#include "shell/dialogs/TKvFormPropertiesForm.h"

#include "framework/ui/gui/KvGuiOptions.h"
#include "framework/ui/gui/KvGuiSkins.h"
#include "framework/ui/gui/TkvGUIDataModule.h"
#include "platform/os/KvSettings.h"

#include <QtGui/QFontDatabase>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFontComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

namespace {
const QString kOptions = QStringLiteral("Options");
}

TKvFormPropertiesForm::TKvFormPropertiesForm(QWidget* form, const QString& pageName, QWidget* parent)
    : TKvBaseForm(QStringLiteral("KvFormPropertiesForm"), parent), form_(form), pageName_(pageName) {
  setWindowTitle(QStringLiteral("Wygląd aplikacji / Właściwości strony"));
  auto* tabs = new QTabWidget(this);
  auto* page = new QWidget(tabs);
  auto* pageForm = new QFormLayout(page);
  fontName_ = new QFontComboBox(page);
  fontName_->setObjectName(QStringLiteral("cxfncbFontName"));
  fontSize_ = new QComboBox(page);
  fontSize_->setObjectName(QStringLiteral("cxcbFontSize"));
  pageForm->addRow(QStringLiteral("Czcionka :"), fontName_);
  pageForm->addRow(QStringLiteral("Rozmiar :"), fontSize_);
  tabs->addTab(page, QStringLiteral("Strona"));
  auto* skin = new QWidget(tabs);
  auto* skinForm = new QFormLayout(skin);
  nativeBox_ = new QCheckBox(QStringLiteral("Natywny styl Windows"), skin);
  nativeBox_->setObjectName(QStringLiteral("cxcbNativeStyle"));
  skinBox_ = new QComboBox(skin);
  skinBox_->setObjectName(QStringLiteral("cxcbSkinName"));
  QStringList skins = kvSkinNames();
  skins.sort(Qt::CaseInsensitive);
  skinBox_->addItems(skins);
  skinForm->addRow(nativeBox_);
  skinForm->addRow(QStringLiteral("Styl"), skinBox_);
  tabs->addTab(skin, QStringLiteral("Skin"));

  auto* save = new QPushButton(QStringLiteral("Zapisz"), this);
  save->setObjectName(QStringLiteral("btn1"));
  save->setDefault(true);
  auto* reset = new QPushButton(QStringLiteral("Ustawienia domyślne"), this);
  reset->setObjectName(QStringLiteral("btnReset"));
  auto* cancel = new QPushButton(QStringLiteral("Anuluj"), this);
  cancel->setObjectName(QStringLiteral("btnCancel"));
  connect(save, &QPushButton::clicked, this, &TKvFormPropertiesForm::Save);
  connect(reset, &QPushButton::clicked, this, &TKvFormPropertiesForm::Reset);
  // Nothing is stored, but a skin already tried out stays applied.
  connect(cancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(save);
  buttons->addWidget(reset);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs);
  layout->addLayout(buttons);

  // Reading: the page's stored font (else the form's), then the skin options.
  filling_ = true;
  fontName_->setCurrentIndex(-1);
  fontName_->setEditText(QString());
  fontSize_->clear();
  if (auto key = KvSettings::user().openKey(PropertiesKey(), false)) {
    const QFont current = form_ ? form_->font() : font();
    // pointSize() is -1 for a font sized in pixels; the size box then stays on the first size
    // FillSizes added.
    const int size = key->readInteger(QStringLiteral("FontSize")).value_or(current.pointSize());
    const QString name = key->readString(QStringLiteral("FontName")).value_or(current.family());
    fontName_->setCurrentFont(QFont(name));
    FillSizes(name);
    if (size != -1) fontSize_->setCurrentText(QString::number(size));
  }
  if (auto key = KvSettings::user().openKey(kOptions, false)) {
    // skinName_ is still empty here, so ApplyLook sets just the native style; the skin follows
    // with the next value.
    if (auto v = key->readBool(QStringLiteral("NativeStyle"))) SetNativeStyle(*v);
    if (auto v = key->readString(QStringLiteral("SkinName"))) SetSkinName(*v);
  }
  filling_ = false;
  fontSizeSet_ = fontNameSet_ = false;

  connect(fontName_, &QFontComboBox::currentFontChanged, this, [this](const QFont& f) {
    if (filling_) return;
    FillSizes(f.family());
    // FillSizes has already selected the first item, so this emits no signal and the size flag has
    // to be raised by hand below.
    if (fontSize_->count() > 0) fontSize_->setCurrentIndex(0);
    fontNameSet_ = true;
    fontSizeSet_ = true;
  });
  connect(fontSize_, &QComboBox::currentTextChanged, this, [this] {
    if (!filling_) fontSizeSet_ = true;
  });
  connect(nativeBox_, &QCheckBox::toggled, this, [this](bool on) {
    if (!filling_) SetNativeStyle(on);
  });
  connect(skinBox_, &QComboBox::currentTextChanged, this, [this](const QString& name) {
    if (!filling_) SetSkinName(name);
  });
}

// Page "Orders" gives Forms\Orders\Properties, so each page has its own font.
QString TKvFormPropertiesForm::PropertiesKey() const {
  return QStringLiteral("Forms\\%1\\Properties").arg(pageName_);
}

// Saves and restores filling_ instead of clearing it, because the constructor and Reset call this
// while they hold it raised.
void TKvFormPropertiesForm::FillSizes(const QString& family) {
  const bool was = filling_;
  filling_ = true;
  fontSize_->clear();
  QList<int> sizes = QFontDatabase::pointSizes(family);
  // A family that reports no sizes gets the standard list. Sizes above 20 are dropped: from 16,
  // 18, 20, 22, 24 the box gets 16, 18 and 20.
  if (sizes.isEmpty()) sizes = QFontDatabase::standardSizes();
  while (!sizes.isEmpty() && sizes.last() > 20) sizes.removeLast();
  for (int s : sizes)
    if (s <= 20) fontSize_->addItem(QString::number(s));
  filling_ = was;
}

// Without the data module nothing is applied, but the chosen values are kept and Save can still
// store them.
void TKvFormPropertiesForm::ApplyLook() {
  TkvGUIDataModule* gui = kvGUIDataModule();
  if (!gui) return;
  gui->SetNativeStyle(nativeStyle_);
  // A name that is not one of our skins leaves the previous skin in place.
  if (!skinName_.isEmpty()) gui->SetControllerSkinName(skinName_);
}

void TKvFormPropertiesForm::SetNativeStyle(bool value) {
  if (value == nativeStyle_) return;
  nativeStyle_ = value;
  const bool was = filling_;
  filling_ = true;
  nativeBox_->setChecked(value);
  filling_ = was;
  ApplyLook();
}

void TKvFormPropertiesForm::SetSkinName(const QString& value) {
  if (value == skinName_) return;
  skinName_ = value;
  const bool was = filling_;
  filling_ = true;
  // An unknown name gives -1 and an empty selection, while skinName_ keeps the name. filling_
  // matters here: the empty text would otherwise come back through the handler and overwrite
  // skinName_.
  skinBox_->setCurrentIndex(skinBox_->findText(value));
  filling_ = was;
  ApplyLook();
}

namespace {
// A page form hands a new font on to its captions and bars.
void SetupFormControlsFonts(QWidget* form) {
  // Looking the method up first avoids Qt's warning for a form without it; such a form is left
  // alone.
  if (form && form->metaObject()->indexOfMethod("SetupControlsFontsFromForm()") >= 0)
    QMetaObject::invokeMethod(form, "SetupControlsFontsFromForm");
}
}  // namespace

// Stores just the font parts the user changed, so a part never stored keeps following the form's
// own font next time.
void TKvFormPropertiesForm::Save() {
  if (auto key = KvSettings::user().openKey(PropertiesKey(), true)) {
    QFont f = form_ ? form_->font() : font();
    if (fontSizeSet_) {
      const int size = fontSize_->currentText().toInt();
      key->writeInteger(QStringLiteral("FontSize"), size);
      if (size > 0) f.setPointSize(size);
    }
    if (fontNameSet_) {
      key->writeString(QStringLiteral("FontName"), fontName_->currentText());
      f.setFamily(fontName_->currentText());
    }
    if ((fontSizeSet_ || fontNameSet_) && form_) {
      // The font has to be on the form before its controls are set up from it.
      form_->setFont(f);
      SetupFormControlsFonts(form_.data());
    }
    fontSizeSet_ = fontNameSet_ = false;
  }
  if (auto key = KvSettings::user().openKey(kOptions, true)) {
    key->writeBool(QStringLiteral("NativeStyle"), nativeStyle_);
    key->writeString(QStringLiteral("SkinName"), skinName_);
  }
  KvSettings::user().sync();
  setModalResult(mrOk);
}

void TKvFormPropertiesForm::Reset() {
  if (auto key = KvSettings::user().openKey(PropertiesKey(), false)) {
    key->deleteValue(QStringLiteral("FontSize"));
    key->deleteValue(QStringLiteral("FontName"));
  }
  if (auto key = KvSettings::user().openKey(kOptions, false)) {
    key->deleteValue(QStringLiteral("NativeStyle"));
    key->deleteValue(QStringLiteral("SkinName"));
  }
  // Raised so that showing the defaults does not count as a font edit.
  filling_ = true;
  fontName_->setCurrentFont(QFont(QStringLiteral("Tahoma")));
  FillSizes(fontName_->currentFont().family());
  // The box selects only texts it holds, so 8 is added when the family does not list it.
  if (fontSize_->findText(QStringLiteral("8")) < 0) fontSize_->insertItem(0, QStringLiteral("8"));
  fontSize_->setCurrentText(QStringLiteral("8"));
  filling_ = false;
  if (form_) {
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(8);
    form_->setFont(f);
    SetupFormControlsFonts(form_.data());
  }
  // Both setters skip values already in force. The Options values deleted above are written again
  // if the user then presses Zapisz.
  SetNativeStyle(false);
  SetSkinName(QString::fromLatin1(kKvDefaultSkinName));
  KvSettings::user().sync();
}

void TKvFormPropertiesForm::Show(QWidget* form, const QString& pageName) {
  TKvFormPropertiesForm dialog(form, pageName);
  dialog.showModal();
}
