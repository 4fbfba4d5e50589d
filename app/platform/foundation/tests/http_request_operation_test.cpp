// The HTTP request operation against a python3 HTTPS server of the test's own, whose certificate
// comes from a throwaway CA made by the openssl tool and trusted through PELTRIX_EXTRA_CA_FILE.
#include "app/platform/foundation/http_request_operation.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtCore/QUrl>
#include <QtNetwork/QTcpServer>

#include <memory>
#include <optional>

#include "tests/support/qt/fake_platform_clock.h"
#include "tests/support/qt/python_peer.h"

namespace {

using platform::HTTPRequestOperation;

// Paths: /json, /badjson, /status/<n> (that status with a body), /silent (never answers),
// /echo (the request's method, headers and body back as JSON), /big (1 MiB). Prints one line per
// request after it is read: "<method> <path>".
const char kServer[] = R"PY(
import http.server, json, ssl, sys, threading
cert, key = sys.argv[1], sys.argv[2]
class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'
    def log_message(self, *args): pass
    def answer(self, status, body, kind='application/json'):
        self.send_response(status)
        self.send_header('Content-Type', kind)
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)
    def handle_any(self):
        n = int(self.headers.get('Content-Length') or 0)
        body = self.rfile.read(n) if n else b''
        print(self.command, self.path, flush=True)
        if self.path == '/json':
            self.answer(200, b'{"errorCode": 0, "list": [1, "two"]}')
        elif self.path == '/badjson':
            self.answer(200, b'{"errorCode": ')
        elif self.path.startswith('/status/'):
            self.answer(int(self.path[8:]), b'status body')
        elif self.path == '/silent':
            threading.Event().wait(600)
        elif self.path == '/echo':
            self.answer(200, json.dumps({'method': self.command, 'length': len(body),
                                         'body': body.decode('latin-1'),
                                         'x-peltrix': self.headers.get('X-Peltrix', '')}).encode())
        elif self.path == '/big':
            self.answer(200, b'b' * (1 << 20), 'application/octet-stream')
        else:
            self.answer(404, b'none')
    do_GET = do_POST = do_PUT = handle_any
server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
server.daemon_threads = True
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
)PY";

struct Outcome {
  int successes = 0;
  int failures = 0;
  QVariant answer;
  QString error;
  int status = 0;
  QByteArray body;
};

void wireOutcome(HTTPRequestOperation& op, Outcome& out) {
  op.setCompletionBlock(
      [&out](HTTPRequestOperation& o, const QVariant& answer) {
        ++out.successes;
        out.answer = answer;
        out.status = o.statusCode();
        out.body = o.responseData();
      },
      [&out](HTTPRequestOperation& o, const QString& error) {
        ++out.failures;
        out.error = error;
        out.status = o.statusCode();
        out.body = o.responseData();
      });
}

class HttpOperationTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new QTemporaryDir();
    ok_ = peltrix_test::makeTestCertificates(folder_->path(), "trusted", {"DNS:localhost", "IP:127.0.0.1"}, trusted_) &&
          peltrix_test::makeTestCertificates(folder_->path(), "stranger", {"DNS:localhost", "IP:127.0.0.1"},
                                             stranger_) &&
          peltrix_test::makeTestCertificates(folder_->path(), "elsewhere", {"DNS:elsewhere.test"}, elsewhere_);
    // Read once per process, at the first HTTPS request.
    qputenv("PELTRIX_EXTRA_CA_FILE", trusted_.ca_file.toUtf8());
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }

  void SetUp() override {
#if defined(__SANITIZE_THREAD__)
    // Qt is not instrumented: ThreadSanitizer takes the network manager's own thread handing
    // replies to the main thread for races inside Qt.
    GTEST_SKIP() << "Qt's network thread under ThreadSanitizer";
#endif
    if (!ok_) GTEST_SKIP() << "no openssl";
    clock_ = std::make_unique<peltrix_test::FakePlatformClock>();
  }

  bool startServer(peltrix_test::PythonPeer& peer, const peltrix_test::TestCertificates& certs) {
    return peer.start(folder_->path(), kServer, {certs.cert_file, certs.key_file});
  }

  static QNetworkRequest requestTo(const peltrix_test::PythonPeer& peer, const QString& path,
                                   const QString& host = "127.0.0.1") {
    return QNetworkRequest(QUrl(QStringLiteral("https://%1:%2%3").arg(host).arg(peer.port()).arg(path)));
  }

  static inline QTemporaryDir* folder_ = nullptr;
  static inline bool ok_ = false;
  static inline peltrix_test::TestCertificates trusted_, stranger_, elsewhere_;
  std::unique_ptr<peltrix_test::FakePlatformClock> clock_;
};

