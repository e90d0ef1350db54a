#pragma once

namespace couteau {

// The test report, sent to the printer while the results table stands.
void printReport();
// Waits for a key, then sends the report's closing lines.
void printReportTail();

}  // namespace couteau
