// ShellExecute and SendMail2 against fake programs (their arguments are
// recorded one per line), DragQueryFile, and the report and mail functions
// against fakes of their interfaces.

#include "LibraryTestSupport.h"

#include "framework/core/KvExceptions.h"
#include "platform/os/KvMailComposer.h"
#include "platform/os/KvOs.h"
#include "platform/script/KvScriptEngine.h"
#include "scripting/IKvScriptMail.h"
#include "scripting/IKvScriptReports.h"
#include "scripting/KvDroppedFiles.h"
#include "scripting/library/KvShellFunctions.h"

#include <QtCore/QBuffer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <gtest/gtest.h>

namespace {

// A program that writes its arguments, one per line, to `log`.
QString fakeProgram(const QTemporaryDir& dir, const QString& name, const QString& log) {
  const QString path = dir.filePath(name);
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  // The list is written to a .tmp file and then renamed, so the log appears under its final name
  // only once it is complete. waitForLines looks for that name and could otherwise read half a
  // list. printf repeats its format for each argument, which gives one line per argument; the
  // doubled backslash leaves \n for printf, while the single ones end the lines of the script.
  f.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.tmp'\nmv '%1.tmp' '%1'\n").arg(log).toUtf8());
  // Closing flushes the text and must come before the program is started, because Linux refuses to
  // run a file that is still open for writing.
  f.close();
  f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return path;
}

// A started program may still be running when the script call returns, so this polls for up to
// five seconds. The log is removed after reading, so the next call in the same test waits for its
// own run instead of finding the old list. Without a log the marker text comes back, which makes
// the comparison fail with a readable value.
QStringList waitForLines(const QString& log) {
  QElapsedTimer t;
  t.start();
  while (!QFile::exists(log) && t.elapsed() < 5000) QThread::msleep(10);
  QFile f(log);
  if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("<no log>")};
  QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
  // The newline after the last argument leaves one empty element behind it. Only that one is
  // dropped, so an empty last argument still shows up as an empty line.
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  f.close();
  QFile::remove(log);
  return lines;
}

// Makes a Pascal string literal: inner apostrophes are doubled, so a'b becomes 'a''b'. Without
// this a path with an apostrophe would end the literal early and break the script.
QString quoted(const QString& s) {
  QString q = s;
  return QLatin1Char('\'') + q.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log = dir.filePath(QStringLiteral("args.log"));
    kvSetDesktopOpener(fakeProgram(dir, QStringLiteral("opener"), log));
  }
  // The three programs are settings outside the fixture and would outlive it. Left alone, they
  // would point later tests into a temporary folder that is deleted together with this object.
  void TearDown() override {
    kvSetDesktopOpener({});
    KvShellFunctions::setPrintProgram({});
    kvSetMailComposer({});
  }
  LibraryScope scope;
  QTemporaryDir dir;
  QString log;
};

// A shell would split this name at the blanks, strip the quotes and run the $(ls) part. One log
// line equal to the whole path shows that the name reached the opener as a single untouched
// argument.
TEST_F(ShellTest, OpenKeepsANameWithBlanksAndQuotesOneArgument) {
  const QString file = dir.filePath(QStringLiteral("mój \"plik\" 'x' $(ls).txt"));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  const int r = runTest(QStringLiteral("Result := ShellExecute('open', %1, '', '', SW_SHOWNORMAL);").arg(quoted(file)))
                    .toInt();
  // As with the Windows function of the same name, a result above 32 means success and the lower
  // values are error codes.
  EXPECT_GT(r, 32);
  EXPECT_EQ(waitForLines(log), QStringList{file});
  // An empty verb opens too; a relative name is taken in the folder.
  EXPECT_GT(runTest(QStringLiteral("Result := ShellExecute('', %1, '', %2, 1);")
                        .arg(quoted(QStringLiteral("mój \"plik\" 'x' $(ls).txt")), quoted(dir.path())))
                .toInt(),
            32);
  // The script passed only the bare name and the folder, yet the opener received the full path, so
  // the two were joined before the start.
  EXPECT_EQ(waitForLines(log), QStringList{file});
}

