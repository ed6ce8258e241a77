// Pattern reader, layout 1: range line, then counter/count pairs.
#include "fuzz_read_intens.h"

READ_INTENS_FUZZER(1, ".dat")
