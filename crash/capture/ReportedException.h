#pragma once

namespace faultra {

// The exception this thread handed to the handler last, for as long as it
// is in flight: a rethrow of it, the application's handlers and the
// unhandled-exception procedure it reaches afterwards do not report it
// again. Forgotten when its last catch block ends (its object is freed then
// and the address may serve a new exception).
void RememberReported(const void* object, const void* address);
bool IsReported(const void* object, const void* address);
void ForgetReported(const void* object);

}  // namespace faultra
