// The script engine against the same three programs in C++ (the floor) and in
// Lua 5.4 (a mature interpreter, run as `lua5.4` and timed inside Lua):
// recursive fib(27), a string-building loop, a 1,000,000-iteration
// arithmetic loop and 1,000,000 calls of a routine with var parameters (in Lua
// the routine returns the new values). After the table it prints script/Lua
// for each program (the engine's goal: at most 1.5).

#include "platform/script/KvScriptEngine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

// Runs four small programs, each written in the engine's script language, in Lua and in C++, and
// compares their times. Script rows go through scriptCall() to one engine that is compiled once;
// Lua rows go through luaRun(), which starts the interpreter and takes the time it prints.
// RatioReporter collects the times by function name while the benchmarks run, and main() then
// divides each Script_ row by the Lua_ row with the same ending. A change to a program has to be
// made in all three languages, or the ratios compare different work.
const char* kScript = R"(
function Fib(n: Integer): Integer;
begin
  if n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - 2);
end;

function Build(n: Integer): Integer;
var s: string; i: Integer;
begin
  s := '';
  for i := 1 to n do s := s + Chr(65 + i mod 26);
  Result := Length(s);
end;

function Arith(n: Integer): Integer;
var x, i: Integer;
begin
  x := 0;
  for i := 1 to n do x := (x + i * 3) mod 1000003;
  Result := x;
end;

procedure Accum(var Total, Count: Integer; N: Integer);
begin
  Total := (Total + N * 3) mod 1000003;
  Count := Count + 1;
end;

function VarCalls(n: Integer): Integer;
var t, c, i: Integer;
begin
  t := 0;
  c := 0;
  for i := 1 to n do Accum(t, c, i);
  Result := t + c;
end;

begin end.
)";

// The first argument picks the program, and any name other than fib, build or varcalls runs arith.
// The clock starts after the file has been loaded, so interpreter start-up and parsing are left
// out. The output is the seconds followed by the result, the order in which luaRun() reads them.
const char* kLua = R"(
local function fib(n) if n < 2 then return n else return fib(n - 1) + fib(n - 2) end end
local function build(n)
  local t = {}
  for i = 1, n do t[#t + 1] = string.char(65 + i % 26) end
  return #table.concat(t)
end
local function arith(n)
  local x = 0
  for i = 1, n do x = (x + i * 3) % 1000003 end
  return x
end
local function accum(total, count, n) return (total + n * 3) % 1000003, count + 1 end
local function varcalls(n)
  local t, c = 0, 0
  for i = 1, n do t, c = accum(t, c, i) end
  return t + c
end
local which = arg[1]
local t0 = os.clock()
local r
if which == "fib" then r = fib(27) elseif which == "build" then r = build(1000000)
elseif which == "varcalls" then r = varcalls(1000000) else r = arith(1000000) end
io.write(string.format("%.9f %d\n", os.clock() - t0, r))
)";

KvScriptEngine& engine() {
  static KvScriptEngine e;
  // A static initializer runs only once, so later calls return the compiled engine at no further
  // cost. A script that does not compile ends the process, since no script row could be measured.
  static bool ready = [] {
    e.setText(QString::fromUtf8(kScript));
    if (!e.compile()) std::abort();
    return true;
  }();
  (void)ready;
  return e;
}

void scriptCall(benchmark::State& state, const char* name, int arg) {
  KvScriptEngine& e = engine();
  for (auto _ : state) {
    // Each iteration makes one call from C++ with a single argument; the loop or recursion runs
    // inside the script, so the cost of entering the engine counts only once.
    QVariant r = e.callFunction(QString::fromLatin1(name), {arg});
    benchmark::DoNotOptimize(r);
  }
}

