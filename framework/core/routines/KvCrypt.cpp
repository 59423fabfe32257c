/*
 * Enciphers and deciphers connection passwords through libsodium and computes MD5 digests of text.
 * Encrypting turns the text into UTF-16LE bytes, seals them under a key hashed from the
 * installation key and returns the prefix with the hex digits of the result. Decrypting looks at
 * the prefix first: with it a value takes the authenticated path, without it the plain stream
 * cipher of the earlier format. Neither fetches the installation key; the caller passes it in, and
 * the settings lookup at the end supplies it. Failures in the cipher routines are raised as
 * EKvError.
 */
#include "framework/core/routines/KvCrypt.h"

#include "platform/base/KvError.h"
#include "platform/os/KvSettings.h"

#include <QtCore/QCryptographicHash>

#include <sodium.h>

#include <array>
#include <cstring>

namespace {

// The value written now: "KV2:" and hex digits of a random nonce, the
// ciphertext and its tag (XChaCha20-Poly1305). The key is BLAKE2b-256 of a
// label and the installation key.
const QLatin1String kPrefix("KV2:");
// Part of the key material, newline included: changing one byte gives another key, and the values
// already stored no longer decrypt.
constexpr char kLabel[] = "Kavrin connection password v2\n";

// sodium_init may be called again and again: it returns 1 when the library is already set up and a
// negative number only on failure.
void requireSodium() {
  if (sodium_init() < 0) throw EKvError(QStringLiteral("Nie można uruchomić biblioteki szyfrującej (libsodium)"));
}

std::array<unsigned char, crypto_aead_xchacha20poly1305_ietf_KEYBYTES> aeadKey(const QString& key) {
  // Without this check the key would come from the label alone, which is the same in every
  // installation.
  if (key.isEmpty()) throw EKvError(QStringLiteral("Brak klucza instalacji do odczytania hasła połączenia"));
  const QByteArray material = QByteArray(kLabel) + key.toUtf8();
  std::array<unsigned char, crypto_aead_xchacha20poly1305_ietf_KEYBYTES> out{};
  // The null key and zero length select the unkeyed hash; the output size is that of the cipher
  // key, 32 bytes.
  crypto_generichash(out.data(), out.size(), reinterpret_cast<const unsigned char*>(material.constData()),
                     static_cast<unsigned long long>(material.size()), nullptr, 0);
  return out;
}

// The key of values written before (SHA-256 of the old label and the key).
QByteArray legacyKey(const QString& key) {
  if (key.isEmpty()) throw EKvError(QStringLiteral("Brak klucza instalacji do odczytania hasła połączenia"));
  const QByteArray material = QByteArrayLiteral("Kavrin connection password\n") + key.toUtf8();
  QByteArray out(crypto_hash_sha256_BYTES, Qt::Uninitialized);
  crypto_hash_sha256(reinterpret_cast<unsigned char*>(out.data()), reinterpret_cast<const unsigned char*>(material.constData()),
                     static_cast<unsigned long long>(material.size()));
  return out;
}

// The value of one hex digit in either case ('b' and 'B' give 11), or -1 for any other character.
int hexValue(QChar c) {
  const ushort u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

// Two digits make a byte, the high half first: "41" gives 4 * 16 + 1 = 65. A last digit without a
// partner is left out.
QByteArray fromHex(QStringView hex) {
  QByteArray bytes;
  bytes.reserve(hex.size() / 2);
  for (qsizetype i = 0; i + 1 < hex.size(); i += 2) {
    const int hi = hexValue(hex[i]), lo = hexValue(hex[i + 1]);
    if (hi < 0 || lo < 0) throw EKvError(QStringLiteral("Błędny zapis szesnastkowy zaszyfrowanego hasła"));
    bytes.append(static_cast<char>(hi * 16 + lo));
  }
  return bytes;
}

// Low byte first whatever the byte order of the machine: U+0142 becomes 42 01. A character outside
// the basic plane is two QChars and so takes four bytes.
QByteArray utf16le(const QString& text) {
  QByteArray bytes;
  bytes.reserve(text.size() * 2);
  for (QChar c : text) {
    bytes.append(static_cast<char>(c.unicode() & 0xff));
    bytes.append(static_cast<char>(c.unicode() >> 8));
  }
  return bytes;
}

// The inverse of utf16le. The casts to unsigned char matter: a byte from 0x80 up would otherwise
// be sign-extended and spoil the upper half of the character.
QString fromUtf16le(const QByteArray& plain) {
  QString result;
  result.reserve(plain.size() / 2);
  for (qsizetype i = 0; i + 1 < plain.size(); i += 2)
    result.append(QChar(static_cast<char16_t>(static_cast<unsigned char>(plain[i]) |
                                              (static_cast<unsigned char>(plain[i + 1]) << 8))));
  return result;
}

}  // namespace

QByteArray kvChaCha20(const QByteArray& key, const QByteArray& nonce, quint32 counter, const QByteArray& data) {
  // libsodium takes bare pointers and reads fixed lengths from them, so the sizes have to be
  // checked before the call.
  if (key.size() != crypto_stream_chacha20_ietf_KEYBYTES || nonce.size() != crypto_stream_chacha20_ietf_NONCEBYTES)
    throw EKvError(QStringLiteral("ChaCha20: klucz musi mieć 32 bajty, a jednorazowy ciąg 12 bajtów"));
  requireSodium();
  QByteArray out(data.size(), Qt::Uninitialized);
  crypto_stream_chacha20_ietf_xor_ic(reinterpret_cast<unsigned char*>(out.data()),
                                     reinterpret_cast<const unsigned char*>(data.constData()),
                                     static_cast<unsigned long long>(data.size()),
                                     reinterpret_cast<const unsigned char*>(nonce.constData()), counter,
                                     reinterpret_cast<const unsigned char*>(key.constData()));
  return out;
}

QString MD5Hex(const QString& text) {
  return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

bool kvIsCurrentPasswordFormat(const QString& value) { return value.trimmed().startsWith(kPrefix, Qt::CaseInsensitive); }

QString DecryptHexString(const QString& value, const QString& key) {
  requireSodium();
  const QString hex = value.trimmed();
  if (kvIsCurrentPasswordFormat(hex)) {
    const QByteArray bytes = fromHex(QStringView(hex).mid(kPrefix.size()));
    const qsizetype npub = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES, tag = crypto_aead_xchacha20poly1305_ietf_ABYTES;
    // Nonce and tag alone take 24 + 16 = 40 bytes, which is an empty password. The check also
    // keeps the sizes computed below from going negative, and an odd remainder cannot be UTF-16.
    if (bytes.size() < npub + tag || (bytes.size() - npub - tag) % 2 != 0)
      throw EKvError(QStringLiteral("Zaszyfrowane hasło jest niepełne"));
    const auto k = aeadKey(key);
    QByteArray plain(bytes.size() - npub - tag, Qt::Uninitialized);
    unsigned long long plainLength = 0;
    const auto* c = reinterpret_cast<const unsigned char*>(bytes.constData());
    // The prefix is authenticated along with the ciphertext. It is taken from the constant, not
    // from the value, so a value typed with "kv2:" still passes. The tag is expected at the end of
    // the ciphertext, as the encrypt call leaves it.
    if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(plain.data()), &plainLength,
                                                   nullptr, c + npub, static_cast<unsigned long long>(bytes.size() - npub),
                                                   reinterpret_cast<const unsigned char*>(kPrefix.data()),
                                                   static_cast<unsigned long long>(kPrefix.size()), c, k.data()) != 0)
      throw EKvError(QStringLiteral("Nie można odszyfrować hasła połączenia (inny klucz instalacji lub zmieniona wartość)"));
    plain.resize(static_cast<qsizetype>(plainLength));
    return fromUtf16le(plain);
  }
  // Written before: ChaCha20 with a fixed nonce, four digits a character.
  const QByteArray bytes = fromHex(QStringView(hex).left(hex.size() / 4 * 4));
  // The nonce literal is exactly the 12 bytes the cipher demands. Ten digits are cut to eight,
  // which give two characters.
  return fromUtf16le(kvChaCha20(legacyKey(key), QByteArrayLiteral("KavrinPasswd"), 0, bytes));
}

