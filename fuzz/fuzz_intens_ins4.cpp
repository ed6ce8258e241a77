// Pattern reader, layout 4: range line, then count and sigma lines.
#include "fuzz_read_intens.h"

READ_INTENS_FUZZER(4, ".dat")