void Script_Fib27(benchmark::State& s) { scriptCall(s, "Fib", 27); }
void Script_StringBuild1M(benchmark::State& s) { scriptCall(s, "Build", 1000000); }
void Script_Arith1M(benchmark::State& s) { scriptCall(s, "Arith", 1000000); }
void Script_VarCalls1M(benchmark::State& s) { scriptCall(s, "VarCalls", 1000000); }

// fib(27) is 196418 and takes 635,621 calls, so this row measures mostly the cost of a call.
int cppFib(int n) { return n < 2 ? n : cppFib(n - 1) + cppFib(n - 2); }

void Cpp_Fib27(benchmark::State& state) {
  for (auto _ : state) {
    int n = 27;
    // Hides the value from the compiler, which could otherwise treat 27 as a constant and work out
    // the result in advance.
    benchmark::DoNotOptimize(n);
    benchmark::DoNotOptimize(cppFib(n));
  }
}

void Cpp_StringBuild1M(benchmark::State& state) {
  for (auto _ : state) {
    std::string s;
    int n = 1000000;
    benchmark::DoNotOptimize(n);
    // Cycles through the capital letters: i = 1 gives B, i = 25 gives Z and i = 26 gives A.
    for (int i = 1; i <= n; ++i) s += char(65 + i % 26);
    benchmark::DoNotOptimize(s.size());
  }
}

void Cpp_Arith1M(benchmark::State& state) {
  for (auto _ : state) {
    long long x = 0;
    int n = 1000000;
    benchmark::DoNotOptimize(n);
    // x stays below 1000003 and i * 3 reaches 3,000,000, so no sum exceeds 4,000,002, which also
    // fits a 32-bit integer.
    for (long long i = 1; i <= n; ++i) x = (x + i * 3) % 1000003;
    benchmark::DoNotOptimize(x);
  }
}

// Inlining is turned off so that each step remains a real call writing through two references;
// otherwise the row would time little more than the loop of Cpp_Arith1M.
[[gnu::noinline]] void cppAccum(long long& total, long long& count, long long n) {
  total = (total + n * 3) % 1000003;
  count = count + 1;
}

void Cpp_VarCalls1M(benchmark::State& state) {
  for (auto _ : state) {
    long long t = 0, c = 0;
    int n = 1000000;
    benchmark::DoNotOptimize(n);
    for (long long i = 1; i <= n; ++i) cppAccum(t, c, i);
    benchmark::DoNotOptimize(t + c);
  }
}

void luaRun(benchmark::State& state, const char* which) {
  // The Lua source is written to disk once, on the first call, and all Lua rows use that file.
  static std::string path = [] {
    std::string p = "/tmp/kv_bench_script.lua";
    std::ofstream(p) << kLua;
    return p;
  }();
  for (auto _ : state) {
    std::string cmd = "lua5.4 " + path + " " + which;
    FILE* f = popen(cmd.c_str(), "r");
    double secs = -1;
    long long r = 0;
    // popen starts a shell, so it can succeed even when lua5.4 is absent; the missing numbers on
    // the pipe reveal that. The pipe is closed on this path too.
    if (!f || std::fscanf(f, "%lf %lld", &secs, &r) != 2) {
      if (f) pclose(f);
      state.SkipWithError("lua5.4 is not installed");
      return;
    }
    pclose(f);
    // Hands over the seconds measured inside Lua. This takes effect only because the Lua rows are
    // registered with UseManualTime.
    state.SetIterationTime(secs);
  }
}

void Lua_Fib27(benchmark::State& s) { luaRun(s, "fib"); }
void Lua_StringBuild1M(benchmark::State& s) { luaRun(s, "build"); }
void Lua_Arith1M(benchmark::State& s) { luaRun(s, "arith"); }
void Lua_VarCalls1M(benchmark::State& s) { luaRun(s, "varcalls"); }

}  // namespace

