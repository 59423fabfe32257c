/*
 * Builds a modal dialog from a spec and returns the modal result of the button pressed. The
 * constructor stacks the icon with the texts, the command buttons, the details and the common
 * buttons from top to bottom, leaving out what the spec leaves empty. The choice buttons all lead
 * to choose(), which stores the result and closes the dialog; run() then hands that result to its
 * caller.
 */
#include "platform/widgets/dialogs/KvTaskDialog.h"

#include "platform/widgets/dialogs/KvModalRun.h"

#include <QtWidgets/QCommandLinkButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

namespace {

QStyle::StandardPixmap pixmapOf(TMsgDlgType type) {
  switch (type) {
    case mtWarning: return QStyle::SP_MessageBoxWarning;
    case mtError: return QStyle::SP_MessageBoxCritical;
    case mtConfirmation: return QStyle::SP_MessageBoxQuestion;
    default: return QStyle::SP_MessageBoxInformation;
  }
}

const QString kShowDetails = QStringLiteral("Pokaż szczegóły");
const QString kHideDetails = QStringLiteral("Ukryj szczegóły");

}  // namespace

KvTaskDialog::KvTaskDialog(const KvTaskDialogSpec& spec, QWidget* parent) : QDialog(parent) {
  setWindowTitle(spec.caption.isEmpty() ? kvDefaultDialogCaption() : spec.caption);
  auto* root = new QVBoxLayout(this);

  auto* head = new QHBoxLayout;
  // Without an icon the texts take the whole width of the row.
  if (spec.type != mtCustom) {
    auto* icon = new QLabel(this);
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(pixmapOf(spec.type), nullptr, this).pixmap(size, size));
    icon->setAlignment(Qt::AlignTop);
    head->addWidget(icon);
  }
  auto* texts = new QVBoxLayout;
  if (!spec.title.isEmpty()) {
    auto* title = new QLabel(spec.title, this);
    title->setObjectName(QStringLiteral("kvTaskTitle"));
    // Plain text keeps markup characters in the caller's strings from being read as rich text.
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    title->setFont(f);
    texts->addWidget(title);
  }
  if (!spec.text.isEmpty()) {
    auto* text = new QLabel(spec.text, this);
    text->setObjectName(QStringLiteral("kvTaskText"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    texts->addWidget(text);
  }
  head->addLayout(texts, 1);
  root->addLayout(head);

  // The first button whose result equals spec.defaultResult becomes the default; command buttons
  // are tried before common ones.
  QPushButton* def = nullptr;
  for (const KvTaskButton& b : spec.commandButtons) {
    auto* cb = new QCommandLinkButton(b.caption, b.hint, this);
    // The lambda holds a copy of the result because the spec need not outlive the constructor.
    const TModalResult r = b.modalResult;
    connect(cb, &QPushButton::clicked, this, [this, r] { choose(r); });
    root->addWidget(cb);
    if (r == spec.defaultResult && !def) def = cb;
  }

  if (!spec.details.isEmpty()) {
    m_toggle = new QPushButton(kShowDetails, this);
    m_toggle->setCheckable(true);
    // Buttons in a dialog are auto-default, so without this Enter could open the details instead
    // of making a choice.
    m_toggle->setAutoDefault(false);
    m_details = new QPlainTextEdit(spec.details, this);
    m_details->setReadOnly(true);
    m_details->setVisible(false);
    connect(m_toggle, &QPushButton::toggled, this, [this](bool on) {
      m_details->setVisible(on);
      m_toggle->setText(on ? kHideDetails : kShowDetails);
      adjustSize();
    });
    auto* row = new QHBoxLayout;
    row->addWidget(m_toggle);
    row->addStretch(1);
    root->addLayout(row);
    root->addWidget(m_details);
  }

  if (spec.commonButtons) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (int b = mbYes; b <= mbClose; ++b) {
      // The set holds one bit per TMsgDlgBtn ordinal: the button with ordinal 3 is added when 1 <<
      // 3 = 8 is set. The row follows the order of the enum, not that of the caller.
      if (!(spec.commonButtons & (1u << b))) continue;
      auto* pb = new QPushButton(kvButtonCaption(static_cast<TMsgDlgBtn>(b)), this);
      const TModalResult r = KvModalResultOf(static_cast<TMsgDlgBtn>(b));
      connect(pb, &QPushButton::clicked, this, [this, r] { choose(r); });
      row->addWidget(pb);
      if (r == spec.defaultResult && !def) def = pb;
    }
    root->addLayout(row);
  }
  if (def) {
    def->setDefault(true);
    def->setFocus();
  }
}

void KvTaskDialog::choose(TModalResult result) {
  // Stored before done() ends the run. Every choice closes with Accepted, even a cancel button, so
  // only m_result tells them apart.
  m_result = result;
  done(QDialog::Accepted);
}

TModalResult KvTaskDialog::run() {
  // Reset on each run, so closing the dialog without a choice cannot return the result of an
  // earlier run.
  m_result = mrCancel;
  kvRunModal(this);
  return m_result;
}
