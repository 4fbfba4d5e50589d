// The application utilities beside their peers: file digests of a 256 MiB file in 4 KiB chunks
// beside OpenSSL EVP streaming in-process and beside sha1sum; DES decryption of a 1 KiB
// ciphertext through both classes beside bare EVP (the cost of Base64, the setting and the
// UTF-8 checks); the XML reader on a 64 KiB document of 1,000 elements beside a bare
// QXmlStreamReader pass (the cost of the dictionaries), and hostile answers of the same size
// beside that ordinary one (a DTD whose attribute default of entities each of 10,000 elements
// took a copy of, the same default without entities, white space between 10,000 elements);
// a property list whose DTD declares a default of entities beside an ordinary one of its size;
// ConverUtil's Base64 beside python3's.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <unistd.h>

#include <QtCore/QByteArray>
#include <QtCore/QXmlStreamReader>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/util/conver_util.h"
#include "app/util/des_manager.h"
#include "app/util/des_utility.h"
#include "app/util/digest.h"
#include "app/util/property_list.h"
#include "app/util/xml_reader.h"

namespace {

constexpr int64_t kFileBytes = int64_t{256} << 20;

const std::string& BigFile() {
  // The exit handler reads the name from an array: a static string made here is destroyed before
  // the handler runs, and the file was left behind.
  static char name[] = "/tmp/peltrix-digest-bench-XXXXXX";
  static const std::string path = [] {
    const int fd = mkstemp(name);
    if (fd < 0) std::abort();
    std::vector<unsigned char> chunk(1 << 20);
    uint32_t x = 2463534242u;
    for (int64_t written = 0; written < kFileBytes; written += static_cast<int64_t>(chunk.size())) {
      for (auto& b : chunk) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<unsigned char>(x);
      }
      if (write(fd, chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size())) std::abort();
    }
    close(fd);
    std::atexit([] { unlink(name); });
    return std::string(name);
  }();
  return path;
}

void FileOurs(benchmark::State& state, QString (*digest)(const QString&)) {
  const QString path = QString::fromStdString(BigFile());
  for (auto _ : state) benchmark::DoNotOptimize(digest(path));
  state.SetBytesProcessed(state.iterations() * kFileBytes);
}

void FilePeer(benchmark::State& state, const EVP_MD* md) {
  const std::string& path = BigFile();
  unsigned char chunk[4096];
  unsigned char out[EVP_MAX_MD_SIZE];
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  for (auto _ : state) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    EVP_DigestInit_ex(ctx, md, nullptr);
    ssize_t n;
    while ((n = read(fd, chunk, sizeof(chunk))) > 0) EVP_DigestUpdate(ctx, chunk, static_cast<size_t>(n));
    EVP_DigestFinal_ex(ctx, out, nullptr);
    close(fd);
    benchmark::DoNotOptimize(out);
  }
  EVP_MD_CTX_free(ctx);
  state.SetBytesProcessed(state.iterations() * kFileBytes);
}

void BM_FileMD5_Ours(benchmark::State& state) { FileOurs(state, QVMD5StringOfFile); }
void BM_FileMD5_Peer(benchmark::State& state) { FilePeer(state, EVP_md5()); }
void BM_FileSHA1_Ours(benchmark::State& state) { FileOurs(state, QVSHA1StringOfFile); }
void BM_FileSHA1_Peer(benchmark::State& state) { FilePeer(state, EVP_sha1()); }
void BM_FileSHA512_Ours(benchmark::State& state) { FileOurs(state, QVSHA512StringOfFile); }
void BM_FileSHA512_Peer(benchmark::State& state) { FilePeer(state, EVP_sha512()); }
void BM_FileSHA1Tool_Ours(benchmark::State& state) { FileOurs(state, QVSHA1StringOfFile); }
void BM_FileSHA1Tool_Peer(benchmark::State& state) {
  const std::string command = "sha1sum " + BigFile() + " > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("sha1sum failed");
  }
  state.SetBytesProcessed(state.iterations() * kFileBytes);
}

const QString kKey = "k3y!Abcd";
const QString kPlain = QString(1016, 'p');  // 1 KiB of ciphertext

void BM_DesUtilityDecrypt_Ours(benchmark::State& state) {
  const QString cipher = *QVDesUtility::encryptUseDES(kPlain, kKey);
  for (auto _ : state) benchmark::DoNotOptimize(QVDesUtility::decryptUseDES(cipher, kKey));
  state.SetBytesProcessed(state.iterations() * 1024);
}