// Script and Lua rows run five times; the ratios use the fastest of each, so
// a busy machine (other builds, a shared host) skews neither side.
double fastest(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

BENCHMARK(Cpp_Fib27)->Unit(benchmark::kMillisecond);
// The statistic must be called "min", the name by which RatioReporter picks out the fastest
// repetition.
BENCHMARK(Script_Fib27)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true)->ComputeStatistics("min", fastest);
// Each repetition is the mean of three interpreter runs, so the minimum is the best of five such
// means.
BENCHMARK(Lua_Fib27)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3)->Repetitions(5)->DisplayAggregatesOnly(true)->ComputeStatistics("min", fastest);
BENCHMARK(Cpp_StringBuild1M)->Unit(benchmark::kMillisecond);
BENCHMARK(Script_StringBuild1M)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true)->ComputeStatistics("min", fastest);
BENCHMARK(Lua_StringBuild1M)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3)->Repetitions(5)->DisplayAggregatesOnly(true)->ComputeStatistics("min", fastest);
BENCHMARK(Cpp_Arith1M)->Unit(benchmark::kMillisecond);
BENCHMARK(Script_Arith1M)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true)->ComputeStatistics("min", fastest);
BENCHMARK(Lua_Arith1M)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3)->Repetitions(5)->DisplayAggregatesOnly(true)->ComputeStatistics("min", fastest);
BENCHMARK(Cpp_VarCalls1M)->Unit(benchmark::kMillisecond);
BENCHMARK(Script_VarCalls1M)->Unit(benchmark::kMillisecond)->Repetitions(5)->DisplayAggregatesOnly(true)->ComputeStatistics("min", fastest);
BENCHMARK(Lua_VarCalls1M)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3)->Repetitions(5)->DisplayAggregatesOnly(true)->ComputeStatistics("min", fastest);

namespace {

// Keeps each row's time per iteration to print the ratios after the table:
// the fastest repetition where there are several. The script rows count CPU
// time and the Lua rows the CPU time Lua measures itself (os.clock).
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(OO_Tabular) {}
  // Holds times in the unit of each row. All rows are registered in milliseconds, which is what
  // allows them to be divided by each other.
  std::map<std::string, double> ms;
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      // A failed row has no usable time, so it gets no entry, and main() reports it as missing.
      if (r.error_occurred) continue;
      const bool fastest = r.run_type == Run::RT_Aggregate && r.aggregate_name == "min";
      // Skips aggregates such as mean, median and standard deviation. Rows without repetitions
      // have no aggregate and are stored from their plain run.
      if (r.run_type == Run::RT_Aggregate && !fastest) continue;
      // The function name carries no suffix for iterations or repetitions, so the key is simply
      // Lua_Fib27, as main() looks it up.
      const std::string name = r.run_name.function_name;
      // A plain run never replaces a stored time, but the minimum does.
      if (!fastest && ms.count(name)) continue;
      ms[name] = name.rfind("Lua_", 0) == 0 ? r.GetAdjustedRealTime() : r.GetAdjustedCPUTime();
    }
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has removed the flags it knows, so anything still left is a mistyped option and
  // ends the program with status 1.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;  // plain text, no colours
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  for (const char* row : {"Fib27", "StringBuild1M", "Arith1M", "VarCalls1M"}) {
    auto script = reporter.ms.find(std::string("Script_") + row);
    auto lua = reporter.ms.find(std::string("Lua_") + row);
    // A script row can be absent when a filter on the command line left it out; the program is
    // then skipped without a message.
    if (script == reporter.ms.end()) continue;
    // The test for zero also guards the division below.
    if (lua == reporter.ms.end() || lua->second <= 0) {
      std::printf("%-14s script/Lua: no Lua row (is lua5.4 installed?)\n", row);
      continue;
    }
    // With 45 ms for the script and 30 ms for Lua this prints 1.50. The limit is only shown: the
    // exit status is 0 even when a ratio is above it.
    std::printf("%-14s script/Lua = %.2f (limit 1.50)\n", row, script->second / lua->second);
  }
  return 0;
}
