#include <cstdint>
#include <span>

#include "fuzz_keys.h"
#include "json_check.h"
#include "main_cycle.h"
#include "mirror_record.h"
#include "printer_sinks.h"
#include "record_json.h"
#include "runtime.h"

using namespace couteau;
using fuzzing::require;

namespace {

constexpr std::size_t kMostKeys = 4096;
constexpr int kFaults = 6;

// The control bytes of the report itself: backspaces of the overprinting, line ends.
bool isReportControl(std::uint8_t byte) {
  return byte == '\b' || byte == '\r' || byte == '\n';
}

}  // namespace

// The whole program on a stream of keys. A first byte of 128 or more makes the printer fail with
// the fault it numbers (modulo 6), at the byte given by the second (times 16; 0 is the opening);
// the keys follow.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  std::span<const std::uint8_t> bytes(data, size);
  MemorySink printerSink;
  if (bytes[0] >= 128 && bytes.size() >= 2) {
    printerSink.failAt(std::size_t{bytes[1]} * 16, static_cast<PrinterFault>(bytes[0] % kFaults));
    bytes = bytes.subspan(2);
  } else {
    bytes = bytes.subspan(1);
  }
  bytes = bytes.first(std::min(bytes.size(), kMostKeys));

  mirrorTest = MirrorTest{};
  Display display;
  ScriptedKeys keys = fuzzing::fuzzKeys(display, bytes);
  FixedDate date("12-31-2026");
  runSession(display, Devices{keys, printerSink, date}, mainCycle);
  fuzzing::requirePrintableGrid(display);
  for (const char c : mirrorTest.clientRef) {
    require(static_cast<unsigned char>(c) >= 32, "a control byte in the client reference");
  }
  for (const std::uint8_t byte : printerSink.bytes) {
    require(byte >= 32 || isReportControl(byte), "a control byte sent to the printer");
  }
  require(fuzzing::JsonCheck::wellFormed(recordJson(mirrorTest)), "the record as malformed JSON");
  return 0;
}
