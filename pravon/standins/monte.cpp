// TEMPORARY stand-in for monte, until the Monte-Carlo search is built.
#include "pravon_standins.h"

void monte(int) {}
