// "ADConnectionDefs.ini" as a user or an installer may leave it: read into
// connection definitions, each turned into the parameters libpq gets, and a
// stored "EncryptedPassword" deciphered as a connection does before it
// connects. A bad file or password gives KvDbError or EKvError; anything else
// escaping is a fault, as is a crash or a sanitizer report.

#include "KvFuzz.h"

#include "framework/core/routines/KvCrypt.h"
#include "platform/base/KvError.h"
#include "platform/db/conn/KvConnectionDefs.h"
#include "platform/db/conn/KvDbError.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  kvFuzzApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const QString key = QStringLiteral("klucz-instalacji-testowej");
  KvConnectionDefs defs;
  try {
    defs.loadFromText(kvFuzzText(data, size));
  } catch (const KvDbError &) {
    return 0;
  }
  for (const QString &name : defs.names()) {
    KvConnectionDef def = defs.get(name);
    if (def.hasParam(QStringLiteral("EncryptedPassword"))) {
      try {
        def.setPassword(DecryptHexString(def.value(QStringLiteral("EncryptedPassword")), key));
      } catch (const EKvError &) {
      }
    }
    try {
      (void)def.toLibpq();
      (void)def.toSafeText();
    } catch (const KvDbError &) {
    }
  }
  return 0;
}
