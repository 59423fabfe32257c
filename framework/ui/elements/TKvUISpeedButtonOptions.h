/*
 * Keeps the options as properties and passes word of a change to the one button set by SetButton.
 * The getters read plain fields, while the setters go through the private changed().
 */
#pragma once
// The speed-button settings of a button: checking, grouping, flat look.

#include "platform/base/meta/KvMeta.h"
#include "platform/base/meta/TPersistent.h"

class TKvUICustomButton;

class TKvUISpeedButtonOptions : public TPersistent {
  Q_OBJECT
  KV_PROP_D(bool, AllowAllUp, "False", "", "")
  KV_PROP_D(bool, AutoCheck, "False", "", "")
  KV_PROP_D(bool, CanBeFocused, "False", "", "")
  KV_PROP_D(bool, Down, "False", "", "")
  KV_PROP_D(bool, Flat, "False", "", "")
  KV_PROP_D(int, GroupIndex, "0", "", "")
  KV_PROP_D(bool, Transparent, "False", "", "")
 public:
  Q_INVOKABLE explicit TKvUISpeedButtonOptions(QObject* parent = nullptr);
  // Attaching a button sends no notification for options set earlier.
  void SetButton(TKvUICustomButton* button) { button_ = button; }

  bool AllowAllUp() const { return allowAllUp_; }
  void SetAllowAllUp(bool v);
  bool AutoCheck() const { return autoCheck_; }
  void SetAutoCheck(bool v);
  bool CanBeFocused() const { return canBeFocused_; }
  void SetCanBeFocused(bool v);
  bool Down() const { return down_; }
  void SetDown(bool v);
  bool Flat() const { return flat_; }
  void SetFlat(bool v);
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int v);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v);

  void Assign(const QObject* source) override;

 private:
  void changed();
  // Not owned: the button has to stay alive while options may still be set, or be detached first
  // with SetButton(nullptr).
  TKvUICustomButton* button_ = nullptr;
  // The starting values match the defaults given to KV_PROP_D above; change both together.
  bool allowAllUp_ = false, autoCheck_ = false, canBeFocused_ = false, down_ = false, flat_ = false,
       transparent_ = false;
  int groupIndex_ = 0;
};
