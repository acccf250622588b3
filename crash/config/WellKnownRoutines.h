#pragma once
#include <cstdint>

namespace faultra {

// Identifiers of the routine table of the module data: routines of the
// library and the C++ runtime that the runtime hooks or calls, found by the
// module data builder in the linked image.
constexpr uint8_t kHandleExceptionRoutine = 0;  // rtl::Application::HandleException
constexpr uint8_t kShowExceptionRoutine = 1;    // rtl::Application::ShowException
// The mapping of processor faults to exceptions, installed again for the
// leak report at the program's end (its unit has finalized by then) and
// removed after it.
constexpr uint8_t kMapProcessorFaultsRoutine = 14;
constexpr uint8_t kUnmapProcessorFaultsRoutine = 15;

}  // namespace faultra
