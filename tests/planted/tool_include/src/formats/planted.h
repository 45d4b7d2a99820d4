// Planted for the check: a system layer that reaches into a tool.
#include "archivers/zip_format.h"
