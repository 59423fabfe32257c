#pragma once
// The statements the program runs on its own tables, per database flavour, in an
// order in which each finds the rows the earlier ones wrote. Running them all in
// one transaction shows that the schema has every table, column and function they
// name, with types the statements can use.

#include "SchemaTestSupport.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

struct KvProgramStatement {
  KvProgramStatement(std::string label_, std::string sql_, KvSqlParams params_ = {}, int minRows_ = 0,
                     std::optional<std::string> firstValue_ = std::nullopt, bool mustFail_ = false)
      : label(std::move(label_)),
        sql(std::move(sql_)),
        params(std::move(params_)),
        minRows(minRows_),
        firstValue(std::move(firstValue_)),
        mustFail(mustFail_) {}

  std::string label;  // unique; "{id:<label>}" in a later parameter is this statement's first value
  std::string sql;
  KvSqlParams params;
  int minRows;                            // rows returned at least
  std::optional<std::string> firstValue;  // first value of the first row, when checked
  bool mustFail;                          // the statement is expected to fail in this flavour
};

// Client id and names used by the statements; chosen so that they cannot meet
// rows of other tests in the shared vdq database.
inline constexpr const char* kKvTestClient = "32100";

std::vector<KvProgramStatement> kvVdqStatements();
std::vector<KvProgramStatement> kvKavrinStatements();
