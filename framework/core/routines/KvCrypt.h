#pragma once
// Password digest and the cipher of connection passwords.
//
// MD5Hex digests user passwords (stored in the user tables as lower-case hex).
//
// EncryptHexString / DecryptHexString protect a connection password kept in
// "ADConnectionDefs.ini" (parameter "EncryptedPassword"), through libsodium.
// A value is "KV2:" and hex digits of a random 24-byte nonce, the password
// (UTF-16LE) enciphered with XChaCha20-Poly1305 and its 16-byte tag; the key
// is BLAKE2b-256 of a label and the installation key (a setting of the
// installation, never part of the program). Each value has its own nonce, so
// equal passwords give different values and no two values share a key
// stream; a changed value or another key is refused, not read as garbage.
// Values of the earlier format (hex digits only, four a character: ChaCha20
// with a fixed nonce under SHA-256 of the old label and the key) are still
// read; "kavrin -encryptpassword" writes the current format.
//
// What it protects against: a reader of the definitions file who does not
// have the installation key (a copied file, a file shown on screen or sent
// around). What it does not: anyone who can read the settings file with the
// installation key, or run the program as the user, can decrypt the password.

#include <QtCore/QByteArray>
#include <QtCore/QString>

// The MD5 digest of the text's UTF-8 bytes as 32 lower-case hexadecimal digits.
QString MD5Hex(const QString& text);

// A value of either format deciphered under the key. A character that is not
// a hex digit, an empty key, and (current format) a value that does not
// authenticate under the key raise EKvError.
QString DecryptHexString(const QString& value, const QString& key);
// A value of the current format ("KV2:" and upper-case hex digits).
QString EncryptHexString(const QString& text, const QString& key);
// Whether a value is of the current format (else it is of the earlier one).
bool kvIsCurrentPasswordFormat(const QString& value);

// ChaCha20 of RFC 8439 (libsodium): `data` XOR the key stream of a 32-byte key,
// a 12-byte nonce and the initial block counter; reads values of the earlier format.
QByteArray kvChaCha20(const QByteArray& key, const QByteArray& nonce, quint32 counter, const QByteArray& data);

// The installation key from the settings tree (Options\InstallationKey); empty
// when none is set.
QString kvInstallationKey();
