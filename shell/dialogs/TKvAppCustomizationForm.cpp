/*
 * Lets the user choose the application's look and table behaviour. The constructor builds the
 * controls, fills them through ReadOptions and only then connects them, so loading triggers no
 * handlers. From then on most changes go to the GUI data module at once as a preview, while the
 * settings are written only in Ok. A skin and the native style exclude each other, and
 * UpdateKindEnabled keeps the kind box in line with both.
 */
#include "shell/dialogs/TKvAppCustomizationForm.h"

#include "framework/ui/gui/KvGuiSkins.h"
#include "framework/ui/gui/TkvGUIDataModule.h"
#include "platform/os/KvSettings.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <functional>
#include <optional>

namespace {
const QString kOptions = QStringLiteral("Options");

// The position of an item is what gets saved and passed on, so for the fixed lists the order of
// the texts is part of the stored format: new items belong at the end.
QComboBox* combo(QWidget* parent, const char* name, const QStringList& items) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QLatin1String(name));
  box->addItems(items);
  return box;
}
}  // namespace

TKvAppCustomizationForm::TKvAppCustomizationForm(QWidget* parent)
    : TKvBaseForm(QStringLiteral("KvAppCustomizationForm"), parent) {
  setWindowTitle(QStringLiteral("Opcje"));
  auto* look = new QGroupBox(QStringLiteral("Wygląd aplikacji"), this);
  auto* lookForm = new QFormLayout(look);
  nativeStyle_ = new QCheckBox(QStringLiteral("Natywny styl Windows"), look);
  nativeStyle_->setObjectName(QStringLiteral("cxcbNativeStyle"));
  // The third state stands for a value that is not set, which ReadOptions shows and Ok keeps
  // unset.
  nativeStyle_->setTristate(true);
  QStringList skins = kvSkinNames();
  // Sorting is harmless here, because the skin is saved by its name and not by its index.
  skins.sort(Qt::CaseInsensitive);
  skinName_ = combo(look, "cxcbSkinName", skins);
  kind_ = combo(look, "cxcbKind",
                {QStringLiteral("Płaski"), QStringLiteral("Standardowy"), QStringLiteral("Ultrapłaski"),
                 QStringLiteral("Office")});
  noButtonIcons_ = new QCheckBox(QStringLiteral("Bez ikon przycisków"), look);
  noButtonIcons_->setObjectName(QStringLiteral("cxcbNoButtonIcons"));
  noButtonIcons_->setTristate(true);
  lookForm->addRow(nativeStyle_);
  lookForm->addRow(QStringLiteral("Skin"), skinName_);
  lookForm->addRow(QStringLiteral("Rodzaj"), kind_);
  lookForm->addRow(noButtonIcons_);

  auto* tables = new QGroupBox(QStringLiteral("Tabele"), this);
  auto* tablesForm = new QFormLayout(tables);
  scrollbarMode_ = combo(tables, "cxcbScrollbarMode",
                         {QStringLiteral("Domyślny"), QStringLiteral("Dotykowy"), QStringLiteral("Klasyczny"),
                          QStringLiteral("Hybrydowy")});
  filterBehavior_ =
      combo(tables, "cxcbFilterBehavior", {QStringLiteral("Domyślny"), QStringLiteral("Filtr"), QStringLiteral("Wyszukiwanie")});
  tablesForm->addRow(QStringLiteral("Styl suwaków"), scrollbarMode_);
  tablesForm->addRow(QStringLiteral("Rodzaj wyszukiwania (Ctrl+F)"), filterBehavior_);
  modalReports_ = new QCheckBox(QStringLiteral("Modalne okna raportów"), this);
  modalReports_->setObjectName(QStringLiteral("lcbiModalReports"));

  auto* ok = new QPushButton(QStringLiteral("Ok"), this);
  ok->setObjectName(QStringLiteral("cxButton1"));
  auto* cancel = new QPushButton(QStringLiteral("Anuluj"), this);
  cancel->setObjectName(QStringLiteral("cxButton2"));
  connect(ok, &QPushButton::clicked, this, &TKvAppCustomizationForm::Ok);
  // Closes the dialog without writing any settings.
  connect(cancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(look);
  layout->addWidget(tables);
  layout->addWidget(modalReports_);
  layout->addLayout(buttons);

  // Must follow the creation of all controls it fills, and precedes the connections below.
  ReadOptions();

  // May be null; the handlers then still keep the controls consistent but pass nothing on.
  TkvGUIDataModule* gui = kvGUIDataModule();
  connect(skinName_, &QComboBox::currentTextChanged, this, [this, gui](const QString& name) {
    if (reading_) return;
    if (gui) gui->SetControllerSkinName(name);
    UpdateKindEnabled();
  });
  connect(nativeStyle_, &QCheckBox::stateChanged, this, [this, gui](int state) {
    if (reading_) return;
    // Only a full check means native. The undecided state counts as not native, so skins are
    // switched on for it.
    const bool native = state == Qt::Checked;
    if (gui) {
      gui->SetNativeStyle(native);
      gui->SetUseSkins(!native);
    }
    skinName_->setEnabled(!native);
    // Clearing a selected skin fires the skin handler above, which passes an empty skin name to
    // the GUI module.
    if (native) skinName_->setCurrentIndex(-1);
    UpdateKindEnabled();
  });
  connect(kind_, &QComboBox::currentIndexChanged, this, [this, gui](int index) {
    if (!reading_ && gui) gui->SetKind(index);
  });
  connect(scrollbarMode_, &QComboBox::currentIndexChanged, this, [this, gui](int index) {
    if (!reading_ && gui) gui->SetScrollBarMode(index);
  });
  connect(filterBehavior_, &QComboBox::currentIndexChanged, this, [this, gui](int index) {
    if (!reading_ && gui) gui->SetFilterBehavior(index);
  });
  UpdateKindEnabled();
}

void TKvAppCustomizationForm::UpdateKindEnabled() {
  // The kind can be chosen only with no skin selected and the native style not checked. With a
  // skin chosen, or native checked, the box is disabled but keeps its value.
  kind_->setEnabled(skinName_->currentText().isEmpty() && nativeStyle_->checkState() != Qt::Checked);
}

void TKvAppCustomizationForm::ReadOptions() {
  // While this is set the change handlers return at once, so filling the controls does not send
  // the stored values back to the GUI module.
  reading_ = true;
  std::optional<KvSettingsKey> key;
  try {
    key = KvSettings::user().openKey(kOptions, true);
  } catch (const std::exception&) {
    // Without a key the form still opens: check boxes are unchecked, lists show their first item
    // and no skin is selected.
    key.reset();
  }
  auto readCheck = [&](QCheckBox* box, const QString& name) {
    if (!key) {
      box->setCheckState(Qt::Unchecked);
      return;
    }
    std::optional<bool> v;
    try {
      v = key->readBool(name);
    } catch (const std::exception&) {
      v.reset();
    }
    // A missing or unreadable value shows as undecided, a stored one as checked or unchecked.
    box->setCheckState(!v ? Qt::PartiallyChecked : *v ? Qt::Checked : Qt::Unchecked);
  };
  auto readIndex = [&](QComboBox* box, const QString& name) {
    int index = 0;
    if (key) {
      try {
        // A missing value selects the first item, while one that exists but is no integer selects
        // nothing.
        index = key->valueExists(name) ? key->readInteger(name).value_or(-1) : 0;
      } catch (const std::exception&) {
        index = -1;
      }
    }
    // Guards against a stored index beyond the list: with four items, 3 is selected but 4 gives
    // -1, no selection.
    box->setCurrentIndex(index < box->count() ? index : -1);
  };
  readCheck(nativeStyle_, QStringLiteral("NativeStyle"));
  readCheck(noButtonIcons_, QStringLiteral("NoButtonIcons"));
  QString skin;
  if (key) skin = key->readString(QStringLiteral("SkinName")).value_or(QString());
  // A name that is not among the installed skins is not found, which gives -1 and leaves the box
  // empty.
  skinName_->setCurrentIndex(skinName_->findText(skin));
  readIndex(scrollbarMode_, QStringLiteral("ScrollbarMode"));
  readIndex(kind_, QStringLiteral("Kind"));
  readIndex(filterBehavior_, QStringLiteral("FilterBehavior"));
  skinName_->setEnabled(nativeStyle_->checkState() != Qt::Checked);
  reading_ = false;
}

void TKvAppCustomizationForm::Ok() {
  // Each value: delete, then write unless it stands for no value (-1, an empty
  // skin, an undecided check box). A failure is told and the next one follows.
  auto write = [](const QString& name, const std::function<bool(KvSettingsKey&)>& store) {
    bool ok = false;
    try {
      if (auto key = KvSettings::user().openKey(kOptions, true)) {
        key->deleteValue(name);
        ok = store(*key);
      }
    } catch (const std::exception&) {
      ok = false;
    }
    if (!ok) KvUiService::instance().showError(QStringLiteral("Nie zapisano ustawień aplikacji do rejestru (właściwości)"));
  };
  auto index = [&](const QString& name, QComboBox* box) {
    // With no selection the first half is true and writeInteger is not called, so the value stays
    // deleted and no error is shown.
    write(name, [&](KvSettingsKey& k) { return box->currentIndex() == -1 || k.writeInteger(name, box->currentIndex()); });
  };
  auto check = [&](const QString& name, QCheckBox* box) {
    write(name, [&](KvSettingsKey& k) {
      // Undecided leaves the value deleted, so the next ReadOptions shows the box as undecided
      // again.
      return box->checkState() == Qt::PartiallyChecked || k.writeBool(name, box->checkState() == Qt::Checked);
    });
  };
  index(QStringLiteral("ScrollbarMode"), scrollbarMode_);
  write(QStringLiteral("SkinName"), [&](KvSettingsKey& k) {
    return skinName_->currentText().isEmpty() || k.writeString(QStringLiteral("SkinName"), skinName_->currentText());
  });
  check(QStringLiteral("NativeStyle"), nativeStyle_);
  index(QStringLiteral("Kind"), kind_);
  check(QStringLiteral("NoButtonIcons"), noButtonIcons_);
  index(QStringLiteral("FilterBehavior"), filterBehavior_);
  // Flushes after all values are written; the dialog then closes with mrOk even if some value
  // failed, as the user has already been told.
  KvSettings::user().sync();
  setModalResult(mrOk);
}
