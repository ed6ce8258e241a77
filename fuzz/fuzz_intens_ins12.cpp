// Pattern reader, layout 12: GSAS raw banks.
#include "fuzz_read_intens.h"

READ_INTENS_FUZZER(12, ".gsa")
