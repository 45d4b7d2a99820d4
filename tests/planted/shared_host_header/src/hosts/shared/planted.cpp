// Planted for the check: a part that every host builds, speaking to one machine.
#include <unistd.h>
#include "hosts/shared/file_search.h"
#include "hosts/win32/windows_api.h"
