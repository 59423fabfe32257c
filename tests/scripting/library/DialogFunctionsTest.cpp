// The dialog functions against the scripted UI service: what the user sees
// (text, kind, buttons, caption) and what the script gets back.

#include "LibraryTestSupport.h"

#include "platform/base/KvDateTime.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Call = KvScriptedUiService::CallKind;
using Answer = KvScriptedUiService::Answer;

// Answers are queued before the script runs and the recorded call is examined afterwards, the
// pattern of most tests here. The bar in the message text must reach the user as a line break.
TEST(DialogFunctions, MessageBoxYesNoQuestion) {
  LibraryScope scope;
  for (TMsgDlgBtn press : {mbYes, mbNo}) {
    // Clears the calls of the previous pass, so the count below is 1 in both.
    scope.ui().clear();
    scope.ui().answer(press);
    const int r = runTest(QStringLiteral("Result := MessageBox('Pierwsza|Druga', 'Pytanie', MB_YESNO + MB_ICONQUESTION);")).toInt();
    // The script receives the Windows codes, 6 for Yes and 7 for No.
    EXPECT_EQ(r, press == mbYes ? 6 : 7);
    ASSERT_EQ(scope.ui().count(Call::Message), 1);
    const auto& c = scope.ui().lastCall();
    EXPECT_EQ(c.text, QStringLiteral("Pierwsza\r\nDruga"));
    EXPECT_EQ(c.type, mtConfirmation);
    EXPECT_EQ(c.buttons, kvButtons({mbYes, mbNo}));
    EXPECT_EQ(c.caption, QStringLiteral("Pytanie"));  // the caption is shown
  }
}

TEST(DialogFunctions, MessageBoxFlagsTable) {
  LibraryScope scope;
  // The last hex digit of the flags selects the buttons and the digit before it the icon. 0x03
  // gives Yes, No and Cancel with no icon type, while 0x06 falls back to OK alone. In the last row
  // only 0x40 shows: the higher bits 0x40000 and 0x100 change neither type nor buttons.
  struct Case {
    int flags;
    TMsgDlgType type;
    TMsgDlgButtons buttons;
  } cases[] = {
      {0x30, mtWarning, kvButtons({mbOK})},  // both bits: a warning, not an error
      {0x10, mtError, kvButtons({mbOK})},
      {0x20, mtConfirmation, kvButtons({mbOK})},
      {0x40, mtInformation, kvButtons({mbOK})},
      {0x00, mtCustom, kvButtons({mbOK})},
      {0x01, mtCustom, kvButtons({mbOK, mbCancel})},
      {0x02, mtCustom, kvButtons({mbAbort, mbRetry, mbIgnore})},
      {0x03, mtCustom, kvButtons({mbYes, mbNo, mbCancel})},
      {0x05, mtCustom, kvButtons({mbRetry, mbCancel})},
      {0x06, mtCustom, kvButtons({mbOK})},
      {0x40000 | 0x100 | 0x40, mtInformation, kvButtons({mbOK})},
  };
  for (const Case& c : cases) {
    scope.ui().clear();
    // The flags enter the script as a decimal literal, so 0x30 is written as 48.
    runTest(QStringLiteral("Result := MessageBox('t', '', %1);").arg(c.flags));
    ASSERT_EQ(scope.ui().count(Call::Message), 1) << c.flags;
    EXPECT_EQ(scope.ui().lastCall().type, c.type) << c.flags;
    EXPECT_EQ(scope.ui().lastCall().buttons, c.buttons) << c.flags;
  }
}

