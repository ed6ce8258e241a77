// Pattern reader, layout 9: Socabim UXD file.
#include "fuzz_read_intens.h"

READ_INTENS_FUZZER(9, ".uxd")