void BM_DesManagerDecrypt_Ours(benchmark::State& state) {
  const DESManager manager;
  const QString cipher = *manager.encryptUseDES(kPlain, kKey);
  for (auto _ : state) benchmark::DoNotOptimize(manager.decryptUseDES(cipher, kKey));
  state.SetBytesProcessed(state.iterations() * 1024);
}

// Bare EVP: one context and cipher fetched once, decrypting the raw 1 KiB.
void BareDes(benchmark::State& state) {
  OSSL_LIB_CTX* context = OSSL_LIB_CTX_new();
  OSSL_PROVIDER_load(context, "legacy");
  OSSL_PROVIDER_load(context, "default");
  EVP_CIPHER* cipher = EVP_CIPHER_fetch(context, "DES-CBC", nullptr);
  const QByteArray iv = QByteArray::fromHex("3A91C40E5BD762F8");
  const QByteArray bytes =
      QByteArray::fromBase64(QVDesUtility::encryptUseDES(kPlain, kKey)->toLatin1());
  std::vector<unsigned char> out(2048);
  for (auto _ : state) {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int n = 0;
    int last = 0;
    EVP_CipherInit_ex2(ctx, cipher, reinterpret_cast<const unsigned char*>(kKey.toLatin1().constData()),
                       reinterpret_cast<const unsigned char*>(iv.constData()), 0, nullptr);
    EVP_CipherUpdate(ctx, out.data(), &n, reinterpret_cast<const unsigned char*>(bytes.constData()),
                     static_cast<int>(bytes.size()));
    EVP_CipherFinal_ex(ctx, out.data() + n, &last);
    EVP_CIPHER_CTX_free(ctx);
    benchmark::DoNotOptimize(out.data());
  }
  EVP_CIPHER_free(cipher);
  OSSL_LIB_CTX_free(context);
  state.SetBytesProcessed(state.iterations() * 1024);
}

void BM_DesUtilityDecrypt_Peer(benchmark::State& state) { BareDes(state); }
void BM_DesManagerDecrypt_Peer(benchmark::State& state) { BareDes(state); }

QByteArray XmlDocument() {
  QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<getEventParamResponse>";
  for (int i = 0; i < 1000 && xml.size() < (64 << 10) - 80; ++i) {
    xml += "<param name=\"p" + QByteArray::number(i) + "\" kind=\"text\">value number " + QByteArray::number(i) +
           "</param>\n";
  }
  xml += "</getEventParamResponse>";
  return xml;
}

void BM_XmlReader_Ours(benchmark::State& state) {
  const QByteArray xml = XmlDocument();
  for (auto _ : state) benchmark::DoNotOptimize(QVXMLReader::dictionaryForXMLData(xml));
  state.SetBytesProcessed(state.iterations() * xml.size());
}

void BM_XmlReader_Peer(benchmark::State& state) {
  const QByteArray xml = XmlDocument();
  for (auto _ : state) {
    QXmlStreamReader reader(xml);
    qsizetype elements = 0;
    while (!reader.atEnd()) elements += reader.readNext() == QXmlStreamReader::StartElement;
    benchmark::DoNotOptimize(elements);
  }
  state.SetBytesProcessed(state.iterations() * xml.size());
}

// Hostile answers, each as close to the reader's size limit as the ordinary one.
QByteArray Filled(const QByteArray& head, const QByteArray& piece, const QByteArray& tail) {
  const qsizetype size = XmlDocument().size();
  QByteArray xml = head;
  while (xml.size() + piece.size() + tail.size() <= size) xml += piece;
  return xml + tail;
}

QByteArray DtdDefaultOfEntities() {
  QByteArray references;
  for (int i = 0; i < 8000; ++i) references += "&e;";
  return Filled("<!DOCTYPE r [<!ENTITY e \"" + QByteArray(250, 'y') + "\"><!ATTLIST a x CDATA \"" +
                    references + "\">]><r>",
                "<a/>", "</r>");
}

QByteArray DtdPlainDefault() {
  return Filled("<!DOCTYPE r [<!ATTLIST a x CDATA \"" + QByteArray(30000, 'y') + "\">]><r>", "<a/>", "</r>");
}

QByteArray WhiteSpaceBetween() {
  return Filled("<r>", "\n <a/>", "</r>");
}

void ReadAnswer(benchmark::State& state, const QByteArray& xml) {
  for (auto _ : state) benchmark::DoNotOptimize(QVXMLReader::dictionaryForXMLData(xml));
  state.SetBytesProcessed(state.iterations() * xml.size());
}

