// Pattern reader, layout 11: variable counting time.
#include "fuzz_read_intens.h"

READ_INTENS_FUZZER(11, ".dat")
