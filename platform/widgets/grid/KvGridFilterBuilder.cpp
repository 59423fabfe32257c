/*
 * Edits a grid filter as table rows and builds a filter tree from them again. The cell widgets are
 * the only store of the conditions: addCondition writes a condition into them and criteria reads
 * it back, so both depend on the same four column positions. The constructor loads the
 * controller's filter once, and apply hands the rebuilt criteria back on OK. On the way typed
 * turns entered text into values that suit the field.
 */
#include "platform/widgets/grid/KvGridFilterBuilder.h"

#include "platform/base/KvUiService.h"
#include "platform/base/KvDecimal.h"
#include "platform/db/dataset/KvDataSetError.h"
#include "platform/db/dataset/KvField.h"
#include "platform/widgets/grid/KvGridDataController.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

// The order is the one shown in the operator box. The enum value travels as item data, so entries
// can be reordered without changing what a row means.
QList<QPair<KvGridFilterOp, QString>> kvGridFilterOperators() {
  using O = KvGridFilterOp;
  return {{O::Equal, QStringLiteral("równe")},
          {O::NotEqual, QStringLiteral("różne od")},
          {O::Less, QStringLiteral("mniejsze niż")},
          {O::LessEqual, QStringLiteral("mniejsze lub równe")},
          {O::Greater, QStringLiteral("większe niż")},
          {O::GreaterEqual, QStringLiteral("większe lub równe")},
          {O::Like, QStringLiteral("jak")},
          {O::NotLike, QStringLiteral("nie jak")},
          {O::Contains, QStringLiteral("zawiera")},
          {O::NotContains, QStringLiteral("nie zawiera")},
          {O::BeginsWith, QStringLiteral("zaczyna się od")},
          {O::EndsWith, QStringLiteral("kończy się na")},
          {O::Blank, QStringLiteral("jest puste")},
          {O::NonBlank, QStringLiteral("nie jest puste")},
          {O::InList, QStringLiteral("w (lista; rozdzielona średnikami)")},
          {O::NotInList, QStringLiteral("nie w (lista)")},
          {O::Between, QStringLiteral("pomiędzy")},
          {O::NotBetween, QStringLiteral("nie pomiędzy")},
          {O::Expression, QStringLiteral("wyrażenie")}};
}

KvGridFilterBuilder::KvGridFilterBuilder(KvGridDataController* controller, QWidget* parent) : QDialog(parent), m_c(controller) {
  setWindowTitle(QStringLiteral("Filtrowanie"));
  auto* l = new QVBoxLayout(this);
  m_joiner = new QComboBox(this);
  // Index 0 is AND and 1 is OR; load and criteria rely on these positions.
  m_joiner->addItems({QStringLiteral("Wszystkie warunki (i)"), QStringLiteral("Dowolny warunek (lub)")});
  l->addWidget(m_joiner);
  m_table = new QTableWidget(0, 4, this);
  m_table->setHorizontalHeaderLabels({QStringLiteral("Kolumna"), QStringLiteral("Warunek"), QStringLiteral("Wartość"), QStringLiteral("Do")});
  m_table->horizontalHeader()->setStretchLastSection(true);
  l->addWidget(m_table, 1);
  auto* rowButtons = new QHBoxLayout;
  auto* add = new QPushButton(QStringLiteral("Dodaj warunek"), this);
  auto* remove = new QPushButton(QStringLiteral("Usuń warunek"), this);
  rowButtons->addWidget(add);
  rowButtons->addWidget(remove);
  rowButtons->addStretch(1);
  l->addLayout(rowButtons);
  auto* box = new QDialogButtonBox(this);
  box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  box->addButton(QStringLiteral("Anuluj"), QDialogButtonBox::RejectRole);
  l->addWidget(box);
  connect(add, &QPushButton::clicked, this, [this] { addCondition(); });
  connect(remove, &QPushButton::clicked, this, [this] {
    // currentRow is -1 when no row is current. Removing a row also deletes its cell widgets.
    if (m_table->currentRow() >= 0) m_table->removeRow(m_table->currentRow());
  });
  connect(box, &QDialogButtonBox::accepted, this, [this] {
    // When the filter is refused the dialog stays open with the conditions as entered, so they can
    // be corrected.
    if (apply()) accept();
  });
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Comes last because it fills the table and sets the joiner, which have to exist by then.
  load(controller->filter());
}

void KvGridFilterBuilder::addCondition(const KvGridFilterCondition& c) {
  const int r = m_table->rowCount();
  m_table->insertRow(r);
  auto* col = new QComboBox(m_table);
  for (int i = 0; i < m_c->columnCount(); ++i) {
    const KvGridColumn* gc = m_c->column(i);
    // The field name is kept as item data because the caption is only for show; criteria reads the
    // name back from there.
    if (gc->canFilter && !gc->fieldName.isEmpty()) col->addItem(gc->headerText(), gc->fieldName);
  }
  // MatchFixedString ignores case, so a condition on NAME finds the column Name. Without a match
  // the box stays on its first column.
  const int at = col->findData(c.fieldName, Qt::UserRole, Qt::MatchFixedString);
  if (at >= 0) col->setCurrentIndex(at);
  auto* op = new QComboBox(m_table);
  for (const auto& [o, text] : kvGridFilterOperators()) op->addItem(text, static_cast<int>(o));
  op->setCurrentIndex(op->findData(static_cast<int>(c.op)));
  // One box serves three uses: the expression, the single value, or the list. Values 1, 2 and 5
  // are shown as 1;2;5, and criteria splits at the same semicolon.
  QString v1 = c.op == KvGridFilterOp::Expression ? c.expression : (c.value.isValid() ? c.value.toString() : QString());
  if (c.op == KvGridFilterOp::InList || c.op == KvGridFilterOp::NotInList) {
    QStringList l;
    for (const QVariant& v : c.values) l << v.toString();
    v1 = l.join(QLatin1Char(';'));
  }
  // The table takes ownership of the widgets. criteria casts each by its position: 0 column, 1
  // operator, 2 value, 3 second value.
  m_table->setCellWidget(r, 0, col);
  m_table->setCellWidget(r, 1, op);
  m_table->setCellWidget(r, 2, new QLineEdit(v1, m_table));
  m_table->setCellWidget(r, 3, new QLineEdit(c.value2.isValid() ? c.value2.toString() : QString(), m_table));
}

