#pragma once
// The crash driver run as a child process, with its exit status (tests and the bench).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QProcess>
#include <QString>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/HttpStub.h"

extern char** environ;

namespace crashtest {

inline QString dsnFor(const testsupport::HttpStub& stub) {
  return QStringLiteral("http://pub:sec@127.0.0.1:%1/42").arg(stub.port());
}

// The crash folder the driver (and the program) use under the test's cache.
inline QString crashDir() { return qEnvironmentVariable("XDG_CACHE_HOME") + QStringLiteral("/tarvok/crash"); }

struct Exit {
  int code = -1;    // exit code when it exited
  int signal = 0;   // the signal that ended it
};

// Runs the driver to its end with CRASH_DSN set, and `extra` ("NAME=value") added.
inline Exit runDriver(const char* action, const QString& dsn, const std::vector<std::string>& extra = {}) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, "CRASH_DSN=", 10) != 0) env.emplace_back(*e);
  }
  env.push_back("CRASH_DSN=" + dsn.toStdString());
  env.insert(env.end(), extra.begin(), extra.end());
  std::vector<char*> envp;
  for (std::string& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  std::string program = CRASH_DRIVER, arg = action;
  char* argv[] = {program.data(), arg.data(), nullptr};
  posix_spawn_file_actions_t quiet;  // its "ready" line is for those who wait for it
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  Exit result;
  const int spawned = posix_spawn(&pid, program.c_str(), &quiet, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&quiet);
  if (spawned != 0) return result;
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) result.code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

// Starts the driver with "hang": it runs, reporting on, until it is killed.
inline bool startHanging(QProcess& process, const QString& dsn) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("CRASH_DSN"), dsn);
  process.setProcessEnvironment(env);
  process.start(QStringLiteral(CRASH_DRIVER), {QStringLiteral("hang")});
  return process.waitForReadyRead(10000);
}

}  // namespace crashtest
