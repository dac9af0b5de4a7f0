// The message line, the page break with its click wait, skip and auto modes and the window's
// five buttons, and TOF, which closes the message window.
#pragma once

class ScriptState;

// Node types 1 (message line), 24 (TOF) and 32 (page break); returns the next node.
ScriptState* ExecuteMessageCommand(ScriptState* node);