TEST_F(ShellTest, ResultCodes) {
  // 2 is the answer for a target that cannot be found. A path that does not exist gives it, and so
  // does the empty name below.
  EXPECT_EQ(runTest(QStringLiteral("Result := ShellExecute('open', %1, '', '', 1);")
                        .arg(quoted(dir.filePath(QStringLiteral("brak.pdf")))))
                .toInt(),
            2);
  EXPECT_EQ(runTest(QStringLiteral("Result := ShellExecute('open', '', '', '', 1);")).toInt(), 2);
  // A URL needs no file.
  EXPECT_GT(runTest(QStringLiteral("Result := ShellExecute('open', 'https://example.com/a b', '', '', 1);")).toInt(), 32);
  // The blank in the address is neither encoded nor used to split it; the opener gets the text as
  // written.
  EXPECT_EQ(waitForLines(log), QStringList{QStringLiteral("https://example.com/a b")});
  // Nothing opens it: 31.
  kvSetDesktopOpener(dir.filePath(QStringLiteral("nie-ma-takiego-programu")));
  // The target is a folder that exists, so the failure can only come from the opener that cannot
  // be started. That is why 31 is expected here and not 2.
  EXPECT_EQ(runTest(QStringLiteral("Result := ShellExecute('open', %1, '', '', 1);").arg(quoted(dir.path()))).toInt(),
            31);
  EXPECT_EQ(runTest(QStringLiteral("Result := ShellExecute('frobnicate', %1, '', '', 1);").arg(quoted(dir.path())))
                .toInt(),
            31);
}

// The parameter string is cut at blanks, a quoted part stays together and loses its quotes, and a
// semicolon is an ordinary character: -a "b c" ;rm -rf x gives five arguments. The opener writes
// to the same log, but the list holds no program path, which shows that the program itself was
// run.
TEST_F(ShellTest, ProgramWithParametersGetsAnArgumentList) {
  const QString program = fakeProgram(dir, QStringLiteral("prog"), log);
  const int r = runTest(QStringLiteral("Result := ShellExecute('open', %1, %2, %3, 1);")
                            .arg(quoted(program), quoted(QStringLiteral("-a \"b c\" ;rm -rf x")), quoted(dir.path())))
                    .toInt();
  EXPECT_GT(r, 32);
  EXPECT_EQ(waitForLines(log),
            (QStringList{QStringLiteral("-a"), QStringLiteral("b c"), QStringLiteral(";rm"), QStringLiteral("-rf"),
                         QStringLiteral("x")}));
  // A program that cannot be found counts as a missing target, so the code is 2 even though
  // parameters were given.
  EXPECT_EQ(runTest(QStringLiteral("Result := ShellExecute('open', 'nie-ma-takiego-programu-x', '-a', '', 1);")).toInt(),
            2);
}

TEST_F(ShellTest, PrintAndExplore) {
  KvShellFunctions::setPrintProgram(fakeProgram(dir, QStringLiteral("lp"), log));
  // The name looks like an option with a value. A single log line holding the full path shows that
  // the print program cannot take it apart into options.
  const QString file = dir.filePath(QStringLiteral("-n 5 wydruk.txt"));
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  EXPECT_GT(runTest(QStringLiteral("Result := ShellExecute('print', %1, '', '', 0);").arg(quoted(file))).toInt(), 32);
  EXPECT_EQ(waitForLines(log), QStringList{file});
  EXPECT_GT(runTest(QStringLiteral("Result := ShellExecute('explore', %1, '', '', 1);").arg(quoted(dir.path()))).toInt(),
            32);
  EXPECT_EQ(waitForLines(log), QStringList{dir.path()});
}

TEST_F(ShellTest, DragQueryFileReadsTheDroppedList) {
  const QString longName = QString(300, QLatin1Char('a')) + QStringLiteral(".txt");
  const quint32 h = KvDroppedFiles::add({QStringLiteral("/tmp/jeden.txt"), longName});
  // Index $FFFFFFFF asks for the number of files, and the loop then reads each name into S. Index
  // 7 is past the end and returns 0. The expected text is the count 2, the lengths 14 and 304, and
  // that 0, so the long name must arrive uncut.
  const QString body = QStringLiteral(
      "n := DragQueryFile(%1, $FFFFFFFF, S);\n"
      "Result := IntToStr(n);\n"
      "for i := 0 to n - 1 do begin DragQueryFile(%1, i, S); Result := Result + ',' + IntToStr(Length(S)); end;\n"
      "Result := Result + ',' + IntToStr(DragQueryFile(%1, 7, S));")
                           .arg(h);
  EXPECT_EQ(runTest(body, QStringLiteral("var n, i: Integer; S: string;")).toString(),
            QStringLiteral("2,14,%1,0").arg(longName.size()));
  KvDroppedFiles::release(h);
  // A released handle behaves like an empty list: the count is 0 and no error is raised.
  EXPECT_EQ(runTest(QStringLiteral("Result := DragQueryFile(%1, $FFFFFFFF, S);").arg(h), QStringLiteral("var S: string;"))
                .toInt(),
            0);
}

