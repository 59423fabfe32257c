// Scripts as definitions store them: compiled, then run once. compile()
// reports every problem of the text as a compile error; a run ends normally,
// in a script error (KvScriptError) or in Abort. Any other exception escaping
// is a fault, as is a crash or a sanitizer report.
//
// The language has loops and recursion, so a run could last for ever: every
// run has a small step budget, and calls nest at most three deep.

#include "KvFuzz.h"

#include "platform/script/KvScriptEngine.h"
#include "platform/script/KvScriptErrors.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  kvFuzzApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QString text = kvFuzzText(data, size);
  KvScriptEngine engine;
  // The variable the test programs leave their result in.
  engine.addVariable(QStringLiteral("R"), QStringLiteral("Variant"));
  engine.setMaxCallDepth(3);
  engine.setStepBudget(20000);
  engine.setText(text);
  if (!engine.compile()) {
    (void)engine.errorMessage();
    (void)engine.errorPos();
    return 0;
  }
  (void)engine.items();
  try {
    engine.execute();
  } catch (const KvScriptError &) {
  } catch (const KvScriptAbort &) {
  }
  return 0;
}
