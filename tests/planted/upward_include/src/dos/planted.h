// Planted for the check: a low layer that reaches up.
#include "run/run_sequence.h"