TEST_F(HttpOperationTest, AnswersAsJsonOrBytesWithStatusAndProgress) {
  peltrix_test::PythonPeer peer;
  ASSERT_TRUE(startServer(peer, trusted_));

  Outcome json;
  HTTPRequestOperation get(requestTo(peer, "/json"));
  get.setResponse(HTTPRequestOperation::Response::kJSON);
  wireOutcome(get, json);
  get.start();
  get.start();  // once only
  ASSERT_TRUE(peltrix_test::runEventsUntil([&] { return get.isFinished(); }));
  EXPECT_EQ(json.successes, 1);
  EXPECT_EQ(json.failures, 0);
  EXPECT_EQ(json.status, 200);
  const QVariantMap map = json.answer.toMap();
  EXPECT_EQ(map.value("errorCode").toInt(), 0);
  EXPECT_EQ(map.value("list").toList(), (QVariantList{1, "two"}));
  EXPECT_EQ(get.responseHeader("content-type"), "application/json");

  // A POST with a body: the upload progress adds up to the body, the raw answer is the bytes.
  const QByteArray body(300000, 'p');
  QNetworkRequest echo_request = requestTo(peer, "/echo", "localhost");
  echo_request.setRawHeader("X-Peltrix", "yes");
  HTTPRequestOperation post(echo_request, "POST", body);
  Outcome echoed;
  wireOutcome(post, echoed);
  qint64 uploaded = 0, last_total = 0, expected = 0;
  post.setUploadProgressBlock([&](qint64 bytes, qint64 total, qint64 total_expected) {
    uploaded += bytes;
    last_total = total;
    expected = total_expected;
  });
  post.start();
  ASSERT_TRUE(peltrix_test::runEventsUntil([&] { return post.isFinished(); }));
  ASSERT_EQ(echoed.successes, 1);
  EXPECT_EQ(uploaded, body.size());
  EXPECT_EQ(last_total, body.size());
  EXPECT_EQ(expected, body.size());
  const QVariantMap seen = QJsonDocument::fromJson(echoed.answer.toByteArray()).toVariant().toMap();
  EXPECT_EQ(seen.value("method").toString(), "POST");
  EXPECT_EQ(seen.value("length").toInt(), body.size());
  EXPECT_EQ(seen.value("x-peltrix").toString(), "yes");

  HTTPRequestOperation big(requestTo(peer, "/big"));
  Outcome downloaded;
  wireOutcome(big, downloaded);
  qint64 received = 0;
  big.setDownloadProgressBlock([&](qint64 bytes, qint64, qint64) { received += bytes; });
  big.start();
  ASSERT_TRUE(peltrix_test::runEventsUntil([&] { return big.isFinished(); }));
  EXPECT_EQ(downloaded.answer.toByteArray().size(), 1 << 20);
  EXPECT_EQ(received, 1 << 20);
}

