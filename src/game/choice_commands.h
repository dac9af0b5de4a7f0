// Choices and the turn screen: SEL groups of one to three choices over the scene, SSL's turn
// card and route buttons that continue through the branch table, and SFS, which records a name.
#pragma once

class ScriptState;

// Node types 10 (SEL), 21 (SFS) and 26 (SSL); returns the next node.
ScriptState* ExecuteChoiceCommand(ScriptState* node);
