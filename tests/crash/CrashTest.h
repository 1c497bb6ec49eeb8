#pragma once
// What the crash tests share: envelopes read back from the stub's requests,
// and the crash driver run as a child process with its exit status.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <string>
#include <vector>

#include "tests/support/HttpStub.h"
#include "tests/support/TestEnv.h"

extern char** environ;

namespace crashtest {

struct Item {
  QByteArray type;
  QJsonObject payload;
};

// The items of every request the stub read, in order; an envelope that
// does not parse (wrong length, bad JSON) fails the test.
inline QList<Item> items(const testsupport::HttpStub& stub) {
  QList<Item> out;
  for (const testsupport::StubRequest& r : stub.requests()) {
    const QByteArray& b = r.body;
    qsizetype at = b.indexOf('\n') + 1;
    EXPECT_GT(at, 0) << "no envelope header";
    while (at > 0 && at < b.size()) {
      const qsizetype end = b.indexOf('\n', at);
      const QJsonObject header = QJsonDocument::fromJson(b.mid(at, end - at)).object();
      const qsizetype length = header.value(QStringLiteral("length")).toInteger(-1);
      QJsonParseError error{};
      const QJsonDocument payload = QJsonDocument::fromJson(b.mid(end + 1, length), &error);
      EXPECT_EQ(error.error, QJsonParseError::NoError) << b.constData();
      out << Item{header.value(QStringLiteral("type")).toString().toUtf8(), payload.object()};
      at = end + 1 + length + 1;
    }
  }
  return out;
}

inline QList<QJsonObject> ofType(const QList<Item>& all, const QByteArray& type) {
  QList<QJsonObject> out;
  for (const Item& i : all) {
    if (i.type == type) out << i.payload;
  }
  return out;
}

inline QString dsnFor(const testsupport::HttpStub& stub) {
  return QStringLiteral("http://pub:sec@127.0.0.1:%1/42").arg(stub.port());
}

// The crash folder the driver (and the program) use under the test's cache.
inline QString crashDir() { return qEnvironmentVariable("XDG_CACHE_HOME") + QStringLiteral("/tarvok/crash"); }

struct Exit {
  int code = -1;    // exit code when it exited
  int signal = 0;   // the signal that ended it
};

// Runs the driver to its end with CRASH_DSN set.
inline Exit runDriver(const char* action, const QString& dsn) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, "CRASH_DSN=", 10) != 0) env.emplace_back(*e);
  }
  env.push_back("CRASH_DSN=" + dsn.toStdString());
  std::vector<char*> envp;
  for (std::string& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string program = CRASH_DRIVER, arg = action;
  char* argv[] = {program.data(), arg.data(), nullptr};
  pid_t pid = 0;
  Exit result;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return result;
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

}  // namespace crashtest
