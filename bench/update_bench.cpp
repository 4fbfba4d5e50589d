// The updater's download, unpacking and signature check beside the tools that do the same
// (curl, unzip, openssl dgst), on 100 MiB over TLS on loopback from one nginx, and the bytes a
// resume after a drop at 50 MiB fetches again beyond what was missing.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkRequest>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "app/platform/foundation/http_request_operation.h"
#include "tests/support/loopback_peer.h"
#include "updater/install/bundle_archive.h"
#include "updater/install/update_signature.h"
#include "updater/updater_app_delegate.h"
#include "updater/update_output.h"

namespace {

constexpr qint64 kSize = 100LL << 20;

// The parentheses make the redirection cover the whole command, including every part of an &&
// chain.
bool run(const std::string& command) { return std::system(("(" + command + ") >/dev/null 2>&1").c_str()) == 0; }

// A file that cannot be opened gives an empty string.
std::string slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// nginx over TLS with a throwaway CA, a 100 MiB file and a bundle-like archive of 100 MiB.
struct Server {
  // Declared before nginx, so it is destroyed after it: the directory still exists while the
  // server's destructor runs.
  QTemporaryDir dir;
  std::string d;
  uint16_t port = 0;
  corvane_test::LoopbackPeer nginx;
  bool ok = false;

