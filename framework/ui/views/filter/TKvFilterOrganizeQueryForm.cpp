/*
 * Lets the user rename, delete and choose a default among saved filter queries. The table is a
 * working copy: edits and deletions stay in it until OK runs Apply, which updates the statements
 * and the settings, so Cancel has nothing to undo. Rows and statements are tied by ID, not by
 * position, because deleting a row shifts those below while m_list keeps its order. The statements
 * belong to the caller's list and must outlive the form's use of them.
 */
#include "framework/ui/views/filter/TKvFilterOrganizeQueryForm.h"

#include "framework/ui/views/filter/KvSavedQueries.h"
#include "framework/ui/views/filter/TKvOWLStatement.h"
#include "platform/base/KvUiService.h"
#include "platform/os/KvSettings.h"

#include <QtCore/QSet>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

namespace {
// Holds the statement's ID on the name cell; entryOfRow and rowOf both depend on it.
constexpr int kIdRole = Qt::UserRole + 1;
}

TKvFilterOrganizeQueryForm::TKvFilterOrganizeQueryForm(QWidget* parent, const QList<TKvOWLStatement*>& list)
    : TKvBaseForm(QStringLiteral("TKvFilterOrganizeQueryForm"), parent), m_list(list) {
  setWindowTitle(QStringLiteral("Organizuj zapytania"));
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  auto* l = new QVBoxLayout(this);
  auto* heading = new QLabel(QStringLiteral("Dostępne zapytania"), this);
  QFont bold(QStringLiteral("Segoe UI"));
  bold.setBold(true);
  heading->setFont(bold);
  l->addWidget(heading);
  m_table = new QTableWidget(0, 3, this);
  m_table->setHorizontalHeaderLabels(
      {QStringLiteral("Nazwa zapytania"), QStringLiteral("Domyślne"), QStringLiteral("Uruchom automatycznie")});
  m_table->horizontalHeader()->setSectionResizeMode(colName, QHeaderView::Stretch);
  m_table->horizontalHeader()->setSectionsMovable(false);
  m_table->setSortingEnabled(false);
  m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_table->setSelectionMode(QAbstractItemView::SingleSelection);
  m_table->verticalHeader()->setVisible(false);
  l->addWidget(m_table, 1);
  auto* buttons = new QHBoxLayout;
  m_delete = new QPushButton(QStringLiteral("Usuń"), this);
  m_ok = new QPushButton(QStringLiteral("OK"), this);
  m_cancel = new QPushButton(QStringLiteral("Anuluj"), this);
  buttons->addWidget(m_delete);
  buttons->addStretch(1);
  buttons->addWidget(m_ok);
  buttons->addWidget(m_cancel);
  l->addLayout(buttons);
  resize(480, 320);

  m_filling = true;
  for (TKvOWLStatement* e : m_list) {
    const int r = m_table->rowCount();
    m_table->insertRow(r);
    // A custom query shows its Name, which can be edited; any other shows its Description, greyed
    // and read-only.
    auto* name = new QTableWidgetItem(e->Custom ? e->Name : e->Description);
    name->setData(kIdRole, e->ID);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (e->Custom) flags |= Qt::ItemIsEditable;
    else name->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
    name->setFlags(flags);
    m_table->setItem(r, colName, name);
    auto* def = new QTableWidgetItem;
    // Without ItemIsEnabled the box of a query that is not custom cannot be ticked, so the default
    // is chosen among custom ones.
    def->setFlags(e->Custom ? (Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable) : Qt::ItemIsSelectable);
    def->setCheckState(e->Custom && e->Default ? Qt::Checked : Qt::Unchecked);
    m_table->setItem(r, colDefault, def);
    auto* autoRun = new QTableWidgetItem;
    autoRun->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    autoRun->setCheckState(Qt::Unchecked);
    m_table->setItem(r, colAutoRun, autoRun);
  }
  m_filling = false;

  // Connected after the rows are in place, so filling the table does not reach the handler.
  connect(m_table, &QTableWidget::cellChanged, this, &TKvFilterOrganizeQueryForm::onItemChanged);
  connect(m_table, &QTableWidget::currentCellChanged, this, [this] { updateButtons(); });
  connect(m_delete, &QPushButton::clicked, this, &TKvFilterOrganizeQueryForm::DeleteCurrentRow);
  connect(m_ok, &QPushButton::clicked, this, [this] {
    // A failed Apply leaves the form open with the edits still in the table, so the user can
    // correct them.
    if (Apply()) setModalResult(mrOk);
  });
  connect(m_cancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
  if (m_table->rowCount() > 0) m_table->setCurrentCell(0, colName);
  // Needed for an empty table, where no current cell is set and so no signal arrives.
  updateButtons();
}

// Gives nullptr for a row without a name cell, which includes the row -1 the table reports when
// nothing is current.
TKvOWLStatement* TKvFilterOrganizeQueryForm::entryOfRow(int row) const {
  QTableWidgetItem* it = m_table->item(row, colName);
  if (!it) return nullptr;
  const int id = it->data(kIdRole).toInt();
  for (TKvOWLStatement* e : m_list)
    if (e->ID == id) return e;
  return nullptr;
}

// -1 means the row was deleted in this form; Apply relies on that to tell deleted queries from
// kept ones.
int TKvFilterOrganizeQueryForm::rowOf(int id) const {
  for (int r = 0; r < m_table->rowCount(); ++r)
    if (m_table->item(r, colName)->data(kIdRole).toInt() == id) return r;
  return -1;
}

void TKvFilterOrganizeQueryForm::updateButtons() {
  TKvOWLStatement* e = entryOfRow(m_table->currentRow());
  m_delete->setEnabled(e && e->Custom);
}

// Ticking one default clears the others, while unticking is left alone, so having no default is
// allowed. setCheckState raises cellChanged again, and m_filling stops that from re-entering.
void TKvFilterOrganizeQueryForm::onItemChanged(int row, int column) {
  if (m_filling || column != colDefault) return;
  if (m_table->item(row, colDefault)->checkState() != Qt::Checked) return;
  // At most one default.
  m_filling = true;
  for (int r = 0; r < m_table->rowCount(); ++r)
    if (r != row && m_table->item(r, colDefault)->checkState() == Qt::Checked)
      m_table->item(r, colDefault)->setCheckState(Qt::Unchecked);
  m_filling = false;
}

// Removes the row only. The statement stays in m_list, where Apply finds it without a row and
// marks its key for deletion.
void TKvFilterOrganizeQueryForm::DeleteCurrentRow() {
  const int row = m_table->currentRow();
  TKvOWLStatement* e = entryOfRow(row);
  if (!e || !e->Custom) return;
  m_table->removeRow(row);
  updateButtons();
}

// Works in a fixed order: check the names, collect the keys to drop, write every remaining custom
// query, and only then delete. A failure while writing therefore leaves the old keys in place.
// Returns true only when all writes and the final sync succeed.
bool TKvFilterOrganizeQueryForm::Apply() {
  // Names first: nothing is written while one is empty or taken.
  QSet<QString> taken;
  for (int r = 0; r < m_table->rowCount(); ++r) {
    TKvOWLStatement* e = entryOfRow(r);
    if (!e || !e->Custom) continue;
    const QString name = m_table->item(r, colName)->text().trimmed();
    // Names are compared trimmed and in lower case, so "Sales" and " SALES" clash. An empty name
    // gets the same message as a taken one.
    if (name.isEmpty() || taken.contains(name.toLower())) {
      KvUiService::instance().messageDialog(QStringLiteral("Zapytanie o nazwie [%1] już istnieje").arg(name), mtError,
                                            kvButtons({mbOK}), mbOK);
      return false;
    }
    taken.insert(name.toLower());
  }
  KvSettings& settings = KvSettings::user();
  // The keys that go once every query is written: deleted queries, and the
  // old names of renamed ones that no query takes now.
  QList<QStringList> gone;
  for (TKvOWLStatement* e : m_list) {
    if (!e->Custom) continue;
    const int r = rowOf(e->ID);
    const QString name = r < 0 ? QString() : m_table->item(r, colName)->text().trimmed();
    // Must run before the writing loop, which overwrites e->Name with the new name. If A and B
    // swap names, both old names are in taken and neither key is dropped; if A becomes C, the key
    // of A goes. A change of case alone drops nothing.
    if ((r < 0 || name.compare(e->Name, Qt::CaseInsensitive) != 0) && !taken.contains(e->Name.toLower()))
      gone << KvSavedQueries::keyNames(e->PageName, e->Name);
  }
  QStringList failed;
  for (TKvOWLStatement* e : m_list) {
    const int r = rowOf(e->ID);
    // Deleted queries are not written.
    if (r < 0) continue;
    e->Default = e->Custom && m_table->item(r, colDefault)->checkState() == Qt::Checked;
    if (!e->Custom) continue;
    const QString name = m_table->item(r, colName)->text().trimmed();
    auto key = settings.openKey(KvSavedQueries::keyNames(e->PageName, name), true);
    // The chain stops at the first write that fails. RefreshInterval gets 0 only when the key has
    // none, so an interval already stored there is kept.
    const bool ok = key && key->writeString(QStringLiteral("Name"), name) &&
                    key->writeString(QStringLiteral("FilterText"), e->FilterText) &&
                    key->writeString(QStringLiteral("QueryName"), e->StatementName()) &&
                    key->writeBool(QStringLiteral("Default"), e->Default) && key->writeBool(QStringLiteral("Custom"), true) &&
                    (key->valueExists(QStringLiteral("RefreshInterval")) ||
                     key->writeInteger(QStringLiteral("RefreshInterval"), 0)) &&
                    key->writeBinary(QStringLiteral("Filter"), e->Filter);
    if (!ok) {
      // Carries on with the other queries, so the message can list every name that failed. The
      // statement keeps its old Name.
      failed << name;
      continue;
    }
    e->Name = name;
  }
  // A query that could not be written keeps its old key.
  if (failed.isEmpty())
    for (const QStringList& key : gone) settings.deleteKey(key);
  // A failed sync concerns no single query, so "*" takes the place of a name in the message.
  if (!settings.sync()) failed << QStringLiteral("*");
  if (!failed.isEmpty()) {
    KvUiService::instance().messageDialog(
        QStringLiteral("Nie zapisano zapytania [%1]").arg(failed.join(QStringLiteral(", "))), mtError,
        kvButtons({mbOK}), mbOK);
    return false;
  }
  return true;
}