TEST_F(ShellTest, SendMail2PassesEveryFieldAsItsOwnArgument) {
  kvSetMailComposer(fakeProgram(dir, QStringLiteral("xdg-email"), log));
  const QString r = runTest(QStringLiteral(
                                "L := TStringList.Create;\n"
                                "L.Add('/tmp/za łącznik.pdf');\n"
                                "Result := SendMail2('a@x.pl, b@y.pl;, ', ' c@x.pl ', 'd@x.pl', 'Temat \"x\"', "
                                "'Linia 1\\nLinia 2', L, True);\n"
                                "L.Free;"),
                            QStringLiteral("var L: TStringList;"))
                        .toString();
  EXPECT_EQ(r, QString());
  EXPECT_EQ(waitForLines(log),
            (QStringList{QStringLiteral("--utf8"), QStringLiteral("--cc"), QStringLiteral("c@x.pl"),
                         QStringLiteral("--bcc"), QStringLiteral("d@x.pl"), QStringLiteral("--subject"),
                         QStringLiteral("Temat \"x\""), QStringLiteral("--body"), QStringLiteral("Linia 1\r"),
                         QStringLiteral("Linia 2"), QStringLiteral("--attach"), QStringLiteral("/tmp/za łącznik.pdf"),
                         QStringLiteral("a@x.pl"), QStringLiteral("b@y.pl")}));
}

TEST_F(ShellTest, SendMail2WithoutAMailProgramSaysSo) {
  kvSetMailComposer(dir.filePath(QStringLiteral("brak-programu")));
  // The result is empty here too, just as after a successful start, so the failure is visible only
  // in the message recorded by the scripted user interface.
  EXPECT_EQ(runTest(QStringLiteral("Result := SendMail2('a@x.pl', '', '', 's', 't', nil, False);")).toString(), QString());
  EXPECT_EQ(scope.ui().texts(), QStringList{QStringLiteral("Nie można uruchomić programu pocztowego")});
}

// Keeps only the latest message and refuses one without a recipient. The returned text is the
// error; an empty string means the message was sent.
class FakeMail : public IKvScriptMail {
 public:
  KvMailMessage last;
  QString send(const KvMailMessage& m) override {
    last = m;
    return m.to.isEmpty() ? QStringLiteral("Brak adresata") : QString();
  }
};

// A Qt message handler is a plain function that gets no user data, so the recorded lines have to
// live in a global. It keeps its content between tests and is cleared before use.
QStringList g_logged;
void recordMessages(QtMsgType, const QMessageLogContext&, const QString& msg) { g_logged << msg; }

TEST(MailFunctions, SendMailMapsTheFieldsAndKeepsThePasswordOutOfLogs) {
  LibraryScope scope;
  auto fake = std::make_unique<FakeMail>();
  FakeMail* mail = fake.get();
  auto previous = IKvScriptMail::install(std::move(fake));
  g_logged.clear();
  QtMessageHandler old = qInstallMessageHandler(recordMessages);
  const QString r = runTest(QStringLiteral("L := TStringList.Create; L.Add('/tmp/a.pdf');\n"
                                           "Result := SendMail('smtp.x.pl', 465, 'jan', 'Tajne#Haslo1', 'jan@x.pl', "
                                           "'ola@x.pl', 'cc@x.pl', 'bcc@x.pl', 'Temat', 'Firma', 'A\\nB\\\\nC', L);\n"
                                           "L.Free;"),
                            QStringLiteral("var L: TStringList;"))
                        .toString();
  // The sixth argument, the recipient, is empty, so the fake refuses the message. Its text must
  // come back unchanged as the script's result; nil is accepted as the attachment list.
  const QString failed = runTest(QStringLiteral("Result := SendMail('s', 25, '', '', 'a', '', '', '', '', '', '', nil);"))
                             .toString();
  qInstallMessageHandler(old);
  IKvScriptMail::install(std::move(previous));
  EXPECT_EQ(r, QString());
  EXPECT_EQ(failed, QStringLiteral("Brak adresata"));
  // The second call replaced `last`; the first is checked through its fields kept below.
  EXPECT_EQ(mail->last.server, QStringLiteral("s"));
  for (const QString& line : g_logged) EXPECT_FALSE(line.contains(QStringLiteral("Tajne#Haslo1"))) << line.toStdString();
}

