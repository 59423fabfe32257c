/*
 * Builds a message box from a set of button bits and translates the clicked button back into a
 * modal result. The constructor records which push button stands for which bit; run() waits for
 * the box to close and looks the click up in that record.
 */
#include "platform/widgets/dialogs/KvMessageDialog.h"

#include "platform/widgets/dialogs/KvModalRun.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

// The box is a guarded pointer because its parent can delete it first; offered keeps the button
// set for run() to find the escape result.
struct KvMessageDialog::Impl {
  QPointer<QMessageBox> box;
  QHash<QAbstractButton*, TMsgDlgBtn> buttons;
  TMsgDlgButtons offered = 0;
};

namespace {

QMessageBox::Icon iconOf(TMsgDlgType type) {
  switch (type) {
    case mtWarning: return QMessageBox::Warning;
    case mtError: return QMessageBox::Critical;
    case mtInformation: return QMessageBox::Information;
    case mtConfirmation: return QMessageBox::Question;
    case mtCustom: break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

KvMessageDialog::KvMessageDialog(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                                 TMsgDlgBtn defaultButton, const QString& caption, QWidget* parent)
    : d(std::make_unique<Impl>()) {
  // An empty set becomes a lone OK, so there is a button to close the box with.
  if (buttons == 0) buttons = kvButtons({mbOK});
  d->offered = buttons;
  d->box = new QMessageBox(parent);
  QMessageBox* box = d->box;
  box->setIcon(iconOf(type));
  box->setWindowTitle(caption.isEmpty() ? kvDefaultDialogCaption() : caption);
  box->setText(text);
  box->setTextFormat(Qt::PlainText);
  QAbstractButton* def = nullptr;
  QAbstractButton* first = nullptr;
  const TMsgDlgBtn escape = kvEscapeButton(buttons);
  // Each enum value is a bit position, and the walk from mbYes to mbClose fixes the order of the
  // buttons.
  for (int b = mbYes; b <= mbClose; ++b) {
    if (!(buttons & (1u << b))) continue;
    // One role for all keeps Delphi's order of the buttons.
    QPushButton* pb = box->addButton(kvButtonCaption(static_cast<TMsgDlgBtn>(b)), QMessageBox::ActionRole);
    d->buttons.insert(pb, static_cast<TMsgDlgBtn>(b));
    if (!first) first = pb;
    if (b == defaultButton) def = pb;
    if (b == escape) box->setEscapeButton(pb);
  }
  // A default that is not among the buttons falls back to the first one: with Yes and No offered
  // and mbCancel as default, Yes gets it.
  auto* defaultPush = qobject_cast<QPushButton*>(def ? def : first);
  box->setDefaultButton(defaultPush);
}

KvMessageDialog::~KvMessageDialog() {
  if (d->box) delete d->box.data();
}

QMessageBox* KvMessageDialog::box() const { return d->box; }

TModalResult KvMessageDialog::run() {
  kvRunModal(d->box);
  // The box may have been destroyed during the wait, so it is checked before it is asked for its
  // button.
  if (!d->box) return mrCancel;
  QAbstractButton* clicked = d->box->clickedButton();
  if (clicked && d->buttons.contains(clicked)) return KvModalResultOf(d->buttons.value(clicked));
  const TMsgDlgBtn escape = kvEscapeButton(d->offered);
  // The escape button counts only if its bit was really offered.
  if (d->offered & (1u << escape)) return KvModalResultOf(escape);
  return mrCancel;
}
