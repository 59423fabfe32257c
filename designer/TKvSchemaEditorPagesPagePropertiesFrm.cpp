/*
 * Edits a copy of one page's script in a memo; the text goes back into the page only when Save
 * runs. One helper object supplies the page's names both to the compile check and to a separate
 * engine that feeds completion. The enabled states of the two actions double as the window's
 * state: an enabled save action means unsaved text, which closeQuery relies on, and an enabled
 * compile action means the current text has not yet compiled cleanly.
 */
#include "designer/TKvSchemaEditorPagesPagePropertiesFrm.h"

#include "designer/KvDesignerIcons.h"
#include "designer/widgets/KvScriptEditor.h"
#include "framework/ui/actions/TKvAction.h"
#include "platform/base/KvUiService.h"
#include "platform/script/KvScriptEngine.h"
#include "scripting/KvGlobalScriptEngine.h"
#include "scripting/TKvScriptingProviders.h"
#include "shell/pages/TKvUICustomPage.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <exception>

// The page's run-time names without a form: PAGE, FORM nil, the context
// objects and a SetVisible that does nothing.
class KvDesignerPageScriptCheck : public TKvPageScriptingProvider {
 public:
  // Lets the window put the provider's context names on its completion engine, besides using the
  // provider for the check.
  void RegisterOn(KvScriptEngine& engine) const { RegisterContext(engine); }
};

namespace {
const QString kCaption = QStringLiteral("Kavrin");
}

TKvSchemaEditorPagesPagePropertiesFrm::TKvSchemaEditorPagesPagePropertiesFrm(QWidget* owner, TKvUICustomPage* page)
    : TKvBaseForm(QStringLiteral("KvSchemaEditorPagesPagePropertiesFrm"), owner), page_(page),
      check_(std::make_unique<KvDesignerPageScriptCheck>()), completion_(std::make_unique<KvScriptEngine>()) {
  setWindowTitle(QStringLiteral("TKvUIPage - właściwości"));
  resize(760, 560);
  check_->SetPage(page);
  completion_->setParent(&KvGlobalScriptEngine::engine());
  check_->RegisterOn(*completion_);

  auto* layout = new QVBoxLayout(this);
  auto* buttons = new QHBoxLayout;
  auto makeAction = [this, buttons](const char* name, const char* button, const QString& caption, int image,
                                    TKvAction::Handler run) {
    auto* a = new TKvAction(this);
    a->setObjectName(QLatin1String(name));
    a->SetCaption(caption);
    a->setIcon(KvDesignerIcon(image));
    a->SetOnExecute(std::move(run));
    auto* b = new QToolButton(this);
    b->setObjectName(QLatin1String(button));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The default action gives the button its caption, icon and enabled state, so the code only
    // ever switches the action.
    b->setDefaultAction(a);
    buttons->addWidget(b);
    return a;
  };
  actSave_ = makeAction("actSave", "cxButton1", QStringLiteral("Zapisz"), 3, [this](QObject*) { Save(); });
  actCompile_ = makeAction("actCompile", "cxButton2", QStringLiteral("kompiluj"), 119, [this](QObject*) { Compile(); });
  // Nothing to save yet, while the compile action stays enabled so that an untouched script can be
  // checked too.
  actSave_->SetEnabled(false);
  buttons->addStretch(1);
  layout->addLayout(buttons);

  memo_ = new KvScriptEditor(this);
  memo_->setObjectName(QStringLiteral("FCodeMemo"));
  memo_->SetCompletionEngine(completion_.get());
  // Filled before textChanged is connected, so loading the script does not count as an edit.
  // Without a page the memo starts empty.
  memo_->setPlainText(page ? page->Script() : QString());
  layout->addWidget(memo_, 1);
  connect(memo_, &QPlainTextEdit::textChanged, this, [this] {
    actSave_->SetEnabled(true);
    actCompile_->SetEnabled(true);
  });
}

// The memo is a child widget, destroyed by the base class after completion_ has already been
// freed, so it must not still hold that pointer.
TKvSchemaEditorPagesPagePropertiesFrm::~TKvSchemaEditorPagesPagePropertiesFrm() {
  // The editor lets go of the completion engine first.
  if (memo_) memo_->SetCompletionEngine(nullptr);
}

void TKvSchemaEditorPagesPagePropertiesFrm::Compile() {
  KvUiService& ui = KvUiService::instance();
  try {
    // The names are taken afresh, so a page renamed meanwhile is seen.
    check_->SetPage(page_.data());
    const KvScriptCheckResult result = check_->CheckCompile(memo_->toPlainText());
    if (result.ok()) {
      ui.messageDialog(QStringLiteral("Skompilowane prawidłowo"), mtInformation, kvButtons({mbOK}), mbOK, kCaption);
      actCompile_->SetEnabled(false);
      return;
    }
    // A position such as "12:5" becomes MarkError(12, 5). With any other number of parts nothing
    // is marked, and the message still shows the position as it came.
    const QStringList at = result.position.split(QLatin1Char(':'));
    if (at.size() == 2) memo_->MarkError(at.at(0).toInt(), at.at(1).toInt());
    ui.messageDialog(result.message + QStringLiteral(" [") + result.position + QStringLiteral("]"), mtInformation,
                     kvButtons({mbOK}), mbOK, kCaption);
  } catch (const std::exception& e) {
    ui.showError(QString::fromUtf8(e.what()));
  }
}

void TKvSchemaEditorPagesPagePropertiesFrm::Save() {
  // The page may have been destroyed while the window was open; the QPointer is then null and the
  // save action stays enabled.
  if (!page_) return;
  try {
    actSave_->SetEnabled(false);
    page_->SetScript(memo_->toPlainText());
    // Reached only when SetScript did not throw.
    changed_ = true;
  } catch (const std::exception&) {
    // Still unsaved: closing asks.
    actSave_->SetEnabled(true);
  }
}

bool TKvSchemaEditorPagesPagePropertiesFrm::closeQuery() {
  // Typing a character and deleting it again still asks, because the action records that an edit
  // happened and not whether the text differs.
  if (!actSave_->Enabled()) return true;
  return KvUiService::instance().messageDialog(QStringLiteral("Niezapisane dane\r\nczy zamknąć okno?"), mtConfirmation,
                                               kvButtons({mbYes, mbNo}), mbNo, kCaption) == mrYes;
}
