#include "framework/core/routines/KvCrypt.h"

#include "platform/base/KvError.h"
#include "platform/os/KvSettings.h"

#include <QtCore/QCryptographicHash>

#include <array>
#include <cstring>

namespace {

inline quint32 rotl(quint32 v, int n) { return (v << n) | (v >> (32 - n)); }

inline void quarterRound(quint32& a, quint32& b, quint32& c, quint32& d) {
  a += b; d ^= a; d = rotl(d, 16);
  c += d; b ^= c; b = rotl(b, 12);
  a += b; d ^= a; d = rotl(d, 8);
  c += d; b ^= c; b = rotl(b, 7);
}

inline quint32 load32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  return quint32(u[0]) | (quint32(u[1]) << 8) | (quint32(u[2]) << 16) | (quint32(u[3]) << 24);
}

// One 64-byte key-stream block.
void block(const std::array<quint32, 16>& input, unsigned char out[64]) {
  std::array<quint32, 16> x = input;
  for (int i = 0; i < 10; ++i) {
    quarterRound(x[0], x[4], x[8], x[12]);
    quarterRound(x[1], x[5], x[9], x[13]);
    quarterRound(x[2], x[6], x[10], x[14]);
    quarterRound(x[3], x[7], x[11], x[15]);
    quarterRound(x[0], x[5], x[10], x[15]);
    quarterRound(x[1], x[6], x[11], x[12]);
    quarterRound(x[2], x[7], x[8], x[13]);
    quarterRound(x[3], x[4], x[9], x[14]);
  }
  for (int i = 0; i < 16; ++i) {
    const quint32 v = x[static_cast<size_t>(i)] + input[static_cast<size_t>(i)];
    out[4 * i] = static_cast<unsigned char>(v);
    out[4 * i + 1] = static_cast<unsigned char>(v >> 8);
    out[4 * i + 2] = static_cast<unsigned char>(v >> 16);
    out[4 * i + 3] = static_cast<unsigned char>(v >> 24);
  }
}

QByteArray cipherKey(const QString& key) {
  if (key.isEmpty()) throw EKvError(QStringLiteral("Brak klucza instalacji do odczytania hasła połączenia"));
  QCryptographicHash h(QCryptographicHash::Sha256);
  h.addData(QByteArrayLiteral("Kavrin connection password\n"));
  h.addData(key.toUtf8());
  return h.result();
}

const QByteArray& cipherNonce() {
  static const QByteArray nonce = QByteArrayLiteral("KavrinPasswd");  // 12 bytes
  return nonce;
}

int hexValue(QChar c) {
  const ushort u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

}  // namespace

QByteArray kvChaCha20(const QByteArray& key, const QByteArray& nonce, quint32 counter, const QByteArray& data) {
  if (key.size() != 32 || nonce.size() != 12)
    throw EKvError(QStringLiteral("ChaCha20: klucz musi mieć 32 bajty, a jednorazowy ciąg 12 bajtów"));
  std::array<quint32, 16> state{0x61707865u, 0x3320646eu, 0x79622d32u, 0x6b206574u};
  for (int i = 0; i < 8; ++i) state[static_cast<size_t>(4 + i)] = load32(key.constData() + 4 * i);
  state[12] = counter;
  for (int i = 0; i < 3; ++i) state[static_cast<size_t>(13 + i)] = load32(nonce.constData() + 4 * i);

  QByteArray out = data;
  unsigned char stream[64];
  for (qsizetype pos = 0; pos < out.size(); pos += 64) {
    block(state, stream);
    ++state[12];
    const qsizetype n = std::min<qsizetype>(64, out.size() - pos);
    for (qsizetype i = 0; i < n; ++i) out[pos + i] = static_cast<char>(out[pos + i] ^ static_cast<char>(stream[i]));
  }
  return out;
}

QString MD5Hex(const QString& text) {
  return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

QString DecryptHexString(const QString& hex, const QString& key) {
  const qsizetype used = hex.size() / 4 * 4;
  QByteArray bytes;
  bytes.reserve(used / 2);
  for (qsizetype i = 0; i < used; i += 2) {
    const int hi = hexValue(hex[i]), lo = hexValue(hex[i + 1]);
    if (hi < 0 || lo < 0) throw EKvError(QStringLiteral("Błędny zapis szesnastkowy zaszyfrowanego hasła"));
    bytes.append(static_cast<char>(hi * 16 + lo));
  }
  const QByteArray plain = kvChaCha20(cipherKey(key), cipherNonce(), 0, bytes);
  QString result;
  result.reserve(plain.size() / 2);
  for (qsizetype i = 0; i + 1 < plain.size(); i += 2)
    result.append(QChar(static_cast<char16_t>(static_cast<unsigned char>(plain[i]) |
                                              (static_cast<unsigned char>(plain[i + 1]) << 8))));
  return result;
}

QString EncryptHexString(const QString& text, const QString& key) {
  QByteArray bytes;
  bytes.reserve(text.size() * 2);
  for (QChar c : text) {
    bytes.append(static_cast<char>(c.unicode() & 0xff));
    bytes.append(static_cast<char>(c.unicode() >> 8));
  }
  return QString::fromLatin1(kvChaCha20(cipherKey(key), cipherNonce(), 0, bytes).toHex().toUpper());
}

QString kvInstallationKey() {
  const auto options = KvSettings::user().openKey(QStringLiteral("Options"), false);
  if (!options) return {};
  return options->readString(QStringLiteral("InstallationKey")).value_or(QString());
}
