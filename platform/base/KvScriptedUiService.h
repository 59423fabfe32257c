#pragma once
// A UI service for tests: records every call and answers from a queue. When
// the queue is empty a dialog gets its default answer (the default button,
// the task dialog's default result, no date, no file, desktop open refused).
// An answer of the wrong kind for a call, or a message-dialog answer whose
// button was not offered, raises EKvError: the test expected another dialog.

#include "platform/base/KvUiService.h"

#include <QtCore/QStringList>

#include <deque>

class KvScriptedUiService final : public KvUiService {
 public:
  enum class CallKind { Message, Task, InputDate, OpenFile, SaveFile, ChooseFolder, OpenWithDesktop, WaitBegin, WaitEnd };

  struct Call {
    CallKind kind = CallKind::Message;
    QString text;          // message, prompt, wait text, file or URL
    QString caption;       // as passed (empty when the caller gave none)
    TMsgDlgType type = mtCustom;
    TMsgDlgButtons buttons = 0;
    TMsgDlgBtn defaultButton = mbOK;
    QString filter;        // Delphi filter string of file dialogs
    QString initial;       // initial folder or file name
    QDate date;            // initial date of InputDate
    bool abortable = false;
    KvTaskDialogSpec task;
  };

  struct Answer {
    enum class Kind { Modal, Date, Path, Open } kind = Kind::Modal;
    TModalResult result = mrNone;
    std::optional<QDate> date;
    QString path;
    bool opened = false;

    static Answer modal(TModalResult r) { return Answer{Kind::Modal, r, {}, {}, false}; }
    static Answer dateChosen(const QDate& d) { return Answer{Kind::Date, mrOk, d, {}, false}; }
    static Answer dateCancelled() { return Answer{Kind::Date, mrCancel, std::nullopt, {}, false}; }
    static Answer file(const QString& p) { return Answer{Kind::Path, mrOk, {}, p, false}; }  // "" = cancelled
    static Answer desktop(bool opened) { return Answer{Kind::Open, mrNone, {}, {}, opened}; }
  };

  void answer(const Answer& a) { m_answers.push_back(a); }
  void answer(TModalResult r) { answer(Answer::modal(r)); }
  // By button: answer(mbYes) means "Tak" was clicked (not the number 0).
  void answer(TMsgDlgBtn b) { answer(Answer::modal(KvModalResultOf(b))); }
  // waitPump answers true (abort) from the n-th pump of an abortable wait on.
  void abortWaitAfter(int pumps) { m_abortAfter = pumps; }

  const QList<Call>& calls() const { return m_calls; }
  const Call& lastCall() const;
  QStringList texts() const;  // texts of the message and task dialogs, in order
  int count(CallKind kind) const;
  int pendingAnswers() const { return static_cast<int>(m_answers.size()); }
  void clear();

  TModalResult messageDialog(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons, TMsgDlgBtn defaultButton,
                             const QString& caption = {}) override;
  TModalResult taskDialog(const KvTaskDialogSpec& spec) override;
  std::optional<QDate> inputDate(const QString& caption, const QString& prompt, const QDate& initial) override;
  QString openFileName(const QString& caption, const QString& filter, const QString& initialDir = {}) override;
  QString saveFileName(const QString& caption, const QString& filter, const QString& fileName = {}) override;
  QString chooseFolder(const QString& caption, const QString& initialDir = {}) override;
  bool openWithDesktop(const QString& fileOrUrl) override;
  int waitBegin(const QString& text, bool abortable) override;
  bool waitPump(int token, int ms) override;
  void waitEnd(int token) override;

 private:
  std::optional<Answer> next(Answer::Kind kind, const Call& call);

  QList<Call> m_calls;
  std::deque<Answer> m_answers;
  int m_abortAfter = -1;
  int m_pumps = 0;
  int m_nextToken = 1;
  QList<int> m_openWaits;
};

// Installs a UI service for the scope and puts the previous one back.
class KvScopedUiService {
 public:
  KvScopedUiService();  // a fresh KvScriptedUiService
  explicit KvScopedUiService(std::unique_ptr<KvUiService> service);
  ~KvScopedUiService();
  KvScopedUiService(const KvScopedUiService&) = delete;
  KvScopedUiService& operator=(const KvScopedUiService&) = delete;

  KvUiService& service() { return *m_service; }
  // The installed scripted service; EKvError when another kind is installed.
  KvScriptedUiService& scripted();

 private:
  KvUiService* m_service = nullptr;
  std::unique_ptr<KvUiService> m_previous;
};