QString EncryptHexString(const QString& text, const QString& key) {
  requireSodium();
  const auto k = aeadKey(key);
  const QByteArray plain = utf16le(text);
  const qsizetype npub = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES, tag = crypto_aead_xchacha20poly1305_ietf_ABYTES;
  // For "abc" the buffer is 24 + 6 + 16 = 46 bytes, which makes 92 hex digits after the prefix.
  QByteArray out(npub + plain.size() + tag, Qt::Uninitialized);
  auto* o = reinterpret_cast<unsigned char*>(out.data());
  // The nonce has to be in place before the encrypt call, which reads it from the start of the
  // same buffer.
  randombytes_buf(o, static_cast<size_t>(npub));
  unsigned long long written = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(o + npub, &written, reinterpret_cast<const unsigned char*>(plain.constData()),
                                             static_cast<unsigned long long>(plain.size()),
                                             reinterpret_cast<const unsigned char*>(kPrefix.data()),
                                             static_cast<unsigned long long>(kPrefix.size()), nullptr, o, k.data());
  // The written count covers ciphertext and tag but not the nonce, hence the addition.
  out.resize(npub + static_cast<qsizetype>(written));
  return kPrefix + QString::fromLatin1(out.toHex().toUpper());
}

QString kvInstallationKey() {
  const auto options = KvSettings::user().openKey(QStringLiteral("Options"), false);
  // A missing branch and a missing value both give an empty string, which the key derivations
  // refuse with an error.
  if (!options) return {};
  return options->readString(QStringLiteral("InstallationKey")).value_or(QString());
}
