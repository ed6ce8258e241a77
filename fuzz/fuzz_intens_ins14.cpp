// Pattern reader, layout 14: multi-bank time-of-flight file.
#include "fuzz_read_intens.h"

READ_INTENS_FUZZER(14, ".dat")
