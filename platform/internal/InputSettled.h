#pragma once
// Where the window system is X, the program answers a client that asks it
// whether it has dealt with everything sent to it so far: a client message
// of type _KESTRANE_SETTLED sent to any of the program's windows, its first
// number a serial and its second the window to answer, is answered with the
// same message type and serial sent to that window once the program has
// delivered the input that came before the question, and everything that
// input set going (posted messages, repaints), and waits for more. What it
// drew and asked of the window system by then was sent before the answer.
// A test that drives the program with real input waits on that answer
// instead of for a guessed time. Included only by platform/ .cpp files.

namespace platform::internal {

// Starts answering. Does nothing where the window system is not X.
void AnswerSettledQuestions();

}  // namespace platform::internal
