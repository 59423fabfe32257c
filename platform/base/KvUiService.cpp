/*
 * Keeps the one installed user interface service and supplies the fallback that answers without a
 * user, along with the button and file filter helpers dialogs share. Callers reach the service
 * through instance(), which creates the headless one when the slot is empty. The convenience forms
 * all end in messageDialog, so an implementation that overrides it serves them too. The shared
 * state is the pointer in slot(), replaced by install() and emptied by uninstall().
 */
#include "platform/base/KvUiService.h"

#include "platform/base/KvHeadlessUiService.h"

#include <QtCore/QThread>

namespace {

// A function-local static is built on first use, so the slot also works when another file's static
// initialiser asks for the service.
std::unique_ptr<KvUiService>& slot() {
  static std::unique_ptr<KvUiService> s;
  return s;
}

}  // namespace

TModalResult KvModalResultOf(TMsgDlgBtn button) {
  switch (button) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOk;
    case mbCancel: return mrCancel;
    case mbAbort: return mrAbort;
    case mbRetry: return mrRetry;
    case mbIgnore: return mrIgnore;
    case mbAll: return mrAll;
    case mbNoToAll: return mrNoToAll;
    case mbYesToAll: return mrYesToAll;
    case mbHelp: return mrHelp;
    case mbClose: return mrClose;
  }
  return mrNone;
}

QString kvButtonCaption(TMsgDlgBtn button) {
  switch (button) {
    case mbYes: return QStringLiteral("Tak");
    case mbNo: return QStringLiteral("Nie");
    case mbOK: return QStringLiteral("OK");
    case mbCancel: return QStringLiteral("Anuluj");
    case mbAbort: return QStringLiteral("Przerwij");
    case mbRetry: return QStringLiteral("Ponów");
    case mbIgnore: return QStringLiteral("Ignoruj");
    case mbAll: return QStringLiteral("Wszystkie");
    case mbNoToAll: return QStringLiteral("Nie dla wszystkich");
    case mbYesToAll: return QStringLiteral("Tak dla wszystkich");
    case mbHelp: return QStringLiteral("Pomoc");
    case mbClose: return QStringLiteral("Zamknij");
  }
  return QString();
}

// With Yes and No offered the mask is 3; bit 3 (mbCancel) is clear and bit 1 is set, so the answer
// is mbNo. mbOK comes back even when the set lacks it.
TMsgDlgBtn kvEscapeButton(TMsgDlgButtons buttons) {
  if (buttons & (1u << mbCancel)) return mbCancel;
  if (buttons & (1u << mbNo)) return mbNo;
  return mbOK;
}

QString kvDefaultDialogCaption() { return QStringLiteral("Kavrin"); }

QString kvQtFileFilter(const QString& delphiFilter) {
  const QStringList parts = delphiFilter.split(QLatin1Char('|'));
  QStringList out;
  // Parts are read in pairs, so a last description without masks, or the empty part after a
  // closing bar, is dropped.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    const QString description = parts[i].trimmed();
    QStringList masks;
    for (const QString& m : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts))
      if (!m.trimmed().isEmpty()) masks.append(m.trimmed());
    if (masks.isEmpty()) masks.append(QStringLiteral("*"));
    // The two-argument arg() fills both places in one pass, so a "%2" inside a description stays
    // plain text.
    out.append(QStringLiteral("%1 (%2)").arg(description.isEmpty() ? masks.join(QLatin1Char(' ')) : description,
                                              masks.join(QLatin1Char(' '))));
  }
  return out.join(QStringLiteral(";;"));
}

KvUiService::~KvUiService() = default;

void KvUiService::showError(const QString& text, const QString& caption) {
  messageDialog(text, mtError, kvButtons({mbOK}), mbOK, caption);
}
void KvUiService::showWarning(const QString& text, const QString& caption) {
  messageDialog(text, mtWarning, kvButtons({mbOK}), mbOK, caption);
}
void KvUiService::showInfo(const QString& text, const QString& caption) {
  messageDialog(text, mtInformation, kvButtons({mbOK}), mbOK, caption);
}
// Anything but mrYes counts as no, including a closed box. The headless service answers the
// default, so there the result equals defaultYes.
bool KvUiService::askYesNo(const QString& text, bool defaultYes, const QString& caption) {
  return messageDialog(text, mtConfirmation, kvButtons({mbYes, mbNo}), defaultYes ? mbYes : mbNo, caption) == mrYes;
}

KvUiService& KvUiService::instance() {
  auto& s = slot();
  if (!s) s = std::make_unique<KvHeadlessUiService>();
  return *s;
}

// The assignment destroys the previous service, which ends references obtained earlier from
// instance().
void KvUiService::install(std::unique_ptr<KvUiService> service) { slot() = std::move(service); }

// Moving out leaves the slot null, so the next instance() call builds a fresh headless service.
// The result is null when the slot was empty.
std::unique_ptr<KvUiService> KvUiService::uninstall() { return std::move(slot()); }

TModalResult KvHeadlessUiService::messageDialog(const QString&, TMsgDlgType, TMsgDlgButtons, TMsgDlgBtn def,
                                                const QString&) {
  return KvModalResultOf(def);
}
TModalResult KvHeadlessUiService::taskDialog(const KvTaskDialogSpec& spec) { return spec.defaultResult; }
std::optional<QDate> KvHeadlessUiService::inputDate(const QString&, const QString&, const QDate&) { return std::nullopt; }
QString KvHeadlessUiService::openFileName(const QString&, const QString&, const QString&) { return {}; }
QString KvHeadlessUiService::saveFileName(const QString&, const QString&, const QString&) { return {}; }
QString KvHeadlessUiService::chooseFolder(const QString&, const QString&) { return {}; }
bool KvHeadlessUiService::openWithDesktop(const QString&) { return false; }
int KvHeadlessUiService::waitBegin(const QString&, bool) { return 0; }
// Sleeping for the requested time keeps a polling loop from spinning; the calling thread is
// blocked meanwhile.
bool KvHeadlessUiService::waitPump(int, int ms) {
  if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
  return false;
}
void KvHeadlessUiService::waitEnd(int) {}

std::optional<QString> KvUiService::inputText(const QString&, const QString&, const QString& value) { return value; }
