#pragma once

namespace couteau {

// The program's whole control flow: parameters, readings, reduction, summary and the two
// menus, for ever. Only an outside stop (OutsideStop, thrown by the front end) ends it.
[[noreturn]] void mainCycle();

}  // namespace couteau
