// Pattern reader, layout 7: X, count, sigma triplets.
#include "fuzz_read_intens.h"

READ_INTENS_FUZZER(7, ".dat")
