#pragma once

namespace faultra {

// The exception most recently raised in the process, as first-chance
// processing saw it.
struct RaisedException {
    void* object = nullptr;
    void* address = nullptr;
    bool libraryRaise = false;  // a throw, not a processor or system exception
};

// Overwrites the current raise; the last non-null object and address stay
// for the fall-back of a reference that is no valid object.
void RecordRaise(const RaisedException& raise);
// The dispatcher forgets the current raise after each handling.
void ClearCurrentRaise();
// The last raise with a non-null object and address.
RaisedException LastValidRaise();

// Whether the last raise was a raise of the library (what the entry point
// "FaultraLog_LastDelphiException" answers); ExceptionManager stores the
// answer of the module that raised.
bool LastRaisedWasLibraryRaise();
void SetLastRaisedWasLibraryRaise(bool libraryRaise);

// This thread's own last raise, kept across a raise that is swallowed
// while its exception is still in flight.
RaisedException ThisThreadsRaise();
void RestoreThisThreadsRaise(const RaisedException& raise);

// Where `object` was raised, when it is this thread's last raise or the
// process's current or last valid one (the raise address of the exception a
// catch block is handling); null otherwise.
void* RaiseAddressOf(const void* object);

}  // namespace faultra
