#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>
#include <vector>

#include "headless_run.h"
#include "pdf_document.h"
#include "pdf_pages.h"

namespace couteau {
namespace {

// The worked example's bulletin as the PDF printer takes it at the end of its printing.
PaperPage bulletin() {
  testing::HeadlessRun run;
  testing::runHeadless(run, std::string(testing::kWorkedExample) + "Iref\nab");
  PassPaper pass;
  for (const std::uint8_t byte : run.printer.bytes) {
    pass.feed(byte);
  }
  return pass.take();
}

long heapBytes() {
  return static_cast<long>(mallinfo2().uordblks);
}

// The document of N - 1 printings as the PDF printer makes it, and its length in bytes.
struct Printed {
  PdfDocument document;
  std::size_t length = 0;
};

Printed printedBefore(std::int64_t printing, const std::string& onePage) {
  Printed printed;
  for (std::int64_t added = 1; added < printing; ++added) {
    printed.length += printed.document.add(onePage).size();
  }
  return printed;
}

// The Nth printing as the PDF printer adds it: its page rendered alone and added to the
// document of the N - 1 before it as an incremental update. Its processor time stays the same
// whatever N; the document holds a subset of the font for every page. The instructions of the
// rendering and of the addition are counted by valgrind --tool=callgrind
// --toggle-collect='couteau::renderPdf*' --toggle-collect='couteau::PdfDocument::add*' running
// build/bench/pdf_printer_bench --benchmark_filter='BM_PdfPageAdded/100$' --benchmark_min_time=0
// (the first rendering also loads the module and its font).
void BM_PdfPageAdded(benchmark::State& state) {
  const std::vector<PaperPage> page = {bulletin()};
  const Printed before = printedBefore(state.range(0), renderPdf(page));
  std::size_t length = 0;
  for (auto _ : state) {
    PdfDocument grown = before.document;
    length = before.length + grown.add(renderPdf(page)).size();
  }
  state.counters["documentKB"] = static_cast<double>(length) / 1024;
}
BENCHMARK(BM_PdfPageAdded)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// Of that, the page's document read and renumbered into the update alone.
void BM_PdfPageParsed(benchmark::State& state) {
  const std::string onePage = renderPdf({bulletin()});
  const Printed before = printedBefore(state.range(0), onePage);
  for (auto _ : state) {
    PdfDocument grown = before.document;
    benchmark::DoNotOptimize(grown.add(onePage));
  }
}
BENCHMARK(BM_PdfPageParsed)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The Nth printing were the document rendered again whole, every page kept as printed: the
// processor time and the heap held then grow with N, a hundred times the page's at the 100th
// printing.
void BM_PdfPagesRenderedAgain(benchmark::State& state) {
  const std::vector<PaperPage> pages(static_cast<std::size_t>(state.range(0)), bulletin());
  const long before = heapBytes();
  long held = 0;
  std::size_t length = 0;
  for (auto _ : state) {
    const std::string pdf = renderPdf(pages);
    held = heapBytes() - before;
    length = pdf.size();
  }
  state.counters["documentKB"] = static_cast<double>(length) / 1024;
  state.counters["heldKB"] = static_cast<double>(held) / 1024;
}
BENCHMARK(BM_PdfPagesRenderedAgain)
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace couteau
