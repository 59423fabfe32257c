#pragma once
// What the main window needs of a form docked on one of its tabs (a page
// form). A docked widget that does not implement it is closed without asking.

#include <QtCore/QObject>

class IKvDockedForm {
 public:
  virtual ~IKvDockedForm() = default;
  // Asks whether the form may close (unsaved changes, open form-modal
  // children). With `discard` false, a Yes to discarding changes is only
  // remembered: the caller asks its own questions and calls DiscardChanges
  // after the last Yes.
  virtual bool CloseQuery(bool discard) = 0;
  virtual void DiscardChanges() = 0;
  // Whether code of the form waits: for a window shown modal to it, or for
  // a dialog, message box or application-modal form it opened. Such a form
  // is neither closed nor destroyed.
  virtual bool HasFormModalChildren() const = 0;
  virtual void SaveFocus() = 0;
  virtual void RestoreFocus() = 0;
  // The definition row id of the page (0 for a form without page).
  virtual int PageID() const = 0;
  // Takes the form out of its tab and shows it floating, form-modal to the
  // main window, at `globalPos`.
  virtual void Undock(const QPoint& globalPos) = 0;
  // Runs the form's action whose shortcut `key` is (a Qt key with its
  // modifiers); true when one ran.
  virtual bool IsShortCut(int key) {
    (void)key;
    return false;
  }
};
Q_DECLARE_INTERFACE(IKvDockedForm, "{3A8C5E21-7B4D-4F0A-9E63-2D1C8B7F5A94}")
