// The table of the pieces the entry reaches in other layers.
#include "entry/engine_parts.h"

EngineParts g_engine_parts;
