// The backlog screen: the last messages again under a dark veil, scrolled by keys, two buttons
// and a draggable thumb; closed by the right button or cancel.
#pragma once

void ShowBacklog();
