#pragma once
// Delphi's TColor: $00BBGGRR for a plain colour, $FF0000nn for system colour
// nn (the Windows COLOR_ index), clNone and clDefault as special values.
// System colours resolve through a QPalette role (the application palette
// unless one is given).

#include <QtCore/QString>
#include <QtGui/QColor>

class QPalette;

using TColor = qint32;

constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000u);
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

constexpr TColor clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                 clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                 clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                 clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF,
                 clLtGray = 0xC0C0C0, clDkGray = 0x808080, clMoneyGreen = 0xC0DCC0, clSkyBlue = 0xF0CAA6,
                 clCream = 0xF0FBFF, clMedGray = 0xA4A0A0;

constexpr TColor clScrollBar = clSystemColor | 0, clBackground = clSystemColor | 1,
                 clActiveCaption = clSystemColor | 2, clInactiveCaption = clSystemColor | 3,
                 clMenu = clSystemColor | 4, clWindow = clSystemColor | 5, clWindowFrame = clSystemColor | 6,
                 clMenuText = clSystemColor | 7, clWindowText = clSystemColor | 8,
                 clCaptionText = clSystemColor | 9, clActiveBorder = clSystemColor | 10,
                 clInactiveBorder = clSystemColor | 11, clAppWorkSpace = clSystemColor | 12,
                 clHighlight = clSystemColor | 13, clHighlightText = clSystemColor | 14,
                 clBtnFace = clSystemColor | 15, clBtnShadow = clSystemColor | 16, clGrayText = clSystemColor | 17,
                 clBtnText = clSystemColor | 18, clInactiveCaptionText = clSystemColor | 19,
                 clBtnHighlight = clSystemColor | 20, cl3DDkShadow = clSystemColor | 21,
                 cl3DLight = clSystemColor | 22, clInfoText = clSystemColor | 23, clInfoBk = clSystemColor | 24,
                 clHotLight = clSystemColor | 26, clGradientActiveCaption = clSystemColor | 27,
                 clGradientInactiveCaption = clSystemColor | 28, clMenuHighlight = clSystemColor | 29,
                 clMenuBar = clSystemColor | 30;

inline bool kvIsSystemColor(TColor c) { return (static_cast<quint32>(c) & 0xFF000000u) == 0xFF000000u; }

// The colour to paint with: system colours from the palette; clNone and
// clDefault give an invalid QColor (the caller paints nothing / uses its
// own default). Other high bytes are ignored, as Delphi's ColorToRGB does.
QColor kvColorToQColor(TColor color, const QPalette* palette = nullptr);
// An invalid QColor gives clNone; alpha is dropped.
TColor kvColorFromQColor(const QColor& color);
// ColorToRGB: the plain $00BBGGRR value (system colours resolved).
TColor kvColorToRGB(TColor color, const QPalette* palette = nullptr);

// ColorToString: the identifier ("clRed", "clBtnFace") or "$00BBGGRR".
QString kvColorToString(TColor color);
// StringToColor: an identifier (any case) or an integer ("$00FF0000",
// "255", "-16777201"); EKvConvertError otherwise.
TColor kvStringToColor(const QString& text);
bool kvIdentToColor(const QString& ident, TColor* color);
bool kvColorToIdent(TColor color, QString* ident);
