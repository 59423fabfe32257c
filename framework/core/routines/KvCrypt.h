#pragma once
// Password digest and the cipher of connection passwords.
//
// MD5Hex digests user passwords (stored in the user tables as lower-case hex).
//
// EncryptHexString / DecryptHexString protect a connection password kept in
// "ADConnectionDefs.ini" (parameter "EncryptedPassword"). The text is taken as
// UTF-16LE bytes, run through ChaCha20 (RFC 8439) and written as hex digits,
// four digits a character. The cipher key is SHA-256 of a label and the
// installation key (a setting of the installation, never part of the program);
// the nonce is fixed, so the transform keeps the length and the same text gives
// the same digits. That is what the file format needs; it hides the password
// from a casual reader of the file, and its strength is the secrecy of the
// installation key.

#include <QtCore/QByteArray>
#include <QtCore/QString>

// The MD5 digest of the text's UTF-8 bytes as 32 lower-case hexadecimal digits.
QString MD5Hex(const QString& text);

// Hex digits (either case; two a byte, only complete groups of four digits are
// used) deciphered under the key and read as UTF-16LE. A character that is not
// a hex digit, or an empty key, raises EKvError.
QString DecryptHexString(const QString& hex, const QString& key);
// The inverse: upper-case hex digits, four a character.
QString EncryptHexString(const QString& text, const QString& key);

// ChaCha20 of RFC 8439: `data` XOR the key stream of a 32-byte key, a 12-byte
// nonce and the initial block counter. The same call enciphers and deciphers.
QByteArray kvChaCha20(const QByteArray& key, const QByteArray& nonce, quint32 counter, const QByteArray& data);

// The installation key from the settings tree (Options\InstallationKey); empty
// when none is set.
QString kvInstallationKey();
