#pragma once
// Delphi's TShortCut: a 16-bit word, the VK code in the low byte plus
// scShift, scCtrl and scAlt. Texts as Delphi writes them: "Ctrl+S", "F11",
// "Shift+Del", "Shift+Ctrl+Alt+F4" (modifiers always in that order).

#include "platform/base/KvKeys.h"

#include <QtCore/QString>

class QKeySequence;

using TShortCut = quint16;
constexpr TShortCut scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000, scNone = 0;

// ShortCut(Key, Shift): only ssShift, ssCtrl and ssAlt count.
TShortCut kvShortCut(int vk, TShiftState shift);
void kvShortCutToKey(TShortCut shortCut, int* vk, TShiftState* shift);

// ShortCutToText: "" for 0 or a key without a name.
QString kvShortCutToText(TShortCut shortCut);
// TextToShortCut: modifiers in any order and case; 0 when not a shortcut.
TShortCut kvTextToShortCut(const QString& text);

// The first key of a sequence; 0 when it has no VK code.
QKeySequence kvShortCutToKeySequence(TShortCut shortCut);
TShortCut kvKeySequenceToShortCut(const QKeySequence& sequence);
