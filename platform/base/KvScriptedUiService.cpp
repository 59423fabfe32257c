/*
 * Answers UI calls from a queue and keeps a log of them. Each dialog override packs its arguments
 * into a Call and hands it to next(), which logs it and takes the front answer; with no answer
 * queued, the override returns its own default. Waits bypass the queue and are tracked by token
 * instead. KvScopedUiService puts such a service in place for a scope and restores the earlier one
 * when it ends.
 */
#include "platform/base/KvScriptedUiService.h"

#include "platform/base/KvError.h"

namespace {

QString kindName(KvScriptedUiService::CallKind k) {
  using K = KvScriptedUiService::CallKind;
  switch (k) {
    case K::Message: return QStringLiteral("messageDialog");
    case K::Task: return QStringLiteral("taskDialog");
    case K::InputDate: return QStringLiteral("inputDate");
    case K::OpenFile: return QStringLiteral("openFileName");
    case K::SaveFile: return QStringLiteral("saveFileName");
    case K::ChooseFolder: return QStringLiteral("chooseFolder");
    case K::OpenWithDesktop: return QStringLiteral("openWithDesktop");
    case K::WaitBegin: return QStringLiteral("waitBegin");
    case K::WaitEnd: return QStringLiteral("waitEnd");
  }
  return QString();
}

}  // namespace

// The call is logged before anything can throw, so a test can still inspect it after a mismatch.
// nullopt means the queue was empty and tells the caller to use its default. The answer leaves the
// queue before its kind is checked, so a mismatched one is used up and the next call meets the one
// behind it.
std::optional<KvScriptedUiService::Answer> KvScriptedUiService::next(Answer::Kind kind, const Call& call) {
  m_calls.append(call);
  if (m_answers.empty()) return std::nullopt;
  Answer a = m_answers.front();
  m_answers.pop_front();
  if (a.kind != kind)
    throw EKvError(QStringLiteral("Odpowiedź w kolejce nie pasuje do wywołania %1: \"%2\"")
                       .arg(kindName(call.kind), call.text));
  return a;
}

// The reference points into the log; do not hold it across further UI calls or clear().
const KvScriptedUiService::Call& KvScriptedUiService::lastCall() const {
  if (m_calls.isEmpty()) throw EKvError(QStringLiteral("Brak wywołań usługi interfejsu"));
  return m_calls.last();
}

QStringList KvScriptedUiService::texts() const {
  QStringList out;
  for (const Call& c : m_calls) {
    if (c.kind == CallKind::Message) out.append(c.text);
    // A task dialog adds one entry: its title, or its text when the title is empty.
    if (c.kind == CallKind::Task) out.append(c.task.title.isEmpty() ? c.task.text : c.task.title);
  }
  return out;
}

int KvScriptedUiService::count(CallKind kind) const {
  int n = 0;
  for (const Call& c : m_calls) n += c.kind == kind;
  return n;
}

// Open waits and the token counter are kept, so a wait begun earlier can still be ended and new
// tokens do not repeat old ones.
void KvScriptedUiService::clear() {
  m_calls.clear();
  m_answers.clear();
  m_abortAfter = -1;
  m_pumps = 0;
}

TModalResult KvScriptedUiService::messageDialog(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                                                TMsgDlgBtn defaultButton, const QString& caption) {
  Call c;
  c.kind = CallKind::Message;
  c.text = text;
  c.caption = caption;
  c.type = type;
  c.buttons = buttons;
  c.defaultButton = defaultButton;
  const auto a = next(Answer::Kind::Modal, c);
  if (!a) return KvModalResultOf(defaultButton);
  // The answer holds a modal result, not a button, so each offered button is converted and
  // compared. With Yes and No offered, a queued mrCancel matches neither and throws.
  for (int b = mbYes; b <= mbClose; ++b)
    if ((buttons & (1u << b)) && KvModalResultOf(static_cast<TMsgDlgBtn>(b)) == a->result) return a->result;
  throw EKvError(QStringLiteral("Odpowiedź %1 nie jest przyciskiem okna \"%2\"").arg(a->result).arg(text));
}

TModalResult KvScriptedUiService::taskDialog(const KvTaskDialogSpec& spec) {
  Call c;
  c.kind = CallKind::Task;
  c.text = spec.text;
  c.caption = spec.caption;
  c.type = spec.type;
  c.buttons = spec.commonButtons;
  // The whole spec is kept because texts() needs the title, which has no field of its own in Call.
  c.task = spec;
  const auto a = next(Answer::Kind::Modal, c);
  return a ? a->result : spec.defaultResult;
}

