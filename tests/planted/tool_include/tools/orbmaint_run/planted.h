// Planted for the check: a tool that reaches into another tool.
#include "archivers/zip_format.h"
