// Synthesised pointer and key input with XTest on the script thread's connection, and the screen size.
// Every call takes the connection's lock; none of them waits for the receiving application.
#pragma once

namespace platform::x11 {

class ScriptConnection;

enum class InputResult { Ok, NoDisplay, NoKey };

// Moves the pointer; coordinates outside the screen are held at its edge.
InputResult fakePointerMotion(ScriptConnection& connection, int x, int y);
InputResult queryPointer(ScriptConnection& connection, int& x, int& y);
// X button numbers: 1 left, 2 middle, 3 right.
InputResult fakeButton(ScriptConnection& connection, unsigned int button, bool down);
// Presses or releases the key that carries keySym. NoKey when no key of the keyboard carries it.
InputResult fakeKey(ScriptConnection& connection, unsigned long keySym, bool down);
InputResult screenSize(ScriptConnection& connection, int& width, int& height);

} // namespace platform::x11
