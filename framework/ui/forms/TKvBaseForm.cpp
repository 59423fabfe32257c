/*
 * Gives dialogs a remembered placement and a common route for closing. FormShow reads the geometry
 * from the user settings and FormClose writes it back. Close events and Esc are turned into
 * cancelRequested(), acceptance into setModalResult(), which asks closeQuery(), saves the
 * placement and hides the form. showModal() waits until a result is set or the form is no longer
 * visible.
 */
#include "framework/ui/forms/TKvBaseForm.h"

#include "platform/base/KvModalWait.h"
#include "platform/os/KvSettings.h"
#include "platform/widgets/dialogs/KvModalRun.h"
#include "platform/widgets/layout/KvLayoutLook.h"

#include <QtGui/QCloseEvent>

namespace {
const QString kHeight = QStringLiteral("Height");
const QString kLeft = QStringLiteral("Left");
const QString kTop = QStringLiteral("Top");
const QString kWidth = QStringLiteral("Width");
}  // namespace

TKvBaseForm::TKvBaseForm(const QString& name, QWidget* parent) : QDialog(parent) {
  setObjectName(name);
  setWindowTitle(QStringLiteral("Kavrin"));
  resize(769, 460);
  m_looks = new KvLayoutLookList(this);
}

TKvBaseForm::~TKvBaseForm() = default;

QString TKvBaseForm::placementKey() const { return QStringLiteral("Forms\\") + objectName(); }

void TKvBaseForm::FormShow() {
  const auto key = KvSettings::user().openKey(placementKey(), false);
  if (!key) return;
  QRect g = geometry();
  // Values are applied one by one, so a missing one leaves its part alone: with just Left = 100
  // stored, the form moves and keeps its size.
  if (auto v = key->readInteger(kLeft)) g.moveLeft(*v);
  if (auto v = key->readInteger(kTop)) g.moveTop(*v);
  if (auto v = key->readInteger(kWidth)) g.setWidth(*v);
  if (auto v = key->readInteger(kHeight)) g.setHeight(*v);
  setGeometry(g);
}

void TKvBaseForm::FormClose() {
  auto key = KvSettings::user().openKey(placementKey(), true);
  if (!key) return;
  const QRect g = geometry();
  key->writeInteger(kHeight, g.height());
  key->writeInteger(kLeft, g.x());
  key->writeInteger(kTop, g.y());
  key->writeInteger(kWidth, g.width());
  KvSettings::user().sync();
}

void TKvBaseForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous() && !m_following) FormShow();
}

void TKvBaseForm::followParentVisibility(bool show) {
  m_following = true;
  setVisible(show);
  m_following = false;
}

void TKvBaseForm::setModalResult(TModalResult result) {
  if (result == mrNone) return;
  m_modalResult = result;
  // closeQuery() already sees the new result in m_modalResult; a refusal takes it back to mrNone,
  // so the form stays open.
  if (!closeQuery()) {
    m_modalResult = mrNone;
    return;
  }
  m_closing = true;
  if (isVisible()) FormClose();
  hide();
  m_closing = false;
}

void TKvBaseForm::closeEvent(QCloseEvent* event) {
  // Set while the form hides itself, so a close event arriving then is accepted and starts no
  // second cancel.
  if (m_closing) {
    event->accept();
    return;
  }
  event->ignore();
  cancelRequested();
}

void TKvBaseForm::done(int r) {
  // QDialog's accept / reject (Esc).
  if (r == QDialog::Accepted)
    setModalResult(mrOk);
  else
    cancelRequested();
}

TModalResult TKvBaseForm::showModal() {
  m_modalResult = mrNone;
  setWindowModality(Qt::ApplicationModal);
  QWidget* from = kvModalWaitOrigin();
  show();
  raise();
  activateWindow();
  kvModalWait([this] { return m_modalResult != mrNone || !isVisible(); }, from);
  if (isVisible()) {
    m_closing = true;
    FormClose();
    hide();
    m_closing = false;
  }
  // A form hidden by other means, without a result, counts as cancelled.
  if (m_modalResult == mrNone) m_modalResult = mrCancel;
  return m_modalResult;
}