void BM_XmlAnswer_Peer(benchmark::State& state) {
  ReadAnswer(state, XmlDocument());
}
void BM_XmlAnswer_DtdDefaultOfEntities(benchmark::State& state) {
  ReadAnswer(state, DtdDefaultOfEntities());
}
void BM_XmlAnswer_DtdPlainDefault(benchmark::State& state) {
  ReadAnswer(state, DtdPlainDefault());
}
void BM_XmlAnswer_WhiteSpaceBetween(benchmark::State& state) {
  ReadAnswer(state, WhiteSpaceBetween());
}

// A property list of 1 MiB of entries, and one of that size whose DTD declares a default of
// references to a 4,000-character entity (16 MB as the parser expanded it).
QByteArray OrdinaryPropertyList() {
  QVariantMap map;
  for (int i = 0; map.size() < 20000; ++i)
    map.insert(QStringLiteral("key%1").arg(i), QStringLiteral("value %1").arg(i));
  return QVPropertyList::dataWithDictionary(map);
}

QByteArray HostilePropertyList() {
  const QByteArray body = "<plist version=\"1.0\"><dict><key>a</key><string>b</string></dict></plist>";
  const qsizetype size = OrdinaryPropertyList().size();
  QByteArray references;
  while (references.size() + body.size() + 4100 < size) references += "&e;";
  return "<!DOCTYPE plist [<!ENTITY e \"" + QByteArray(4000, 'y') + "\"><!ATTLIST dict x CDATA \"" +
         references + "\">]>" + body;
}

void ReadPropertyList(benchmark::State& state, const QByteArray& data) {
  for (auto _ : state) benchmark::DoNotOptimize(QVPropertyList::dictionaryWithData(data));
  state.SetBytesProcessed(state.iterations() * data.size());
}

void BM_PropertyList_Peer(benchmark::State& state) {
  ReadPropertyList(state, OrdinaryPropertyList());
}
void BM_PropertyList_DtdDefaultOfEntities(benchmark::State& state) {
  ReadPropertyList(state, HostilePropertyList());
}

constexpr int kBase64Bytes = 1 << 20;

void BM_Base64_Ours(benchmark::State& state) {
  const QByteArray data(kBase64Bytes, 'b');
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(ConverUtil::base64Encoding(data));
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.SetBytesProcessed(state.iterations() * kBase64Bytes);
}

// python3 times its own b64encode of the same size, with the space after every 60 characters
// inserted as the tests do; the figure is its time per encoding.
void BM_Base64_Peer(benchmark::State& state) {
  const char* command =
      "python3 -c \"import base64,time\n"
      "d=b'b'*1048576\n"
      "t=time.perf_counter()\n"
      "for _ in range(20):\n"
      "  s=base64.b64encode(d).decode(); ' '.join(s[i:i+60] for i in range(0,len(s),60))\n"
      "print((time.perf_counter()-t)/20)\"";
  FILE* pipe = popen(command, "r");
  double seconds = 0;
  if (pipe == nullptr || std::fscanf(pipe, "%lf", &seconds) != 1) state.SkipWithError("python3 failed");
  if (pipe != nullptr) pclose(pipe);
  for (auto _ : state) state.SetIterationTime(seconds);
  state.SetBytesProcessed(state.iterations() * kBase64Bytes);
}

}  // namespace

BENCHMARK(BM_FileMD5_Ours)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FileMD5_Peer)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FileSHA1_Ours)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FileSHA1_Peer)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FileSHA512_Ours)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FileSHA512_Peer)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FileSHA1Tool_Ours)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_FileSHA1Tool_Peer)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_DesUtilityDecrypt_Ours);
BENCHMARK(BM_DesUtilityDecrypt_Peer);
BENCHMARK(BM_DesManagerDecrypt_Ours);
BENCHMARK(BM_DesManagerDecrypt_Peer);
BENCHMARK(BM_XmlReader_Ours);
BENCHMARK(BM_XmlReader_Peer);
BENCHMARK(BM_XmlAnswer_Peer);
BENCHMARK(BM_XmlAnswer_DtdDefaultOfEntities);
BENCHMARK(BM_XmlAnswer_DtdPlainDefault);
BENCHMARK(BM_XmlAnswer_WhiteSpaceBetween);
BENCHMARK(BM_PropertyList_Peer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PropertyList_DtdDefaultOfEntities)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Base64_Ours)->UseManualTime()->Iterations(5);
BENCHMARK(BM_Base64_Peer)->UseManualTime()->Iterations(5);

BENCHMARK_MAIN();
