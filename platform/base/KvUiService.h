#pragma once
// The one door through which the non-widget layers talk to the user: message
// dialogs, questions, task dialogs, date input, file and folder choice, opening
// a file with the desktop and the wait window around long operations.
// The shell installs the Qt implementation; tests install KvScriptedUiService.

#include <QtCore/QDate>
#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <optional>

// Delphi message dialog kinds, button identifiers and modal results; the
// numeric values are the ones scripts see.
enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn {
  mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp, mbClose
};
using TMsgDlgButtons = unsigned;  // set of TMsgDlgBtn, bit 1 << ordinal
constexpr TMsgDlgButtons kvButtons(std::initializer_list<TMsgDlgBtn> bs) {
  TMsgDlgButtons r = 0;
  for (auto b : bs) r |= 1u << b;
  return r;
}
using TModalResult = int;
constexpr TModalResult mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5,
                       mrYes = 6, mrNo = 7, mrClose = 8, mrHelp = 9, mrTryAgain = 10, mrContinue = 11,
                       mrAll = 12, mrNoToAll = 13, mrYesToAll = 14;

// The modal result that answers a button.
TModalResult KvModalResultOf(TMsgDlgBtn button);
// The Polish caption of a button: "Tak", "Nie", "OK", "Anuluj", ...
QString kvButtonCaption(TMsgDlgBtn button);
// The button Esc and the window's close answer, as Delphi's message dialog
// picks it: Cancel when offered, else No, else OK.
TMsgDlgBtn kvEscapeButton(TMsgDlgButtons buttons);
// The caption a dialog gets when the caller gives none.
QString kvDefaultDialogCaption();

// A Delphi filter string ("Pliki XLSX|*.xlsx|Wszystkie pliki|*.*") as Qt
// name filters ("Pliki XLSX (*.xlsx);;Wszystkie pliki (*.*)"); several
// masks of one entry ("*.xls;*.xlsx") become "(*.xls *.xlsx)".
QString kvQtFileFilter(const QString& delphiFilter);

struct KvTaskButton {
  int modalResult = mrNone;  // returned when the button is chosen
  QString caption;
  QString hint;              // second line of a command button
};

struct KvTaskDialogSpec {
  QString caption;           // window title
  QString title;             // main instruction
  QString text;              // content
  QString details;           // expandable details, empty for none
  TMsgDlgType type = mtInformation;
  TMsgDlgButtons commonButtons = 0;
  QList<KvTaskButton> commandButtons;
  int defaultResult = mrNone;
};

class KvUiService {
 public:
  virtual ~KvUiService();

  // A modal message box; returns the modal result of the chosen button
  // (mrCancel when the box is closed without a choice and Cancel is offered).
  virtual TModalResult messageDialog(const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
                                     TMsgDlgBtn defaultButton, const QString& caption = {}) = 0;
  virtual TModalResult taskDialog(const KvTaskDialogSpec& spec) = 0;
  // The chosen date; an invalid date when OK was pressed on an empty editor;
  // nullopt when the dialog was cancelled.
  virtual std::optional<QDate> inputDate(const QString& caption, const QString& prompt, const QDate& initial) = 0;
  // One line of text (a script's InputBox and InputQuery): the text entered,
  // or nullopt when cancelled. The base answers as a headless service does,
  // with OK and the text unchanged; an interactive service asks the user.
  virtual std::optional<QString> inputText(const QString& caption, const QString& prompt, const QString& value);
  // Filters are Delphi filter strings ("Pliki XLSX|*.xlsx|Wszystkie|*.*"); empty result = cancelled.
  virtual QString openFileName(const QString& caption, const QString& filter, const QString& initialDir = {}) = 0;
  virtual QString saveFileName(const QString& caption, const QString& filter, const QString& fileName = {}) = 0;
  virtual QString chooseFolder(const QString& caption, const QString& initialDir = {}) = 0;
  // Opens a file or URL with the desktop's handler; false when nothing could open it.
  virtual bool openWithDesktop(const QString& fileOrUrl) = 0;

  // Wait window around a long operation. waitBegin returns a token for waitEnd;
  // waitPump lets the user interface breathe for at most `ms` milliseconds and
  // returns true when the user asked to abort (only when `abortable`).
  virtual int waitBegin(const QString& text, bool abortable) = 0;
  virtual bool waitPump(int token, int ms) = 0;
  virtual void waitEnd(int token) = 0;

  // Convenience forms built on messageDialog.
  void showError(const QString& text, const QString& caption = {});
  void showWarning(const QString& text, const QString& caption = {});
  void showInfo(const QString& text, const QString& caption = {});
  bool askYesNo(const QString& text, bool defaultYes = true, const QString& caption = {});

  // The installed service; a headless one that answers the default button
  // is used until something is installed.
  static KvUiService& instance();
  static void install(std::unique_ptr<KvUiService> service);
  // Takes the installed service back out (tests restore what they replaced).
  static std::unique_ptr<KvUiService> uninstall();
};
