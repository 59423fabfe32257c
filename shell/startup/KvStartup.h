#pragma once
// The program's start: the splash, Qt's Polish texts, the application font
// and title, the GUI data module, the login, then (only when somebody logged
// in) the report layer, the client's definition and the main window. A
// failing step after the login is shown and the start goes on.
//
// Shut-down is the reverse: the main window first (it asks its questions
// when closed), then the modules in the reverse order of their creation.

#include <QtCore/QStringList>

#include <functional>
#include <memory>

class TkvGUIDataModule;
class TkvMainForm;
class TSplashForm;

class KvStartup {
 public:
  struct Steps {
    // Runs the whole login; true when a user is logged in.
    std::function<bool()> login;
    // Loads the client's definition (default: LoadSchemaFromDatabase).
    std::function<void()> loadDefinition;
    // Creates the report layer's objects (default: nothing beyond registration).
    std::function<void()> createReports;
    // Whether the main window opens the user's start pages.
    bool openStartPages = true;
  };

  KvStartup(QStringList arguments, Steps steps);
  ~KvStartup();

  // Runs the steps; the main window when somebody logged in, else nullptr.
  TkvMainForm* Run();
  TkvMainForm* MainForm() const { return mainForm_.get(); }
  // The splash while it exists (until the end of Run).
  TSplashForm* Splash() const { return splash_.get(); }

 private:
  QStringList arguments_;
  Steps steps_;
  std::unique_ptr<TSplashForm> splash_;
  std::unique_ptr<TkvGUIDataModule> gui_;
  std::unique_ptr<TkvMainForm> mainForm_;
};

// Installs the Polish texts of Qt's dialogs (once per process).
void KvInstallPolishTexts();
