#pragma once
// RTF, the rich-text interchange format of word processors, to and from a
// QTextDocument (Qt reads no RTF).
//
// The reader takes groups and destinations (unknown control words and
// ignorable "{\*...}" groups are skipped), the font, colour and style tables,
// code pages (\ansicpg, \fcharset; \'hh decoded in the font's code page) and
// \uN with \ucN, character formats (\b \i \ul \strike \fs \f \cf \cb
// \highlight \super \sub \plain), paragraphs (\par \pard \ql \qc \qr \qj \li
// \ri \fi \sb \sa \sl), \line \tab \page, list paragraphs (their \listtext),
// tables (\trowd \cellx \cell \row), PNG and JPEG pictures (others become a
// placeholder) and hyperlink fields. The writer emits that subset, in code
// page 1250 with \uN beyond it; reading its output back gives the same
// document.

#include <QtCore/QByteArray>

class QTextDocument;

namespace KvRtf {

// Whether the bytes begin as an RTF document ("{\rtf", after blanks).
bool isRtf(const QByteArray& bytes);
// Replaces the document's content with the RTF's. Bytes that are no RTF
// raise EKvError "Dane nie są dokumentem RTF" and leave the document alone.
void read(const QByteArray& rtf, QTextDocument* document);
QByteArray write(const QTextDocument* document);

}  // namespace KvRtf
