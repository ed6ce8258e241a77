// Pattern reader, layout 0: free format: a range or BANK line, then free counts.
#include "fuzz_read_intens.h"

READ_INTENS_FUZZER(0, ".dat")