TEST_F(HttpOperationTest, StatusesAndBodiesDecideTheOutcome) {
  peltrix_test::PythonPeer peer;
  ASSERT_TRUE(startServer(peer, trusted_));
  struct Case {
    const char* path;
    HTTPRequestOperation::Response kind;
    bool ok;
    int status;
  };
  const Case cases[] = {
      {"/status/204", HTTPRequestOperation::Response::kRaw, true, 204},
      {"/status/299", HTTPRequestOperation::Response::kRaw, true, 299},
      {"/status/302", HTTPRequestOperation::Response::kRaw, false, 302},
      {"/status/404", HTTPRequestOperation::Response::kRaw, false, 404},
      {"/status/500", HTTPRequestOperation::Response::kJSON, false, 500},
      {"/badjson", HTTPRequestOperation::Response::kJSON, false, 200},
      {"/badjson", HTTPRequestOperation::Response::kRaw, true, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    HTTPRequestOperation op(requestTo(peer, c.path));
    op.setResponse(c.kind);
    Outcome out;
    wireOutcome(op, out);
    op.start();
    ASSERT_TRUE(peltrix_test::runEventsUntil([&] { return op.isFinished(); }));
    EXPECT_EQ(out.successes + out.failures, 1);
    EXPECT_EQ(out.successes == 1, c.ok);
    EXPECT_EQ(out.status, c.status);
    // A failed answer's body reaches the failure path.
    if (!c.ok && c.status >= 400) {
      EXPECT_EQ(out.body, "status body");
    }
  }
}

TEST_F(HttpOperationTest, ServersOutsideTheTrustedSetFail) {
  peltrix_test::PythonPeer stranger, elsewhere;
  ASSERT_TRUE(startServer(stranger, stranger_));
  ASSERT_TRUE(startServer(elsewhere, elsewhere_));
  // A CA nobody trusts, and a trusted chain for another host name.
  for (const QNetworkRequest& request : {requestTo(stranger, "/json"), requestTo(elsewhere, "/json")}) {
    HTTPRequestOperation op(request);
    Outcome out;
    wireOutcome(op, out);
    op.start();
    ASSERT_TRUE(peltrix_test::runEventsUntil([&] { return op.isFinished(); }));
    EXPECT_EQ(out.successes, 0);
    EXPECT_EQ(out.failures, 1);
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(op.failureCause(), HTTPRequestOperation::Cause::kCertificate);
  }
}

// A closed port refuses, a plain server under TLS fails the handshake without a certificate to
// judge, and an HTTP error status is an answer.
TEST_F(HttpOperationTest, AFailureNamesItsCause) {
  peltrix_test::PythonPeer peer;
  ASSERT_TRUE(startServer(peer, trusted_));
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
  const quint16 closed_port = closed.serverPort();
  closed.close();
  using Cause = HTTPRequestOperation::Cause;
  struct Case {
    QString url;
    Cause cause;
  };
  const Case cases[] = {
      {QStringLiteral("https://127.0.0.1:%1/json").arg(closed_port), Cause::kRefused},
      {QStringLiteral("http://127.0.0.1:%1/json").arg(peer.port()), Cause::kTransport},
      {QStringLiteral("https://127.0.0.1:%1/status/404").arg(peer.port()), Cause::kAnswer},
      {QStringLiteral("https://127.0.0.1:%1/json").arg(peer.port()), Cause::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url.toStdString());
    HTTPRequestOperation op{QNetworkRequest(QUrl(c.url))};
    Outcome out;
    wireOutcome(op, out);
    op.start();
    ASSERT_TRUE(peltrix_test::runEventsUntil([&] { return op.isFinished(); }));
    EXPECT_EQ(op.failureCause(), c.cause);
  }
}

TEST_F(HttpOperationTest, CancelAndTimeOutEndInTheFailurePathOnce) {
  peltrix_test::PythonPeer peer;
  ASSERT_TRUE(startServer(peer, trusted_));

  HTTPRequestOperation cancelled(requestTo(peer, "/silent"));
  Outcome c;
  wireOutcome(cancelled, c);
  cancelled.start();
  ASSERT_EQ(peer.readLine(), "GET /silent");  // the server holds the request
  cancelled.cancel();
  ASSERT_TRUE(peltrix_test::runEventsUntil([&] { return cancelled.isFinished(); }));
  cancelled.cancel();
  EXPECT_EQ(c.failures, 1);
  EXPECT_EQ(c.successes, 0);
  EXPECT_EQ(c.error, "cancelled");
  EXPECT_TRUE(cancelled.isCancelled());
  EXPECT_EQ(cancelled.failureCause(), HTTPRequestOperation::Cause::kCancelled);

  // Cancelled before it started: the failure path, and a later start sends nothing.
  HTTPRequestOperation unsent(requestTo(peer, "/json"));
  Outcome u;
  wireOutcome(unsent, u);
  unsent.cancel();
  EXPECT_EQ(u.failures, 1);

  // The default time-out is 60 s on the application's clock, a request's own replaces it.
  for (double own : {0.0, 5.0}) {
    HTTPRequestOperation op(requestTo(peer, "/silent"));
    if (own > 0) op.setTimeoutInterval(own);
    const double limit = own > 0 ? own : 60.0;
    Outcome out;
    wireOutcome(op, out);
    op.start();
    ASSERT_EQ(peer.readLine(), "GET /silent");
    clock_->advanceMs(limit * 1000 - 1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(op.isFinished());
    clock_->advanceMs(1);
    ASSERT_TRUE(peltrix_test::runEventsUntil([&] { return op.isFinished(); }));
    EXPECT_EQ(out.failures, 1);
    EXPECT_EQ(out.error, "timed out");
    EXPECT_EQ(op.failureCause(), HTTPRequestOperation::Cause::kTimedOut);
  }

  // An operation dropped by its own callback, and one destroyed while it runs, are safe.
  auto owned = std::make_unique<HTTPRequestOperation>(requestTo(peer, "/json"));
  bool called = false;
  owned->setCompletionBlock([&](HTTPRequestOperation&, const QVariant&) { called = true, owned.reset(); },
                            [&](HTTPRequestOperation&, const QString&) { called = true, owned.reset(); });
  owned->start();
  ASSERT_TRUE(peltrix_test::runEventsUntil([&] { return called; }));
  EXPECT_EQ(owned, nullptr);
  EXPECT_EQ(peer.readLine(), "GET /json");
  auto dropped = std::make_unique<HTTPRequestOperation>(requestTo(peer, "/silent"));
  bool dropped_called = false;
  dropped->setCompletionBlock([&](HTTPRequestOperation&, const QVariant&) { dropped_called = true; },
                              [&](HTTPRequestOperation&, const QString&) { dropped_called = true; });
  dropped->start();
  ASSERT_EQ(peer.readLine(), "GET /silent");
  dropped.reset();
  clock_->advanceMs(120000);
  QCoreApplication::processEvents();
  EXPECT_FALSE(dropped_called);
}

// A silent server is found out by the stage it is silent in: a connection that never finishes its
// handshake, and a request that never gets its status line, each end at their own limit (kept
// inside the overall one); a server that answers is not cut short by them.
TEST_F(HttpOperationTest, ASilentServerTimesOutAtItsStagesOwnLimit) {
  peltrix_test::PythonPeer peer;
  ASSERT_TRUE(startServer(peer, trusted_));
  // Takes connections and says nothing, not even its part of the handshake.
  peltrix_test::PythonPeer mute;
  ASSERT_TRUE(mute.start(folder_->path(), R"PY(
import socket, threading
s = socket.socket(); s.bind(('127.0.0.1', 0)); s.listen(8)
print(s.getsockname()[1], flush=True)
held = []
while True:
    c, _ = s.accept(); held.append(c); print('accepted', flush=True)
)PY"));
  struct Case {
    QString url;
    double connect_s, first_answer_s, limit_s;
  };
  const Case cases[] = {
      {QStringLiteral("https://127.0.0.1:%1/json").arg(mute.port()), 20, 20, 20},
      {QStringLiteral("https://127.0.0.1:%1/silent").arg(peer.port()), 20, 15, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url.toStdString());
    HTTPRequestOperation op{QNetworkRequest(QUrl(c.url))};
    op.setStageTimeouts(c.connect_s, c.first_answer_s);
    Outcome out;
    wireOutcome(op, out);
    op.start();
    // Held where the case holds it: accepted, or the request read.
    const QString held = c.url.contains("/silent") ? peer.readLine() : mute.readLine();
    ASSERT_FALSE(held.isNull());
    if (c.url.contains("/silent")) {
      // The status line's wait starts once the request is out: let the sending finish first.
      ASSERT_TRUE(peltrix_test::runEventsUntil([&] { return op.isAwaitingAnswer(); }));
    }
    clock_->advanceMs(c.limit_s * 1000 - 1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(op.isFinished());
    clock_->advanceMs(1);
    ASSERT_TRUE(peltrix_test::runEventsUntil([&] { return op.isFinished(); }));
    EXPECT_EQ(out.failures, 1);
    EXPECT_EQ(op.failureCause(), HTTPRequestOperation::Cause::kTimedOut);
  }
  HTTPRequestOperation answered(requestTo(peer, "/json"));
  answered.setStageTimeouts(20, 20);
  Outcome out;
  wireOutcome(answered, out);
  answered.start();
  ASSERT_TRUE(peltrix_test::runEventsUntil([&] { return answered.isFinished(); }));
  EXPECT_EQ(out.successes, 1);
  clock_->advanceMs(60000);
  QCoreApplication::processEvents();
  EXPECT_EQ(out.failures, 0);
}

}  // namespace
