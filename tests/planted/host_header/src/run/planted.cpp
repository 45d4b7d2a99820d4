// Planted for the check: a system file that speaks to the host directly.
#include <pthread.h>
#include "hosts/posix/posix_files.h"
