// Pattern reader, layout 13: vendor JCAMP-DX file.
#include "fuzz_read_intens.h"

READ_INTENS_FUZZER(13, ".jcp")