  Server() {
    d = dir.path().toStdString();
    // Each run starts a shell of its own, so every command has to change directory again.
    const std::string c = "cd '" + d + "' && ";
    // The keys carry no passphrase, so nginx can load them without a prompt.
    const char* key = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    ok = run(c + "openssl req -x509 " + key + " -keyout ca.key -out ca.pem -days 2 -subj '/CN=Bench CA'") &&
         run(c + "openssl req " + key + " -keyout leaf.key -out leaf.csr -subj '/CN=127.0.0.1'") &&
         run(c + "printf 'subjectAltName=IP:127.0.0.1\\n' > ext.cnf && openssl x509 -req -in leaf.csr -CA ca.pem "
                 "-CAkey ca.key -CAcreateserial -days 2 -extfile ext.cnf -out leaf.pem") &&
         run(c + "mkdir -p www && head -c " + std::to_string(kSize) + " /dev/urandom > www/update.bin") &&
         run(c + "python3 -c \"" +
             "import os, random, zipfile\n"
             "z = zipfile.ZipFile('bundle.zip', 'w', zipfile.ZIP_DEFLATED)\n"
             "z.writestr('Peltrix.app/', b'')\n"
             "words = b' '.join(b'word%d' % i for i in range(20000))\n"
             "for i in range(400):\n"
             "    data = os.urandom(131072) + words[:131072]\n"
             "    z.writestr('Peltrix.app/share/part%d/file%d.bin' % (i % 20, i), data)\n"
             "z.close()\" && chmod -R a+rX .");
    if (!ok) return;
    port = corvane_test::FreeLoopbackPort(SOCK_STREAM);
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before nginx starts. Log format b is what lastBodyBytes parses, so the two must change
    // together. The temp paths keep nginx's writes inside the directory.
    std::ofstream(d + "/nginx.conf")
        << "worker_processes 1;\npid " << d << "/nginx.pid;\nerror_log " << d << "/error.log;\n"
        << "events { worker_connections 64; }\nhttp {\n  log_format b '$status $body_bytes_sent';\n  access_log " << d
        << "/access.log b;\n  client_body_temp_path " << d << "/body;\n  proxy_temp_path " << d
        << "/proxy;\n  fastcgi_temp_path " << d << "/fcgi;\n  uwsgi_temp_path " << d << "/uwsgi;\n  scgi_temp_path "
        << d << "/scgi;\n  server { listen 127.0.0.1:" << port << " ssl; ssl_certificate " << d
        << "/leaf.pem; ssl_certificate_key " << d << "/leaf.key; root " << d << "/www; }\n}\n";
    // With the daemon turned off nginx stays in the foreground, as the process that was started.
    ok = nginx.StartProgram({"nginx", "-p", d, "-c", d + "/nginx.conf", "-g", "daemon off;"}, port);
    setenv("PELTRIX_EXTRA_CA_FILE", (d + "/ca.pem").c_str(), 1);
    // Polls until a TLS request is answered, up to 200 times with 20 ms between tries. Without
    // curl's -f option an HTTP error also counts as an answer, so it does not matter that www has
    // no index page.
    for (int i = 0; ok && i < 200 && !run("curl -s --cacert '" + d + "/ca.pem' -o /dev/null https://127.0.0.1:" +
                                          std::to_string(port) + "/"); ++i) {
      usleep(20000);
    }
  }
  // A port other than 0 leads through a relay in front of nginx. The certificate names the address
  // without a port, so it is valid either way.
  std::string url(uint16_t through = 0) const {
    return "https://127.0.0.1:" + std::to_string(through ? through : port) + "/update.bin";
  }
  // The body bytes nginx sent for its last request.
  long lastBodyBytes() const {
    // The last line wins, so call this straight after the request of interest. A line "206
    // 52428800" gives 52428800, and an empty log gives 0.
    std::istringstream log(slurp(d + "/access.log"));
    std::string line, last;
    while (std::getline(log, line)) last = line;
    return std::atol(last.substr(last.find(' ') + 1).c_str());
  }
};

Server& server() {
  // Built by the first benchmark that asks and shared by the rest, so the certificates and the two
  // 100 MiB inputs are made once.
  static Server s;
  return s;
}

// The updater's download path: kept bytes, the Range of the file on disk, the body streamed into
// the file with its digest. True when it succeeded.
bool download(const std::string& url, const QString& path) {
  // The same offset goes to the output and into the Range header, so the response continues where
  // the kept bytes end. With 50 MiB kept the header is "bytes=52428800-"; with nothing kept it is
  // "bytes=0-", the whole file.
  const qint64 offset = UpdaterAppDelegate::cachedSizeWithPath(path);
  UpdateOutput output;
  if (!output.openKeeping(path, offset)) return false;
  QNetworkRequest request{QUrl(QString::fromStdString(url))};
  request.setRawHeader("Range", QStringLiteral("bytes=%1-").arg(offset).toLatin1());
  platform::HTTPRequestOperation operation(request);
  operation.setOutputStream(&output);
  operation.setTimeoutCountsIdleTime(true);
  QEventLoop loop;
  bool ok = false;
  // Both callbacks end the loop, but only the success one sets ok, so a failure returns false.
  // They capture locals by reference, which stay alive until loop.exec() has returned.
  operation.setCompletionBlock([&](platform::HTTPRequestOperation&, const QVariant&) { ok = true; loop.quit(); },
                               [&](platform::HTTPRequestOperation&, const QString&) { loop.quit(); });
  operation.start();
  loop.exec();
  // Runs after a failure as well as after a success.
  output.finish();
  return ok;
}

void BM_UpdateDownload_Ours(benchmark::State& state) {
  if (!server().ok) return state.SkipWithError("no nginx");
  const QString path = QString::fromStdString(server().d + "/ours.bin");
  for (auto _ : state) {
    // Without this the next round would find the finished file and ask for a range past its end
    // instead of the full 100 MiB.
    QFile::remove(path);
    if (!download(server().url(), path) || QFileInfo(path).size() != kSize) return state.SkipWithError("failed");
  }
  state.SetBytesProcessed(state.iterations() * kSize);
}
// The rate is taken over wall time, since the transfer is partly waiting and nginx's CPU time
// belongs to another process.
BENCHMARK(BM_UpdateDownload_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_UpdateDownload_Peer(benchmark::State& state) {
  if (!server().ok) return state.SkipWithError("no nginx");
  const std::string command = "curl -s --cacert '" + server().d + "/ca.pem' -o '" + server().d + "/curl.bin' " +
                              server().url();
  // Every round pays for starting a shell and curl as well as for the transfer.
  for (auto _ : state) {
    if (!run(command)) return state.SkipWithError("curl failed");
  }
  state.SetBytesProcessed(state.iterations() * kSize);
}
BENCHMARK(BM_UpdateDownload_Peer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// A drop at 50 MiB, then Start: what the resume fetched beyond the bytes still missing.
void BM_UpdateResume(benchmark::State& state) {
  if (!server().ok) return state.SkipWithError("no nginx");
  const QString path = QString::fromStdString(server().d + "/resume.bin");
  const std::string relay_script = slurp(std::string(PELTRIX_SOURCE_TREE) + "/updater/tests/cut_relay.py");
  long beyond = 0;
  for (auto _ : state) {
    QFile::remove(path);
    corvane_test::LoopbackPeer relay;
    if (!relay.StartPython(relay_script, {std::to_string(server().port), std::to_string(50LL << 20)})) {
      return state.SkipWithError("no relay");
    }
    // The result is ignored because this download is meant to be cut off; what counts is the
    // partial file it leaves.
    download(server().url(relay.Port()), path);
    // Measured and not assumed to be 50 MiB, since the file may hold less than what passed through
    // the relay.
    const qint64 kept = QFileInfo(path).size();
    // Goes to nginx directly, so the last line of its log belongs to the resume.
    if (!download(server().url(), path) || QFileInfo(path).size() != kSize) return state.SkipWithError("no resume");
    // With 52428800 bytes kept, 52428800 are missing. If nginx sent just those the result is 0; if
    // it sent 53000000 the result is 571200.
    beyond = server().lastBodyBytes() - static_cast<long>(kSize - kept);
  }
  state.counters["refetched_beyond_bytes"] = static_cast<double>(beyond);
}
BENCHMARK(BM_UpdateResume)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_UpdateUnpack_Ours(benchmark::State& state) {
  if (!server().ok) return state.SkipWithError("no archive");
  const std::string out = server().d + "/ours";
  for (auto _ : state) {
    // Clearing the old output is inside the timed loop, as it is in the unzip benchmark, so both
    // carry that cost.
    run("rm -rf '" + out + "' && mkdir '" + out + "'");
    auto archive = update_install::BundleArchive::open(server().d + "/bundle.zip");
    std::vector<update_install::ArchiveEntry> entries;
    std::string reason;
    // The plan fills entries, which extract then works through.
    if (archive == nullptr || !archive->plan("Peltrix.app", {}, entries, reason)) return state.SkipWithError("plan");
    // The sink writes through this descriptor, so it is closed only after extract and flush are
    // done.
    const int fd = ::open(out.c_str(), O_RDONLY | O_DIRECTORY);
    update_install::DirectorySink sink(fd);
    // As the installation does: on disk before the swap.
    const bool ok = archive->extract("Peltrix.app", entries, sink, reason) && sink.flush();
    ::close(fd);
    if (!ok) return state.SkipWithError(reason.c_str());
  }
  // Counts unpacked bytes: 400 files of 256 KiB make exactly kSize.
  state.SetBytesProcessed(state.iterations() * kSize);
}
BENCHMARK(BM_UpdateUnpack_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_UpdateUnpack_Peer(benchmark::State& state) {
  if (!server().ok) return state.SkipWithError("no archive");
  const std::string out = server().d + "/peer";
  for (auto _ : state) {
    if (!run("rm -rf '" + out + "' && mkdir '" + out + "' && unzip -q -d '" + out + "' '" + server().d +
             "/bundle.zip'")) {
      return state.SkipWithError("unzip failed");
    }
  }
  state.SetBytesProcessed(state.iterations() * kSize);
}
BENCHMARK(BM_UpdateUnpack_Peer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_UpdateSignature_Ours(benchmark::State& state) {
  if (!server().ok) return state.SkipWithError("no file");
  const std::string file = server().d + "/www/update.bin";
  for (auto _ : state) {
    update_install::Sha256 digest{};
    if (!update_install::UpdateDigest::ofFile(file, -1, digest)) return state.SkipWithError("unreadable");
    std::string reason;
    // The verdict is not looked at, only the time counts, and DoNotOptimize keeps the call from
    // being dropped. Nearly all the work is in hashing the 100 MiB file above, which is read again
    // each round.
    benchmark::DoNotOptimize(update_install::UpdateSignature::verify(digest, std::string(64, '\0'), {std::string(32, '\1')}));
  }
  state.SetBytesProcessed(state.iterations() * kSize);
}
BENCHMARK(BM_UpdateSignature_Ours)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_UpdateSignature_Peer(benchmark::State& state) {
  if (!server().ok) return state.SkipWithError("no file");
  // This command computes the digest alone, with no signature check, and its time includes
  // starting the process.
  const std::string command = "openssl dgst -sha256 '" + server().d + "/www/update.bin'";
  for (auto _ : state) {
    if (!run(command)) return state.SkipWithError("openssl failed");
  }
  state.SetBytesProcessed(state.iterations() * kSize);
}
BENCHMARK(BM_UpdateSignature_Peer)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace
