/*
 * Shows the options dialog of one grid view and saves the choices under the same settings key that
 * KvGridSettings::restore reads. The constructor builds the controls and ends with FormCreate,
 * which fills them from the stored values. Ok writes every switch back and passes the choices on
 * to the open grid, while removing the column layout acts at once, without waiting for Ok. The
 * grid pointer may be null; then only the stored settings change.
 */
#include "framework/ui/grid/TKvGridCustomizationForm.h"

#include "framework/core/KvIntf.h"
#include "framework/ui/grid/IKvGridLiveSwitches.h"
#include "framework/ui/grid/KvGridSettings.h"
#include "platform/os/KvSettings.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace {
QCheckBox* box(const QString& objectName, const QString& text, QWidget* parent) {
  auto* b = new QCheckBox(text, parent);
  b->setObjectName(objectName);
  // The third state means that no value is stored and the definition's default applies. FormCreate
  // shows it for a missing value, and writeBox turns it back into a missing value.
  b->setTristate(true);
  return b;
}
QPushButton* button(const QString& objectName, const QString& text, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(objectName);
  return b;
}
}  // namespace

// The controls belong to their Qt parents, so the member pointers need no deletion. A null
// settings pointer selects the user's settings, see settings().
TKvGridCustomizationForm::TKvGridCustomizationForm(QWidget* owner, const KvGridCustomizationTarget& view,
                                                   IKvCustomizableGrid* grid, KvSettings* settings)
    : TKvBaseForm(QStringLiteral("KvGridCustomizationForm"), owner), m_view(view), m_grid(grid), m_settings(settings) {
  setWindowTitle(QStringLiteral("Opcje"));
  auto* main = new QVBoxLayout(this);
  auto* groups = new QHBoxLayout;
  auto* dzialanie = new QGroupBox(QStringLiteral("Działanie"), this);
  auto* dl = new QVBoxLayout(dzialanie);
  lcbiPinezka = box(QStringLiteral("lcbiPinezka"), QStringLiteral("Pinezka"), dzialanie);
  lcbiColumnFilteredItemsList = box(QStringLiteral("lcbiColumnFilteredItemsList"), QStringLiteral("Pełne filtry"), dzialanie);
  auto* scrollRow = new QHBoxLayout;
  scrollRow->addWidget(new QLabel(QStringLiteral("Styl suwaków"), dzialanie));
  cxComboBox1 = new QComboBox(dzialanie);
  cxComboBox1->setObjectName(QStringLiteral("cxComboBox1"));
  // The position of each entry is the number stored as ScrollbarMode, so the order must follow
  // TKvScrollBarMode: "Klasyczny" is index 2, sbmClassic. A further style also needs the upper
  // limit in KvGridSettings moved.
  cxComboBox1->addItems({QStringLiteral("Domyślny"), QStringLiteral("Dotykowy"), QStringLiteral("Klasyczny"), QStringLiteral("Hybrydowy")});
  scrollRow->addWidget(cxComboBox1);
  lcbiZaznaczanieCheckBox = box(QStringLiteral("lcbiZaznaczanieCheckBox"), QStringLiteral("Zaznaczanie CheckBox'em"), dzialanie);
  // The user cannot change this box, but FormCreate loads it and actOkExecute writes it back, so a
  // stored value outlives Ok.
  lcbiZaznaczanieCheckBox->setEnabled(false);
  lcbiFindPanel = box(QStringLiteral("lcbiFindPanel"), QStringLiteral("Panel wyszukiwania"), dzialanie);
  dl->addWidget(lcbiPinezka);
  dl->addWidget(lcbiColumnFilteredItemsList);
  dl->addLayout(scrollRow);
  dl->addWidget(lcbiZaznaczanieCheckBox);
  dl->addWidget(lcbiFindPanel);
  auto* zap = new QGroupBox(QStringLiteral("Zapamiętywanie"), this);
  auto* zl = new QVBoxLayout(zap);
  dxLayoutCheckBoxItem1 = box(QStringLiteral("dxLayoutCheckBoxItem1"), QStringLiteral("Formatowanie kolumn"), zap);
  lcbiSortowanie = box(QStringLiteral("lcbiSortowanie"), QStringLiteral("Sortowanie kolumn"), zap);
  lcbiFiltry = box(QStringLiteral("lcbiFiltry"), QStringLiteral("Filtry"), zap);
  actUsunFormatowanieKolumn = button(QStringLiteral("actUsunFormatowanieKolumn"), QStringLiteral("Usuń formatowanie kolumn"), zap);
  zl->addWidget(dxLayoutCheckBoxItem1);
  zl->addWidget(lcbiSortowanie);
  zl->addWidget(lcbiFiltry);
  zl->addWidget(actUsunFormatowanieKolumn);
  groups->addWidget(dzialanie);
  groups->addWidget(zap);
  main->addLayout(groups);
  auto* more = new QHBoxLayout;
  actFormatowanieWarunkowe = button(QStringLiteral("actFormatowanieWarunkowe"), QStringLiteral("Formatowanie warunkowe"), this);
  actFiltrowanie = button(QStringLiteral("actFiltrowanie"), QStringLiteral("Filtrowanie"), this);
  more->addWidget(actFormatowanieWarunkowe);
  more->addWidget(actFiltrowanie);
  main->addLayout(more);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  actOk = button(QStringLiteral("actOk"), QStringLiteral("Ok"), this);
  actAnuluj = button(QStringLiteral("actAnuluj"), QStringLiteral("Anuluj"), this);
  buttons->addWidget(actOk);
  buttons->addWidget(actAnuluj);
  main->addLayout(buttons);
  // Ties the dialog to the size its layout asks for, so the user cannot resize it.
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  // Where the definition rules out row fixing, restore ignores a stored true as well, so the
  // choice would have no effect.
  lcbiPinezka->setEnabled(m_view.dataRowFixing);
  // The result is mrOk even when a write failed; actOkExecute has told the user by then.
  connect(actOk, &QPushButton::clicked, this, [this] {
    actOkExecute();
    setModalResult(mrOk);
  });
  connect(actAnuluj, &QPushButton::clicked, this, [this] {
    actAnulujExecute();
    setModalResult(mrCancel);
  });
  connect(actUsunFormatowanieKolumn, &QPushButton::clicked, this, &TKvGridCustomizationForm::actUsunFormatowanieKolumnExecute);
  connect(actFormatowanieWarunkowe, &QPushButton::clicked, this, &TKvGridCustomizationForm::actFormatowanieWarunkoweExecute);
  connect(actFiltrowanie, &QPushButton::clicked, this, &TKvGridCustomizationForm::actFiltrowanieExecute);
  // Has to come last, as it sets the state of controls created above.
  FormCreate();
}

