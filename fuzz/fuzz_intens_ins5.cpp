// Pattern reader, layout 5: heading, monitors and free counts.
#include "fuzz_read_intens.h"

READ_INTENS_FUZZER(5, ".dat")
