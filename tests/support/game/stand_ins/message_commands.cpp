// Stand-in for the message commands until they are built.
#include "game/message_commands.h"

#include "not_built.h"

ScriptState* ExecuteMessageCommand(ScriptState* node) { ThrowNotBuilt(node); }
