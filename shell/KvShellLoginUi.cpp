/*
 * Connects the login sequence to the keyboard, the login window and the spelling dictionary.
 */
#include "shell/KvShellLoginUi.h"

#include "platform/os/KvOs.h"
#include "shell/forms/TKvLogowanieForm.h"
#include "platform/os/KvSpellDictionary.h"

#include <QtGui/QGuiApplication>

// Asks for the keys held right now, without waiting for a keyboard event.
bool KvShellLoginUi::shiftHeld() { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier); }

bool KvShellLoginUi::showLoginDialog(TKvDaneLogowania& data) {
  TKvLogowanieForm form;
  // On any other result data stays untouched.
  if (form.showModal() != mrOk) return false;
  form.fillData(data);
  return true;
}

void KvShellLoginUi::loadSpellDictionary() { KvSpellDictionary::instance().load(kvExePath()); }
