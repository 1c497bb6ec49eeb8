#include <gtest/gtest.h>

#include "crash/Dsn.h"

TEST(Dsn, ReadsEveryPartAndBuildsTheEnvelopeAddress) {
  struct Case {
    const char* text;
    const char* key;
    const char* secret;
    int port;
    const char* url;  // nullptr: refused
  };
  const Case cases[] = {
      {"https://abc@o1.example.com/42", "abc", "", -1, "https://o1.example.com/api/42/envelope/"},
      {"https://abc:shh@o1.example.com/42", "abc", "shh", -1, "https://o1.example.com/api/42/envelope/"},
      {"http://abc@127.0.0.1:9000/7", "abc", "", 9000, "http://127.0.0.1:9000/api/7/envelope/"},
      {"https://abc@host/relay/sub/42/", "abc", "", -1, "https://host/relay/sub/api/42/envelope/"},
      {"  https://abc@host/42\n", "abc", "", -1, "https://host/api/42/envelope/"},
      {"https://abc@[::1]:8000/42", "abc", "", 8000, "https://[::1]:8000/api/42/envelope/"},
      {"", nullptr, nullptr, 0, nullptr},
      {"https://host/42", nullptr, nullptr, 0, nullptr},           // no key
      {"https://abc@host", nullptr, nullptr, 0, nullptr},          // no project
      {"https://abc@host/project", nullptr, nullptr, 0, nullptr},  // project not a number
      {"ftp://abc@host/42", nullptr, nullptr, 0, nullptr},
      {"https://abc@host/42?x=1", nullptr, nullptr, 0, nullptr},
      {"abc@host/42", nullptr, nullptr, 0, nullptr},
      {"https://abc@/42", nullptr, nullptr, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto dsn = crash::Dsn::parse(QString::fromUtf8(c.text));
    ASSERT_EQ(dsn.has_value(), c.url != nullptr);
    if (!dsn) continue;
    EXPECT_EQ(dsn->publicKey, QLatin1String(c.key));
    EXPECT_EQ(dsn->secretKey, QLatin1String(c.secret));
    EXPECT_EQ(dsn->port, c.port);
    EXPECT_EQ(dsn->envelopeUrl(), QLatin1String(c.url));
    const QByteArray auth = dsn->authHeader(QStringLiteral("me/1"));
    EXPECT_EQ(auth, "Sentry sentry_version=7, sentry_client=me/1, sentry_key=" + QByteArray(c.key) +
                        (*c.secret ? ", sentry_secret=" + QByteArray(c.secret) : QByteArray()));
  }
}
