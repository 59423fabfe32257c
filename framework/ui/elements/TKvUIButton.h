/*
 * Publishes the settings of a button as properties with textual defaults. The values and setters
 * live in the base classes, so a default given here, such as 75 for Width, has to match the
 * initial value of the field there.
 */
#pragma once
// A button of a page.

#include "framework/ui/elements/TKvUICustomButton.h"

class TKvUIButton : public TKvUICustomButton {
  Q_OBJECT
  KV_PROP_D(bool, AutoWidth, "True", "", "")
  KV_PROP_D(int, Width, "75", "", "")
  KV_PROP_D(KvUiEl::TKvUIButtonType, ButtonType, "bkStandard", "", "")
  KV_PROP(QString, Description, "", "")
  KV_PROP(QString, Glyph, "TFileName", "")
  KV_PROP(QString, Hint, "", "")
  KV_PROP_D(int, ImageIndex, "-1", "TImageIndex", "")
  KV_PROP_D(KvUiEl::TcxButtonKind, Kind, "cxbkStandard", "", "")
  KV_PROP(QString, PopupMenuElement, "TKvPopupMenuElementName", "")
  KV_PROP_D(int, ShortCut, "0", "TShortCut", "")
  KV_PROP(TKvUISpeedButtonOptions*, SpeedButtonOptions, "", "")
 public:
  Q_INVOKABLE explicit TKvUIButton(QObject* owner = nullptr) : TKvUICustomButton(owner) {}
};
