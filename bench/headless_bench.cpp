/*
 * Times the parsing of a key file and the writing of a test's record as JSON. Both benchmarks
 * build their input before the timed loop, so that only the conversion is measured.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "headless.h"
#include "record_json.h"

namespace {

// A long session's keys: the worked example typed over and over, with special keys.
std::string longKeyFile(int repeats) {
  std::string text;
  for (int i = 0; i < repeats; ++i) {
    text += "200\r\n2000\r\n\r\no10.15\n11.30\n12.75\n14.19\n10.17\n11.32\n12.77\n14.21\n";
    text += "IRéf. client n°12 {{µ}\nab{F3}{Esc}{Up}V{Enter}R";
  }
  return text;
}

void BM_ParseKeyFile(benchmark::State& state) {
  const std::string text = longKeyFile(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(couteau::parseKeyFile(text));
  }
  state.SetBytesProcessed(state.iterations() * std::ssize(text));
}
BENCHMARK(BM_ParseKeyFile)->Arg(10)->Arg(1000);

void BM_RecordJson(benchmark::State& state) {
  couteau::MirrorTest test;
  test.clientRef = std::string(200, '\x82');
  // Counting from 3 keeps the divisor off zero at index 0; thirds, fifths and sixths have no exact
  // binary form, so the values run to many digits.
  for (int i = 0; i < std::ssize(test.zoneTable.lbf); ++i) {
    test.zoneTable.lbf[i] = 1.0f / static_cast<float>(i + 3);
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(couteau::recordJson(test));
  }
}
BENCHMARK(BM_RecordJson);

}  // namespace