TEST(DialogFunctions, MessageDlgWithASetOrAnInteger) {
  LibraryScope scope;
  scope.ui().answer(mbNo);
  EXPECT_EQ(runTest(QStringLiteral("Result := MessageDlg('Usunąć?', mtConfirmation, [mbYes, mbNo], 0);")).toInt(),
            mrNo);
  EXPECT_EQ(scope.ui().lastCall().text, QStringLiteral("Usunąć?"));
  EXPECT_EQ(scope.ui().lastCall().type, mtConfirmation);
  EXPECT_EQ(scope.ui().lastCall().buttons, kvButtons({mbYes, mbNo}));
  scope.ui().answer(mbCancel);
  // Here the buttons are an integer read bit by bit: 4 + 8 sets bits 2 and 3, which stand for mbOK
  // and mbCancel. The call above passes the same parameter as a set.
  EXPECT_EQ(runTest(QStringLiteral("Result := MessageDlg('Błąd', mtError, 4 + 8, 0);")).toInt(), mrCancel);
  EXPECT_EQ(scope.ui().lastCall().type, mtError);
  EXPECT_EQ(scope.ui().lastCall().buttons, kvButtons({mbOK, mbCancel}));
  // The script names no default button, yet mbOK is given to the dialog as one.
  EXPECT_EQ(scope.ui().lastCall().defaultButton, mbOK);
}

TEST(DialogFunctions, ShowMessageOfAnyValue) {
  LibraryScope scope;
  runTest(QStringLiteral("ShowMessage(12); ShowMessage('tekst'); ShowMessage(Null);"));
  // Null still opens a box, with an empty text, so three entries are expected in the order of the
  // calls.
  EXPECT_EQ(scope.ui().texts(), (QStringList{QStringLiteral("12"), QStringLiteral("tekst"), QString()}));
  EXPECT_EQ(scope.ui().lastCall().buttons, kvButtons({mbOK}));
}

TEST(DialogFunctions, InputDateShowsItsPromptAndKeepsValueWhenCancelled) {
  LibraryScope scope;
  scope.ui().answer(Answer::dateCancelled());
  // D goes in as the date first shown and comes back through the same variable. Its value is
  // appended to the result to show that cancelling left it alone.
  EXPECT_EQ(runTest(QStringLiteral("D := EncodeDate(2024, 5, 6);\n"
                                   "if InputDate('Data', 'Podaj datę', D) then Result := 'ok' else Result := 'anulowano';\n"
                                   "Result := Result + ' ' + FormatDateTime('yyyy-mm-dd', D);"),
                    QStringLiteral("var D: TDate;"))
                .toString(),
            QStringLiteral("anulowano 2024-05-06"));
  const auto& c = scope.ui().lastCall();
  EXPECT_EQ(c.kind, Call::InputDate);
  EXPECT_EQ(c.caption, QStringLiteral("Data"));
  EXPECT_EQ(c.text, QStringLiteral("Podaj datę"));
  EXPECT_EQ(c.date, QDate(2024, 5, 6));
  scope.ui().answer(Answer::dateChosen(QDate(2025, 1, 2)));
  // Result is set only when InputDate returns True, so this one comparison covers both the return
  // value and the new date in D.
  EXPECT_EQ(runTest(QStringLiteral("D := EncodeDate(2024, 5, 6);\n"
                                   "if InputDate('Data', 'Podaj', D) then Result := FormatDateTime('yyyy-mm-dd', D);"),
                    QStringLiteral("var D: TDate;"))
                .toString(),
            QStringLiteral("2025-01-02"));
}

