#pragma once

namespace couteau {

// A printing pass opens with the test report, sent to the printer while the results table
// stands, and ends after the graph with the report's closing lines. A printer fault stops it
// where it stands, and it does not end.
void printReport();
// Waits for a key, sends the report's closing lines and ends the printing pass.
void endPrintingPass();

}  // namespace couteau
