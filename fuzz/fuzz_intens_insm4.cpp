// Pattern reader, layout -4: dated multi-scan file.
#include "fuzz_read_intens.h"

READ_INTENS_FUZZER(-4, ".dat")
