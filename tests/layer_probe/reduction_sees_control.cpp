// Must not build: the reduction sees the record and nothing else of the program.
#include "main_cycle.h"
