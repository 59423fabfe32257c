/*
 * Edits the conditional formatting of a view as a table with one rule per row. The cell widgets
 * hold all the state: addRule writes a rule into them and rules reads it back, both by the
 * positions in Col. The view is not touched until apply replaces its whole list, so cancelling
 * drops the edits. The order of the rows becomes the order of the rules.
 */
#include "platform/widgets/grid/KvGridFormatRulesDialog.h"

#include "platform/widgets/grid/KvGridDataController.h"
#include "platform/widgets/grid/KvGridTableView.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

namespace {
// ColCount sizes the table and has to stay last. The header labels in the constructor follow the
// same order, so a new column needs its label at the matching place.
enum Col { ColColumn, ColKind, ColValue, ColValue2, ColColor, ColText, ColBold, ColRow, ColCount };

// No colour becomes empty text, which colorOf turns back into no colour.
QString colorText(const std::optional<QColor>& c) { return c ? c->name() : QString(); }
std::optional<QColor> colorOf(const QString& t) {
  // Takes what QColor can read, such as #ff0000 or red. Anything else, blank text included, means
  // no colour and raises no error.
  const QColor c = QColor::fromString(t.trimmed());
  return c.isValid() ? std::optional<QColor>(c) : std::nullopt;
}
}  // namespace

KvGridFormatRulesDialog::KvGridFormatRulesDialog(KvGridTableView* view, QWidget* parent) : QDialog(parent), m_view(view) {
  setWindowTitle(QStringLiteral("Formatowanie warunkowe"));
  auto* l = new QVBoxLayout(this);
  m_table = new QTableWidget(0, ColCount, this);
  m_table->setHorizontalHeaderLabels({QStringLiteral("Kolumna"), QStringLiteral("Reguła"), QStringLiteral("Wartość / wyrażenie"),
                                      QStringLiteral("Do"), QStringLiteral("Tło"), QStringLiteral("Tekst"),
                                      QStringLiteral("Pogrubienie"), QStringLiteral("Cały wiersz")});
  m_table->horizontalHeader()->setStretchLastSection(true);
  l->addWidget(m_table, 1);
  auto* row = new QHBoxLayout;
  auto* add = new QPushButton(QStringLiteral("Nowa reguła"), this);
  auto* remove = new QPushButton(QStringLiteral("Usuń regułę"), this);
  row->addWidget(add);
  row->addWidget(remove);
  row->addStretch(1);
  l->addLayout(row);
  auto* box = new QDialogButtonBox(this);
  box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  box->addButton(QStringLiteral("Anuluj"), QDialogButtonBox::RejectRole);
  l->addWidget(box);
  connect(add, &QPushButton::clicked, this, [this] { addRule(); });
  connect(remove, &QPushButton::clicked, this, [this] {
    if (m_table->currentRow() >= 0) m_table->removeRow(m_table->currentRow());
  });
  connect(box, &QDialogButtonBox::accepted, this, [this] {
    // apply returns no result, so the dialog closes right after it.
    apply();
    accept();
  });
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Comes last because addRule needs both m_table and m_view.
  for (const KvGridFormatRule& r : view->formatRules()) addRule(r);
}

void KvGridFormatRulesDialog::addRule(const KvGridFormatRule& rule) {
  const int r = m_table->rowCount();
  m_table->insertRow(r);
  auto* col = new QComboBox(m_table);
  KvGridDataController* c = m_view->controller();
  // The column's name is the item data that a rule refers to; the caption is only shown.
  for (int i = 0; i < c->columnCount(); ++i) col->addItem(c->column(i)->headerText(), c->column(i)->name);
  const int at = col->findData(rule.columnName);
  // For a rule whose column is not found, the box stays on its first entry.
  if (at >= 0) col->setCurrentIndex(at);
  auto* kind = new QComboBox(m_table);
  // The position in this list is cast to and from KvGridFormatRule::Kind, so the captions must
  // keep the order of that enum.
  kind->addItems({QStringLiteral("Wartość"), QStringLiteral("Zakres"), QStringLiteral("Puste"), QStringLiteral("Niepuste"),
                  QStringLiteral("Wyrażenie")});
  kind->setCurrentIndex(static_cast<int>(rule.kind));
  m_table->setCellWidget(r, ColColumn, col);
  m_table->setCellWidget(r, ColKind, kind);
  // The value and the expression share one box; the kind tells rules which of the two to fill.
  const QString v1 = rule.kind == KvGridFormatRule::Kind::Expression ? rule.expression : rule.value.toString();
  m_table->setCellWidget(r, ColValue, new QLineEdit(v1, m_table));
  // An unset value gives empty text, and rules leaves the value unset again when it finds the box
  // empty.
  m_table->setCellWidget(r, ColValue2, new QLineEdit(rule.value2.toString(), m_table));
  m_table->setCellWidget(r, ColColor, new QLineEdit(colorText(rule.style.color), m_table));
  m_table->setCellWidget(r, ColText, new QLineEdit(colorText(rule.style.textColor), m_table));
  auto* bold = new QCheckBox(m_table);
  // An unset bold shows as unticked, the same as false.
  bold->setChecked(rule.style.bold.value_or(false));
  m_table->setCellWidget(r, ColBold, bold);
  auto* whole = new QCheckBox(m_table);
  whole->setChecked(rule.wholeRow);
  m_table->setCellWidget(r, ColRow, whole);
}

std::vector<KvGridFormatRule> KvGridFormatRulesDialog::rules() const {
  std::vector<KvGridFormatRule> out;
  for (int r = 0; r < m_table->rowCount(); ++r) {
    KvGridFormatRule rule;
    rule.columnName = qobject_cast<QComboBox*>(m_table->cellWidget(r, ColColumn))->currentData().toString();
    rule.kind = static_cast<KvGridFormatRule::Kind>(qobject_cast<QComboBox*>(m_table->cellWidget(r, ColKind))->currentIndex());
    const QString v1 = qobject_cast<QLineEdit*>(m_table->cellWidget(r, ColValue))->text();
    // Values are kept as the text typed: 10 is stored as the string "10", without a look at the
    // column's type.
    if (rule.kind == KvGridFormatRule::Kind::Expression) rule.expression = v1;
    else if (!v1.isEmpty()) rule.value = v1;
    const QString v2 = qobject_cast<QLineEdit*>(m_table->cellWidget(r, ColValue2))->text();
    if (!v2.isEmpty()) rule.value2 = v2;
    rule.style.color = colorOf(qobject_cast<QLineEdit*>(m_table->cellWidget(r, ColColor))->text());
    rule.style.textColor = colorOf(qobject_cast<QLineEdit*>(m_table->cellWidget(r, ColText))->text());
    // Set only when ticked; otherwise the optional stays empty instead of holding false.
    if (qobject_cast<QCheckBox*>(m_table->cellWidget(r, ColBold))->isChecked()) rule.style.bold = true;
    rule.wholeRow = qobject_cast<QCheckBox*>(m_table->cellWidget(r, ColRow))->isChecked();
    out.push_back(rule);
  }
  return out;
}

// The whole list is replaced, so a rule whose row was removed disappears from the view as well.
void KvGridFormatRulesDialog::apply() { m_view->setFormatRules(rules()); }
