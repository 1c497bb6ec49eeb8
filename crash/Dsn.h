#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

namespace crash {

// Where and as whom reports go:
// scheme://public_key[:secret_key]@host[:port][/prefix]/project_id
struct Dsn {
  QString scheme;
  QString publicKey;
  QString secretKey;
  QString host;
  int port = -1;   // -1: the scheme's default
  QString prefix;  // path before the project id, without slashes at either end
  QString projectId;

  // Nothing on failure; the DSN is then unusable as a whole.
  static std::optional<Dsn> parse(const QString& text);

  QString envelopeUrl() const;
  // The value of the X-Sentry-Auth header.
  QByteArray authHeader(const QString& client) const;
};

}  // namespace crash
