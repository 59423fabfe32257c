/*
 * Builds a small modal dialog that asks for one name: the text field switches the save button on
 * and off, either button ends the dialog with a modal result, and the caller then reads the
 * trimmed name.
 */
#include "framework/ui/views/filter/TKvFilterSaveQueryForm.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

TKvFilterSaveQueryForm::TKvFilterSaveQueryForm(QWidget* parent)
    : TKvBaseForm(QStringLiteral("TKvFilterSaveQueryForm"), parent) {
  setWindowTitle(QStringLiteral("Zapisz zapytanie"));
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  auto* l = new QVBoxLayout(this);
  auto* line = new QHBoxLayout;
  auto* label = new QLabel(QStringLiteral("Nazwa :"), this);
  m_name = new QLineEdit(this);
  m_name->setPlaceholderText(QStringLiteral("Wpisz nazwę zapytania"));
  m_name->setToolTip(QStringLiteral("Wpisz nazwę zapytania"));
  label->setBuddy(m_name);
  line->addWidget(label);
  line->addWidget(m_name, 1);
  l->addLayout(line);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  m_ok = new QPushButton(QStringLiteral("Zapisz zapytanie"), this);
  m_ok->setDefault(true);
  // The field starts empty and textChanged has not fired yet, so the disabled state must be set by
  // hand.
  m_ok->setEnabled(false);
  m_cancel = new QPushButton(QStringLiteral("Anuluj"), this);
  buttons->addWidget(m_ok);
  buttons->addWidget(m_cancel);
  l->addLayout(buttons);
  l->setSizeConstraint(QLayout::SetFixedSize);
  // Spaces alone do not count as a name: "  " trims to nothing and keeps the button off, while " A
  // " enables it and is returned as "A".
  connect(m_name, &QLineEdit::textChanged, this, [this](const QString& t) { m_ok->setEnabled(!t.trimmed().isEmpty()); });
  connect(m_ok, &QPushButton::clicked, this, [this] {
    if (m_ok->isEnabled()) setModalResult(mrOk);
  });
  connect(m_cancel, &QPushButton::clicked, this, [this] { setModalResult(mrCancel); });
}

QString TKvFilterSaveQueryForm::QueryName() const { return m_name->text().trimmed(); }
