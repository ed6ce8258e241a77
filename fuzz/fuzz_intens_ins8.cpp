// Pattern reader, layout 8: counts block, then sigmas block.
#include "fuzz_read_intens.h"

READ_INTENS_FUZZER(8, ".dat")