// The file name is both input and output: it sets where the dialog starts and receives the choice.
// The last call has no answer queued, which has to act like a cancelled dialog.
TEST(DialogFunctions, PromptForFileNameOpenAndSave) {
  LibraryScope scope;
  scope.ui().answer(Answer::file(QStringLiteral("/tmp/wybrany.csv")));
  EXPECT_EQ(runTest(QStringLiteral("F := '/dane/stary.csv';\n"
                                   "if PromptForFileName(F, 'CSV|*.csv', '', 'Otwórz') then Result := F;"),
                    QStringLiteral("var F: string;"))
                .toString(),
            QStringLiteral("/tmp/wybrany.csv"));
  EXPECT_EQ(scope.ui().lastCall().kind, Call::OpenFile);
  EXPECT_EQ(scope.ui().lastCall().caption, QStringLiteral("Otwórz"));
  EXPECT_EQ(scope.ui().lastCall().filter, QStringLiteral("CSV|*.csv"));
  // No folder argument was passed, so it comes from the name itself: '/dane/stary.csv' starts the
  // dialog in '/dane'.
  EXPECT_EQ(scope.ui().lastCall().initial, QStringLiteral("/dane"));
  // Save: the initial folder and name are offered, the default extension added.
  scope.ui().answer(Answer::file(QStringLiteral("/tmp/raport")));
  // The final True selects the save dialog. The answer '/tmp/raport' has no extension, so 'pdf' is
  // added after the choice and F becomes '/tmp/raport.pdf'.
  EXPECT_EQ(runTest(QStringLiteral("F := 'raport';\n"
                                   "if PromptForFileName(F, '', 'pdf', 'Zapisz', '/home/u', True) then Result := F;"),
                    QStringLiteral("var F: string;"))
                .toString(),
            QStringLiteral("/tmp/raport.pdf"));
  EXPECT_EQ(scope.ui().lastCall().kind, Call::SaveFile);
  // The folder argument and the name in F are joined into one starting path.
  EXPECT_EQ(scope.ui().lastCall().initial, QStringLiteral("/home/u/raport"));
  // Cancelled: false and the name unchanged.
  EXPECT_EQ(runTest(QStringLiteral("F := 'x'; if PromptForFileName(F) then Result := 'tak' else Result := F;"),
                    QStringLiteral("var F: string;"))
                .toString(),
            QStringLiteral("x"));
}

TEST(DialogFunctions, SelectDirectoryCreatesOnlyWhenAskedTo) {
  LibraryScope scope;
  // Removed with its contents when the test ends, including the folder created below.
  QTemporaryDir tmp;
  const QString missing = tmp.path() + QStringLiteral("/nowy");
  const QString decl = QStringLiteral("var D: string;");
  // Without sdPerformCreate the chosen missing folder is given back as it is.
  scope.ui().answer(Answer::file(missing));
  EXPECT_EQ(runTest(QStringLiteral("D := '/'; if SelectDirectory(D, [], 0) then Result := D;"), decl).toString(),
            missing);
  // The call succeeded with the path, but nothing was made on disk.
  EXPECT_FALSE(QDir(missing).exists());
  // With sdPrompt the user is asked; No leaves it missing and gives False.
  scope.ui().answer(Answer::file(missing));
  // Two answers are queued and used in order: first the folder, then the reply to the question
  // about creating it.
  scope.ui().answer(mbNo);
  EXPECT_FALSE(runTest(QStringLiteral("D := '/'; Result := SelectDirectory(D, [sdPerformCreate, sdPrompt], 0);"), decl)
                   .toBool());
  EXPECT_FALSE(QDir(missing).exists());
  scope.ui().answer(Answer::file(missing));
  scope.ui().answer(mbYes);
  EXPECT_TRUE(runTest(QStringLiteral("D := '/'; Result := SelectDirectory(D, [sdPerformCreate, sdPrompt], 0);"), decl)
                  .toBool());
  // Proves something only because the No run left the folder missing, so the order of the two runs
  // matters.
  EXPECT_TRUE(QDir(missing).exists());
  // WinSelectDirectory shows its caption and starts in Directory.
  scope.ui().answer(Answer::file(tmp.path()));
  EXPECT_EQ(runTest(QStringLiteral("D := '/usr'; if WinSelectDirectory('Wybierz', '/', D, [sdNewUI], nil) then Result := D;"),
                    decl)
                .toString(),
            tmp.path());
  EXPECT_EQ(scope.ui().lastCall().caption, QStringLiteral("Wybierz"));
  // The start is the current value of D, not the '/' given as the second argument.
  EXPECT_EQ(scope.ui().lastCall().initial, QStringLiteral("/usr"));
}

}  // namespace
