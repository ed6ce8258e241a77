// Pattern reader, layout 2: 400-cell multidetector file.
#include "fuzz_read_intens.h"

READ_INTENS_FUZZER(2, ".dat")
