// Statements as definitions store them, through what a command does before
// it runs: macro markers and escapes expanded, parameters bound. The first
// line of the input is the value every macro gets (each macro its own data
// type, in turn), the rest is the statement. A bad escape or macro value gives
// KvDbError (or a conversion error of the value); anything else escaping is a
// fault, as is a crash or a sanitizer report.

#include "KvFuzz.h"

#include "platform/base/KvError.h"
#include "platform/db/conn/KvCommand.h"
#include "platform/db/conn/KvConnection.h"
#include "platform/db/conn/KvDbError.h"
#include "platform/db/conn/KvMacro.h"
#include "platform/db/conn/KvSqlPreprocessor.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  kvFuzzApplication();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const QString input = kvFuzzText(data, size);
  const qsizetype split = input.indexOf(u'\n');
  const QString value = split < 0 ? QString() : input.left(split);
  const QString sql = split < 0 ? input : input.mid(split + 1);
  try {
    (void)KvSqlPreprocessor::bindParams(KvSqlPreprocessor::expandMacros(sql, {}).sql);
  } catch (const KvDbError &) {
  }
  try {
    KvCommand command(nullptr, sql);
    KvMacros &macros = command.macros();
    for (int i = 0; i < macros.count(); ++i) {
      macros[i].setDataType(TFDMacroDataType((i + 1) % (mdRaw + 1)));
      macros[i].setValue(value);
    }
    (void)command.preparedSQL();
  } catch (const KvDbError &) {
  } catch (const EKvConvertError &) {
  } catch (const EKvVariantError &) {
  }
  return 0;
}