std::optional<QDate> KvScriptedUiService::inputDate(const QString& caption, const QString& prompt, const QDate& initial) {
  Call c;
  c.kind = CallKind::InputDate;
  c.text = prompt;
  c.caption = caption;
  c.date = initial;
  const auto a = next(Answer::Kind::Date, c);
  // No date can mean an empty queue or a queued dateCancelled(); pendingAnswers() before and after
  // tells them apart.
  return a ? a->date : std::nullopt;
}

QString KvScriptedUiService::openFileName(const QString& caption, const QString& filter, const QString& initialDir) {
  Call c;
  c.kind = CallKind::OpenFile;
  c.caption = caption;
  c.filter = filter;
  c.initial = initialDir;
  const auto a = next(Answer::Kind::Path, c);
  return a ? a->path : QString();
}

QString KvScriptedUiService::saveFileName(const QString& caption, const QString& filter, const QString& fileName) {
  Call c;
  c.kind = CallKind::SaveFile;
  c.caption = caption;
  c.filter = filter;
  c.initial = fileName;
  const auto a = next(Answer::Kind::Path, c);
  return a ? a->path : QString();
}

QString KvScriptedUiService::chooseFolder(const QString& caption, const QString& initialDir) {
  Call c;
  c.kind = CallKind::ChooseFolder;
  c.caption = caption;
  c.initial = initialDir;
  const auto a = next(Answer::Kind::Path, c);
  return a ? a->path : QString();
}

bool KvScriptedUiService::openWithDesktop(const QString& fileOrUrl) {
  Call c;
  c.kind = CallKind::OpenWithDesktop;
  c.text = fileOrUrl;
  const auto a = next(Answer::Kind::Open, c);
  return a ? a->opened : false;
}

int KvScriptedUiService::waitBegin(const QString& text, bool abortable) {
  Call c;
  c.kind = CallKind::WaitBegin;
  c.text = text;
  c.abortable = abortable;
  // Logged directly, not through next(), so a wait never uses up an answer meant for a dialog.
  m_calls.append(c);
  m_pumps = 0;
  const int token = m_nextToken++;
  m_openWaits.append(token);
  return token;
}

// The time argument is ignored and the call returns at once. After abortWaitAfter(2) the first
// pump of an abortable wait answers false, the second and later ones true; a negative limit, the
// initial state, turns aborting off.
bool KvScriptedUiService::waitPump(int token, int) {
  if (!m_openWaits.contains(token)) throw EKvError(QStringLiteral("Nieznany znacznik okna oczekiwania: %1").arg(token));
  ++m_pumps;
  const Call* begin = nullptr;
  for (const Call& c : m_calls)
    if (c.kind == CallKind::WaitBegin) begin = &c;
  return begin && begin->abortable && m_abortAfter >= 0 && m_pumps >= m_abortAfter;
}

void KvScriptedUiService::waitEnd(int token) {
  // A token that is unknown or already ended throws before a WaitEnd is logged.
  if (!m_openWaits.removeOne(token))
    throw EKvError(QStringLiteral("Nieznany znacznik okna oczekiwania: %1").arg(token));
  Call c;
  c.kind = CallKind::WaitEnd;
  m_calls.append(c);
}

KvScopedUiService::KvScopedUiService() : KvScopedUiService(std::make_unique<KvScriptedUiService>()) {}

// The raw pointer is taken before ownership moves to the installed slot. The previous service must
// be taken out first, so that this object owns it until the scope ends.
KvScopedUiService::KvScopedUiService(std::unique_ptr<KvUiService> service) : m_service(service.get()) {
  m_previous = KvUiService::uninstall();
  KvUiService::install(std::move(service));
}

// Destroys the scope's own service, so references from service() or scripted() end here. Nested
// scopes must close in reverse order for each to restore the right one.
KvScopedUiService::~KvScopedUiService() {
  KvUiService::uninstall();
  KvUiService::install(std::move(m_previous));
}

KvScriptedUiService& KvScopedUiService::scripted() {
  auto* s = dynamic_cast<KvScriptedUiService*>(m_service);
  if (!s) throw EKvError(QStringLiteral("Zainstalowana usługa interfejsu nie jest skryptowana"));
  return *s;
}