// Each value differs from the others, so two swapped arguments would show up in the checks.
TEST(MailFunctions, SendMailFieldMapping) {
  LibraryScope scope;
  auto fake = std::make_unique<FakeMail>();
  FakeMail* mail = fake.get();
  auto previous = IKvScriptMail::install(std::move(fake));
  runTest(QStringLiteral("L := TStringList.Create; L.Add('/tmp/a.pdf'); L.Add('/tmp/b c.pdf');\n"
                         "Result := SendMail('smtp.x.pl', 465, 'jan', 'pw', 'jan@x.pl', 'ola@x.pl', 'cc@x.pl', "
                         "'bcc@x.pl', 'Temat', 'Firma', 'A\\nB', L);\nL.Free;"),
          QStringLiteral("var L: TStringList;"));
  // Copied while the fake is still installed, because handing the previous client back may end the
  // life of the fake that the raw pointer refers to.
  const KvMailMessage m = mail->last;
  IKvScriptMail::install(std::move(previous));
  EXPECT_EQ(m.server, QStringLiteral("smtp.x.pl"));
  EXPECT_EQ(m.port, 465);
  EXPECT_EQ(m.user, QStringLiteral("jan"));
  EXPECT_EQ(m.password, QStringLiteral("pw"));
  EXPECT_EQ(m.from, QStringLiteral("jan@x.pl"));
  EXPECT_EQ(m.to, QStringLiteral("ola@x.pl"));
  EXPECT_EQ(m.cc, QStringLiteral("cc@x.pl"));
  EXPECT_EQ(m.bcc, QStringLiteral("bcc@x.pl"));
  EXPECT_EQ(m.subject, QStringLiteral("Temat"));
  EXPECT_EQ(m.company, QStringLiteral("Firma"));
  EXPECT_EQ(m.body, QStringLiteral("A\r\nB"));
  EXPECT_EQ(m.attachments, (QStringList{QStringLiteral("/tmp/a.pdf"), QStringLiteral("/tmp/b c.pdf")}));
}

TEST(MailFunctions, WithoutAMailClientTheFunctionIsUnsupported) {
  LibraryScope scope;
  auto previous = IKvScriptMail::install(nullptr);
  try {
    runTest(QStringLiteral("Result := SendMail('s', 25, 'u', 'sekret', 'a', 'b', '', '', '', '', '', nil);"));
    FAIL();
  } catch (const EKvException& e) {
    // The error names the function but repeats none of its arguments, so the password cannot reach
    // a message box or a log through it.
    EXPECT_EQ(e.message(), QStringLiteral("Nieobsługiwana funkcja [SendMail]"));
    EXPECT_FALSE(e.message().contains(QStringLiteral("sekret")));
  }
  IKvScriptMail::install(std::move(previous));
}

// The designer's answer differs from its input, which makes writing it back visible. Both calls
// store their data sets in the same list, so it shows the latest call only.
class FakeReports : public IKvScriptReports {
 public:
  QByteArray designed, previewed;
  QList<QObject*> sets;
  QByteArray design(const QByteArray& report, const QList<QObject*>& dataSets) override {
    designed = report;
    sets = dataSets;
    return report + "-zmieniony";
  }
  void preview(const QByteArray& report, const QList<QObject*>& dataSets) override {
    previewed = report;
    sets = dataSets;
  }
};

TEST(ReportFunctions, DesignWritesTheTemplateBackAndPreviewLeavesIt) {
  LibraryScope scope;
  auto fake = std::make_unique<FakeReports>();
  FakeReports* reports = fake.get();
  auto previous = IKvScriptReports::install(std::move(fake));
  QBuffer stream;
  stream.setData("<szablon/>");
  QObject dataSet;
  KvScriptEngine e;
  e.addObject(QStringLiteral("STREAM"), &stream);
  e.addObject(QStringLiteral("DS"), &dataSet);
  runTestIn(e, QStringLiteral("L := TList.Create; L.Add(DS); DesignReport(STREAM, L); L.Free;"),
            QStringLiteral("var L: TList;"));
  EXPECT_EQ(reports->designed, QByteArray("<szablon/>"));
  // The stream holds the new template once. Had the result been appended to the old content, the
  // text would start with <szablon/> twice.
  EXPECT_EQ(stream.data(), QByteArray("<szablon/>-zmieniony"));
  EXPECT_EQ(reports->sets, QList<QObject*>{&dataSet});
  KvScriptEngine e2;
  e2.addObject(QStringLiteral("STREAM"), &stream);
  runTestIn(e2, QStringLiteral("PreviewReport(STREAM, nil);"));
  EXPECT_EQ(reports->previewed, QByteArray("<szablon/>-zmieniony"));
  EXPECT_EQ(stream.data(), QByteArray("<szablon/>-zmieniony"));
  // The design call left one data set in this list, so finding it empty shows that nil was passed
  // on as an empty list.
  EXPECT_TRUE(reports->sets.isEmpty());
  // An object that is no stream is a clear error.
  KvScriptEngine e3;
  e3.addObject(QStringLiteral("DS"), &dataSet);
  EXPECT_THROW(runTestIn(e3, QStringLiteral("PreviewReport(DS, nil);")), EKvException);
  IKvScriptReports::install(std::move(previous));
  EXPECT_EQ(runTest(QStringLiteral("Result := GetDefaultPrinterName;")).toString(), QString());
}

}  // namespace
