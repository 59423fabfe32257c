/*
 * Checks the user interface service without showing a window. With no script installed, questions
 * answer themselves with their default. KvScopedUiService swaps in a scripted service whose queued
 * answers are used in order and whose call list is inspected afterwards; the previous service
 * returns when the scope ends. The remaining tests cover button captions and results, file filter
 * conversion and the modal wait loop with its replaceable hook.
 */
#include "platform/base/KvUiService.h"

#include <gtest/gtest.h>

// The boolean given to askYesNo is its default answer, so without a user it comes straight back,
// just as mbNo comes back as mrNo.
TEST(KvUiService, HeadlessAnswersTheDefaultButton) {
  auto& ui = KvUiService::instance();
  EXPECT_EQ(ui.messageDialog("x", mtConfirmation, kvButtons({mbYes, mbNo}), mbNo), mrNo);
  EXPECT_FALSE(ui.askYesNo("Czy zamknąć aplikację?", false));
  EXPECT_TRUE(ui.askYesNo("?", true));
}

#include "platform/base/KvError.h"
#include "platform/base/KvModalWait.h"
#include "platform/base/KvScriptedUiService.h"

TEST(KvUiService, PolishButtonCaptionsAndEscape) {
  const struct {
    TMsgDlgBtn b;
    const char* text;
    TModalResult r;
  } cases[] = {{mbYes, "Tak", mrYes},          {mbNo, "Nie", mrNo},
               {mbOK, "OK", mrOk},             {mbCancel, "Anuluj", mrCancel},
               {mbAbort, "Przerwij", mrAbort}, {mbRetry, "Ponów", mrRetry},
               {mbIgnore, "Ignoruj", mrIgnore},{mbAll, "Wszystkie", mrAll},
               {mbNoToAll, "Nie dla wszystkich", mrNoToAll}, {mbYesToAll, "Tak dla wszystkich", mrYesToAll},
               {mbHelp, "Pomoc", mrHelp},      {mbClose, "Zamknij", mrClose}};
  for (const auto& t : cases) {
    EXPECT_EQ(kvButtonCaption(t.b), QString::fromUtf8(t.text));
    EXPECT_EQ(KvModalResultOf(t.b), t.r);
  }
  // The escape button is Cancel if offered, otherwise No. With neither in the set the result is
  // mbOK, even though that button isn't among those shown.
  EXPECT_EQ(kvEscapeButton(kvButtons({mbYes, mbNo, mbCancel})), mbCancel);
  EXPECT_EQ(kvEscapeButton(kvButtons({mbYes, mbNo})), mbNo);
  EXPECT_EQ(kvEscapeButton(kvButtons({mbAbort, mbRetry, mbIgnore})), mbOK);
}

// The input alternates names and masks between bars. Semicolons between masks become spaces, an
// empty name is replaced by its mask, and an empty mask becomes a lone star. A name with no bar
// after it yields no filter at all.
TEST(KvUiService, DelphiFiltersBecomeQtFilters) {
  const struct {
    const char* delphi;
    const char* qt;
  } cases[] = {
      {"Pliki XLSX|*.xlsx|Wszystkie pliki|*.*", "Pliki XLSX (*.xlsx);;Wszystkie pliki (*.*)"},
      {"XLSX|*.xlsx", "XLSX (*.xlsx)"},
      {"Arkusze|*.xls;*.xlsx", "Arkusze (*.xls *.xlsx)"},
      {"", ""},
      {"Bez maski", ""},
      {"|*.txt", "*.txt (*.txt)"},
      {"Wszystko|", "Wszystko (*)"},
  };
  for (const auto& t : cases) EXPECT_EQ(kvQtFileFilter(QString::fromUtf8(t.delphi)), QString::fromUtf8(t.qt)) << t.delphi;
}

TEST(KvScriptedUiService, RecordsCallsAndAnswersFromTheQueue) {
  KvScopedUiService scope;
  auto& ui = scope.scripted();
  EXPECT_EQ(&KvUiService::instance(), &ui);
  // Answers are consumed first in, first out, so they must be queued in the order of the dialogs
  // below: question, file, date.
  ui.answer(mbYes);  // by button
  ui.answer(KvScriptedUiService::Answer::file("/tmp/a.xlsx"));
  ui.answer(KvScriptedUiService::Answer::dateChosen(QDate(2024, 3, 5)));

  // The default is false, so a true result can only come from the queued answer.
  EXPECT_TRUE(KvUiService::instance().askYesNo("Czy zamknąć aplikację?", false));
  EXPECT_EQ(KvUiService::instance().openFileName("Otwórz", "XLSX|*.xlsx"), "/tmp/a.xlsx");
  EXPECT_EQ(KvUiService::instance().inputDate("Data", "Podaj datę", QDate(2024, 1, 1)), QDate(2024, 3, 5));
  // Queue empty: defaults.
  EXPECT_EQ(KvUiService::instance().messageDialog("Zapisać?", mtConfirmation, kvButtons({mbYes, mbNo, mbCancel}),
                                                   mbCancel, "Pytanie"),
            mrCancel);
  // With no answer left, a date prompt behaves as cancelled and returns no value.
  EXPECT_FALSE(KvUiService::instance().inputDate("Data", "Podaj", QDate()).has_value());
  KvUiService::instance().showError("Błąd zapisu");

  // This is an ASSERT because the lines below index into the list. The six calls are two
  // questions, one file prompt, two date prompts and the error message.
  ASSERT_EQ(ui.calls().size(), 6);
  const auto& first = ui.calls()[0];
  EXPECT_EQ(first.kind, KvScriptedUiService::CallKind::Message);
  EXPECT_EQ(first.text, "Czy zamknąć aplikację?");
  EXPECT_EQ(first.type, mtConfirmation);
  EXPECT_EQ(first.buttons, kvButtons({mbYes, mbNo}));
  EXPECT_EQ(first.defaultButton, mbNo);
  EXPECT_EQ(ui.calls()[1].filter, "XLSX|*.xlsx");
  EXPECT_EQ(ui.calls()[3].caption, "Pytanie");
  EXPECT_EQ(ui.lastCall().type, mtError);
  EXPECT_EQ(ui.lastCall().buttons, kvButtons({mbOK}));
  // Only message dialogs contribute their text, so the file and date prompts are absent, and the
  // count of three agrees.
  EXPECT_EQ(ui.texts(), QStringList({"Czy zamknąć aplikację?", "Zapisać?", "Błąd zapisu"}));
  EXPECT_EQ(ui.count(KvScriptedUiService::CallKind::Message), 3);
}

