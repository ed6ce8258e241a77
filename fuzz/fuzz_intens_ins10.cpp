// Pattern reader, layout 10: X, Y, sigma lines with an optional XYDATA heading.
#include "fuzz_read_intens.h"

READ_INTENS_FUZZER(10, ".dat")
