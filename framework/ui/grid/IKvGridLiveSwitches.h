#pragma once
// What the options dialog applies to a live grid view besides the setters of
// IKvCustomizableGrid: the filter lists, the row pins and the scroll-bar style.

class IKvGridLiveSwitches {
 public:
  virtual ~IKvGridLiveSwitches() = default;
  virtual void SetColumnFilteredItemsList(bool value) = 0;
  virtual void SetPinVisibility(bool value) = 0;
  virtual void SetScrollBarMode(int mode) = 0;
};
