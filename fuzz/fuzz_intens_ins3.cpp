// Pattern reader, layout 3: run-number file.
#include "fuzz_read_intens.h"

READ_INTENS_FUZZER(3, ".dat")
