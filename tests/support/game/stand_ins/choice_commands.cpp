// Stand-in for the choice commands until they are built.
#include "game/choice_commands.h"

#include "not_built.h"

ScriptState* ExecuteChoiceCommand(ScriptState* node) { ThrowNotBuilt(node); }
