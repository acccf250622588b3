#pragma once

namespace crashlab {

// The "freeze" kind: the main thread shows a window, answers its messages,
// then blocks its message loop for `seconds` and answers again; what the
// runtime reported meanwhile is written to standard output.
void SetFreezeSeconds(unsigned seconds);
void FreezeMainThread();

}  // namespace crashlab
