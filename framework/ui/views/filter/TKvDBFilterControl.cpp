/*
 * Edits filter criteria as table rows of column, operator and two values under one and/or choice.
 * Rows are the state: Criteria rebuilds the tree from the cell widgets on each call, and
 * SetCriteria fills them from a tree. A tree that rows cannot express is held whole in m_held and
 * handed back as it came until an edit drops it. The filter items must be added before the
 * conditions, because each row copies them into its column list when it is created.
 */
#include "framework/ui/views/filter/TKvDBFilterControl.h"

#include "platform/base/KvVariant.h"
#include "platform/base/KvDecimal.h"
#include "platform/db/dataset/KvDataSet.h"
#include "platform/widgets/grid/KvGridFilterBuilder.h"

#include <QtCore/QDate>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

namespace {

// Decides which field types TypedValue reads as KvDecimal; a type missing here falls to its later
// cases.
bool isNumeric(KvDef::TFieldType t) {
  switch (t) {
    case KvDef::ftSmallint: case KvDef::ftInteger: case KvDef::ftWord: case KvDef::ftAutoInc: case KvDef::ftLargeint:
    case KvDef::ftLongWord: case KvDef::ftShortint: case KvDef::ftByte: case KvDef::ftFloat: case KvDef::ftCurrency:
    case KvDef::ftBCD: case KvDef::ftFMTBcd: case KvDef::ftExtended: case KvDef::ftSingle:
      return true;
    default: return false;
  }
}

// The text has to read back through TypedValue, so a date is written in the first format tried
// there: 5 March 2024 shows as 2024-03-05. Null and invalid values give an empty cell, which reads
// back as no value.
QString shown(const QVariant& v) {
  if (!v.isValid() || kvIsNull(v)) return {};
  if (v.metaType().id() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
  return kvVarToStr(v);
}

}  // namespace

TKvDBFilterControl::TKvDBFilterControl(QWidget* parent) : QWidget(parent) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  m_joiner = new QComboBox(this);
  m_joiner->addItems({QStringLiteral("Wszystkie warunki (i)"), QStringLiteral("Dowolny warunek (lub)")});
  l->addWidget(m_joiner);
  m_table = new QTableWidget(0, 4, this);
  m_table->setHorizontalHeaderLabels(
      {QStringLiteral("Kolumna"), QStringLiteral("Warunek"), QStringLiteral("Wartość"), QStringLiteral("Do")});
  m_table->horizontalHeader()->setStretchLastSection(true);
  m_table->setMinimumHeight(120);
  l->addWidget(m_table, 1);
  auto* rowButtons = new QHBoxLayout;
  auto* add = new QPushButton(QStringLiteral("Dodaj warunek"), this);
  auto* remove = new QPushButton(QStringLiteral("Usuń warunek"), this);
  rowButtons->addWidget(add);
  rowButtons->addWidget(remove);
  rowButtons->addStretch(1);
  l->addLayout(rowButtons);
  // A new condition starts on the first filter item; with no items there is no column to offer, so
  // no row is added.
  connect(add, &QPushButton::clicked, this, [this] {
    if (m_items.isEmpty()) return;
    KvGridFilterCondition c;
    c.fieldName = m_items.first().fieldName;
    AddCondition(c);
  });
  connect(remove, &QPushButton::clicked, this, [this] {
    if (m_table->currentRow() >= 0) {
      // Once a row is removed the table speaks for the criteria, so a held tree must not override
      // it any longer.
      m_held.reset();
      m_table->removeRow(m_table->currentRow());
    }
  });
  // Fires for a changed choice in the joiner; Clear and SetCriteria block its signals while they
  // set it themselves.
  connect(m_joiner, &QComboBox::currentIndexChanged, this, [this] { m_held.reset(); });
}

void TKvDBFilterControl::ClearItems() { m_items.clear(); }

void TKvDBFilterControl::AddItem(const KvFilterItem& item) { m_items.append(item); }

QList<KvFilterColumn> TKvDBFilterControl::Allowlist() const {
  QList<KvFilterColumn> out;
  for (const KvFilterItem& i : m_items) out.append({i.fieldName, i.fieldName, static_cast<TFieldType>(i.type)});
  return out;
}

// Ignores case, as findData in AddCondition does. The pointer leads into m_items, so it must not
// be kept across AddItem or ClearItems.
const KvFilterItem* TKvDBFilterControl::item(const QString& fieldName) const {
  for (const KvFilterItem& i : m_items)
    if (i.fieldName.compare(fieldName, Qt::CaseInsensitive) == 0) return &i;
  return nullptr;
}

void TKvDBFilterControl::Clear() {
  m_held.reset();
  m_table->setRowCount(0);
  m_joiner->blockSignals(true);
  m_joiner->setCurrentIndex(0);
  m_joiner->blockSignals(false);
}

