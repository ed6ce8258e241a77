// Pattern reader, layout 6: title, step, start and terminated pairs.
#include "fuzz_read_intens.h"

READ_INTENS_FUZZER(6, ".dat")