// All reading and writing of stored values in this form goes through here, so one settings object
// serves the whole dialog.
KvSettings& TKvGridCustomizationForm::settings() const { return m_settings ? *m_settings : KvSettings::user(); }

void TKvGridCustomizationForm::FormCreate() {
  const auto key = settings().openKey(KvGridSettings::keyPath(m_view.guid), true);
  // The value names must equal those that actOkExecute writes and, for the switches the grid uses,
  // those that KvGridSettings::restore reads.
  const std::pair<const char*, QCheckBox*> boxes[] = {{"StoreFilter", lcbiFiltry},
                                                      {"StoreSorting", lcbiSortowanie},
                                                      {"StoreFindPanel", lcbiFindPanel},
                                                      {"StoreColumnFilteredItemsList", lcbiColumnFilteredItemsList},
                                                      {"PinVisibility", lcbiPinezka},
                                                      {"ZaznaczanieCheckBox", lcbiZaznaczanieCheckBox}};
  for (const auto& [name, b] : boxes) {
    // A key that does not open is treated like a missing value, so the box shows the third state
    // and no error appears.
    const std::optional<bool> v = key ? key->readBool(QString::fromLatin1(name)) : std::nullopt;
    b->setCheckState(v ? (*v ? Qt::Checked : Qt::Unchecked) : Qt::PartiallyChecked);
  }
  const std::optional<int> mode = key ? key->readInteger(QStringLiteral("ScrollbarMode")) : std::nullopt;
  // A missing or out-of-range number leaves the list without a selection: 2 selects "Klasyczny", 7
  // gives -1. On Ok, -1 means that no mode is stored.
  cxComboBox1->setCurrentIndex(mode && *mode >= 0 && *mode < cxComboBox1->count() ? *mode : -1);
}

// Reports one failed write. actOkExecute carries on afterwards, so several failures bring several
// messages.
void TKvGridCustomizationForm::failed() {
  KvUiService::instance().messageDialog(
      QStringLiteral("Nie zapisano ustawień tabeli dla widoku %1 do rejestru (właściwości)").arg(m_view.name), mtError,
      kvButtons({mbOK}), mbOK);
}

// Stores one box as a boolean and returns false when the key does not open or the write fails.
bool TKvGridCustomizationForm::writeBox(const QString& name, const QCheckBox* b) {
  auto key = settings().openKey(KvGridSettings::keyPath(m_view.guid), true);
  if (!key) return false;
  // Deleting comes first so that the third state leaves no value behind; restore then falls back
  // to the definition's default. The result of the deletion is not looked at, as the value may
  // well not exist.
  key->deleteValue(name);
  if (b->checkState() == Qt::PartiallyChecked) return true;
  return key->writeBool(name, b->checkState() == Qt::Checked);
}

