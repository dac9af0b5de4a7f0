// Stands in for the shell's frame step, which the interpreter pumps while a pending effect
// runs (no test here sets one).
void PumpFrame() {}