TEST(KvScriptedUiService, WrongAnswersAreTestFaults) {
  KvScopedUiService scope;
  auto& ui = scope.scripted();
  ui.answer(mrRetry);  // not offered by a Yes/No question
  EXPECT_THROW(KvUiService::instance().askYesNo("?"), EKvError);
  ui.answer(KvScriptedUiService::Answer::file("x"));  // a file for a question
  EXPECT_THROW(KvUiService::instance().askYesNo("?"), EKvError);
  // No wait was begun under token 99, so ending it is an error.
  EXPECT_THROW(KvUiService::instance().waitEnd(99), EKvError);
}

TEST(KvScriptedUiService, TaskDialogsAndWaits) {
  KvScopedUiService scope;
  auto& ui = scope.scripted();
  KvTaskDialogSpec spec;
  spec.title = "Błąd zapisu";
  // Button numbers may mix custom values with standard results such as mrAbort, and the dialog
  // returns the number as it stands.
  spec.commandButtons = {{100, "Pomiń", ""}, {101, "Anuluj zmiany", ""}, {mrAbort, "Przerwij", ""}};
  spec.defaultResult = mrAbort;
  ui.answer(101);
  EXPECT_EQ(KvUiService::instance().taskDialog(spec), 101);
  // The queue was emptied by the call above, so the default result is returned.
  EXPECT_EQ(KvUiService::instance().taskDialog(spec), mrAbort);
  EXPECT_EQ(ui.lastCall().task.commandButtons.size(), 3);

  ui.abortWaitAfter(3);
  const int token = KvUiService::instance().waitBegin("Trwa pobieranie danych...", true);
  int pumps = 0;
  while (!KvUiService::instance().waitPump(token, 10)) ++pumps;
  KvUiService::instance().waitEnd(token);
  // The first two pumps return false and are counted; the third returns true and ends the loop
  // before the counter moves.
  EXPECT_EQ(pumps, 2);
  const int quiet = KvUiService::instance().waitBegin("Bez przerwania", false);
  // Begun with false as its second argument, this wait runs through five pumps without an abort,
  // more than the three that ended the wait above.
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(KvUiService::instance().waitPump(quiet, 0));
  KvUiService::instance().waitEnd(quiet);
  EXPECT_EQ(ui.count(KvScriptedUiService::CallKind::WaitBegin), 2);
  EXPECT_EQ(ui.count(KvScriptedUiService::CallKind::WaitEnd), 2);
}

// Scopes nest like a stack: each puts back the service it found, so the inner one must restore the
// outer and not the original.
TEST(KvScriptedUiService, ScopeRestoresThePreviousService) {
  KvUiService* before = &KvUiService::instance();
  {
    KvScopedUiService outer;
    {
      KvScopedUiService inner;
      EXPECT_EQ(&KvUiService::instance(), &inner.scripted());
    }
    EXPECT_EQ(&KvUiService::instance(), &outer.scripted());
  }
  EXPECT_EQ(&KvUiService::instance(), before);
}

TEST(KvModalWait, PumpsUntilDoneAndTakesAHook) {
  int polls = 0;
  // The condition holds at the first check, so it must be asked exactly once.
  kvModalWait([&] { return ++polls >= 1; });
  EXPECT_EQ(polls, 1);
  int hooked = 0;
  // The hook takes over the whole loop and must itself call done until it returns true. Setting it
  // returns the previous hook.
  auto previous = kvSetModalWaitHook([&](const std::function<bool()>& done, QWidget*) {
    ++hooked;
    while (!done()) {
    }
  });
  int n = 0;
  // The condition is true at the third call alone, so a loop that ignored that result and asked
  // again would never finish.
  kvModalWait([&] { return ++n == 3; });
  EXPECT_EQ(hooked, 1);
  // The hook refers to the local counter, so it has to be removed before this test returns.
  kvSetModalWaitHook(previous);
}