int KvGridFilterBuilder::conditionCount() const { return m_table->rowCount(); }

void KvGridFilterBuilder::load(const KvGridFilterCriteria& c) {
  const KvGridFilterNode& root = c.root();
  // Flat means that the root is not negated and each child is a plain condition that is not
  // negated either. An empty filter is flat too and gives no rows.
  bool flat = !root.negated;
  for (const KvGridFilterNode& n : root.children)
    if (n.kind != KvGridFilterNode::Kind::Condition || n.negated) flat = false;
  if (!flat) {
    KvGridFilterCondition e;
    e.op = KvGridFilterOp::Expression;
    e.expression = c.toText();
    addCondition(e);
    return;
  }
  m_joiner->setCurrentIndex(root.kind == KvGridFilterNode::Kind::Or ? 1 : 0);
  for (const KvGridFilterNode& n : root.children) addCondition(n.condition);
}

QVariant KvGridFilterBuilder::typed(const QString& fieldName, const QString& text) const {
  // A typed value becomes a value of the field's kind, so it prints as a
  // number or a date literal; what does not read stays a text literal.
  const KvGridColumn* gc = m_c->columnByField(fieldName);
  // Without a field there is no type to aim for, and blank text is returned as it is.
  if (!gc || !gc->field || text.trimmed().isEmpty()) return text;
  switch (gc->field->dataType()) {
    case ftSmallint: case ftInteger: case ftWord: case ftLargeint: case ftAutoInc: case ftShortint: case ftByte:
    case ftLongWord: case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd: case ftExtended: case ftSingle: {
      QString t = text.trimmed();
      // A decimal comma is accepted: 12,5 is read as 12.5. The change is made on a copy, so text
      // that is not a number comes back just as typed.
      t.replace(QLatin1Char(','), QLatin1Char('.'));
      if (auto b = KvDecimal::fromString(t)) return QVariant::fromValue(*b);
      return text;
    }
    case ftDate: case ftDateTime: case ftTimeStamp: {
      // Tried in this order: 31.12.2024 fails the first pattern and fits the second. The result is
      // a QDate for date-time fields too.
      for (const char* f : {"yyyy-MM-dd", "dd.MM.yyyy"}) {
        const QDate d = QDate::fromString(text.trimmed(), QString::fromLatin1(f));
        if (d.isValid()) return d;
      }
      return text;
    }
    default: return text;
  }
}

KvGridFilterCriteria KvGridFilterBuilder::criteria() const {
  KvGridFilterCriteria out;
  out.root().kind = m_joiner->currentIndex() == 1 ? KvGridFilterNode::Kind::Or : KvGridFilterNode::Kind::And;
  for (int r = 0; r < m_table->rowCount(); ++r) {
    KvGridFilterCondition c;
    // Rows must hold the widgets that addCondition puts there, since the casts take their types
    // for granted.
    c.fieldName = qobject_cast<QComboBox*>(m_table->cellWidget(r, 0))->currentData().toString();
    c.op = static_cast<KvGridFilterOp>(qobject_cast<QComboBox*>(m_table->cellWidget(r, 1))->currentData().toInt());
    const QString v1 = qobject_cast<QLineEdit*>(m_table->cellWidget(r, 2))->text();
    const QString v2 = qobject_cast<QLineEdit*>(m_table->cellWidget(r, 3))->text();
    if (c.op == KvGridFilterOp::Expression) {
      // A blank expression drops the row; with the other operators a blank value still makes a
      // condition.
      if (v1.trimmed().isEmpty()) continue;
      c.expression = v1;
    } else if (c.op == KvGridFilterOp::InList || c.op == KvGridFilterOp::NotInList) {
      // Empty parts are skipped and spaces trimmed, so "1; 2;;3" gives three values, each typed on
      // its own.
      for (const QString& part : v1.split(QLatin1Char(';'), Qt::SkipEmptyParts)) c.values << typed(c.fieldName, part.trimmed());
    } else {
      // Both boxes are read for each operator that gets here, not only for the two that use a
      // range.
      c.value = typed(c.fieldName, v1);
      c.value2 = typed(c.fieldName, v2);
    }
    out.root().children.push_back(KvGridFilterNode::makeCondition(c));
  }
  return out;
}

// Building the criteria and setting them are both inside the try. Catching everything keeps
// exceptions out of Qt's signal delivery, which does not support them, and the false result keeps
// the dialog open.
bool KvGridFilterBuilder::apply() {
  try {
    m_c->setFilter(criteria());
    return true;
  } catch (...) {
    KvUiService::instance().messageDialog(kvErrorMessage(std::current_exception()), mtError, kvButtons({mbOK}), mbOK);
    return false;
  }
}