void TKvGridCustomizationForm::actOkExecute() {
  if (!writeBox(QStringLiteral("StoreFilter"), lcbiFiltry)) failed();
  // The third state holds no choice to pass on, so the open grid keeps its current setting.
  // Sorting and the find panel follow the same rule.
  if (lcbiFiltry->checkState() != Qt::PartiallyChecked && m_grid) m_grid->SetStoreGridFilter(lcbiFiltry->checkState() == Qt::Checked);
  if (!writeBox(QStringLiteral("StoreSorting"), lcbiSortowanie)) failed();
  if (lcbiSortowanie->checkState() != Qt::PartiallyChecked && m_grid)
    m_grid->SetStoreGridSorting(lcbiSortowanie->checkState() == Qt::Checked);
  if (!writeBox(QStringLiteral("StoreFindPanel"), lcbiFindPanel)) failed();
  if (lcbiFindPanel->checkState() != Qt::PartiallyChecked && m_grid)
    m_grid->SetShowGridFindPanel(lcbiFindPanel->checkState() == Qt::Checked);
  // "Pełne filtry" checked means full lists: the filtered-items switch is its opposite
  // everywhere (restore reads the stored value the same way).
  if (!writeBox(QStringLiteral("StoreColumnFilteredItemsList"), lcbiColumnFilteredItemsList)) failed();
  // The live switches are a separate interface that a grid may lack. With a null m_grid the cast
  // gives null too, so testing live covers both cases.
  auto* live = dynamic_cast<IKvGridLiveSwitches*>(m_grid);
  if (live) live->SetColumnFilteredItemsList(lcbiColumnFilteredItemsList->checkState() != Qt::Checked);
  if (!writeBox(QStringLiteral("PinVisibility"), lcbiPinezka)) failed();
  if (live) live->SetPinVisibility(lcbiPinezka->checkState() == Qt::Checked);
  {
    auto key = settings().openKey(KvGridSettings::keyPath(m_view.guid), true);
    bool ok = key.has_value();
    if (ok) {
      // Same pattern as writeBox: the old number goes first, so an empty selection leaves none
      // stored and restore takes sbmDefault.
      key->deleteValue(QStringLiteral("ScrollbarMode"));
      if (cxComboBox1->currentIndex() >= 0) ok = key->writeInteger(QStringLiteral("ScrollbarMode"), cxComboBox1->currentIndex());
    }
    if (!ok) failed();
    // No style chosen: the live view keeps its mode.
    if (live && cxComboBox1->currentIndex() >= 0) live->SetScrollBarMode(cxComboBox1->currentIndex());
  }
  if (!writeBox(QStringLiteral("ZaznaczanieCheckBox"), lcbiZaznaczanieCheckBox)) failed();
  // Writes out everything set above in one go; a failure here is reported even if each single
  // write succeeded.
  if (!settings().sync()) failed();
}

void TKvGridCustomizationForm::actUsunFormatowanieKolumnExecute() {
  // Any answer but Yes leaves both the stored layout and the grid untouched.
  if (KvUiService::instance().messageDialog(QStringLiteral("Czy na pewno przywrócić formatowanie kolumn do ustawień domyślnych?"),
                                            mtConfirmation, kvButtons({mbYes, mbNo}), mbYes) != mrYes)
    return;
  // Without this flag KvGridSettings::store would write the current layout back when the view goes
  // and so undo the removal.
  if (m_grid) m_grid->SetRemoveGridProperties(true);
  // Only the layout key is removed; the switches and the MRU lists beside it under the grid's key
  // stay.
  const bool deleted = settings().deleteKey(KvGridSettings::keyPath(m_view.guid) + QLatin1Char('\\') + KvGridSettings::layoutPath());
  settings().sync();
  KvUiService::instance().messageDialog(deleted ? QStringLiteral("Formatowanie kolumn zostało przywrócone do ustawień domyślnych")
                                                : QStringLiteral("Nie usunięto formatowania kolumn"),
                                        mtInformation, kvButtons({mbOK}), mbOK);
}

void TKvGridCustomizationForm::actFormatowanieWarunkoweExecute() {
  if (m_grid) m_grid->ShowConditionalFormattingDialog();
}

void TKvGridCustomizationForm::actFiltrowanieExecute() {
  if (m_grid) m_grid->ShowFilterDialog();
}
