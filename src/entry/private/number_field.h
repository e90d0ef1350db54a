#pragma once

namespace couteau {

// Blanks `blanks` columns from (row, column) and reads a typed line there into inputText until
// checkNumberField accepts it; the value is then in fieldValue.
void readNumberField(int row, int column, int blanks);

}  // namespace couteau