void TKvDBFilterControl::AddCondition(const KvGridFilterCondition& c) {
  m_held.reset();
  const int r = m_table->rowCount();
  m_table->insertRow(r);
  auto* col = new QComboBox(m_table);
  for (const KvFilterItem& i : m_items) col->addItem(i.caption, i.fieldName);
  // MatchFixedString compares without regard to case, so a field name spelled "NAME" finds the
  // item "Name".
  const int at = col->findData(c.fieldName, Qt::UserRole, Qt::MatchFixedString);
  if (at >= 0) col->setCurrentIndex(at);
  auto* op = new QComboBox(m_table);
  // Leaving Expression out of the choices is what keeps free expressions from being entered here.
  for (const auto& [o, text] : kvGridFilterOperators())
    if (o != KvGridFilterOp::Expression) op->addItem(text, static_cast<int>(o));
  // findData gives -1 for an operator not in the list; max turns that into the first one.
  op->setCurrentIndex(std::max(0, op->findData(static_cast<int>(c.op))));
  QString v1 = shown(c.value);
  // A list shares the one value cell, joined with ";" because Criteria splits on it: the values 1,
  // 2 and 3 show as 1;2;3.
  if (c.op == KvGridFilterOp::InList || c.op == KvGridFilterOp::NotInList) {
    QStringList l;
    for (const QVariant& v : c.values) l << shown(v);
    v1 = l.join(QLatin1Char(';'));
  }
  m_table->setCellWidget(r, 0, col);
  m_table->setCellWidget(r, 1, op);
  m_table->setCellWidget(r, 2, new QLineEdit(v1, m_table));
  m_table->setCellWidget(r, 3, new QLineEdit(shown(c.value2), m_table));
  // Connected only after the cells are filled, so filling them raises nothing. textEdited reports
  // typing, not text set by code.
  auto drop = [this] { m_held.reset(); };
  connect(col, &QComboBox::currentIndexChanged, this, drop);
  connect(op, &QComboBox::currentIndexChanged, this, drop);
  connect(qobject_cast<QLineEdit*>(m_table->cellWidget(r, 2)), &QLineEdit::textEdited, this, drop);
  connect(qobject_cast<QLineEdit*>(m_table->cellWidget(r, 3)), &QLineEdit::textEdited, this, drop);
}

int TKvDBFilterControl::ConditionCount() const { return m_table->rowCount(); }

// Blank text gives an invalid QVariant, meaning no value. For a numeric type the comma counts as a
// decimal point, so "12,50" is parsed as 12.50. For a date type "05.03.2024" fails the first
// format and reads by the second. Text that does not parse is returned as typed, spaces included.
QVariant TKvDBFilterControl::TypedValue(KvDef::TFieldType type, const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return {};
  if (isNumeric(type)) {
    QString s = t;
    s.replace(QLatin1Char(','), QLatin1Char('.'));
    if (auto b = KvDecimal::fromString(s)) return QVariant::fromValue(*b);
    return text;
  }
  switch (type) {
    case KvDef::ftDate: case KvDef::ftDateTime: case KvDef::ftTimeStamp:
      for (const char* f : {"yyyy-MM-dd", "dd.MM.yyyy"}) {
        const QDate d = QDate::fromString(t, QString::fromLatin1(f));
        if (d.isValid()) return d;
      }
      return text;
    case KvDef::ftBoolean: {
      const QString b = t.toLower();
      if (b == u"tak" || b == u"true" || b == u"1") return true;
      if (b == u"nie" || b == u"false" || b == u"0") return false;
      return text;
    }
    default: return text;
  }
}

TKvFilterControlCriteria TKvDBFilterControl::Criteria() const {
  TKvFilterControlCriteria out;
  // A held tree wins over the rows, so loading and saving nested criteria without an edit returns
  // the same tree.
  if (m_held) {
    out.criteria() = *m_held;
    return out;
  }
  KvGridFilterCriteria& c = out.criteria();
  c.root().kind = m_joiner->currentIndex() == 1 ? KvGridFilterNode::Kind::Or : KvGridFilterNode::Kind::And;
  for (int r = 0; r < m_table->rowCount(); ++r) {
    KvGridFilterCondition cond;
    cond.fieldName = qobject_cast<QComboBox*>(m_table->cellWidget(r, 0))->currentData().toString();
    cond.op = static_cast<KvGridFilterOp>(qobject_cast<QComboBox*>(m_table->cellWidget(r, 1))->currentData().toInt());
    const QString v1 = qobject_cast<QLineEdit*>(m_table->cellWidget(r, 2))->text();
    const QString v2 = qobject_cast<QLineEdit*>(m_table->cellWidget(r, 3))->text();
    const KvFilterItem* it = item(cond.fieldName);
    // A field without an item is treated as text, so its value passes through TypedValue
    // unconverted.
    const KvDef::TFieldType type = it ? it->type : KvDef::ftWideString;
    if (cond.op == KvGridFilterOp::InList || cond.op == KvGridFilterOp::NotInList) {
      // Empty parts are dropped, so "1;;2" gives two values. Each part is typed on its own.
      for (const QString& part : v1.split(QLatin1Char(';'), Qt::SkipEmptyParts)) cond.values << TypedValue(type, part);
    } else {
      cond.value = TypedValue(type, v1);
      cond.value2 = TypedValue(type, v2);
    }
    c.root().children.push_back(KvGridFilterNode::makeCondition(cond));
  }
  return out;
}

// The rows can show one level only: a root that is not negated, whose children are all plain
// conditions without negation. "A and B" becomes two rows, while "A and (B or C)" leaves the table
// empty and goes to m_held. Clear must come first, since it also resets m_held.
void TKvDBFilterControl::SetCriteria(const KvGridFilterCriteria& criteria) {
  Clear();
  const KvGridFilterNode& root = criteria.root();
  bool flat = !root.negated;
  for (const KvGridFilterNode& n : root.children)
    if (n.kind != KvGridFilterNode::Kind::Condition || n.negated) flat = false;
  if (!flat) {
    m_held = criteria;
    return;
  }
  m_joiner->blockSignals(true);
  m_joiner->setCurrentIndex(root.kind == KvGridFilterNode::Kind::Or ? 1 : 0);
  m_joiner->blockSignals(false);
  for (const KvGridFilterNode& n : root.children) AddCondition(n.condition);
}

void TKvDBFilterControl::LoadFromBytes(const QByteArray& bytes) {
  // readBytes raises before SetCriteria is entered, so Clear has not yet touched the rows when the
  // bytes are bad.
  SetCriteria(TKvFilterControlCriteria::readBytes(bytes));
}
