/*
 * Checks the process and desktop helpers against the real system: the password database, /proc,
 * stat() on the temp folder, a forked child and a shell script that plays the desktop opener.
 * Results are compared with what the system itself reports, so the expected values differ from
 * machine to machine. Two tests change process-wide state, namely the USER and LOGNAME variables
 * and the opener program, and later tests in the same process depend on the lines that set them
 * again afterwards.
 */
#include "platform/os/KvOs.h"
#include "platform/os/KvStartupCalls.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSysInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include "KvQtPrint.h"

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(KvOs, UserNameComesFromThePasswordDatabaseNotTheEnvironment) {
  const passwd* pw = getpwuid(getuid());
  ASSERT_NE(pw, nullptr);
  const QByteArray user = qgetenv("USER"), logname = qgetenv("LOGNAME");
  // Both variables get a name other than the account's, so a helper that read either one would
  // fail the comparison.
  qputenv("USER", "mallory");
  qputenv("LOGNAME", "mallory");
  EXPECT_EQ(kvOsUserName(), QString::fromLocal8Bit(pw->pw_name));
  qputenv("USER", user);
  qputenv("LOGNAME", logname);
}

TEST(KvOs, ComputerNameAndExecutableFolder) {
  EXPECT_FALSE(kvComputerName().isEmpty());
  EXPECT_EQ(kvComputerName(), QSysInfo::machineHostName());
  const QString exe = QFile::symLinkTarget("/proc/self/exe");
  EXPECT_EQ(kvExePath(), QFileInfo(exe).absolutePath() + '/');
}

TEST(KvOs, PrivateTempFolderIsOneOwnerOnlyFolderPerProcess) {
  const QString dir = kvPrivateTempFolder();
  // A second call must give the same path: the folder is made once and then reused by the whole
  // process.
  EXPECT_EQ(kvPrivateTempFolder(), dir);
  struct stat st {};
  ASSERT_EQ(stat(QFile::encodeName(dir).constData(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, getuid());
  QFile f(dir + "/probe");
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
}

TEST(KvOs, PrivateTempFolderIsRemovedWhenTheProcessEnds) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // Removal happens at process end, so it takes a process that ends: the child makes the folder
  // and sends its path through the pipe, and the parent looks for it afterwards.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(fds[0]);
    const QByteArray path = QFile::encodeName(kvPrivateTempFolder());
    QFile f(kvPrivateTempFolder() + "/file");
    f.open(QIODevice::WriteOnly);
    f.write("x");
    f.close();
    if (write(fds[1], path.constData(), static_cast<size_t>(path.size())) < 0) _exit(2);
    close(fds[1]);
    exit(0);  // runs the static destructors
  }
  // The parent must give up its own write end, or read() would block forever if the child died
  // before writing.
  close(fds[1]);
  char buf[4096];
  const ssize_t n = read(fds[0], buf, sizeof buf);
  close(fds[0]);
  int status = 0;
  // Waiting comes before the existence check because the folder is removed while the child exits.
  waitpid(pid, &status, 0);
  ASSERT_GT(n, 0);
  const QString path = QFile::decodeName(QByteArray(buf, static_cast<int>(n)));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
}

TEST(KvOs, OpenWithTheDesktopPassesTheTargetAsOneArgument) {
  QTemporaryDir dir;
  const QString out = dir.filePath("args.txt");
  const QString script = dir.filePath("opener.sh");
  QFile s(script);
  ASSERT_TRUE(s.open(QIODevice::WriteOnly));
  // The script writes one argument per line to a temporary name and then renames it, so the wait
  // loop below never finds a half-written args.txt.
  s.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1.tmp' && mv '%1.tmp' '%1'\n")
              .arg(out).toUtf8());
  // Closed before it is run, since Linux refuses to execute a file that is still open for writing.
  s.close();
  QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::WriteOwner);
  kvSetDesktopOpener(script);

  // URLs and absolute paths pass unchanged, shell characters included. The last two become
  // absolute paths: "--help" must not reach the opener as an option, nor "x:y.txt" as a URL with
  // the scheme x.
  struct Case {
    QString target, expected;
  } cases[] = {
      {"https://example.org/a b?x=1;y=$(id)", "https://example.org/a b?x=1;y=$(id)"},
      {"mailto:a@b.pl", "mailto:a@b.pl"},
      {"/tmp/raport 1; rm -rf ~.pdf", "/tmp/raport 1; rm -rf ~.pdf"},
      {"--help", QDir::current().absoluteFilePath("--help")},
      {"x:y.txt", QDir::current().absoluteFilePath("x:y.txt")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kvDesktopOpenCommand(c.target), (QStringList{script, c.expected}));
    // Without this the wait would end at once on the previous case's output.
    QFile::remove(out);
    ASSERT_TRUE(kvOpenWithDesktop(c.target));
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(out) && t.elapsed() < 10000) QThread::msleep(10);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.target.toStdString();
    EXPECT_EQ(QString::fromUtf8(f.readAll()), c.expected + '\n');
  }
  EXPECT_FALSE(kvOpenWithDesktop(QString()));
  kvSetDesktopOpener(dir.filePath("missing"));
  EXPECT_FALSE(kvOpenWithDesktop("/tmp/x"));
  // An empty name brings back the default opener, which the next line checks.
  kvSetDesktopOpener(QString());
  EXPECT_EQ(kvDesktopOpenCommand("/tmp/x").first(), "xdg-open");
}

TEST(KvStartupCalls, AnswerSupported) {
  EXPECT_TRUE(IsSupportedWindowsVersion());
  EXPECT_TRUE(AllowWindowMessage());
  EXPECT_TRUE(DisableGhosting());
  EXPECT_TRUE(RegisterAppFonts());
}

}  // namespace
